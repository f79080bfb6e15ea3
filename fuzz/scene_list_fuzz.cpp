// Feeds arbitrary bytes to the reader of the recollection's scene list ("sys_flashbak"), then marks the
// first scenes seen as a script load would.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/scene_list.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const text::SceneList list = text::readSceneList(bytes);
  if (list.labels.size() != list.size() || list.sourceLines.size() != list.size()) __builtin_trap();
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& t = list.texts[i];
    const bool marker = !t.empty() && (t[0] == ':' || t[0] == '*');
    if (marker && !list.labels[i].empty()) __builtin_trap();
    if (t == text::kSceneListEnd && i + 1 != list.size()) __builtin_trap();
  }
  text::SceneSeenFlags seen;
  for (size_t i = 0; i < list.size() && i < 64; ++i) {
    const int line = text::markSceneSeen(list, seen, list.labels[i]);
    if (!list.labels[i].empty() && (line < 0 || line > static_cast<int>(i))) __builtin_trap();
  }
  return 0;
}
