#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

#include "graphics/png_io.h"
#include "platform/fonts/freetype_font_service.h"
#include "platform/sdl/imgui_view.h"
#include "platform/sdl/x11_window.h"
#include "platform/signals.h"

namespace tavrin::platform {
namespace {

constexpr int kWindowWidth = graphics::kScreenWidth;
constexpr int kWindowHeight = graphics::kScreenHeight + kMenuBand;
constexpr uint32_t kFramePeriodMs = 15;  // while the menu bar or a pop-up changes, it is redrawn this often
// Frames drawn after an input or window event: the menu bar shows a hover or a press a frame or two late.
constexpr int kSettleFrames = 3;
constexpr uint32_t kWholeCompareMs = 1000;  // the longest a row-limited present goes without a whole compare
// In full screen the menu bar shows while the pointer is in this band of the picture.
constexpr int kRevealWidth = 400, kRevealHeight = 30;

std::optional<KeyEvent> translateKey(const SDL_Keysym& sym) {
  static const std::pair<SDL_Keycode, Key> kKeys[] = {
      {SDLK_RETURN, Key::Enter},   {SDLK_KP_ENTER, Key::Enter}, {SDLK_ESCAPE, Key::Escape},
      {SDLK_SPACE, Key::Space},    {SDLK_BACKSPACE, Key::Backspace}, {SDLK_TAB, Key::Tab},
      {SDLK_UP, Key::Up},          {SDLK_DOWN, Key::Down},      {SDLK_LEFT, Key::Left},
      {SDLK_RIGHT, Key::Right},    {SDLK_PAGEUP, Key::PageUp},  {SDLK_PAGEDOWN, Key::PageDown},
      {SDLK_HOME, Key::Home},      {SDLK_END, Key::End},        {SDLK_DELETE, Key::Delete},
      {SDLK_LSHIFT, Key::Shift},   {SDLK_RSHIFT, Key::Shift},   {SDLK_LCTRL, Key::Ctrl},
      {SDLK_RCTRL, Key::Ctrl},     {SDLK_LALT, Key::Alt},       {SDLK_RALT, Key::Alt},
  };
  for (const auto& [code, key] : kKeys) {
    if (sym.sym == code) return KeyEvent{key, 0};
  }
  if (sym.sym >= SDLK_F1 && sym.sym <= SDLK_F12) {
    return KeyEvent{static_cast<Key>(static_cast<int>(Key::F1) + (sym.sym - SDLK_F1)), 0};
  }
  if (sym.sym > 0x20 && sym.sym < 0x7F) return KeyEvent{Key::Character, static_cast<char32_t>(sym.sym)};
  return std::nullopt;
}

std::optional<MouseButton> translateButton(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

bool isAltEnter(const SDL_Event& e) {
  return e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
         (e.key.keysym.mod & KMOD_ALT) != 0;
}

// The framebuffer calls of OpenGL 3.0, looked up at run time.
struct FramebufferApi {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

  bool load() {
    genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"));
    deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffers"));
    bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    framebufferTexture2D =
        reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(SDL_GL_GetProcAddress("glFramebufferTexture2D"));
    checkFramebufferStatus =
        reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(SDL_GL_GetProcAddress("glCheckFramebufferStatus"));
    blitFramebuffer = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
    return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferTexture2D &&
           checkFramebufferStatus && blitFramebuffer;
  }
};

// A framebuffer drawing into `texture`; 0 when it cannot be made.
GLuint framebufferFor(const FramebufferApi& gl, GLuint texture) {
  GLuint fbo = 0;
  gl.genFramebuffers(1, &fbo);
  gl.bindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) gl.deleteFramebuffers(1, &fbo);
  return complete ? fbo : 0;
}

}  // namespace

struct SdlHost::Impl {
  SdlHostOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint texture = 0;
  std::unique_ptr<ImGuiView> view;
  SDL_AudioDeviceID audioDevice = 0;
  Host::AudioRender audioRender;
  DisplayMode mode = DisplayMode::Window;
  DisplayMode modeBeforeToggle = DisplayMode::Window;
  SDL_Rect savedGeometry{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth, kWindowHeight};
  bool pointerInRevealBand = false;
  bool textureStale = true;
  bool firstUpload = true;
  // A frame where only some rows of the picture changed (the click-wait icon) redraws just those, where
  // the window keeps its back buffer from frame to frame (a copying swap, tested whenever the drawable
  // changes); elsewhere every frame is drawn whole.
  FramebufferApi gl;
  GLuint pictureFbo = 0;           // reads the picture texture; 0 without the framebuffer calls
  bool backBufferKept = false;     // the last swap left the back buffer as drawn
  bool wholeFrameDrawn = false;    // since the drawable last changed
  int dirtyTop = 0, dirtyBottom = 0;  // picture rows uploaded since the last frame
  int settleFrames = kSettleFrames;  // frames still to draw for the menu bar's sake
  std::vector<uint8_t> shown;        // the picture as last uploaded
  uint32_t lastFrame = 0;
  uint32_t lastWholeCompare = 0;  // when present() last compared the whole picture
  int drawableW = 0, drawableH = 0;
  std::vector<ChosenMenuCommand> chosen;
  std::vector<DialogInput> dialogInputs;  // changes made in the engine's dialogs, sent after the frame
  int sidePanel = 0;  // picture pixels kept right of the picture for a tool panel (window mode)

