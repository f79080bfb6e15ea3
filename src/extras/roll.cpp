/*
 * Runs the end roll: runRoll loads the roll file, copies its bytes and feeds each line to
 * executeRollLine, which gathers text lines into a block and passes each command to
 * executeCommand. PUT renders the block over the scene's rectangle and lays it onto the back
 * surface, ERA restores the rectangle from the scene surface, GRA replaces the scene surface, and
 * WAIT sleeps from a time mark. The fades and the runner poll stopRequested and paused, which pump
 * and requestRollControl set; startRoll and endRoll switch the screen mode around the run.
 */
#include "extras/roll.h"

#include "base/encoding.h"
#include "graphics/blend.h"
#include "script/command_table.h"
#include "script/script_store.h"

namespace tavrin::extras {
namespace {

constexpr int kScreenModeRoll = 3;
constexpr int kScreenModeGame = 0;
constexpr int kFullWeight = 255;

void present(RollContext& c, const graphics::Surface& source) {
  graphics::copySurface(c.host.windowContents(), source);
  c.host.present();
}

// The rectangle of `older` cross-faded towards `newer` (the rectangle's size, at its origin) into the scratch.
void fadeRect(RollState& roll, const graphics::Surface& older, int ox, int oy, const graphics::Surface& newer,
              int nx, int ny, int weight) {
  // Pixels are 3 bytes, so a row of the rectangle is width × 3 bytes starting at x × 3 in each
  // source; the scratch is the rectangle's size, so its rows start at 0.
  const RollRect& r = roll.textRect;
  const auto weights = graphics::setCrossFadeWeights(weight);
  const size_t bytes = static_cast<size_t>(r.width()) * 3;
  for (int y = 0; y < r.height(); ++y) {
    graphics::crossFadeRow(older.row(oy + y) + ox * 3, newer.row(ny + y) + nx * 3, weights, bytes,
                           roll.scratch.row(y));
  }
}

// Repeats `step(weight)` once per 30 ms frame, adding `perFrame` for each frame elapsed, until full weight.
// False when `stoppable` and a stop was requested.
template <typename Step>
bool fade(RollState& roll, RollContext& c, int perFrame, bool stoppable, Step step) {
  graphics::startFrameClock(c.host, c.frameClock);
  // The weight grows by perFrame times the frames the clock reports, so a late frame skips weights
  // rather than slowing the fade; at 8 a frame, with frames on time, it shows 0, 8, … 248, 32
  // frames. Full weight is never drawn: each caller copies the final picture after the loop.
  for (int weight = 0; weight < kFullWeight;) {
    step(weight);
    c.host.present();
    weight += perFrame * static_cast<int>(graphics::nextFrame(c.host, c.frameClock, kRollFramePeriodMs));
    if (stoppable && roll.stopRequested) return false;
  }
  return true;
}

void showScratchFade(RollState& roll, RollContext& c, const graphics::Surface& older, int ox, int oy,
                     const graphics::Surface& newer, int nx, int ny, int weight) {
  fadeRect(roll, older, ox, oy, newer, nx, ny, weight);
  graphics::copySurface(c.host.windowContents(), roll.scratch, roll.textRect.x1, roll.textRect.y1);
}

}  // namespace

void putFadeStep(RollState& roll, RollContext& c, int weight) {
  const RollRect& r = roll.textRect;
  showScratchFade(roll, c, c.surfaces.backSurface, r.x1, r.y1, roll.textPicture, 0, 0, weight);
}

void pictureFadeStep(RollContext& c, int weight) {
  graphics::SurfaceSet& s = c.surfaces;
  graphics::crossFadeScreens(s.backSurface, s.sceneSurface, weight, s.workSurface);
  graphics::copySurface(c.host.windowContents(), s.workSurface);
}

namespace {

void renderBlock(RollState& roll, RollContext& c) {
  const RollRect& r = roll.textRect;
  graphics::Surface& text = roll.textPicture;
  // The scene's rectangle is the text's background, so without fonts, or when the font fails to
  // open, the block shows as the bare scene.
  graphics::copyRect(text, 0, 0, c.surfaces.sceneSurface, r.x1, r.y1, r.width(), r.height());
  if (c.fonts == nullptr) return;
  const platform::FontId font = c.fonts->openFont(kRollFontFace, roll.fontHeight, false);
  if (font == platform::kNoFont) return;
  const int lines = static_cast<int>(roll.block.size());
  for (int i = 0; i < lines; ++i) {
    const std::string& line = roll.block[static_cast<size_t>(i)];
    const int width = c.fonts->textWidth(font, line, text::CodePage::ShiftJis, platform::TextSmoothing::Smooth);
    const RollTextOrigin o = rollTextOrigin(roll.layout, r.width(), r.height(), lines, i, width, roll.fontHeight);
    // The black copy 2 pixels down and right goes first, so the white text drawn next sits on its
    // shadow.
    c.fonts->drawText(text, o.x + 2, o.y + 2, line, text::CodePage::ShiftJis, font, {0, 0, 0},
                      platform::TextSmoothing::Smooth);
    c.fonts->drawText(text, o.x, o.y, line, text::CodePage::ShiftJis, font, {255, 255, 255},
                      platform::TextSmoothing::Smooth);
  }
}

void put(RollState& roll, RollContext& c, int n) {
  graphics::Surface& back = c.surfaces.backSurface;
  const RollRect& r = roll.textRect;
  // Any number below 2, 0 and negatives included, renders the block; only 1 fades it in, and that
  // fade ignores a stop. Larger numbers only show the back surface again.
  if (n < 2) {
    renderBlock(roll, c);
    if (c.textHook) {
      for (const std::string& line : roll.block) c.textHook(text::sjisToUtf8(line));
    }
    if (n == 1) fade(roll, c, 8, false, [&](int weight) { putFadeStep(roll, c, weight); });
    graphics::copySurface(back, roll.textPicture, r.x1, r.y1);
  }
  present(c, back);
}

void erase(RollState& roll, RollContext& c, int n) {
  graphics::Surface& back = c.surfaces.backSurface;
  const graphics::Surface& scene = c.surfaces.sceneSurface;
  const RollRect& r = roll.textRect;
  // A stopped fade still falls through to the copy below, so the rectangle ends erased either way.
  if (n == 1) {
    fade(roll, c, 8, true, [&](int weight) { showScratchFade(roll, c, back, r.x1, r.y1, scene, r.x1, r.y1, weight); });
  }
  if (n == 0 || n == 1) graphics::copySurface(back, scene);
  present(c, back);
}

void picture(RollState& roll, RollContext& c, std::string_view argument) {
  const RollPicture p = parseRollPicture(argument);
  graphics::SurfaceSet& s = c.surfaces;
  if (graphics::loadGraphic(c.archives, p.name, roll.picture, c.pictureBuffers)) {
    graphics::copySurface(s.sceneSurface, roll.picture);
  }
  // Mode 1 fades at 16 a frame, mode 2 at 8, any other mode cuts at once. A stopped fade returns
  // before the back surface gets the scene, so it keeps the old picture.
  if (p.mode == 1 || p.mode == 2) {
    if (!fade(roll, c, p.mode == 1 ? 16 : 8, true, [&](int weight) { pictureFadeStep(c, weight); })) return;
  }
  graphics::copySurface(s.backSurface, s.sceneSurface);
  present(c, s.sceneSurface);
}

void setRect(RollState& roll, std::string_view argument) {
  RollRect rect = parseRollRect(argument);
  // A rectangle with nothing left on screen is ignored: the previous rectangle and its surfaces
  // stay.
  if (!clipRollRect(rect, graphics::kScreenWidth, graphics::kScreenHeight)) return;
  roll.textRect = rect;
  roll.textPicture.resize(rect.width(), rect.height());
  roll.scratch.resize(rect.width(), rect.height());
}

// Messages are processed; the end of the run (its time limit, a signal) stops the roll like a close.
void pump(RollState& roll, RollContext& c) {
  c.host.pumpEvents();
  if (c.host.stopRequested()) roll.stopRequested = true;
}

void wait(RollState& roll, RollContext& c, int n) {
  // n counts tenths of a second from the time mark: a mark at 1000 and WAIT 25 give a target of
  // 3500. The unsigned sum and the signed difference keep this right across a wrap of the tick
  // counter; a target already passed, as with a negative n, ends at once.
  const uint32_t target = roll.timeMark + static_cast<uint32_t>(100 * n);
  while (!roll.stopRequested) {
    const int32_t remaining = static_cast<int32_t>(target - c.host.ticks());
    if (remaining <= 0) break;
    pump(roll, c);
    // The last stretch shorter than a sleep period is slept exactly, so the wait ends on the
    // target.
    if (remaining < static_cast<int32_t>(kRollSleepMs)) {
      c.host.sleep(static_cast<uint32_t>(remaining));
      break;
    }
    c.host.sleep(kRollSleepMs);
  }
  // The mark moves to the end of every wait, stopped or not, so consecutive WAITs add up instead
  // of measuring from one mark.
  roll.timeMark = c.host.ticks();
}

void executeCommand(RollState& roll, RollContext& c, const RollLine& line) {
  const int n = script::parseDecimal(line.argument);
  switch (line.command) {
    case RollCommand::Music: if (c.startMusic) c.startMusic(n); break;
    case RollCommand::Gra: picture(roll, c, line.argument); break;
    case RollCommand::Win: setRect(roll, line.argument); break;
    case RollCommand::Put: put(roll, c, n); break;
    case RollCommand::Era: erase(roll, c, n); break;
    case RollCommand::Reset:
    // Both only set the mark the next WAIT counts from.
    case RollCommand::Hook: roll.timeMark = c.host.ticks(); break;
    case RollCommand::Wait: wait(roll, c, n); break;
    case RollCommand::Center: roll.layout = parseRollLayout(line.argument); break;
    case RollCommand::Text:
    case RollCommand::Other: break;
  }
}

void startRoll(RollState& roll, RollContext& c, std::string_view name) {
  roll.active = true;
  roll.file = std::string(name);
  roll.textRect = kDefaultRollRect;
  roll.fontHeight = kRollFontHeight;
  roll.layout = RollLayout{};
  roll.timeMark = c.host.ticks();  // a WAIT before any mark measures from the start of the roll
  roll.stopRequested = roll.paused = false;
  roll.block.clear();
  roll.blockClosed = true;
  // The surfaces start at the default rectangle's size, 400 × 400, until a WIN resizes them.
  roll.textPicture = graphics::Surface(roll.textRect.width(), roll.textRect.height());
  roll.scratch = graphics::Surface(roll.textRect.width(), roll.textRect.height());
  c.screenMode = kScreenModeRoll;
}

void endRoll(RollState& roll, RollContext& c) {
  roll.textPicture = graphics::Surface();
  roll.scratch = graphics::Surface();
  roll.picture = graphics::Surface();
  roll.block.clear();
  roll.active = roll.paused = false;
  c.screenMode = kScreenModeGame;
}

}  // namespace

void executeRollLine(RollState& roll, RollContext& context, std::string_view text) {
  const RollLine line = parseRollLine(text);
  if (line.command != RollCommand::Text) {
    roll.blockClosed = true;
    executeCommand(roll, context, line);
    return;
  }
  // A text line after a command starts a new block, so consecutive lines all show at the next PUT,
  // and a second PUT with no new text shows the same block again.
  if (roll.blockClosed) roll.block.clear();
  roll.blockClosed = false;
  roll.block.emplace_back(line.text);
}

void runRoll(RollState& roll, RollContext& c, std::string_view name) {
  // A file that does not load leaves the state and the screen mode untouched.
  if (script::loadScriptBytes(c.script, c.archives, name, script::LoadMode::Data) != script::LoadResult::Loaded) {
    return;
  }
  // A copy: the data buffer belongs to the script state, which the roll must not depend on while it runs.
  const std::vector<uint8_t> data(c.script.dataBuffer.begin(), c.script.dataBuffer.begin() + c.script.dataSize);
  startRoll(roll, c, name);
  RollCursor cursor{data};
  std::string_view line;
  while (nextRollLine(cursor, line)) {
    executeRollLine(roll, c, line);
    pump(roll, c);
    // A pause holds the roll between lines, polling every 100 ms; a stop ends the hold as well as
    // the run.
    while (roll.paused && !roll.stopRequested) {
      pump(roll, c);
      c.host.sleep(kRollSleepMs);
    }
    if (roll.stopRequested) break;
  }
  endRoll(roll, c);
}

void requestRollControl(RollState& roll, int kind) {
  if (!roll.active) return;
  if (kind == kRollStop) roll.stopRequested = true;
  if (kind == kRollPause) roll.paused = true;
  if (kind == kRollResume) roll.paused = false;
}

}  // namespace tavrin::extras
