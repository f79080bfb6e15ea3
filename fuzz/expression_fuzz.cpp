// Feeds arbitrary bytes to every entry of the value language on a fresh table; the input is not
// NUL-terminated, so any read past its end shows under the address sanitizer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/expression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavrin::script;
  VariableTable vars;
  tavrin::persist::GlobalFlags e;
  Random random;
  const ExpressionContext context{vars, e, random, [](int) {}};
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  assign(text, context);
  evaluate(text, context);
  test(text, context);
  getMax(text, context);
  return 0;
}
