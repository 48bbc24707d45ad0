// Drawing into the framebuffer: lines and text, and the record of calls.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/graph/canvas.h"
#include "platform/graph/graph.h"

namespace {

Canvas canvas;

void Plot(int x, int y) {
  if (x >= 0 && y >= 0 && x < canvas.fb.width && y < canvas.fb.height)
    canvas.fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.fb.width) + static_cast<size_t>(x)] = 1;
}

// A pixel of packed bits, kept out of the way of the bytes' Plot.
[[gnu::noinline]] void PlotBit(int x, int y) {
  Framebuffer& fb = canvas.fb;
  if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return;
  uint8_t& byte = fb.pixels[static_cast<size_t>(y) * fb.RowBytes() + static_cast<size_t>(x) / 8];
  byte = static_cast<uint8_t>(byte | (0x80 >> (x % 8)));
}

// A pixel in either form; `bits` is the framebuffer's form, read once by
// the caller, as the pixels' stores could change it for all the compiler
// knows.
void Dot(bool bits, int x, int y) {
  if (bits)
    PlotBit(x, y);
  else
    Plot(x, y);
}

// The caller tests `canvas.dropped` first, so that a picture of millions of
// lines does not make a call it will not keep; kept out of line, away from
// the drawing of those lines.
[[gnu::noinline]] void Record(DrawCall call) {
  if (!canvas.everyCall && canvas.log.size() >= RecordedCallsMost) {
    canvas.log = {};
    canvas.dropped = true;
    return;
  }
  canvas.log.push_back(std::move(call));
}

[[gnu::noinline]] void RecordLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, double from, double to) {
  Record(DrawCall{DrawCall::LineCall, x1, y1, x2, y2, {}, from, to, canvas.pattern, canvas.weight});
}

}  // namespace

Canvas& TheCanvas() { return canvas; }

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { LinePart(x1, y1, x2, y2, 0.0, 1.0); }

void SetLineStyle(LinePattern pattern, LineWeight weight) {
  canvas.pattern = pattern;
  canvas.weight = weight;
}

namespace {

// Whole solid lines with both ends on the screen, drawn as LinePart's steps
// draw them but without their clipping: the millions of short lines of a
// solid of many edges. A line of at most two steps is its ends, in every
// pattern. What it needs of the canvas is read once, as the stores into the
// pixels could change anything of it for all the compiler knows.
class PlainLines {
 public:
  PlainLines()
      : width_(static_cast<unsigned>(canvas.fb.width)),
        height_(static_cast<unsigned>(canvas.fb.height)),
        rowBytes_(static_cast<ptrdiff_t>(canvas.fb.RowBytes())),
        pixels_(canvas.fb.pixels.data()),
        form_(canvas.fb.form),
        solid_(canvas.pattern == LinePattern::Solid) {}

  Framebuffer::Form Form() const { return form_; }

  // False, with nothing drawn, for any other line. `F` is the form of the
  // framebuffer, Form().
  template <Framebuffer::Form F>
  [[gnu::always_inline]] bool Draw(int x1, int y1, int x2, int y2) const {
    if (static_cast<unsigned>(x1) >= width_ || static_cast<unsigned>(x2) >= width_ ||
        static_cast<unsigned>(y1) >= height_ || static_cast<unsigned>(y2) >= height_)
      return false;
    // Ends at most a pixel apart either way: the line is its ends.
    if (static_cast<unsigned>(x2 - x1 + 1) <= 2 && static_cast<unsigned>(y2 - y1 + 1) <= 2) {
      Set<F>(x1, y1);
      Set<F>(x2, y2);
      return true;
    }
    const int ax = std::abs(x2 - x1), ay = std::abs(y2 - y1);
    if (!solid_ && (ax > 1 || ay > 1)) return false;
    if constexpr (F == Framebuffer::Form::NoPixels) return true;
    const bool alongX = ax >= ay;
    const int steps = alongX ? ax : ay, across = alongX ? ay : ax;
    const ptrdiff_t stepY = y2 >= y1 ? rowBytes_ : -rowBytes_;
    if constexpr (F == Framebuffer::Form::Bits) {
      // The pixel as a byte and a bit in it, stepped as the bytes' pointer
      // is below: a step in x moves the bit, and past a byte's end the byte.
      uint8_t* px = pixels_ + y1 * rowBytes_ + (x1 >> 3);
      unsigned bit = 0x80u >> (x1 & 7);
      const bool right = x2 >= x1;
      const auto stepX = [&] {
        if (right) {
          bit >>= 1;
          if (bit == 0) bit = 0x80u, ++px;
        } else {
          bit <<= 1;
          if (bit == 0x100u) bit = 1u, --px;
        }
      };
      for (int t = 0, r = steps; t <= steps; ++t) {
        *px = static_cast<uint8_t>(*px | bit);
        r += 2 * across;
        const bool aside = r >= 2 * steps;
        if (aside) r -= 2 * steps;
        if (alongX || aside) stepX();
        if (!alongX || aside) px += stepY;
      }
      return true;
    }
    // Horizontal lines, the block's and the axes' many, are a run of bytes.
    if (ay == 0) {
      std::memset(pixels_ + y1 * rowBytes_ + std::min(x1, x2), 1, static_cast<size_t>(ax) + 1);
      return true;
    }
    const ptrdiff_t stepX = x2 >= x1 ? 1 : -1;
    const ptrdiff_t along = alongX ? stepX : stepY, aside = alongX ? stepY : stepX;
    uint8_t* px = pixels_ + y1 * rowBytes_ + x1;
    for (int t = 0, r = steps; t <= steps; ++t) {
      *px = 1;
      px += along;
      r += 2 * across;
      if (r >= 2 * steps) {
        r -= 2 * steps;
        px += aside;
      }
    }
    return true;
  }

