// The window's 1-bit image against the X protocol's definition of a
// bitmap's layout, worked out bit by bit, and against the window painting
// that every window driver shares.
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
  for (int x = 0; x < w; ++x) fb.pixels[static_cast<size_t>(h / 3) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 1;
  for (int y = 0; y < h; ++y) fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(w / 5)] = 1;
  unsigned s = 3;
  for (int i = 0; i < w * h / 7; ++i) fb.pixels[((s = s * 1103515245u + 12345u) >> 8) % fb.pixels.size()] = 1;
  return fb;
}

// The bitmap's rows are the rectangle of the picture in the window's own
// painting, a byte a pixel, packed as the protocol says; painted all at
// once or in bands of any height, even bands that split the rows that
// repeat one picture row.
TEST(Bitmap, RowsAreTheWindowsPaintingOfThePictureAtEverySize) {
  const Framebuffer fb = Pattern(45, 31);
  const struct {
    const char* name;
    int w, h;
  } sizes[] = {
      {"as large", 45, 31},          {"twice", 90, 62},          {"three times, room around", 140, 100},
      {"once, in a taller window", 50, 70}, {"just short of twice", 89, 61}, {"shrunk", 22, 15},
      {"shrunk into a tall window", 20, 40}, {"shrunk into a wide one", 80, 12},
  };
  const BitmapLayout layouts[] = {{32, 32, true, true}, {16, 32, false, true}, {8, 8, false, false}};
  for (const auto& size : sizes)
    for (const BitmapLayout& l : layouts) {
      SCOPED_TRACE(std::string(size.name) + ", " + Name(l));
      const PictureRect place = PlacePicture(size.w, size.h, fb.width, fb.height);
      const size_t stride = BitmapRowBytes(place.width, l);
      std::vector<uint8_t> painted(static_cast<size_t>(size.w) * static_cast<size_t>(size.h));
      PaintWindowRows(fb, size.w, size.h, PixelFormat{1, false, 1, 0}, 0, size.h, painted.data(),
                      static_cast<size_t>(size.w));
      std::vector<uint8_t> expected;
      for (int y = place.y; y < place.y + place.height; ++y) {
        const auto from = painted.begin() + static_cast<long>(y) * size.w + place.x;
        const std::vector<uint8_t> row = ReferenceRow(std::vector<uint8_t>(from, from + place.width), l);
        expected.insert(expected.end(), row.begin(), row.end());
      }
      for (int band : {place.height, 1, 2, 5}) {
        std::vector<uint8_t> rows(expected.size(), 0xEE), scratch;
        for (int y = place.y; y < place.y + place.height; y += band)
          PaintBitmapRows(fb, size.w, size.h, l, y, std::min(band, place.y + place.height - y),
                          rows.data() + static_cast<size_t>(y - place.y) * stride, stride, scratch);
        EXPECT_EQ(expected, rows) << "in bands of " << band << " rows";
      }
    }
}

// Rows outside the picture's rectangle are not the bitmap's: nothing is
// written for them.
TEST(Bitmap, RowsAboveAndBelowThePictureAreLeftAlone) {
  const Framebuffer fb = Pattern(20, 10);
  const BitmapLayout l;
  const PictureRect place = PlacePicture(20, 30, 20, 10);
  ASSERT_EQ(10, place.y);
  const size_t stride = BitmapRowBytes(20, l);
  std::vector<uint8_t> rows(30 * stride, 0xEE), scratch;
  PaintBitmapRows(fb, 20, 30, l, 0, 30, rows.data(), stride, scratch);
  for (int y = 0; y < 30; ++y) {
    const bool inside = y >= 10 && y < 20;
    if (inside) continue;
    for (size_t b = 0; b < stride; ++b) EXPECT_EQ(0xEE, rows[static_cast<size_t>(y) * stride + b]) << "row " << y;
  }
}

}  // namespace
