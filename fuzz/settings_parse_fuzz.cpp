// Parses arbitrary bytes as a settings file, then checks that what the store writes reads back the same.
// Escapes in the input reach every byte value, so names and values of any content are exercised.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "persist/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tavrin::persist::SettingsStore;
  // An empty path names no file: nothing is read, and the fuzzer never writes one.
  SettingsStore first{std::filesystem::path()};
  first.parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string text = first.serialize();

  SettingsStore second{std::filesystem::path()};
  second.parse(text);
  if (second.serialize() != text) std::abort();
  return 0;
}
