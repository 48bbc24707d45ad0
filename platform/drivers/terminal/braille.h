// Pictures as Unicode braille text, for terminals.
//
// Each character cell shows a block of 2 x 4 pixels as the dots of one
// braille pattern, so that a terminal draws one pixel per dot. Unicode
// numbers the dots of a cell
//   1 4
//   2 5
//   3 6
//   7 8
// and the pattern with dot n raised is U+2800 plus bit n - 1.
#pragma once

#include <string>

#include "platform/display/display.h"

// The screen for a terminal of `columns` x `rows` character cells: the
// largest at one pixel per dot, at most largestWidth x largestHeight (the
// picture a window would show), that leaves the last row
// free for the cursor and never reaches the last column, so that no row
// wraps. When that screen is too small for the drawing (ScreenFits), false,
// with `error` saying the terminal size that the drawing needs.
bool BrailleMode(int columns, int rows, int& width, int& height, std::string& error,
                 int largestWidth = DefaultScreenWidth, int largestHeight = DefaultScreenHeight);

// The braille text of at most `columns` x `rows` cells of `fb` from its
// top-left corner (fewer where fb ends first), in UTF-8, rows separated by
// "\r\n". A cell without a drawn pixel is a space; pixels beyond fb's edges
// count as background.
std::string EncodeBraille(const Framebuffer& fb, int columns, int rows);
