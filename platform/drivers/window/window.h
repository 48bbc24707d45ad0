// The window display: an SDL2 window whose own surface shows the
// framebuffer, on X11 or Wayland.
//
// No renderer and no GL. The window surface is a plain pixel buffer that the
// window system shares with us; a two-colour picture needs nothing more,
// and loading a GL stack would cost several times the start-up time and
// memory of everything else together. The window is the picture's size
// times a whole scale chosen from the display's density, appears only with
// the finished picture, and keeps it in proportion when resized.
//
// Present when the environment names a window system (DISPLAY or
// WAYLAND_DISPLAY). Keys count from the window and from the terminal; Ctrl-C
// in the window is the break request; closing the window ends the wait.
#pragma once

#include "platform/display/display.h"

extern const DisplayDriver WindowDisplayDriver;
