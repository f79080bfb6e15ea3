// Feeds arbitrary bytes to the readers of the data scripts "sroll" and "endroll", then builds the column
// the credits roll shows from a strip of the size the credit lines ask for, at the roll's first and last
// positions, and the scrolling text screen's view at its end offset.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/scrolling_screens.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = text::readScrollText(bytes);
  graphics::Surface window(graphics::kScreenWidth, graphics::kScreenHeight);
  const graphics::Surface scrollStrip(text::kScrollStripWidth, text::kScrollLinePitch * static_cast<int>(lines.size()));
  text::drawScrollView(scrollStrip, text::scrollEndOffset(lines.size()), window);
  const text::CreditRoll roll = text::readCreditRoll(bytes);
  const int end = text::kCreditLinePitch * static_cast<int>(roll.lines.size()) + graphics::kScreenHeight;
  const graphics::Surface strip(text::kCreditStripWidth, end);
  graphics::Surface column;
  text::creditColumn(strip, 0, column);
  text::creditColumn(strip, end - 2, column);
  return 0;
}
