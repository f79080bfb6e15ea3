/*
 * Asks X directly about an SDL window when SDL runs on X11 and X11 support is built in; otherwise
 * the stubs report no X size and assume full screen works. Both real functions first go through
 * x11Info, which accepts only windows on the X11 subsystem.
 */
#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(TAVRIN_HAS_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>
#endif

namespace tavrin::platform {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(TAVRIN_HAS_X11)
namespace {

// SDL_GetWindowWMInfo requires info.version to be filled in by SDL_VERSION first.
bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// The atoms of a window property of type ATOM or WINDOW (one window); empty when it is absent.
std::vector<Atom> atomList(Display* display, Window window, const char* name, Atom type) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, name, False);
  std::vector<Atom> atoms;
  // Requests up to 4096 items; Xlib hands 32-bit format data back as unsigned long each, hence the
  // cast below.
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                         &data) == Success && data && actualType == type && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    atoms.assign(values, values + count);
  }
  // The buffer is freed even when the type or format did not match.
  if (data) XFree(data);
  return atoms;
}

}  // namespace

bool x11WindowSize(SDL_Window* window, int& width, int& height) {
  SDL_SysWMinfo info;
  if (!x11Info(window, info)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

// An EWMH window manager names its check window on the root and lists _NET_WM_STATE_FULLSCREEN there.
bool x11ManagerDoesFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  // Not an X window, so the window system is taken to do full screen itself.
  if (!x11Info(window, info)) return true;
  Display* display = info.info.x11.display;
  const Window root = DefaultRootWindow(display);
  // Without a check window no EWMH manager runs.
  if (atomList(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return false;
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  for (Atom atom : atomList(display, root, "_NET_SUPPORTED", XA_ATOM)) {
    if (atom == fullScreen) return true;
  }
  return false;
}

#else

bool x11WindowSize(SDL_Window*, int&, int&) { return false; }
bool x11ManagerDoesFullScreen(SDL_Window*) { return true; }

#endif

}  // namespace tavrin::platform