  // A tool panel placed beside the picture widens the window by its width (at the picture's scale).
  void keepSidePanel(const std::vector<DialogView>& dialogs) {
    int wanted = 0;
    for (const DialogView& d : dialogs) {
      if (d.placement == DialogPlacement::Beside) wanted = std::max(wanted, d.width);
    }
    if (wanted == sidePanel) return;
    if (mode == DisplayMode::Window) {
      const float scale = layout().scale;
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      SDL_SetWindowSize(window, w + static_cast<int>(std::lround(static_cast<float>(wanted - sidePanel) * scale)), h);
    }
    sidePanel = wanted;
  }

  void release() {
    view.reset();
    if (pictureFbo) gl.deleteFramebuffers(1, &pictureFbo);
    if (texture) glDeleteTextures(1, &texture);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    texture = 0;
    context = nullptr;
    window = nullptr;
  }

  // The window's size as the window system has it: outside window mode SDL's own figure runs ahead of
  // a window manager (full screen is reported at once, applied later or never).
  void windowSize(int& w, int& h) const {
    if (mode == DisplayMode::Window || !x11WindowSize(window, w, h)) SDL_GetWindowSize(window, &w, &h);
  }

  // The drawable's size in pixels: outside window mode the window's where it is an X window (no scaling
  // there).
  void drawableSize(int& w, int& h) const {
    if (mode == DisplayMode::Window || !x11WindowSize(window, w, h)) SDL_GL_GetDrawableSize(window, &w, &h);
  }

  WindowLayout layout() const {
    int w = 0, h = 0;
    windowSize(w, h);
    return computeLayout(w, h, options.scale, mode == DisplayMode::Window, mode == DisplayMode::Window ? sidePanel : 0);
  }

  bool barShown() const { return mode == DisplayMode::Window || pointerInRevealBand; }

  // Window coordinates to picture coordinates (outside 0..799, 0..599 over the band or the margins).
  void toPicture(int wx, int wy, int& x, int& y) const {
    const WindowLayout l = layout();
    x = static_cast<int>(std::floor((static_cast<float>(wx) - l.picture.x) / l.scale));
    y = static_cast<int>(std::floor((static_cast<float>(wy) - l.picture.y) / l.scale));
  }

  // Pointer events over the shown bar or while the pop-up menu is open belong to the menu; those over
  // the band of a tool panel belong to the panel.
  bool menuTakesPointer(int wx, int wy) const {
    if (view->popupMenuOpen() || view->dialogOpen() || dialogsTakePointer(wx)) return true;
    return barShown() && layout().bar.contains(static_cast<float>(wx), static_cast<float>(wy));
  }

  // The engine's dialogs take the pointer (and the wheel) over them, or while one is modal.
  bool dialogsTakePointer(int wx) const {
    if (view->dialogsTakePointer()) return true;
    const WindowLayout l = layout();
    return l.side.w > 0 && static_cast<float>(wx) >= l.side.x;
  }

  void createTexture() {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = options.scale == ScaleMode::Integer ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, graphics::kScreenWidth, graphics::kScreenHeight, 0, GL_BGR,
                 GL_UNSIGNED_BYTE, nullptr);
    if (gl.load()) pictureFbo = framebufferFor(gl, texture);
  }

