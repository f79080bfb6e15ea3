// The text window in the engine: the message reader's hand-offs, the page, the window pictures.
#include <array>
#include <string>

#include "graphics/picture_loader.h"
#include "script/expression.h"
#include "script/system_variables.h"
#include "shell/engine.h"
#include "base/encoding.h"

namespace tavrin::shell {

// A fresh context is built on each call from live engine state, so every window operation below
// sees the current quick-button states, skip level and novel mode.
text::TextWindowContext Engine::windowContext() {
  text::QuickColumnInputs quick;
  // Slot s reads the variable s past kQuickFirstStateVariable: slot 1 reads +1 into states[0].
  for (int s = 1; s <= text::kQuickSlots; ++s) {
    quick.states[static_cast<size_t>(s - 1)] = game.vars.s(text::kQuickFirstStateVariable + s);
  }
  quick.autoSpeed = game.vars.s(script::kSysAutoSpeed);
  return {game.text, windowPictures, glyphs, surfaces, host.windowContents(), novelMode(), game.vars.s(script::kSysNovelDimming),
          shell.skipLevel, &quickButtons, quick, quickButtonsAllowed()};
}

// The reader works on the caller's context by reference. The engine itself is passed last as the
// receiver of the reader's hand-offs, such as the tag and line methods below.
text::MessageReader Engine::messageReader(text::TextWindowContext& window) {
  return {window, game.script, game.log, game.vars.strings, game.vars.f.get(28), shell.skipLevel != 0,
          typingOn(), game.vars.s(script::kSysAutoSpeed), *this};
}

void Engine::loadWindowImage() {
  // A txwStyle of 0 picks "sys_tw"; any other value picks "sys_tw2".
  const char* windowImage = mirror.txwStyle == 0 ? "sys_tw" : "sys_tw2";
  graphics::loadGraphic(archives, windowImage, windowPictures.windowImage, pictureBuffers);
}

void Engine::loadSystemPictures() {
  loadWindowImage();
  graphics::loadGraphic(archives, "sys_clickw", windowPictures.clickStrip, pictureBuffers);
  graphics::loadGraphic(archives, "sys_sw", choiceSurfaces.plate, pictureBuffers);
  graphics::loadGraphic(archives, "sys_qbtn", quickButtons.picture(), pictureBuffers);
  // Loaded and kept as the game's other system pictures are, though nothing draws them.
  constexpr std::array<const char*, 4> kKeptOnly = {"sys_sw2", "sys_blog", "sys_cld", "sys_m1btn"};
  for (size_t i = 0; i < kKeptOnly.size(); ++i) {
    graphics::loadGraphic(archives, kKeptOnly[i], windowPictures.keptOnly[i], pictureBuffers);
  }
  // The window is placed at its bottom position once its pictures are loaded.
  game.text.windowY = text::kWindowBottomY;
}

void Engine::initText() {
  graphics::Surface gaiji;
  // The gaiji picture is a local surface, handed to initGlyphs together with the host fonts and
  // the mirrored font settings.
  graphics::loadGraphic(archives, "sys_gaiji", gaiji, pictureBuffers);
  text::initGlyphs(glyphs, host.fonts(), glyphSettings(), gaiji);
}

text::GlyphSettings Engine::glyphSettings() const {
  text::GlyphSettings s;
  // An empty mirrored font name keeps the GlyphSettings default name; size, bold and anti-aliasing
  // are always taken from the mirror.
  if (!mirror.fontName.empty()) s.fontName = mirror.fontName;
  s.fontSize = mirror.fontSize;
  s.bold = mirror.fontBold != 0;
  s.fontAa = mirror.fontAa;
  return s;
}

void Engine::clearPage() {
  text::TextWindowContext window = windowContext();
  text::clearPage(window);
}

void Engine::composeWindow() {
  text::TextWindowContext window = windowContext();
  text::composeWindow(window);
}

void Engine::redrawWindow() {
  text::TextWindowContext window = windowContext();
  text::redrawWindow(window);
}

void Engine::showClickIcon() {
  text::TextWindowContext window = windowContext();
  // The click icon frame is chosen from timerCount, and only the rows it returns are pushed to the
  // screen.
  const auto [top, bottom] = text::showClickIconFrame(window, shell.timerCount);
  host.presentRows(top, bottom);
}

void Engine::blankLine() {
  // A blank line only moves the cursor to the start of the next row; nothing is drawn.
  ++game.text.page.cursorRow;
  game.text.page.cursorCol = 0;
}

void Engine::beginWait(int kind, bool closesLogLine) {
  text::TextWindowContext window = windowContext();
  text::MessageReader reader = messageReader(window);
  // The wait is prepared by a reader built on the current window; closesLogLine passes straight
  // through.
  text::prepareClickWait(reader, closesLogLine);
}

bool Engine::typeMessage() {
  // The page is cleared before the context is built, so the reader starts on an empty page.
  if (game.script.nameLine && !game.text.windowVisible && !novelMode()) clearPage();
  text::TextWindowContext window = windowContext();
  text::MessageReader reader = messageReader(window);
  const bool stop = text::readMessageLine(reader);
  // The window is presented whether or not the reader asked to stop; its result is returned
  // unchanged.
  host.present();
  return stop;
}

void Engine::lineTyped(std::string_view line, bool nameLine) {
  if (!options.textHook) return;
  // Without a hook nothing happens. Name lines reach the hook as ">" followed by the UTF-8 text.
  options.textHook((nameLine ? ">" : "") + text::sjisToUtf8(line));
}

void Engine::graphicTag(std::string_view argument) { showImage(argument); }
void Engine::clearPictureTag(std::string_view argument) { clearCharacters(argument); }
void Engine::voiceTag(std::string_view name) { sound.playVoice(name, shell.skipLevel != 0); }
// Tag expressions are evaluated with the engine's usual expression context.
int32_t Engine::evaluateTag(std::string_view expression) { return script::evaluate(expression, expressionContext()); }

}  // namespace tavrin::shell
