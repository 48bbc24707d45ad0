// The terminal display: the picture drawn in the terminal on standard
// output, as a sixel image where the terminal says it can show one
// (sixel.h), else as braille text, one pixel per dot (braille.h).
//
// Present when standard output is a terminal. It does not start on a dumb
// terminal (TERM=dumb), one that tells no size, or one too small for the
// drawing (the words say the size needed). The picture is at most the
// size asked for, and stays on the screen after the program ends: the
// screen is never switched to the alternate one, and the text dialogue is
// scrolled off into the scrollback rather than erased.
#pragma once

#include "platform/display/display.h"

extern const DisplayDriver TerminalDisplayDriver;