  // Whether a swap keeps the back buffer: two near-black frames are swapped and the back buffer read.
  // A copying swap leaves the second; a flipping one the first, an undefined one anything.
  void probeBackBuffer() {
    backBufferKept = false;
    if (!pictureFbo) return;
    for (float blue : {0.0f, 1.0f / 255}) {
      glClearColor(0, 0, blue, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      SDL_GL_SwapWindow(window);
    }
    uint8_t probe[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, probe);
    backBufferKept = probe[0] == 0 && probe[1] == 0 && probe[2] == 1;
  }

  // Redraws the picture's changed rows, and the rows next to them a smooth scale blends in, over the
  // kept back buffer (GL's rows run from the bottom).
  void drawDirtyBand(int h) {
    const WindowLayout l = layout();
    const float margin = std::ceil(l.scale) + 1;
    const int top = static_cast<int>(std::floor(l.picture.y + static_cast<float>(dirtyTop) * l.scale - margin));
    const int bottom = static_cast<int>(std::ceil(l.picture.y + static_cast<float>(dirtyBottom) * l.scale + margin));
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, pictureFbo);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, h - bottom, drawableW, bottom - top);
    const GLenum filter = options.scale == ScaleMode::Integer ? GL_NEAREST : GL_LINEAR;
    const auto x0 = static_cast<GLint>(std::lround(l.picture.x));
    const auto x1 = static_cast<GLint>(std::lround(l.picture.x + l.picture.w));
    const auto y0 = static_cast<GLint>(std::lround(static_cast<float>(h) - l.picture.y));
    const auto y1 = static_cast<GLint>(std::lround(static_cast<float>(h) - l.picture.y - l.picture.h));
    gl.blitFramebuffer(0, 0, graphics::kScreenWidth, graphics::kScreenHeight, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT,
                       filter);
    glDisable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // Uploads the band of rows that differ from what was shown; false when nothing differs.
  // Uploads the rows that differ from the picture last shown, looking only at rows first ≤ y < last
  // (all of them after a size change or a lost texture). False when none differ.
  bool upload(const graphics::Surface& contents, int first = 0, int last = INT_MAX) {
    textureStale = false;
    const size_t stride = contents.stride();
    if (shown.size() != contents.pixels.size()) {
      shown.assign(contents.pixels.size(), 0);
      firstUpload = true;
    }
    int top = std::clamp(first, 0, contents.height), bottom = std::clamp(last, top, contents.height);
    if (std::exchange(firstUpload, false)) {
      top = 0;
      bottom = contents.height;
    } else {
      auto same = [&](int y) { return std::memcmp(contents.row(y), shown.data() + y * stride, stride) == 0; };
      while (top < bottom && same(top)) ++top;
      while (bottom > top && same(bottom - 1)) --bottom;
      if (top == bottom) return false;
    }
    dirtyTop = dirtyTop < dirtyBottom ? std::min(dirtyTop, top) : top;
    dirtyBottom = std::max(dirtyBottom, bottom);
    const size_t offset = static_cast<size_t>(top) * stride;
    std::memcpy(shown.data() + offset, contents.row(top), static_cast<size_t>(bottom - top) * stride);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, contents.width, bottom - top, GL_BGR, GL_UNSIGNED_BYTE,
                    shown.data() + offset);
    return true;
  }

  // A frame is due for the menu bar (a hover, a press, an open pop-up) or the window (an expose, a resize).
  bool barWantsFrame() const { return settleFrames > 0 || view->popupMenuOpen() || view->dialogTyping(); }

  // A window manager applies a full-screen or borderless request some time after SDL has reported it done,
  // with no event: outside window mode the real size is watched.
  bool resizedBehindSdl() const {
    if (mode == DisplayMode::Window) return false;
    int w = 0, h = 0;
    drawableSize(w, h);
    return w != drawableW || h != drawableH;
  }

  void noteEvent(const SDL_Event& e) {
    switch (e.type) {
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEWHEEL:
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
      case SDL_WINDOWEVENT: settleFrames = kSettleFrames; break;
      default: break;
    }
  }
};

SdlHost::SdlHost(SdlHostOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  // The program handles SIGINT and SIGTERM itself (platform/signals.h): they end it without asking.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Without a window system's address the library would probe for one (printing its own errors) and
  // settle on a driver that shows nothing. SDL_VIDEODRIVER still chooses any driver on purpose.
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
    throw NoDisplayError("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    throw NoDisplayError(std::string("no display found (") + SDL_GetError() + ")");
  }
  requireVisibleDriver();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  impl_->window = SDL_CreateWindow("tavrin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                                   kWindowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (impl_->window) impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) {
    std::string error = SDL_GetError();
    impl_->release();
    SDL_Quit();
    throw std::runtime_error("cannot open the window: " + error);
  }
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  SDL_GL_SetSwapInterval(0);  // the engine paces itself; a blocking swap would stretch its ticks
  impl_->createTexture();
  impl_->view = std::make_unique<ImGuiView>(impl_->window, impl_->context);
  SDL_SetWindowMinimumSize(impl_->window, kWindowWidth / 2, kWindowHeight / 2);
}

