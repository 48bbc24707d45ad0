// The window's 1-bit image against the X protocol's definition of a
// bitmap's layout, worked out bit by bit, and against the window painting
// that every window driver shares; the part of a picture that a redraw
// changes, worked out by hand.
#include "platform/drivers/x11/x11_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Where pixel x of a row goes, straight from the protocol: a row is units
// of `unit` bits; within its unit the pixel is bit b from the left, whose
// significance is b when the bit order is least significant first and
// unit - 1 - b when not; the unit's bytes are stored least or most
// significant first as the byte order says.
void ReferenceSet(std::vector<uint8_t>& row, int x, const BitmapLayout& l) {
  const int u = x / l.unit, b = x % l.unit;
  const int s = l.leastBitFirst ? b : l.unit - 1 - b;
  const int byte = u * l.unit / 8 + (l.leastByteFirst ? s / 8 : l.unit / 8 - 1 - s / 8);
  row[static_cast<size_t>(byte)] |= static_cast<uint8_t>(1u << (s % 8));
}

std::vector<uint8_t> ReferenceRow(const std::vector<uint8_t>& pixels, const BitmapLayout& l) {
  const int width = static_cast<int>(pixels.size());
  const int bytes = (width + l.pad - 1) / l.pad * l.pad / 8;
  std::vector<uint8_t> row(static_cast<size_t>(bytes), 0);
  for (int x = 0; x < width; ++x)
    if (pixels[static_cast<size_t>(x)]) ReferenceSet(row, x, l);
  return row;
}

std::vector<BitmapLayout> EveryLayout() {
  std::vector<BitmapLayout> layouts;
  for (int unit : {8, 16, 32})
    for (int pad : {8, 16, 32})
      if (unit <= pad)
        for (bool bit : {true, false})
          for (bool byte : {true, false}) layouts.push_back(BitmapLayout{unit, pad, bit, byte});
  return layouts;
}

std::string Name(const BitmapLayout& l) {
  return "unit " + std::to_string(l.unit) + ", pad " + std::to_string(l.pad) + (l.leastBitFirst ? ", LSB" : ", MSB") +
         " bit first" + (l.leastByteFirst ? ", LSB" : ", MSB") + " byte first";
}

TEST(Bitmap, TenPixelsWorkedByHand) {
  const std::vector<uint8_t> pixels = {1, 0, 1, 1, 0, 0, 0, 0, 0, 1};
  const struct {
    BitmapLayout layout;
    std::vector<uint8_t> bytes;
  } cases[] = {
      // Pixels 0, 2, 3 in bits 0, 2, 3 of the first byte, pixel 9 in bit 1 of the second.
      {{32, 32, true, true}, {0x0D, 0x02, 0x00, 0x00}},
      // The leftmost pixel in bit 7.
      {{32, 32, false, false}, {0xB0, 0x40, 0x00, 0x00}},
      // The 32-bit unit's least significant byte last.
      {{32, 32, true, false}, {0x00, 0x00, 0x02, 0x0D}},
      // 16-bit units, each one's bytes swapped.
      {{16, 32, false, true}, {0x40, 0xB0, 0x00, 0x00}},
      // Rows padded to 16 bits, and to 8.
      {{8, 16, true, true}, {0x0D, 0x02}},
      {{8, 8, false, true}, {0xB0, 0x40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.layout));
    ASSERT_EQ(c.bytes.size(), BitmapRowBytes(10, c.layout));
    std::vector<uint8_t> row(c.bytes.size(), 0xEE);
    PackBitmapRow(pixels.data(), 10, c.layout, row.data());
    EXPECT_EQ(c.bytes, row);
    EXPECT_EQ(c.bytes, ReferenceRow(pixels, c.layout));
  }
}

TEST(Bitmap, EveryLayoutAndWidthAsTheProtocolDefinesIt) {
  unsigned s = 7;
  for (const BitmapLayout& l : EveryLayout()) {
    SCOPED_TRACE(Name(l));
    ASSERT_TRUE(ValidBitmapLayout(l));
    for (int width = 1; width <= 100; ++width) {
      std::vector<uint8_t> pixels(static_cast<size_t>(width));
      for (uint8_t& p : pixels) p = ((s = s * 1103515245u + 12345u) >> 16) & 1;
      const std::vector<uint8_t> expected = ReferenceRow(pixels, l);
      // Garbage first, so that the padding is seen to be cleared.
      std::vector<uint8_t> row(BitmapRowBytes(width, l), 0xA5);
      PackBitmapRow(pixels.data(), width, l, row.data());
      EXPECT_EQ(expected, row) << width << " pixels";
    }
    // Every pattern of eight pixels, in the first byte and in a later one.
    for (int v = 0; v < 256; ++v) {
      std::vector<uint8_t> pixels(16, 0);
      for (int i = 0; i < 8; ++i) pixels[static_cast<size_t>(i)] = pixels[static_cast<size_t>(8 + i)] = (v >> i) & 1;
      std::vector<uint8_t> row(BitmapRowBytes(16, l));
      PackBitmapRow(pixels.data(), 16, l, row.data());
      EXPECT_EQ(ReferenceRow(pixels, l), row) << "pattern " << v;
    }
  }
}

