#include "platform/drivers/x11/x11_bitmap.h"

#include <algorithm>
#include <cstring>

namespace {

// Eight pixels, a byte each, the first in the lowest byte of the result.
uint64_t Load8(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Eight 0-or-1 bytes as one byte, the first pixel in bit 0 (LeastFirst) or
// in bit 7 (MostFirst). Each byte's bit reaches its place through one term
// of the product, and no two terms share a bit, so nothing carries.
constexpr uint64_t LeastFirst = 0x0102040810204080ull;
constexpr uint64_t MostFirst = 0x8040201008040201ull;

}  // namespace

bool ValidBitmapLayout(const BitmapLayout& l) {
  auto unit = [](int bits) { return bits == 8 || bits == 16 || bits == 32; };
  return unit(l.unit) && unit(l.pad) && l.unit <= l.pad;
}

size_t BitmapRowBytes(int width, const BitmapLayout& layout) {
  const size_t pad = static_cast<size_t>(layout.pad);
  return (static_cast<size_t>(std::max(width, 0)) + pad - 1) / pad * pad / 8;
}

void PackBitmapRow(const uint8_t* pixels, int count, const BitmapLayout& layout, uint8_t* out) {
  const size_t bytes = BitmapRowBytes(count, layout);
  const size_t whole = static_cast<size_t>(std::max(count, 0)) / 8;
  const uint64_t spread = layout.leastBitFirst ? LeastFirst : MostFirst;
  for (size_t k = 0; k < whole; ++k) out[k] = static_cast<uint8_t>(Load8(pixels + 8 * k) * spread >> 56);
  size_t done = whole;
  if (const int rest = std::max(count, 0) % 8) {
    uint8_t b = 0;
    for (int i = 0; i < rest; ++i)
      if (pixels[8 * whole + static_cast<size_t>(i)]) b |= static_cast<uint8_t>(layout.leastBitFirst ? 1u << i : 0x80u >> i);
    out[done++] = b;
  }
  std::memset(out + done, 0, bytes - done);
  // Each byte holds eight neighbouring pixels in the bit order; a unit's
  // bytes come left to right when its byte order agrees with the bit order,
  // right to left when not.
  if (layout.unit > 8 && layout.leastBitFirst != layout.leastByteFirst) {
    const size_t n = static_cast<size_t>(layout.unit) / 8;
    for (size_t u = 0; u + n <= bytes; u += n) std::reverse(out + u, out + u + n);
  }
}

void PaintBitmapRows(const Framebuffer& fb, int windowWidth, int windowHeight, const BitmapLayout& layout, int firstRow,
                     int rowCount, uint8_t* out, size_t stride, std::vector<uint8_t>& scratch) {
  const PictureRect place = PlacePicture(windowWidth, windowHeight, fb.width, fb.height);
  if (place.width <= 0 || place.height <= 0) return;
  const size_t rowBytes = BitmapRowBytes(place.width, layout);
  // A whole scale, as PaintWindowRows enlarges: each picture pixel a block
  // of scale x scale window pixels.
  const bool enlarged = place.width >= fb.width;
  const int scale = enlarged ? place.width / fb.width : 0;
  const uint8_t* previous = nullptr;  // the row packed last, when it shows the same picture row
  int previousSource = -1;
  for (int i = 0; i < rowCount; ++i) {
    const int py = firstRow + i - place.y;
    if (py < 0 || py >= place.height) continue;
    uint8_t* row = out + static_cast<size_t>(i) * stride;
    if (!enlarged) {
      // Shrunk: rare (a window smaller than the picture), painted as every
      // window paints it, a byte a pixel, then packed.
      scratch.resize(static_cast<size_t>(windowWidth));
      PaintWindowRows(fb, windowWidth, windowHeight, PixelFormat{1, false, 1, 0}, firstRow + i, 1, scratch.data(),
                      scratch.size());
      PackBitmapRow(scratch.data() + place.x, place.width, layout, row);
      continue;
    }
    const int source = py / scale;
    if (previous && source == previousSource) {
      std::memcpy(row, previous, rowBytes);
    } else {
      const uint8_t* pixels = fb.pixels.data() + static_cast<size_t>(source) * static_cast<size_t>(fb.width);
      if (scale > 1) {
        scratch.resize(static_cast<size_t>(place.width));
        for (int c = 0; c < fb.width; ++c)
          std::memset(scratch.data() + static_cast<size_t>(c) * static_cast<size_t>(scale), pixels[c] != 0,
                      static_cast<size_t>(scale));
        pixels = scratch.data();
      }
      PackBitmapRow(pixels, place.width, layout, row);
    }
    previous = row;
    previousSource = source;
  }
}