// Without a window system the library falls back to drivers that show nothing; a player would see no
// window at all, so that counts as no display unless SDL_VIDEODRIVER asked for it.
void SdlHost::requireVisibleDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if ((name == "offscreen" || name == "dummy" || name == "evdev") && !(requested && name == requested)) {
    SDL_Quit();
    throw NoDisplayError("no display found (the window library offers only its invisible '" + name + "' driver)");
  }
}

SdlHost::~SdlHost() {
  if (!screenshots_.empty()) drawFrame();
  closeAudio();
  impl_->release();
  SDL_Quit();
}

uint32_t SdlHost::ticks() { return SDL_GetTicks(); }

LocalDateTime SdlHost::localDateTime() {
  if (dateStart_) return addSeconds(*dateStart_, ticks() / 1000);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void SdlHost::sleep(uint32_t ms) {
  SDL_Delay(ms);
  clockAdvanced(ticks());
}

// A frame is drawn only when something on it changed: while the game waits, nothing is drawn at all.
void SdlHost::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    impl_->noteEvent(e);
    dispatch(e);
  }
  const bool due = impl_->barWantsFrame() || impl_->textureStale || !screenshots_.empty() || impl_->resizedBehindSdl();
  if (due && ticks() - impl_->lastFrame >= kFramePeriodMs) drawFrame();
  for (const ChosenMenuCommand& c : std::exchange(impl_->chosen, {})) {
    if (sink_) sink_->onMenuCommand(c.command, c.value);
  }
  for (const DialogInput& input : std::exchange(impl_->dialogInputs, {})) {
    if (sink_) sink_->onDialogInput(input);
  }
  if (std::optional<std::string> item = impl_->view->takeContextChoice(); item && sink_) sink_->onContextMenuChoice(*item);
  clockAdvanced(ticks());
  fireTimerIfDue();
}

void SdlHost::fireTimerIfDue() {
  const uint32_t now = ticks();
  if (now < nextTimer_) return;
  nextTimer_ = (now / kTimerPeriodMs + 1) * kTimerPeriodMs;
  if (sink_) sink_->onTimer();
}

void SdlHost::dispatch(const SDL_Event& e) {
  impl_->view->processEvent(e);
  if (isAltEnter(e)) {
    const bool full = impl_->mode == DisplayMode::FullScreen;
    if (!full) impl_->modeBeforeToggle = impl_->mode;
    setDisplayMode(full ? impl_->modeBeforeToggle : DisplayMode::FullScreen);
    return;
  }
  if (!sink_) return;
  switch (e.type) {
    case SDL_QUIT: sink_->onCloseRequest(); break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: dispatchPointer(e); break;
    case SDL_MOUSEWHEEL: {
      int wx = 0, wy = 0;
      SDL_GetMouseState(&wx, &wy);
      if (!impl_->dialogsTakePointer(wx)) sink_->onWheel(e.wheel.y);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (impl_->view->popupMenuOpen() && e.type == SDL_KEYDOWN) break;  // the pop-up menu takes the keys
      if (impl_->view->dialogTyping() && e.type == SDL_KEYDOWN) break;    // so does a dialog's text box
      if (auto key = translateKey(e.key.keysym)) {
        key->repeat = e.key.repeat != 0;
        if (e.type == SDL_KEYDOWN) sink_->onKeyDown(*key);
        else sink_->onKeyUp(*key);
      }
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) sink_->onRepaint();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) present();
      break;
    default: break;
  }
}

void SdlHost::dispatchPointer(const SDL_Event& e) {
  const bool motion = e.type == SDL_MOUSEMOTION;
  const int wx = motion ? e.motion.x : e.button.x, wy = motion ? e.motion.y : e.button.y;
  int x = 0, y = 0;
  impl_->toPicture(wx, wy, x, y);
  if (motion && impl_->mode != DisplayMode::Window) {
    impl_->pointerInRevealBand = x < kRevealWidth && y < kRevealHeight;
  }
  if (impl_->menuTakesPointer(wx, wy)) return;
  if (motion) {
    sink_->onMouseMove(x, y);
  } else if (auto button = translateButton(e.button.button)) {
    if (e.type == SDL_MOUSEBUTTONDOWN) sink_->onMouseDown(*button, x, y);
    else sink_->onMouseUp(*button, x, y);
  }
}