TEST(Bitmap, LayoutsThatTheProtocolDoesNotDefineAreTold) {
  EXPECT_FALSE(ValidBitmapLayout({32, 16, true, true}));  // a unit larger than the pad
  EXPECT_FALSE(ValidBitmapLayout({24, 32, true, true}));
  EXPECT_FALSE(ValidBitmapLayout({8, 64, true, true}));
  EXPECT_FALSE(ValidBitmapLayout({0, 0, true, true}));
}

Framebuffer Pattern(int w, int h) {
  Framebuffer fb;
  fb.Resize(w, h);
  auto at = [&fb](int x, int y) -> uint8_t& {
    return fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(fb.width) + static_cast<size_t>(x)];
  };
  for (int x = 0; x < w; ++x) at(x, h / 3) = 1;
  for (int y = 0; y < h; ++y) at(w / 5, y) = 1;
  unsigned s = 3;
  for (int i = 0; i < w * h / 7; ++i) fb.pixels[((s = s * 1103515245u + 12345u) >> 8) % fb.pixels.size()] = 1;
  return fb;
}

// The bitmap's rows are the window's own painting of the picture, a byte a
// pixel, packed as the protocol says: the picture's whole rectangle, all at
// once or in bands of any height (even bands that split the rows that
// repeat one picture row), and any part of it.
TEST(Bitmap, RowsAreTheWindowsPaintingOfThePictureAtEverySize) {
  const Framebuffer fb = Pattern(45, 31);
  const struct {
    const char* name;
    int w, h;
  } sizes[] = {
      {"as large", 45, 31},          {"twice", 90, 62},          {"three times, room around", 140, 100},
      {"nine times", 405, 279},
      {"once, in a taller window", 50, 70}, {"just short of twice", 89, 61}, {"shrunk", 22, 15},
      {"shrunk into a tall window", 20, 40}, {"shrunk into a wide one", 80, 12},
  };
  const BitmapLayout layouts[] = {{32, 32, true, true}, {16, 32, false, true}, {8, 8, false, false}};
  for (const auto& size : sizes)
    for (const BitmapLayout& l : layouts) {
      SCOPED_TRACE(std::string(size.name) + ", " + Name(l));
      const PictureRect place = PlacePicture(size.w, size.h, fb.width, fb.height);
      std::vector<uint8_t> painted(static_cast<size_t>(size.w) * static_cast<size_t>(size.h));
      PaintWindowRows(fb, size.w, size.h, PixelFormat{1, false, 1, 0}, 0, size.h, painted.data(),
                      static_cast<size_t>(size.w));
      // The rows of `area` as the reference packs them.
      auto expected = [&](const PictureRect& area) {
        std::vector<uint8_t> rows;
        for (int y = area.y; y < area.y + area.height; ++y) {
          const auto from = painted.begin() + static_cast<long>(y) * size.w + area.x;
          const std::vector<uint8_t> row = ReferenceRow(std::vector<uint8_t>(from, from + area.width), l);
          rows.insert(rows.end(), row.begin(), row.end());
        }
        return rows;
      };
      const size_t stride = BitmapRowBytes(place.width, l);
      for (int band : {place.height, 1, 2, 5}) {
        std::vector<uint8_t> rows(stride * static_cast<size_t>(place.height), 0xEE), scratch;
        for (int y = place.y; y < place.y + place.height; y += band)
          PaintBitmapRows(fb, size.w, size.h, l, {place.x, y, place.width, std::min(band, place.y + place.height - y)},
                          rows.data() + static_cast<size_t>(y - place.y) * stride, stride, scratch);
        EXPECT_EQ(expected(place), rows) << "in bands of " << band << " rows";
      }
      unsigned s = 11;
      for (int k = 0; k < 20; ++k) {
        auto pick = [&s](int n) {
          return static_cast<int>(((s = s * 1103515245u + 12345u) >> 16) % static_cast<unsigned>(n));
        };
        PictureRect area;
        area.x = place.x + pick(place.width);
        area.y = place.y + pick(place.height);
        area.width = 1 + pick(place.x + place.width - area.x);
        area.height = 1 + pick(place.y + place.height - area.y);
        const size_t areaStride = BitmapRowBytes(area.width, l);
        std::vector<uint8_t> rows(areaStride * static_cast<size_t>(area.height), 0xEE), scratch;
        PaintBitmapRows(fb, size.w, size.h, l, area, rows.data(), areaStride, scratch);
        EXPECT_EQ(expected(area), rows) << area.width << " x " << area.height << " at " << area.x << ", " << area.y;
      }
    }
}

DrawCall LineOf(int x1, int y1, int x2, int y2) {
  return DrawCall{DrawCall::LineCall, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                  static_cast<int16_t>(y2), {}};
}

DrawCall TextOf(int x, int y, const char* text) {
  return DrawCall{DrawCall::TextCall, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, text};
}

