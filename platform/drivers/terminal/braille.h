// Pictures as text, for terminals: Unicode braille, or plain ASCII where
// the terminal's character set has no braille.
//
// Each character cell shows a block of 2 x 4 pixels. In braille they are
// the dots of one braille pattern, so that a terminal draws one pixel per
// dot. Unicode numbers the dots of a cell
//   1 4
//   2 5
//   3 6
//   7 8
// and the pattern with dot n raised is U+2800 plus bit n - 1. The cells'
// patterns here use the same bits.
//
// In ASCII the same grid of cells shows one character each, chosen from
// the shape of its dots (AsciiOfDots): lines of the picture read as lines
// of '-', '_', '|', '/' and '\', where they meet as '+'.
#pragma once

#include <string>

#include "platform/display/display.h"

// The screen for a terminal of `columns` x `rows` character cells: the
// largest at one pixel per dot, at most largestWidth x largestHeight (the
// picture a window would show), that leaves the last row free for the
// cursor and never reaches the last column, so that no row wraps. False,
// with 0 x 0, when that screen is too small for the drawing (ScreenFits).
bool BrailleMode(int columns, int rows, int& width, int& height, int largestWidth = DefaultScreenWidth,
                 int largestHeight = DefaultScreenHeight);

// The smallest terminal, in character cells, on which BrailleMode finds a
// screen for the drawing.
struct TerminalCells {
  int columns = 0;
  int rows = 0;
};
TerminalCells SmallestTerminal();

// The braille pattern of the cell at column cx, row cy of `fb`: pixels
// beyond fb's edges count as background.
unsigned CellPattern(const Framebuffer& fb, int cx, int cy);

// The braille text of at most `columns` x `rows` cells of `fb` from its
// top-left corner (fewer where fb ends first), in UTF-8, rows separated by
// "\r\n". A cell without a drawn pixel is a space.
std::string EncodeBraille(const Framebuffer& fb, int columns, int rows);

// The ASCII character of a cell whose dots are the braille pattern
// `pattern`. Read in this order, the first that holds decides:
//   no dot                                      ' '
//   six dots or more (text, a knot of lines)    '#'
//   both dots of a row, and a dot in another    '+'  lines that meet
//   one dot: in the top two rows, else          '\''  '.'
//   dots in one row only: the bottom one, else  '_'  '-'
//   dots in one column only                     '|'
//   the right column's dots lower on average than the left's  '\'
//                                  higher       '/'
//                                  as high      '+'
// A Bresenham line has one dot per column where it runs flat and one per
// row where it runs steep, so the rows above take one line alone, and the
// rest a line and what it meets.
char AsciiOfDots(unsigned pattern);

// The same grid of cells as EncodeBraille, each cell its AsciiOfDots: only
// bytes below 0x80.
std::string EncodeAscii(const Framebuffer& fb, int columns, int rows);