// The engine presents on every timer tick while it animates; a picture the window already shows is not
// drawn again, and one where only some rows changed (the click-wait icon) redraws only those.
void SdlHost::present() {
  impl_->lastWholeCompare = ticks();
  showUploaded(impl_->upload(contents_));
}

// The click-wait icon's rows alone are compared (a whole picture is not read 18 times a second to find
// them); once a second the whole picture is, so nothing drawn elsewhere without a present stays unseen.
void SdlHost::presentRows(int top, int bottom) {
  if (impl_->textureStale || ticks() - impl_->lastWholeCompare >= kWholeCompareMs) return present();
  showUploaded(impl_->upload(contents_, top, bottom));
}

void SdlHost::showUploaded(bool changed) {
  if (impl_->barWantsFrame() || !screenshots_.empty()) return drawFrame();
  if (!changed) return;
  int w = 0, h = 0;
  impl_->drawableSize(w, h);
  if (!impl_->backBufferKept || !impl_->wholeFrameDrawn || w != impl_->drawableW || h != impl_->drawableH) {
    return drawFrame();
  }
  impl_->drawDirtyBand(h);
  impl_->dirtyTop = impl_->dirtyBottom = 0;
  SDL_GL_SwapWindow(impl_->window);
  impl_->lastFrame = ticks();
}

void SdlHost::drawFrame() {
  if (impl_->textureStale) impl_->upload(contents_);
  if (impl_->settleFrames > 0) --impl_->settleFrames;
  int w = 0, h = 0;
  impl_->drawableSize(w, h);
  if (w != impl_->drawableW || h != impl_->drawableH) {
    // Some GL drivers notice a resized window only when the context is bound to it anew.
    SDL_GL_MakeCurrent(impl_->window, nullptr);
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    impl_->drawableW = w;
    impl_->drawableH = h;
    impl_->probeBackBuffer();
  }
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  impl_->view->drawFrame(impl_->layout(), impl_->barShown(), impl_->texture, impl_->chosen, impl_->dialogInputs);
  impl_->dirtyTop = impl_->dirtyBottom = 0;
  if (!screenshots_.empty()) {
    graphics::Surface shot(w, h);
    std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, rows.data());
    for (int y = 0; y < h; ++y) {  // GL's rows run from the bottom
      std::copy_n(rows.data() + static_cast<size_t>(h - 1 - y) * shot.stride(), shot.stride(), shot.row(y));
    }
    for (const std::string& file : std::exchange(screenshots_, {})) {
      std::string error;
      if (!graphics::writePng(file, shot, &error)) std::fprintf(stderr, "tavrin: %s\n", error.c_str());
    }
  }
  impl_->wholeFrameDrawn = true;
  SDL_GL_SwapWindow(impl_->window);
  impl_->lastFrame = ticks();
}

// A modal box drawn over the picture; input other than the box's own is dropped meanwhile, the timer
// goes on (music keeps playing). Closing the window answers Cancel.
bool SdlHost::runDialog(const std::string& text, const std::string& caption, bool withCancel) {
  impl_->view->openDialog(text, caption, withCancel);
  while (true) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      impl_->view->processEvent(e);
      if (e.type == SDL_QUIT) return false;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) impl_->textureStale = true;
    }
    if (shutdownSignal() != 0 || stopRequested()) return false;  // the run is ending: the box answers Cancel
    drawFrame();
    impl_->chosen.clear();
    impl_->dialogInputs.clear();
    if (auto answer = impl_->view->takeDialogAnswer()) return *answer;
    clockAdvanced(ticks());
    fireTimerIfDue();
    SDL_Delay(kFramePeriodMs);
  }
}

void SdlHost::messageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
  runDialog(text, caption, false);
}

bool SdlHost::askOkCancel(const std::string& text, const std::string& caption) {
  return runDialog(text, caption, true);
}

void SdlHost::setTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

void SdlHost::setWindowPosition(int x, int y) {
  if (impl_->mode == DisplayMode::Window) SDL_SetWindowPosition(impl_->window, x, y);
}

void SdlHost::setMenuBar(const MenuBarView& menu) {
  impl_->view->setMenuBar(menu);
  impl_->settleFrames = kSettleFrames;
}

