#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/fonts/freetype_font_service.h"

namespace tavrin::platform {
namespace {

constexpr int kMenuBand = 24;
constexpr int kLayoutWidth = graphics::kScreenWidth;
constexpr int kLayoutHeight = graphics::kScreenHeight + kMenuBand;

// Where the 800 × 624 layout (band and picture) lands in a window of the given size.
struct Placement {
  float scale = 1;
  float left = 0, top = 0;
};

Placement placementFor(int width, int height) {
  Placement p;
  p.scale = std::min(static_cast<float>(width) / kLayoutWidth, static_cast<float>(height) / kLayoutHeight);
  p.left = (static_cast<float>(width) - kLayoutWidth * p.scale) / 2;
  p.top = (static_cast<float>(height) - kLayoutHeight * p.scale) / 2;
  return p;
}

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

}  // namespace

struct SdlHost::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_AudioDeviceID audioDevice = 0;
  Host::AudioRender audioRender;

  void release() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
  }

  // Window pixels to picture coordinates (may lie outside 0..799, 0..599 over the band or the margins).
  void toPicture(int wx, int wy, int& x, int& y) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    float hiDpi = ww > 0 ? static_cast<float>(w) / ww : 1.0f;
    Placement p = placementFor(w, h);
    x = static_cast<int>((wx * hiDpi - p.left) / p.scale);
    y = static_cast<int>((wy * hiDpi - p.top) / p.scale) - kMenuBand;
  }
};

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  impl_->window = SDL_CreateWindow("tavrin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kLayoutWidth,
                                   kLayoutHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (impl_->window) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (impl_->renderer) {
    impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                       graphics::kScreenWidth, graphics::kScreenHeight);
  }
  if (!impl_->texture) {
    std::string error = SDL_GetError();
    impl_->release();
    SDL_Quit();
    throw std::runtime_error("cannot open the window: " + error);
  }
  SDL_SetWindowMinimumSize(impl_->window, kLayoutWidth / 2, kLayoutHeight / 2);
}

SdlHost::~SdlHost() {
  closeAudio();
  impl_->release();
  SDL_Quit();
}

uint32_t SdlHost::ticks() { return SDL_GetTicks(); }

void SdlHost::sleep(uint32_t ms) {
  SDL_Delay(ms);
  clockAdvanced(ticks());
}

void SdlHost::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (!sink_) continue;
    int x = 0, y = 0;
    switch (e.type) {
      case SDL_QUIT: sink_->onCloseRequest(); break;
      case SDL_MOUSEMOTION:
        impl_->toPicture(e.motion.x, e.motion.y, x, y);
        sink_->onMouseMove(x, y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (auto button = translateButton(e.button.button)) {
          impl_->toPicture(e.button.x, e.button.y, x, y);
          if (e.type == SDL_MOUSEBUTTONDOWN) sink_->onMouseDown(*button, x, y);
          else sink_->onMouseUp(*button, x, y);
        }
        break;
      case SDL_MOUSEWHEEL: sink_->onWheel(e.wheel.y); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (auto key = translateKey(e.key.keysym)) {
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
  uint32_t now = ticks();
  clockAdvanced(now);
  if (now >= nextTimer_) {
    nextTimer_ = (now / kTimerPeriodMs + 1) * kTimerPeriodMs;
    if (sink_) sink_->onTimer();
  }
}

void SdlHost::present() {
  SDL_UpdateTexture(impl_->texture, nullptr, contents_.pixels.data(), contents_.stride());
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  Placement p = placementFor(w, h);
  SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(impl_->renderer);
  SDL_FRect band{p.left, p.top, kLayoutWidth * p.scale, kMenuBand * p.scale};
  SDL_SetRenderDrawColor(impl_->renderer, 212, 208, 200, 255);
  SDL_RenderFillRectF(impl_->renderer, &band);
  SDL_FRect picture{p.left, p.top + kMenuBand * p.scale, graphics::kScreenWidth * p.scale,
                    graphics::kScreenHeight * p.scale};
  SDL_RenderCopyF(impl_->renderer, impl_->texture, nullptr, &picture);
  SDL_RenderPresent(impl_->renderer);
}

void SdlHost::messageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
  uint32_t flags = icon == MessageIcon::Stop      ? SDL_MESSAGEBOX_ERROR
                   : icon == MessageIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                  : SDL_MESSAGEBOX_INFORMATION;
  SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), impl_->window);
}

bool SdlHost::askOkCancel(const std::string& text, const std::string& caption) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, impl_->window, caption.c_str(), text.c_str(), 2, buttons,
                          nullptr};
  int pressed = 0;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return true;
  return pressed == 1;
}

void SdlHost::setTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

void SdlHost::setWindowPosition(int x, int y) { SDL_SetWindowPosition(impl_->window, x, y); }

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
