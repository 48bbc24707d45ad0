#include "platform/display/paint.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A pixel value as the bytes that the window stores, in its order.
struct PixelBytes {
  uint8_t b[4] = {0, 0, 0, 0};
};

PixelBytes BytesOf(uint32_t value, const PixelFormat& format) {
  PixelBytes out;
  const int n = format.bytesPerPixel;
  for (int i = 0; i < n; ++i) {
    const int shift = 8 * (format.mostSignificantFirst ? n - 1 - i : i);
    out.b[i] = static_cast<uint8_t>(value >> shift);
  }
  return out;
}

// The source pixels [begin, end) that window pixel `d` of `screen` covers
// when a picture of `source` pixels is shrunk: the ranges share the source
// out, none of them empty.
struct Range {
  int begin, end;
};

Range SourceRange(int d, int screen, int source) {
  const int b = static_cast<int>(static_cast<long>(d) * source / screen);
  const int e = static_cast<int>(static_cast<long>(d + 1) * source / screen);
  return Range{b, std::max(e, b + 1)};
}

// One picture row at scale 1, four bytes a pixel, what nearly every screen
// has: a select and a store for each pixel, which the compiler does several
// pixels at a time (the rows never overlap).
void SelectRow(const uint8_t* __restrict__ source, int count, const PixelBytes& inkBytes, const PixelBytes& groundBytes,
               uint8_t* __restrict__ out) {
  uint32_t ink, ground;
  std::memcpy(&ink, inkBytes.b, 4);
  std::memcpy(&ground, groundBytes.b, 4);
  for (int c = 0; c < count; ++c) {
    const uint32_t v = source[c] ? ink : ground;
    std::memcpy(out + static_cast<size_t>(c) * 4, &v, 4);
  }
}

// B bytes a pixel, fixed at compile time, so that each pixel is one store.
template <int B>
class RowPainter {
 public:
  RowPainter(const Framebuffer& fb, int width, const PictureRect& place, const PixelBytes& ink, const PixelBytes& ground)
      : fb_(fb), width_(width), place_(place), colour_{ground, ink} {}

  void Ground(uint8_t* out, int from, int to) const {
    for (int x = from; x < to; ++x) std::memcpy(out + static_cast<size_t>(x) * B, colour_[0].b, B);
  }

  // Source row `r` at a whole scale: each pixel `scale` times, in one pass.
  void Enlarged(uint8_t* out, int r, int scale) const {
    Ground(out, 0, place_.x);
    const uint8_t* source = fb_.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(fb_.width);
    uint8_t* p = out + static_cast<size_t>(place_.x) * B;
    if (scale == 1 && B == 4) {
      SelectRow(source, fb_.width, colour_[1], colour_[0], p);
    } else if (scale == 1) {
      for (int c = 0; c < fb_.width; ++c, p += B) std::memcpy(p, colour_[source[c] != 0].b, B);
    } else {
      for (int c = 0; c < fb_.width; ++c) {
        const uint8_t* v = colour_[source[c] != 0].b;
        for (int k = 0; k < scale; ++k, p += B) std::memcpy(p, v, B);
      }
    }
    Ground(out, place_.x + place_.width, width_);
  }

  // Source rows `rows` shrunk into one window row: a window pixel is lit
  // when any source pixel it covers is.
  void Shrunk(uint8_t* out, Range rows, const std::vector<Range>& columns, std::vector<uint8_t>& lit) const {
    std::fill(lit.begin(), lit.end(), 0);
    for (int r = rows.begin; r < rows.end; ++r)
      for (int c = 0; c < fb_.width; ++c) lit[static_cast<size_t>(c)] |= fb_.At(c, r) != 0;
    Ground(out, 0, place_.x);
    uint8_t* p = out + static_cast<size_t>(place_.x) * B;
    for (const Range& cols : columns) {
      bool on = false;
      for (int c = cols.begin; c < cols.end && !on; ++c) on = lit[static_cast<size_t>(c)] != 0;
      std::memcpy(p, colour_[on].b, B);
      p += B;
    }
    Ground(out, place_.x + place_.width, width_);
  }

 private:
  const Framebuffer& fb_;
  int width_;
  PictureRect place_;
  PixelBytes colour_[2];  // ground, ink
};

template <int B>
void PaintAs(const Framebuffer& fb, int w, int h, const PictureRect& place, const PixelBytes& ink,
             const PixelBytes& ground, int firstRow, int rowCount, uint8_t* rows, size_t stride) {
  const RowPainter<B> painter(fb, w, place, ink, ground);
  const bool enlarged = place.width >= fb.width;
  const int scale = enlarged ? place.width / fb.width : 0;
  std::vector<Range> columns;
  std::vector<uint8_t> lit;
  if (!enlarged) {
    for (int d = 0; d < place.width; ++d) columns.push_back(SourceRange(d, place.width, fb.width));
    lit.resize(static_cast<size_t>(fb.width));
  }
  const size_t rowBytes = static_cast<size_t>(w) * B;
  const uint8_t* previous = nullptr;  // the row painted last, when it shows the same source row
  int previousSource = -1;
  for (int i = 0; i < rowCount; ++i) {
    const int y = firstRow + i;
    if (y < 0 || y >= h) continue;
    uint8_t* out = rows + static_cast<size_t>(i) * stride;
    const int py = y - place.y;
    if (py < 0 || py >= place.height) {
      painter.Ground(out, 0, w);
      previous = nullptr;
      continue;
    }
    if (!enlarged) {
      painter.Shrunk(out, SourceRange(py, place.height, fb.height), columns, lit);
      continue;
    }
    // Enlarged rows repeat the one above them.
    const int source = py / scale;
    if (previous && source == previousSource)
      std::memcpy(out, previous, rowBytes);
    else
      painter.Enlarged(out, source, scale);
    previous = out;
    previousSource = source;
  }
}

}  // namespace

PictureRect PlacePicture(int w, int h, int pictureW, int pictureH) {
  if (w <= 0 || h <= 0 || pictureW <= 0 || pictureH <= 0) return PictureRect{};
  const int scale = std::min(w / pictureW, h / pictureH);
  int pw, ph;
  if (scale >= 1) {
    pw = pictureW * scale;
    ph = pictureH * scale;
  } else if (static_cast<long>(w) * pictureH <= static_cast<long>(h) * pictureW) {
    pw = w;
    ph = static_cast<int>(static_cast<long>(w) * pictureH / pictureW);
  } else {
    ph = h;
    pw = static_cast<int>(static_cast<long>(h) * pictureW / pictureH);
  }
  pw = std::max(pw, 1);
  ph = std::max(ph, 1);
  return PictureRect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void PaintWindowRows(const Framebuffer& fb, int w, int h, const PixelFormat& format, int firstRow, int rowCount,
                     uint8_t* rows, size_t stride) {
  if (fb.width <= 0 || fb.height <= 0 || w <= 0 || h <= 0) return;
  const PictureRect place = PlacePicture(w, h, fb.width, fb.height);
  const PixelBytes ink = BytesOf(format.ink, format);
  const PixelBytes ground = BytesOf(format.ground, format);
  switch (format.bytesPerPixel) {
    case 1: PaintAs<1>(fb, w, h, place, ink, ground, firstRow, rowCount, rows, stride); break;
    case 2: PaintAs<2>(fb, w, h, place, ink, ground, firstRow, rowCount, rows, stride); break;
    case 3: PaintAs<3>(fb, w, h, place, ink, ground, firstRow, rowCount, rows, stride); break;
    case 4: PaintAs<4>(fb, w, h, place, ink, ground, firstRow, rowCount, rows, stride); break;
    default: break;
  }
}
