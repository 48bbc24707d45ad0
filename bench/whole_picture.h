// One whole picture on the in-memory screen, as the program draws it once
// graphics run: the solid, the three principal views, the pictorial view and
// the frame. The benchmarks time and count exactly this.
#pragma once

#include <cstdint>

#include "app/program.h"
#include "platform/display/display.h"

struct PictureCase {
  const char* name;
  uint8_t choice;
  CentrePoint centre;
  const char* answers;  // the same picture asked for through the menu
};

// One case per menu choice, in menu order.
inline constexpr PictureCase PictureCases[4] = {
    {"Isometric", 1, {0, 0, 0}, "1\n"},
    {"Cavalier", 2, {0, 0, 0}, "2\n"},
    {"Cabinet", 3, {0, 0, 0}, "3\n"},
    {"Central", 4, {100, -50, 20}, "4\n100 -50 20\n"},
};

// Starts the in-memory screen of width x height pixels and reserves the
// solid's point set. False when either fails.
bool StartPicture(int width, int height);

// Draws the whole picture of `c` into the screen that StartPicture started.
// Kept out of line: the instruction count is taken on this function alone.
[[gnu::noinline]] void DrawWholePicture(const PictureCase& c);

// Releases the solid and ends graphics.
void EndPicture();

// The whole picture of `c` at width x height, drawn on its own screen
// (StartPicture to EndPicture), as a framebuffer of a byte a pixel: what
// the benchmarks that paint a window start from. False when the screen or
// the solid could not be made.
bool WholePictureFramebuffer(const PictureCase& c, int width, int height, Framebuffer& fb);
