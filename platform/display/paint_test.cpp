// The window painting against a plain reference: each window pixel lit
// exactly when a source pixel under it is, where "under it" is worked out
// afresh for every pixel from the placement's closed formula.
#include "platform/display/paint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

Framebuffer Pattern(int w, int h, unsigned seed) {
  Framebuffer fb;
  fb.Resize(w, h);
  // Thin lines and lone dots, the shapes that shrinking must not lose.
  for (int x = 0; x < w; ++x) fb.pixels[static_cast<size_t>(h / 3) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 1;
  for (int y = 0; y < h; ++y) fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(w / 5)] = 1;
  for (unsigned i = 0, s = seed; i < static_cast<unsigned>(w * h / 40 + 1); ++i) {
    s = s * 1103515245u + 12345u;
    fb.pixels[(s >> 8) % fb.pixels.size()] = 1;
  }
  return fb;
}

// Whether window pixel (x, y) shows the drawing colour: the window pixels
// of the picture share out the source pixels as d * source / screen does.
bool ReferenceLit(const Framebuffer& fb, const PictureRect& r, int x, int y) {
  const int px = x - r.x, py = y - r.y;
  if (px < 0 || py < 0 || px >= r.width || py >= r.height) return false;
  auto begin = [](int d, int screen, int source) { return static_cast<int>(static_cast<long>(d) * source / screen); };
  const int x0 = begin(px, r.width, fb.width), x1 = std::max(begin(px + 1, r.width, fb.width), x0 + 1);
  const int y0 = begin(py, r.height, fb.height), y1 = std::max(begin(py + 1, r.height, fb.height), y0 + 1);
  for (int sy = y0; sy < y1; ++sy)
    for (int sx = x0; sx < x1; ++sx)
      if (fb.At(sx, sy)) return true;
  return false;
}

uint32_t Stored(const uint8_t* p, const PixelFormat& f) {
  uint32_t v = 0;
  for (int i = 0; i < f.bytesPerPixel; ++i) {
    const int shift = 8 * (f.mostSignificantFirst ? f.bytesPerPixel - 1 - i : i);
    v |= static_cast<uint32_t>(p[i]) << shift;
  }
  return v;
}

TEST(PlacePicture, TheLargestWholeScaleCentredOrTheAspectKeptWhenShrunk) {
  struct Case {
    int w, h;
    PictureRect expected;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},      // as large as the picture
      {1300, 1000, {10, 20, 1280, 960}},  // twice, with room left and below
      {1279, 959, {319, 239, 640, 480}},  // once, just short of twice
      {1920, 1440, {0, 0, 1920, 1440}},   // three times
      {320, 240, {0, 0, 320, 240}},       // half
      {320, 400, {0, 80, 320, 240}},      // half, in a tall window
      {600, 100, {233, 0, 133, 100}},     // shrunk to the height: 100 * 640 / 480 = 133
      {0, 480, {0, 0, 0, 0}},             // no window at all
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, PlacePicture(c.w, c.h, 640, 480)) << c.w << " x " << c.h;
}

TEST(PaintWindowRows, AHandMadePictureAtTwiceItsSizeWithAGroundBorder) {
  Framebuffer fb;
  fb.Resize(2, 2);
  fb.pixels = {1, 0, 0, 1};
  const PixelFormat format{1, false, 7, 0};
  std::vector<uint8_t> out(5 * 5, 9);
  PaintWindowRows(fb, 5, 5, format, 0, 5, out.data(), 5);
  // 2 x 2 at scale 2 is 4 x 4, centred at (0, 0) in 5 x 5: the last row
  // and column are ground.
  const std::vector<uint8_t> expected = {7, 7, 0, 0, 0,  //
                                         7, 7, 0, 0, 0,  //
                                         0, 0, 7, 7, 0,  //
                                         0, 0, 7, 7, 0,  //
                                         0, 0, 0, 0, 0};
  EXPECT_EQ(expected, out);
}

TEST(PaintWindowRows, AOnePixelLineSurvivesShrinking) {
  Framebuffer fb;
  fb.Resize(8, 4);
  fb.pixels[static_cast<size_t>(3 * 8 + 5)] = 1;  // a lone pixel at (5, 3)
  const PixelFormat format{1, false, 1, 0};
  std::vector<uint8_t> out(2 * 1, 9);
  PaintWindowRows(fb, 2, 1, format, 0, 1, out.data(), 2);
  // 8 x 4 in 2 x 1: each window pixel covers 4 x 4 source pixels.
  EXPECT_EQ((std::vector<uint8_t>{0, 1}), out);
}