  // One pixel on the screen.
  template <Framebuffer::Form F>
  [[gnu::always_inline]] void Set(int x, int y) const {
    if constexpr (F == Framebuffer::Form::Bits) {
      uint8_t& byte = pixels_[y * rowBytes_ + (x >> 3)];
      byte = static_cast<uint8_t>(byte | (0x80u >> (x & 7)));
    } else if constexpr (F == Framebuffer::Form::Bytes) {
      pixels_[y * rowBytes_ + x] = 1;
    }
  }

  bool Draw(int x1, int y1, int x2, int y2) const {
    switch (form_) {
      case Framebuffer::Form::Bytes: return Draw<Framebuffer::Form::Bytes>(x1, y1, x2, y2);
      case Framebuffer::Form::Bits: return Draw<Framebuffer::Form::Bits>(x1, y1, x2, y2);
      case Framebuffer::Form::NoPixels: break;
    }
    return Draw<Framebuffer::Form::NoPixels>(x1, y1, x2, y2);
  }

 private:
  unsigned width_, height_;
  ptrdiff_t rowBytes_;
  uint8_t* pixels_;
  Framebuffer::Form form_;
  bool solid_;
};

void DrawPart(int16_t x1, int16_t y1, int16_t x2, int16_t y2, double from, double to);

}  // namespace

void LinePart(int16_t x1, int16_t y1, int16_t x2, int16_t y2, double from, double to) {
  if (!canvas.dropped) RecordLine(x1, y1, x2, y2, from, to);
  if (from <= 0.0 && to >= 1.0 && PlainLines().Draw(x1, y1, x2, y2)) return;
  DrawPart(x1, y1, x2, y2, from, to);
}

void Lines(std::span<const LineEnds> lines) {
  for (const LineEnds& l : lines) {
    if (canvas.dropped) break;
    RecordLine(l.x1, l.y1, l.x2, l.y2, 0.0, 1.0);
  }
  const PlainLines plain;
  // A line the same as the one before it sets no pixel that one has not:
  // a solid of many edges has many, whose ends round to the same pixels.
  const auto same = [](const LineEnds& a, const LineEnds& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
  };
  const auto draw = [&](auto form) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const LineEnds& l = lines[i];
      if (i > 0 && same(l, lines[i - 1])) continue;
      if (!plain.Draw<decltype(form)::value>(l.x1, l.y1, l.x2, l.y2)) DrawPart(l.x1, l.y1, l.x2, l.y2, 0.0, 1.0);
    }
  };
  switch (plain.Form()) {
    case Framebuffer::Form::Bytes: draw(std::integral_constant<Framebuffer::Form, Framebuffer::Form::Bytes>{}); break;
    case Framebuffer::Form::Bits: draw(std::integral_constant<Framebuffer::Form, Framebuffer::Form::Bits>{}); break;
    case Framebuffer::Form::NoPixels:
      draw(std::integral_constant<Framebuffer::Form, Framebuffer::Form::NoPixels>{});
      break;
  }
}

