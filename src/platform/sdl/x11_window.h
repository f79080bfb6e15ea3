#pragma once
// What the X window system itself says about a window, where SDL runs on X. SDL reports a size as soon as
// it asks for it (full screen at once), while a window manager applies the request later, or never when
// none runs or it cannot make windows full screen.
struct SDL_Window;

namespace tavrin::platform {

// The window's size as the X server has it; false where the window is no X window.
bool x11WindowSize(SDL_Window* window, int& width, int& height);

// Whether a window manager runs that makes windows full screen on request; true where the window is no
// X window (the window system does it itself).
bool x11ManagerDoesFullScreen(SDL_Window* window);

}  // namespace tavrin::platform