TEST(PaintWindowRows, EveryPixelAsTheReferenceSaysAtEverySizeAndPixelWidth) {
  struct Size {
    int fbW, fbH, w, h;
  } sizes[] = {{64, 48, 64, 48},   {64, 48, 130, 100}, {64, 48, 193, 144}, {64, 48, 32, 24}, {64, 48, 31, 50},
               {64, 48, 100, 20},  {65, 47, 64, 48},   {64, 48, 1, 1},     {3, 7, 40, 41},   {64, 48, 63, 47}};
  const PixelFormat formats[] = {{1, false, 0xAB, 0x12},
                                 {2, false, 0xF00F, 0x0FF0},
                                 {2, true, 0xF00F, 0x0FF0},
                                 {3, false, 0xFFEEDD, 0x112233},
                                 {3, true, 0xFFEEDD, 0x112233},
                                 {4, false, 0x3FFFFFFF, 0},
                                 {4, true, 0xFFFFFF, 0xFF000000}};
  for (const Size& s : sizes) {
    const Framebuffer fb = Pattern(s.fbW, s.fbH, static_cast<unsigned>(s.w * 7 + s.h));
    const PictureRect place = PlacePicture(s.w, s.h, s.fbW, s.fbH);
    for (const PixelFormat& f : formats) {
      const size_t stride = static_cast<size_t>(s.w * f.bytesPerPixel + 3);  // padded rows
      std::vector<uint8_t> out(stride * static_cast<size_t>(s.h), 0x5A);
      PaintWindowRows(fb, s.w, s.h, f, 0, s.h, out.data(), stride);
      long wrong = 0;
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
          const uint32_t want = ReferenceLit(fb, place, x, y) ? f.ink : f.ground;
          const uint8_t* p = out.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x * f.bytesPerPixel);
          wrong += Stored(p, f) != want;
        }
      EXPECT_EQ(0, wrong) << s.fbW << " x " << s.fbH << " in " << s.w << " x " << s.h << ", " << f.bytesPerPixel
                          << " bytes, " << (f.mostSignificantFirst ? "MSB" : "LSB") << " first";
      // The padding after each row is not written.
      for (int y = 0; y < s.h; ++y)
        for (size_t i = static_cast<size_t>(s.w * f.bytesPerPixel); i < stride; ++i)
          ASSERT_EQ(0x5A, out[static_cast<size_t>(y) * stride + i]);
    }
  }
}

TEST(PaintWindowRows, BandsOfAnyHeightGiveTheWholeWindowsPixels) {
  const Framebuffer fb = Pattern(64, 48, 3);
  const PixelFormat f{4, false, 0xFFFFFF, 0};
  for (const int w : {64, 130, 40}) {
    const int h = w * 3 / 4 + 5;
    const size_t stride = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> whole(stride * static_cast<size_t>(h));
    PaintWindowRows(fb, w, h, f, 0, h, whole.data(), stride);
    for (const int band : {1, 2, 7, 33, h}) {
      std::vector<uint8_t> banded(whole.size(), 0);
      for (int y = 0; y < h; y += band)
        PaintWindowRows(fb, w, h, f, y, std::min(band, h - y), banded.data() + static_cast<size_t>(y) * stride, stride);
      EXPECT_EQ(whole, banded) << w << " x " << h << " in bands of " << band;
    }
  }
}

TEST(PaintWindowRows, RowsOutsideTheWindowAreLeftAlone) {
  const Framebuffer fb = Pattern(8, 8, 1);
  const PixelFormat f{1, false, 1, 0};
  std::vector<uint8_t> out(4 * 8, 9);
  PaintWindowRows(fb, 8, 8, f, 6, 4, out.data(), 8);  // rows 6 to 9 of 8
  for (size_t i = 0; i < 16; ++i) EXPECT_NE(9, out[i]);
  for (size_t i = 16; i < 32; ++i) EXPECT_EQ(9, out[i]);
}

}  // namespace