// The rectangles worked out by hand from the calls' ends and cells, on a
// screen of 100 x 80.
// A picture from rows of '#' (lit) and '.'.
Framebuffer Picture(const std::vector<std::string>& rows) {
  Framebuffer fb;
  fb.Resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) fb.pixels[y * rows[0].size() + x] = rows[y][x] == '#';
  return fb;
}

TEST(LitRectangles, RunsJoinedDownwardWorkedByHand) {
  const Framebuffer fb = Picture({
      "#......#",
      "#.###..#",
      "#.###...",
      "...##..#",
  });
  const std::vector<PictureRect> expected = {
      {0, 0, 1, 3}, {7, 0, 1, 2}, {2, 1, 3, 2}, {3, 3, 2, 1}, {7, 3, 1, 1},
  };
  const std::vector<PictureRect> got = LitRectangles(fb, PictureRect{0, 0, 8, 4});
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(expected[i] == got[i]) << i << ": " << got[i].x << " " << got[i].y << " " << got[i].width << " "
                                       << got[i].height;
  // Inside an area, what lies outside it is not looked at.
  const std::vector<PictureRect> inner = LitRectangles(fb, PictureRect{1, 1, 3, 2});
  ASSERT_EQ(1u, inner.size());
  EXPECT_TRUE((PictureRect{2, 1, 2, 2}) == inner[0]);
}

TEST(LitRectangles, CoverEveryLitPixelOnceAndNothingElse) {
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 50; ++round) {
    Framebuffer fb;
    fb.Resize(37, 23);
    const unsigned density = 1 + round % 7;
    for (uint8_t& p : fb.pixels) p = next() % 8 < density;
    const PictureRect area{static_cast<int>(next() % 5), static_cast<int>(next() % 5), 30, 17};
    std::vector<int> covered(fb.pixels.size(), 0);
    for (const PictureRect& r : LitRectangles(fb, area)) {
      ASSERT_TRUE(r.width > 0 && r.height > 0);
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) ++covered[static_cast<size_t>(y * fb.width + x)];
    }
    for (int y = 0; y < fb.height; ++y)
      for (int x = 0; x < fb.width; ++x) {
        const bool inside = x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
        const int want = inside && fb.At(x, y) ? 1 : 0;
        ASSERT_EQ(want, covered[static_cast<size_t>(y * fb.width + x)]) << "round " << round << " (" << x << ", " << y << ")";
      }
  }
}

TEST(ChangedByCalls, AroundTheCallsThatOnlyOnePictureMakes) {
  const std::vector<DrawCall> base = {LineOf(0, 0, 99, 0), LineOf(10, 10, 10, 70), TextOf(20, 60, "AB")};
  const struct {
    const char* name;
    std::vector<DrawCall> after;
    PictureRect expected;
  } cases[] = {
      {"the same calls", base, {}},
      {"the same calls in another order", {base[2], base[0], base[1]}, {}},
      {"a line added, its ends either way round",
       {base[0], base[1], base[2], LineOf(50, 40, 30, 20)},
       {30, 20, 21, 21}},
      {"a line taken away", {base[0], base[2]}, {10, 10, 1, 61}},
      {"a line put in between, the others swapped round it",
       {base[0], base[2], LineOf(60, 30, 60, 30), base[1]},
       {60, 30, 1, 1}},
      // "AB" at (20, 60) is 16 x 8; "ABC" at (20, 60) 24 x 8: the larger.
      {"a text changed", {base[0], base[1], TextOf(20, 60, "ABC")}, {20, 60, 24, 8}},
      // The old line (10, 10)-(10, 70) and the new one (90, 5)-(95, 15).
      {"a line moved", {base[0], LineOf(95, 15, 90, 5), base[2]}, {10, 5, 86, 66}},
      {"a line added partly off the screen", {base[0], base[1], base[2], LineOf(-50, 75, 150, 200)}, {0, 75, 100, 5}},
      {"a line added wholly off the screen", {base[0], base[1], base[2], LineOf(-50, -5, -10, -40)}, {}},
      {"a text added at the right edge", {base[0], base[1], base[2], TextOf(96, 0, "xyz")}, {96, 0, 4, 8}},
      {"an empty text added", {base[0], base[1], base[2], TextOf(5, 5, "")}, {}},
      {"everything new", {}, {0, 0, 100, 71}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, ChangedByCalls(base, c.after, 100, 80)) << c.name;
    EXPECT_EQ(c.expected, ChangedByCalls(c.after, base, 100, 80)) << c.name << ", the other way round";
  }
}

// A call made twice lights no more than made once, but a change in how
// many times is still a change of calls: the rectangle may only be too
// large, never too small.
TEST(ChangedByCalls, ACallMadeTwiceCountsAsAnotherCall) {
  const std::vector<DrawCall> once = {LineOf(1, 2, 3, 4)}, twice = {LineOf(1, 2, 3, 4), LineOf(1, 2, 3, 4)};
  EXPECT_EQ((PictureRect{1, 2, 3, 3}), ChangedByCalls(once, twice, 10, 10));
  EXPECT_EQ(PictureRect{}, ChangedByCalls(twice, twice, 10, 10));
}

}  // namespace
