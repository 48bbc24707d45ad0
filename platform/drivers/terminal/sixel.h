// Pictures as sixel images, for terminals that draw them, and the replies
// by which a terminal tells that it does.
//
// A sixel image is one device control string: ESC P, the image, ESC \.
// Its pixels come in bands six rows high; one character per column of a
// band carries the band's six pixels of one colour, top pixel in the low
// bit, plus 63.
#pragma once

#include <string>
#include <string_view>

#include "platform/display/display.h"

// The size of one character cell in pixels, in a terminal of `columns` x
// `rows` cells whose text area is pixelWidth x pixelHeight pixels; 0 along
// an axis whose pixel size is unknown (0).
struct CellSize {
  int width = 0;
  int height = 0;
};
CellSize SixelCellSize(int columns, int rows, int pixelWidth, int pixelHeight);

// The screen for a sixel image in a terminal of `columns` x `rows` character
// cells whose text area is pixelWidth x pixelHeight pixels: as large as
// whole cells allow, at most largestWidth x largestHeight, the last row left
// free for the cursor and the last column unused as in text. False when the
// pixel size is unknown (0) or the screen would be too small for the drawing.
bool SixelMode(int columns, int rows, int pixelWidth, int pixelHeight, int& width, int& height,
               int largestWidth = DefaultScreenWidth, int largestHeight = DefaultScreenHeight);

// The sixel image of fb's top-left `width` x `height` pixels (less where fb
// ends first), pixel aspect 1:1, background black and drawing colour white
// (`invert`: white background, black drawing). Every pixel is painted, none
// left transparent, so the image looks the same on any terminal background.
std::string EncodeSixel(const Framebuffer& fb, int width, int height, bool invert = false);

// The queries whose replies ParseTerminalAnswer reads: the text area's size
// in pixels, and the primary device attributes. Every terminal answers the
// latter, and answers in order, so its reply ends the wait for both.
inline constexpr std::string_view AskPixelSize = "\x1b[14t";
inline constexpr std::string_view AskAttributes = "\x1b[c";

struct TerminalAnswer {
  bool complete = false;  // the attributes' reply has come
  bool sixel = false;     // and lists 4, sixel graphics
  int pixelWidth = 0;     // the text area, when the terminal told it (CSI 4 ; h ; w t)
  int pixelHeight = 0;
  std::string typed;  // bytes that belong to no reply: keys typed meanwhile
  std::string rest;   // a control sequence cut short at the end, for more bytes to complete
};

// Reads the terminal's bytes so far. A reply is a control sequence whose
// final byte is "c" (device attributes) or "t" (window reports); replies to
// other questions are skipped. Every other control sequence is a key (an
// arrow, a function key) and goes to `typed` with the plain bytes. A
// sequence cut short at the end, an ESC alone included, is the `rest`.
TerminalAnswer ParseTerminalAnswer(std::string_view bytes);
