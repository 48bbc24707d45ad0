// Paints the isometric picture into a window's pixels once, for an
// instruction count, then checks every pixel.
//
//   valgrind --tool=callgrind --toggle-collect='PaintWindowRows*'
//            paint_count SCALE
//
// The window is 640 x 480 times SCALE, four bytes a pixel, as the window
// drivers paint it; only PaintWindowRows is counted. Exit code 0 when each
// window pixel is the picture's pixel under it, 1 when one is not, 2 on a
// wrong argument.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/whole_picture.h"
#include "platform/display/paint.h"

int main(int argc, char** argv) {
  const int scale = argc == 2 ? std::atoi(argv[1]) : 0;
  if (scale < 1 || scale > 4) {
    std::fprintf(stderr, "usage: paint_count SCALE (1 to 4)\n");
    return 2;
  }
  constexpr int Width = 640, Height = 480;
  Framebuffer fb;
  if (!WholePictureFramebuffer(PictureCases[0], Width, Height, fb)) return 1;

  const int w = Width * scale, h = Height * scale;
  const size_t stride = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> window(stride * static_cast<size_t>(h));
  const PixelFormat format{4, false, 0xFFFFFF, 0};
  PaintWindowRows(fb, w, h, format, 0, h, window.data(), stride);

  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v;
      std::memcpy(&v, window.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
      if (v != (fb.At(x / scale, y / scale) ? 0xFFFFFFu : 0u)) {
        std::fprintf(stderr, "paint_count: window pixel (%d, %d) is not the picture's\n", x, y);
        return 1;
      }
    }
  return 0;
}
