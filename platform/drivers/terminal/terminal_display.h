// The terminal display: the picture drawn in the terminal on standard
// output, as a sixel image where the terminal says it can show one
// (sixel.h), else as text (braille.h): braille, one pixel per dot, or ASCII
// in the same grid of cells where the locale's character set is not UTF-8.
//
// Present when standard output is a terminal. The picture is at most the
// size asked for, and stays on the screen after the program ends: the
// screen is never switched to the alternate one, and the text dialogue is
// scrolled off into the scrollback rather than erased. A terminal too small
// for the drawing is told what it needs and waited for until it is
// resized to hold it; q or Escape gives up, and so does the end of input.
// One that tells no size does not start.
//
// A dumb terminal (TERM unset, empty or "dumb") gets no escape sequence:
// it is asked nothing, the picture is ASCII, written once below the
// dialogue as plain lines of text, and a terminal too small is not waited
// for.
#pragma once

#include "platform/display/display.h"

extern const DisplayDriver TerminalDisplayDriver;
