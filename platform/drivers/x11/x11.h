// The X11 window display: a window on the X server that DISPLAY names
// (XWayland included), spoken to directly over the X protocol library
// (libxcb), which is opened only when the window starts.
//
// The picture is painted once into a server-side pixmap of the window's
// size that is the window's background, so the window appears with the
// finished picture and the server redraws every exposed part by itself.
// It goes to the server as a 1-bit image (x11_bitmap.h) that the server
// paints in the window's two colours: the same pixels on every server and
// at any depth, 38,400 bytes for a 640 x 480 picture.
// The window is the picture's size times a whole scale chosen from the
// screen's density, cut down to the usable part of a smaller screen, and
// keeps the picture in proportion when resized (platform/display/paint.h).
//
// Present when DISPLAY is set. Keys count from the window (the keysym of a
// KeyPress; no input method) and from the terminal, both waited for in one
// poll() on the X connection and standard input; Ctrl-C in the window is
// the break request; closing the window ends the wait. A server that does
// not answer within 5 s is given up; a lost connection, a window destroyed
// by another program and a refused request end the program with a line in
// its own words and exit code 1.
#pragma once

#include "platform/display/display.h"

extern const DisplayDriver X11DisplayDriver;
