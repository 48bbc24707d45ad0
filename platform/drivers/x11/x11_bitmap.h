// The window's picture as the X protocol's 1-bit image (an XYBitmap): one
// bit a window pixel, set where the drawing colour shows. The server paints
// it in the window's own colours (the GC's foreground where a bit is set,
// its background where not), the same pixels on every server and at every
// depth, for a thirty-second of what a 32-bit image would send. Pure.
//
// Rows run top to bottom, a row's pixels left to right; x and y are window
// pixels, y downwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/paint.h"

// How the server stores a 1-bit image, as its connection setup says.
struct BitmapLayout {
  int unit = 32;               // bitmap-scanline-unit: bits in a unit, 8, 16 or 32
  int pad = 32;                // bitmap-scanline-pad: a row is a whole number of these bits, 8, 16 or 32
  bool leastBitFirst = true;   // bitmap-bit-order: the leftmost pixel of a unit in its least significant bit
  bool leastByteFirst = true;  // image-byte-order: a unit's least significant byte first
};

// Whether a server's layout is one of those the protocol defines.
bool ValidBitmapLayout(const BitmapLayout& layout);

// The bytes of one row of `width` pixels, padding included.
size_t BitmapRowBytes(int width, const BitmapLayout& layout);

// One row: `count` pixels, a byte each, 0 or 1, into `out`, which holds
// BitmapRowBytes(count) bytes; the bits past the last pixel are 0.
void PackBitmapRow(const uint8_t* pixels, int count, const BitmapLayout& layout, uint8_t* out);

// The pixels of `area`, a rectangle of window pixels inside the one where
// PlacePicture puts `fb` in a window of windowWidth x windowHeight, as the
// window shows them (the picture enlarged or shrunk as PaintWindowRows does
// it): area.height rows of area.width pixels, top row first, each row
// `stride` bytes after the one before, the first at `out`. The
// framebuffer's pixels are 0 or 1, as its contract says. `scratch` is
// working room, kept by the caller from call to call.
void PaintBitmapRows(const Framebuffer& fb, int windowWidth, int windowHeight, const BitmapLayout& layout,
                     const PictureRect& area, uint8_t* out, size_t stride, std::vector<uint8_t>& scratch);

// The lit pixels of `area` (picture pixels, inside the framebuffer) as
// rectangles that cover each of them once and nothing else: the runs of lit
// pixels along each row, a run joined to the one right above it where both
// start and end at the same x (so a vertical line is one rectangle). In
// order of their top rows, then left to right. Filled on a cleared ground,
// they give the picture exactly: a filled rectangle's pixels are fixed by
// the protocol, not left to the server.
std::vector<PictureRect> LitRectangles(const Framebuffer& fb, const PictureRect& area);

// Where two pictures drawn on the same cleared screen of width x height
// pixels can differ: the smallest rectangle of picture pixels around every
// call of one that the other does not make as well (a line within its ends,
// a text within its cells, each cut to the screen). Each picture's pixels
// are those its calls light, so no pixel outside it differs. Empty (0 x 0)
// when both make the same calls, in any order.
PictureRect ChangedByCalls(const std::vector<DrawCall>& before, const std::vector<DrawCall>& after, int width,
                           int height);