void SdlHost::openPopupMenu() {
  impl_->view->openPopupMenu();
  impl_->settleFrames = kSettleFrames;
}

void SdlHost::openContextMenu(const std::vector<std::string>& items, int x, int y) {
  impl_->view->openContextMenu(items, x, y);
  impl_->settleFrames = kSettleFrames;
}

// Window mode gets back the size and place the window had before it left; full screen takes the desktop's
// resolution (the picture scaled), so the display mode itself never changes. Where no window manager
// makes windows full screen (none runs, or it lacks the ability), a borderless window covers the desktop.
bool SdlHost::setDisplayMode(DisplayMode mode) {
  SDL_Window* w = impl_->window;
  if (mode == impl_->mode) return true;
  if (impl_->mode == DisplayMode::Window) {
    SDL_Rect& g = impl_->savedGeometry;
    SDL_GetWindowPosition(w, &g.x, &g.y);
    impl_->windowSize(g.w, g.h);
  }
  const bool byManager = mode == DisplayMode::FullScreen && x11ManagerDoesFullScreen(w);
  if (byManager) {
    if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  } else {
    SDL_SetWindowFullscreen(w, 0);
  }
  SDL_SetWindowBordered(w, mode == DisplayMode::Window ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(w, mode == DisplayMode::Window ? SDL_TRUE : SDL_FALSE);
  SDL_Rect desktop{0, 0, 0, 0};
  if (mode == DisplayMode::FullScreen && !byManager) {
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(w), 0), &desktop) != 0) return false;
    SDL_SetWindowSize(w, desktop.w, desktop.h);
    SDL_SetWindowPosition(w, desktop.x, desktop.y);
  } else if (mode == DisplayMode::Borderless) {
    SDL_SetWindowSize(w, graphics::kScreenWidth, graphics::kScreenHeight);
    SDL_SetWindowPosition(w, 0, 0);
  } else if (mode == DisplayMode::Window) {
    const SDL_Rect& g = impl_->savedGeometry;
    SDL_SetWindowSize(w, g.w, g.h);
    SDL_SetWindowPosition(w, g.x, g.y);
  }
  impl_->mode = mode;
  impl_->pointerInRevealBand = false;
  impl_->settleFrames = kSettleFrames;
  present();
  return true;
}

DisplayMode SdlHost::displayMode() const { return impl_->mode; }

void SdlHost::showDialogs(const std::vector<DialogView>& dialogs) {
  impl_->keepSidePanel(dialogs);
  impl_->view->setDialogs(dialogs);
  impl_->settleFrames = kSettleFrames;
}

ScreenPoint SdlHost::pictureOrigin() {
  int x = 0, y = 0;
  SDL_GetWindowPosition(impl_->window, &x, &y);
  const WindowLayout l = impl_->layout();
  return {x + static_cast<int>(l.picture.x), y + static_cast<int>(l.picture.y)};
}

void SdlHost::warpPointer(ScreenPoint origin, int x, int y) {
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(impl_->window, &wx, &wy);
  const float s = impl_->layout().scale;
  SDL_WarpMouseInWindow(impl_->window, origin.x - wx + static_cast<int>(static_cast<float>(x) * s),
                        origin.y - wy + static_cast<int>(static_cast<float>(y) * s));
}

ScreenSize SdlHost::screenSize() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
  return {mode.w, mode.h};
}

namespace {

void audioCallback(void* userdata, Uint8* stream, int length) {
  auto* render = static_cast<Host::AudioRender*>(userdata);
  (*render)(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

}  // namespace

// SDL converts from 16-bit stereo at `sampleRate` to whatever the device runs at.
bool SdlHost::openAudio(int sampleRate, AudioRender render) {
  closeAudio();
  if (!soundDeviceAvailable()) return false;
  impl_->audioRender = std::move(render);
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = audioCallback;
  want.userdata = &impl_->audioRender;
  impl_->audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (impl_->audioDevice == 0) return false;
  SDL_PauseAudioDevice(impl_->audioDevice, 0);
  return true;
}

void SdlHost::closeAudio() {
  if (impl_->audioDevice != 0) SDL_CloseAudioDevice(impl_->audioDevice);
  impl_->audioDevice = 0;
}

bool SdlHost::soundDeviceAvailable() {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  return SDL_GetNumAudioDevices(0) > 0;
}

FontService& SdlHost::fonts() {
  if (!fonts_) fonts_ = createFontService();
  return *fonts_;
}

}  // namespace tavrin::platform
