// Painting a finished picture into a window's own pixels, the same for every
// window driver: the largest whole multiple of the picture that fits,
// centred on the ground colour; a window smaller than the picture gets it
// shrunk, its aspect kept, so that a thin line still lights each window
// pixel it passes through. Pure: the driver brings the memory and says how
// its window stores a pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/display/display.h"

// Where the picture lies in a window of windowWidth x windowHeight pixels.
struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PictureRect&) const = default;
};
PictureRect PlacePicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

// How a window stores one pixel: 1 to 4 bytes, the most significant byte
// first or last, and the values of the drawing colour and of the ground.
struct PixelFormat {
  int bytesPerPixel = 4;
  bool mostSignificantFirst = false;
  uint32_t ink = 0xFFFFFF;
  uint32_t ground = 0;
};

// Paints rows [firstRow, firstRow + rowCount) of a window of windowWidth x
// windowHeight pixels that shows `fb`: window row firstRow goes to `rows`,
// each later one `stride` bytes further on. A window can thus be painted
// whole or a band at a time, with the same pixels either way. Rows outside
// the window are left alone.
void PaintWindowRows(const Framebuffer& fb, int windowWidth, int windowHeight, const PixelFormat& format, int firstRow,
                     int rowCount, uint8_t* rows, size_t stride);
