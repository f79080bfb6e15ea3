// Feeds arbitrary bytes to the end roll's file reader: the line split, the command names and every
// command's argument parser, and the placement of a block's lines in the clipped rectangle.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "extras/roll_file.h"

using namespace tavrin::extras;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RollCursor cursor{std::span<const uint8_t>(data, size)};
  RollRect rect{200, 200, 600, 600};
  RollLayout layout;
  int lines = 0;
  std::string_view text;
  while (nextRollLine(cursor, text)) {
    const RollLine line = parseRollLine(text);
    switch (line.command) {
      case RollCommand::Text: ++lines; break;
      case RollCommand::Gra: {
        const RollPicture p = parseRollPicture(line.argument);
        if (p.name.size() > kRollPictureNameMax) __builtin_trap();
        break;
      }
      case RollCommand::Win: {
        RollRect r = parseRollRect(line.argument);
        if (clipRollRect(r, 800, 600)) {
          if (r.width() <= 0 || r.height() <= 0 || r.x1 < 0 || r.y2 > 600) __builtin_trap();
          rect = r;
        }
        break;
      }
      case RollCommand::Center: layout = parseRollLayout(line.argument); break;
      default: lines = 0; break;
    }
    rollTextOrigin(layout, rect.width(), rect.height(), lines, lines > 0 ? lines - 1 : 0, 0, 32);
  }
  return 0;
}
