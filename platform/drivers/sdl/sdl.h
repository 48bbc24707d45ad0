// The SDL2 window display, for the window systems that the X11 driver does
// not serve (Wayland without XWayland) and for whoever names it: an SDL2
// window whose own surface shows the framebuffer, on X11 or Wayland. SDL2
// is opened at run time, when this window starts, and never before.
//
// No renderer and no GL. The window surface is a plain pixel buffer that the
// window system shares with us; a two-colour picture needs nothing more,
// and loading a GL stack would cost several times the start-up time and
// memory of everything else together. The window is the picture's size
// times a whole scale chosen from the display's density, cut down to the
// usable part of a smaller screen, appears only with the finished picture,
// and keeps it in proportion when resized (platform/display/paint.h).
//
// Present when the environment names a Wayland compositor whose socket is
// there (WAYLAND_DISPLAY); started by name, it also runs on the X display
// that DISPLAY names. Only
// those two of SDL's video drivers are used, whatever SDL_VIDEODRIVER says.
// Keys count from the window and from the terminal; Ctrl-C in the window is
// the break request; closing the window ends the wait. A window system that
// does not answer within 5 s is given up; its libraries' own lines on
// standard error are kept back, and X errors are said in the program's
// own words.
#pragma once

#include "platform/display/display.h"

extern const DisplayDriver SdlDisplayDriver;
