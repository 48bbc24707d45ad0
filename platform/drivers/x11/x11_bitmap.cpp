#include "platform/drivers/x11/x11_bitmap.h"

#include <algorithm>
#include <tuple>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

// Eight pixels, a byte each, the first in the lowest byte of the result.
uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Eight 0-or-1 bytes as one byte, the first pixel in bit 0 (LeastFirst) or
// in bit 7 (MostFirst). Each byte's bit reaches its place through one term
// of the product, and no two terms share a bit, so nothing carries.
constexpr uint64_t LeastFirst = 0x0102040810204080ull;
constexpr uint64_t MostFirst = 0x8040201008040201ull;

// Any strict order of calls, so that equal calls sort together.
bool CallBefore(const DrawCall& a, const DrawCall& b) {
  return std::tie(a.kind, a.x1, a.y1, a.x2, a.y2, a.text) < std::tie(b.kind, b.x1, b.y1, b.x2, b.y2, b.text);
}

// A rectangle by its inclusive corners, empty while left > right.
struct Corners {
  int left = 0, top = 0, right = -1, bottom = -1;
  void Add(int x0, int y0, int x1, int y1, int width, int height) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width - 1), y1 = std::min(y1, height - 1);
    if (x0 > x1 || y0 > y1) return;
    if (right < left) {
      *this = Corners{x0, y0, x1, y1};
      return;
    }
    left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1), bottom = std::max(bottom, y1);
  }
};

void AddCall(Corners& c, const DrawCall& call, int width, int height) {
  if (call.kind == DrawCall::LineCall)
    c.Add(std::min(call.x1, call.x2), std::min(call.y1, call.y2), std::max(call.x1, call.x2),
          std::max(call.y1, call.y2), width, height);
  else if (!call.text.empty())
    c.Add(call.x1, call.y1, call.x1 + 8 * static_cast<int>(call.text.size()) - 1, call.y1 + 7, width, height);
}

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
      if (pixels[8 * whole + static_cast<size_t>(i)])
        b |= static_cast<uint8_t>(layout.leastBitFirst ? 1u << i : 0x80u >> i);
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

void PaintBitmapRows(const Framebuffer& fb, int windowWidth, int windowHeight, const BitmapLayout& layout,
                     const PictureRect& area, uint8_t* out, size_t stride, std::vector<uint8_t>& scratch) {
  const PictureRect place = PlacePicture(windowWidth, windowHeight, fb.width, fb.height);
  if (place.width <= 0 || place.height <= 0 || area.width <= 0) return;
  const size_t rowBytes = BitmapRowBytes(area.width, layout);
  // A whole scale, as PaintWindowRows enlarges: each picture pixel a block
  // of scale x scale window pixels.
  const bool enlarged = place.width >= fb.width;
  const int scale = enlarged ? place.width / fb.width : 0;
  const int left = area.x - place.x;  // the area's first column in the picture's rectangle
  const uint8_t* previous = nullptr;  // the row packed last, when it shows the same picture row
  int previousSource = -1;
  for (int i = 0; i < area.height; ++i) {
    const int y = area.y + i;
    uint8_t* row = out + static_cast<size_t>(i) * stride;
    if (!enlarged) {
      // Shrunk: rare (a window smaller than the picture), painted as every
      // window paints it, a byte a pixel, then packed.
      scratch.resize(static_cast<size_t>(windowWidth));
      PaintWindowRows(fb, windowWidth, windowHeight, PixelFormat{1, false, 1, 0}, y, 1, scratch.data(), scratch.size());
      PackBitmapRow(scratch.data() + area.x, area.width, layout, row);
      continue;
    }
    const int source = (y - place.y) / scale;
    if (previous && source == previousSource) {
      std::memcpy(row, previous, rowBytes);
    } else {
      const uint8_t* pixels = fb.pixels.data() + static_cast<size_t>(source) * static_cast<size_t>(fb.width);
      if (scale == 1) {
        pixels += left;
      } else {
        // Each picture pixel `scale` times, from the one under the area's
        // first column (of which the area may show only the last few), in
        // stores of eight bytes that the next pixel's overwrite in part:
        // the room holds eight more bytes than the row for the last ones.
        scratch.resize(static_cast<size_t>(area.width) + 8);
        const uint8_t* from = pixels + left / scale;
        uint8_t* out = scratch.data();
        uint8_t* const end = out + area.width;
        for (int k = left % scale; k < scale && out < end; ++k) *out++ = *from != 0;
        ++from;
        constexpr uint64_t Bytes = 0x0101010101010101ull;
        if (scale <= 8) {
          for (; end - out >= scale; out += scale) {
            const uint64_t v = (*from++ != 0) * Bytes;
            std::memcpy(out, &v, 8);
          }
        } else {
          for (; end - out >= scale; out += scale) {
            const uint64_t v = (*from++ != 0) * Bytes;
            for (int k = 0; k < scale; k += 8) std::memcpy(out + k, &v, 8);
          }
        }
        while (out < end) *out++ = *from != 0;
        pixels = scratch.data();
      }
      PackBitmapRow(pixels, area.width, layout, row);
    }
    previous = row;
    previousSource = source;
  }
}

