// Paints the isometric picture as the X11 window's 1-bit image once, for an
// instruction count, then checks every bit.
//
//   valgrind --tool=callgrind --toggle-collect='PaintBitmapRows*'
//            bitmap_count SCALE
//
// The window is 640 x 480 times SCALE, its rows packed as Xvfb on this
// machine stores a bitmap (32-bit units, the leftmost pixel in the lowest
// bit, the lowest byte first), a band of at most 16 KiB at a time as the
// window sends it; only PaintBitmapRows is counted. Exit code 0 when each
// bit is the picture's pixel under it, 1 when one is not, 2 on a wrong
// argument.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/whole_picture.h"
#include "platform/drivers/x11/x11_bitmap.h"

int main(int argc, char** argv) {
  const int scale = argc == 2 ? std::atoi(argv[1]) : 0;
  if (scale < 1 || scale > 4) {
    std::fprintf(stderr, "usage: bitmap_count SCALE (1 to 4)\n");
    return 2;
  }
  constexpr int Width = 640, Height = 480;
  Framebuffer fb;
  if (!WholePictureFramebuffer(PictureCases[0], Width, Height, fb)) return 1;

  const int w = Width * scale, h = Height * scale;
  const BitmapLayout layout{32, 32, true, true};
  const size_t stride = BitmapRowBytes(w, layout);
  const int band = static_cast<int>(16 * 1024 / stride);
  std::vector<uint8_t> bits(stride * static_cast<size_t>(h)), scratch;
  for (int y = 0; y < h; y += band)
    PaintBitmapRows(fb, w, h, layout, PictureRect{0, y, w, std::min(band, h - y)},
                    bits.data() + static_cast<size_t>(y) * stride, stride, scratch);

  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool set = (bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] >> (x % 8)) & 1;
      if (set != (fb.At(x / scale, y / scale) != 0)) {
        std::fprintf(stderr, "bitmap_count: window pixel (%d, %d) is not the picture's\n", x, y);
        return 1;
      }
    }
  return 0;
}