namespace {

void DrawPart(int16_t x1, int16_t y1, int16_t x2, int16_t y2, double from, double to) {
  if (canvas.fb.form == Framebuffer::Form::NoPixels) return;
  const bool bits = canvas.fb.form == Framebuffer::Form::Bits;
  // Step t = 0..major along the major axis; the minor coordinate at step t
  // is round(t * minor / major), halves rounded towards the far end:
  // floor((2 t minor + major) / (2 major)). Only the steps whose major
  // coordinate lies on the screen are visited, so a line with far-off ends
  // costs no more than one across the screen.
  const int64_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int a0 = xMajor ? x1 : y1, b0 = xMajor ? y1 : x1;
  const int sa = xMajor ? sx : sy, sb = xMajor ? sy : sx;
  const int64_t limit = (xMajor ? canvas.fb.width : canvas.fb.height) - 1;
  if (limit < 0) return;
  // The part's own steps, partFirst..partLast.
  int64_t partFirst = from <= 0.0 ? 0 : static_cast<int64_t>(std::ceil(from * static_cast<double>(major)));
  int64_t partLast = to >= 1.0 ? major : static_cast<int64_t>(std::ceil(to * static_cast<double>(major))) - 1;
  if (partLast > major) partLast = major;
  if (partFirst > partLast) return;
  // The pattern, in steps counted from the part's first one; a dashed part
  // shorter than a dash is drawn whole.
  int period = 1, on = 1;
  if (canvas.pattern == LinePattern::Dashed && partLast - partFirst + 1 >= 6) period = 9, on = 6;
  if (canvas.pattern == LinePattern::Dotted) period = 4, on = 2;
  const auto drawn = [&](int64_t t) { return period == 1 || (t - partFirst) % period < on; };
  // Steps with 0 <= a0 + sa t <= limit.
  int64_t t0 = sa > 0 ? -a0 : a0 - limit;
  int64_t t1 = sa > 0 ? limit - a0 : a0;
  if (t0 < partFirst) t0 = partFirst;
  if (t1 > partLast) t1 = partLast;
  if (t0 > t1) return;
  if (major == 0) {
    Dot(bits, x1, y1);
    return;
  }
  const int64_t den = 2 * major;
  int64_t num = 2 * t0 * minor + major;
  int64_t q = num / den, r = num % den;
  // q never falls as t grows, so the minor coordinates of the first and the
  // last visited step bound all the others: when both are on the screen, no
  // step needs a check, and each one is a fixed stride through the pixels.
  const int64_t qLast = (2 * t1 * minor + major) / den;
  const int64_t limitB = (xMajor ? canvas.fb.height : canvas.fb.width) - 1;
  const int64_t bFirst = b0 + sb * q, bLast = b0 + sb * qLast;
  // Packed bits take the checked loop below.
  if (!bits && bFirst >= 0 && bFirst <= limitB && bLast >= 0 && bLast <= limitB) {
    const ptrdiff_t width = canvas.fb.width;
    const ptrdiff_t strideA = xMajor ? sa : sa * width, strideB = xMajor ? sb * width : sb;
    const int64_t aFirst = a0 + sa * t0;
    ptrdiff_t at = xMajor ? static_cast<ptrdiff_t>(bFirst * width + aFirst) : static_cast<ptrdiff_t>(aFirst * width + bFirst);
    uint8_t* const px = canvas.fb.pixels.data();
    const ptrdiff_t count = static_cast<ptrdiff_t>(t1 - t0) + 1;
    // Horizontal lines, a good part of every picture, are a run of bytes.
    if (minor == 0 && xMajor && period == 1) {
      std::memset(px + (sa > 0 ? at : at - (count - 1)), 1, static_cast<size_t>(count));
      return;
    }
    const int64_t step = 2 * minor;
    if (period == 1) {
      for (int64_t n = t1 - t0; n >= 0; --n) {
        px[at] = 1;
        at += strideA;
        r += step;
        if (r >= den) {
          r -= den;
          at += strideB;
        }
      }
      return;
    }
    for (int64_t t = t0; t <= t1; ++t) {
      if (drawn(t)) px[at] = 1;
      at += strideA;
      r += step;
      if (r >= den) {
        r -= den;
        at += strideB;
      }
    }
    return;
  }
  for (int64_t t = t0; t <= t1; ++t) {
    const int a = a0 + sa * static_cast<int>(t);
    const int b = b0 + sb * static_cast<int>(q);
    if (drawn(t)) {
      if (xMajor)
        Dot(bits, a, b);
      else
        Dot(bits, b, a);
    }
    r += 2 * minor;
    if (r >= den) {
      r -= den;
      ++q;
    }
  }
}

}  // namespace

void Circle(int16_t x, int16_t y, uint16_t radius) {
  if (!canvas.dropped)
    Record(DrawCall{DrawCall::CircleCall, x, y, 0, 0, {}, 0.0, 1.0, LinePattern::Solid, canvas.weight, radius});
  if (canvas.fb.form == Framebuffer::Form::NoPixels) return;
  const bool bits = canvas.fb.form == Framebuffer::Form::Bits;
  // One octant, from the top (a = 0, b = radius) until a passes b; d is
  // the midpoint test of the next column, a^2 + b^2 - b - radius^2 + 1
  // kept in integers: below 0 keeps b.
  const auto eight = [bits, x, y](int a, int b) {
    Dot(bits, x + a, y - b), Dot(bits, x - a, y - b), Dot(bits, x + a, y + b), Dot(bits, x - a, y + b);
    Dot(bits, x + b, y - a), Dot(bits, x - b, y - a), Dot(bits, x + b, y + a), Dot(bits, x - b, y + a);
  };
  int64_t a = 0, b = radius, d = 1 - int64_t{radius};
  if (radius == 0) Dot(bits, x, y);
  while (radius > 0 && a <= b) {
    eight(static_cast<int>(a), static_cast<int>(b));
    if (d < 0) {
      d += 2 * a + 3;
    } else {
      d += 2 * (a - b) + 5;
      --b;
    }
    ++a;
  }
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  if (!canvas.dropped) Record(DrawCall{DrawCall::TextCall, x, y, 0, 0, std::string(text)});
  if (canvas.fb.form == Framebuffer::Form::NoPixels) return;
  const bool bits = canvas.fb.form == Framebuffer::Form::Bits;
  int left = x;
  for (char c : text) {
    const uint8_t* rows = GlyphRows(static_cast<unsigned char>(c));
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (rows[row] & (0x80 >> col)) Dot(bits, left + col, y + row);
    left += 8;
  }
}
