// Feeds arbitrary bytes to the choice builders: as a "map" data script to the section parser, and as a
// running script to the list, click-map and switch readers, then hit-tests and lays out what they built.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/choices.h"

namespace graphics = tavrin::graphics;
namespace script = tavrin::script;
namespace text = tavrin::text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view name = bytes.substr(0, std::min<size_t>(4, bytes.size()));
  const std::vector<text::MapArea> areas = text::parseMapSection(bytes, name);

  static script::ScriptState state;
  const size_t n = std::min(size, static_cast<size_t>(script::kScriptBufferSize));
  std::memcpy(state.scriptBuffer.data(), data, n);
  state.scriptSize = static_cast<int32_t>(n);
  const text::ConditionTest test = [](std::string_view condition) { return condition.size() % 2 == 0; };
  const text::StringSlots slots{};
  const int32_t from = size > 0 ? data[0] : 0;

  text::ChoiceState choice;
  text::buildChoiceList(choice, state, from, test, slots);
  text::layoutWindowList(choice, size > 1 ? data[1] * 4 : 0);
  text::entryAt(choice, 400, 190);
  text::layoutNovelList(choice, size > 2 ? data[2] % 20 : 0);
  text::entryAt(choice, 120, 100);

  text::buildClickMap(choice, areas, state, from, test, slots);
  for (int i = 1; i <= choice.count; ++i) {
    const text::ChoiceRect label = text::labelRect(choice.entry(i).rect, 16 * static_cast<int>(choice.entry(i).text.size()));
    graphics::Surface picture(std::clamp(label.width(), 0, 2000), text::kLabelHeight);
    text::shadeLabel(picture);
    text::areaStyle(choice.entry(i));
  }
  text::entryAt(choice, 200, 150);

  text::decideSwitch(state, from, name, test);
  text::decideSwitch(state, from, "", test);
  return 0;
}