PictureRect ChangedByCalls(const std::vector<DrawCall>& before, const std::vector<DrawCall>& after, int width,
                           int height) {
  // Pictures drawn one after another mostly begin and end with the same
  // calls in the same order; only those in between are sorted.
  size_t first = 0, endBefore = before.size(), endAfter = after.size();
  while (first < endBefore && first < endAfter && before[first] == after[first]) ++first;
  while (endBefore > first && endAfter > first && before[endBefore - 1] == after[endAfter - 1]) --endBefore, --endAfter;
  std::vector<const DrawCall*> a, b;
  for (size_t k = first; k < endBefore; ++k) a.push_back(&before[k]);
  for (size_t k = first; k < endAfter; ++k) b.push_back(&after[k]);
  auto order = [](const DrawCall* x, const DrawCall* y) { return CallBefore(*x, *y); };
  std::sort(a.begin(), a.end(), order);
  std::sort(b.begin(), b.end(), order);
  Corners c;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && CallBefore(*a[i], *b[j]))) {
      AddCall(c, *a[i++], width, height);
    } else if (i == a.size() || CallBefore(*b[j], *a[i])) {
      AddCall(c, *b[j++], width, height);
    } else {
      ++i, ++j;  // made by both
    }
  }
  if (c.right < c.left) return PictureRect{};
  return PictureRect{c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1};
}

std::vector<PictureRect> LitRectangles(const Framebuffer& fb, const PictureRect& area) {
  std::vector<PictureRect> done;
  // The rectangles that reach the row above, by their left edge, and those
  // that reach this row.
  std::vector<PictureRect> open, reaching;
  const int right = area.x + area.width;
  for (int y = area.y; y < area.y + area.height; ++y) {
    reaching.clear();
    const uint8_t* row = fb.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(fb.width);
    size_t above = 0;
    int x = area.x;
    for (;;) {
      const void* lit = x < right ? std::memchr(row + x, 1, static_cast<size_t>(right - x)) : nullptr;
      if (!lit) break;
      const int start = static_cast<int>(static_cast<const uint8_t*>(lit) - row);
      int end = start + 1;
      while (end < right && row[end]) ++end;
      // The open rectangles left of this run end here.
      while (above < open.size() && open[above].x < start) done.push_back(open[above++]);
      if (above < open.size() && open[above].x == start && open[above].width == end - start) {
        PictureRect grown = open[above++];
        ++grown.height;
        reaching.push_back(grown);
      } else {
        reaching.push_back(PictureRect{start, y, end - start, 1});
      }
      x = end;
    }
    done.insert(done.end(), open.begin() + static_cast<std::ptrdiff_t>(above), open.end());
    open.swap(reaching);
  }
  done.insert(done.end(), open.begin(), open.end());
  std::sort(done.begin(), done.end(),
            [](const PictureRect& a, const PictureRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return done;
}
