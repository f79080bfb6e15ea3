#pragma once
// The end roll: staff credits timed to music, driven by a roll file (see roll_file.h). `runRoll` is a
// blocking run in screen mode 3; window messages run at every wait, fade step and after every line, so the
// close handling can pause or stop it through `requestRollControl`.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/surface.h"
#include "extras/roll_file.h"
#include "graphics/frame_clock.h"
#include "graphics/picture_loader.h"
#include "graphics/surface_set.h"
#include "platform/font_service.h"
#include "platform/host.h"
#include "resources/archive.h"
#include "script/script_state.h"

namespace tavrin::extras {

inline constexpr RollRect kDefaultRollRect{200, 200, 600, 600};
inline constexpr int kRollFontHeight = 32;
inline constexpr std::string_view kRollFontFace = "ＭＳ 明朝";
inline constexpr uint32_t kRollFramePeriodMs = 30;
inline constexpr uint32_t kRollSleepMs = 100;

struct RollState {
  bool active = false;
  std::string file;  // the last roll's name
  RollRect textRect = kDefaultRollRect;
  int fontHeight = kRollFontHeight;
  RollLayout layout;
  uint32_t timeMark = 0;
  bool stopRequested = false;
  bool paused = false;
  std::vector<std::string> block;  // the current text block's lines (Shift-JIS)
  bool blockClosed = true;         // a command came after the block's last line: the next text line starts anew
  graphics::Surface textPicture, scratch;  // the rendered block and a blend scratch, the rectangle's size
  graphics::Surface picture;               // a "GRA" picture as decoded, before it goes onto the scene
};

// What the roll works on; the engine fills it in.
struct RollContext {
  platform::Host& host;
  const resources::ArchiveSet& archives;
  script::ScriptState& script;  // the roll file goes into its data buffer
  graphics::SurfaceSet& surfaces;
  graphics::FrameClock& frameClock;
  graphics::PictureBuffers& pictureBuffers;
  platform::FontService* fonts = nullptr;  // no text without it
  int& screenMode;
  std::function<void(int)> startMusic;
  std::function<void(std::string_view)> textHook;  // UTF-8 lines of each block `PUT` shows
};

// Plays the roll file `name` to its end or until a stop is requested. Returns at once when it cannot be loaded.
void runRoll(RollState& roll, RollContext& context, std::string_view name);

// The close handling's requests.
enum RollControl : int { kRollStop = 1, kRollPause = 2, kRollResume = 3 };
void requestRollControl(RollState& roll, int kind);

// One frame of the fades: `PUT 1` (the back surface's rectangle towards the text picture, shown at the
// rectangle) and `GRA` (the back surface towards the scene, through the work surface, shown whole).
void putFadeStep(RollState& roll, RollContext& context, int weight);
void pictureFadeStep(RollContext& context, int weight);

// One line of the roll (for tests and the runner).
void executeRollLine(RollState& roll, RollContext& context, std::string_view line);

}  // namespace tavrin::extras
