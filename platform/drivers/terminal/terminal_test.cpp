// The terminal display's pure parts: the screen chosen for a terminal, the
// braille and sixel encoders (read back by the independent readers of
// terminal_decode.h), and the reading of the terminal's answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/drivers/terminal/braille.h"
#include "platform/drivers/terminal/sixel.h"
#include "tests/support/terminal_decode.h"

namespace {

using terminal_decode::FirstDifference;
using terminal_decode::Pixels;

// A framebuffer of w x h with a pattern that has every dot combination:
// pixels from a fixed linear congruential sequence, seed 12345.
Framebuffer Speckled(int w, int h) {
  Framebuffer fb;
  fb.Resize(w, h);
  uint32_t state = 12345;
  for (auto& p : fb.pixels) {
    state = state * 1103515245u + 12345u;
    p = static_cast<uint8_t>((state >> 16) & 1);
  }
  return fb;
}

Framebuffer Filled(int w, int h, uint8_t value) {
  Framebuffer fb;
  fb.Resize(w, h);
  for (auto& p : fb.pixels) p = value;
  return fb;
}

Pixels PixelsOf(const Framebuffer& fb, int w, int h) {
  Pixels p(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.At(x, y) = fb.At(x, y);
  return p;
}

// The text rows of EncodeBraille's output, each as code points.
std::vector<std::u32string> BrailleLines(const std::string& text) {
  std::vector<std::u32string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(terminal_decode::Utf8Decode(text.substr(start, end - start)));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

// --- The screen for a terminal ----------------------------------------------

struct BrailleModeCase {
  bool fits;
  int width, height;  // when it fits
  int columns, rows;
};

// The drawing needs W div 2 - 60 >= 20 and the same for H, so at least 161
// pixels each way: 2 (c - 1) >= 161 and 4 (r - 1) >= 161 make 82 x 42 cells.
const BrailleModeCase brailleModes[] = {
    {true, 398, 276, 200, 70},   // a large terminal
    {true, 162, 164, 82, 42},    // the smallest
    {false, 0, 0, 81, 42},       // one column short
    {false, 0, 0, 82, 41},       // one row short
    {false, 0, 0, 80, 24},       // the classic size
    {true, 640, 480, 321, 121},  // just the largest screen
    {true, 640, 480, 500, 200},  // more is not used
    {true, 640, 164, 400, 42},   // capped one way only
    {false, 0, 0, 1, 1},
    {false, 0, 0, 0, 0},
};

TEST(TerminalMode, BrailleOnePixelPerDotWithoutLastRowAndColumn) {
  for (const auto& c : brailleModes) {
    int w = -1, h = -1;
    std::string error;
    EXPECT_EQ(c.fits, BrailleMode(c.columns, c.rows, w, h, error)) << c.columns << " x " << c.rows;
    EXPECT_EQ(c.width, w) << c.columns << " x " << c.rows;
    EXPECT_EQ(c.height, h) << c.columns << " x " << c.rows;
    EXPECT_EQ(c.fits, error.empty()) << error;
  }
}

TEST(TerminalMode, TooSmallSaysTheSizeNeeded) {
  int w, h;
  std::string error;
  ASSERT_FALSE(BrailleMode(80, 24, w, h, error));
  EXPECT_EQ("the terminal of 80 x 24 characters is too small for the drawing; it needs at least 82 x 42", error);
}

struct SixelModeCase {
  bool fits;
  int width, height;
  int columns, rows, pixelWidth, pixelHeight;
};

const SixelModeCase sixelModes[] = {
    {true, 640, 480, 200, 70, 1600, 1120},  // 8 x 16 cells, room to spare
    {true, 632, 368, 80, 24, 640, 384},     // 79 x 23 cells of 8 x 16
    {true, 632, 368, 80, 24, 645, 390},     // cells of whole pixels only
    {true, 168, 176, 22, 12, 176, 192},     // 21 x 11 cells: just fits
    {false, 0, 0, 21, 12, 168, 192},        // 20 cells of 8: 160 wide
    {false, 0, 0, 22, 11, 176, 176},        // 10 rows of 16: 160 high
    {true, 640, 480, 100, 40, 1000, 800},   // cells of 10 x 20
    {false, 0, 0, 200, 70, 0, 0},           // pixel size unknown
    {false, 0, 0, 200, 70, 1600, 0},
    {false, 0, 0, 0, 0, 1600, 1120},
};

TEST(TerminalMode, SixelWholeCellsAtMost640x480) {
  for (const auto& c : sixelModes) {
    int w = -1, h = -1;
    EXPECT_EQ(c.fits, SixelMode(c.columns, c.rows, c.pixelWidth, c.pixelHeight, w, h))
        << c.columns << " x " << c.rows << " in " << c.pixelWidth << " x " << c.pixelHeight;
    EXPECT_EQ(c.width, w) << c.columns << " x " << c.rows;
    EXPECT_EQ(c.height, h) << c.columns << " x " << c.rows;
  }
}

// --- Braille ---------------------------------------------------------------

struct DotCase {
  char32_t expected;  // from the Unicode chart of braille patterns
  int x, y;
};

const DotCase dots[] = {
    {U'\u2801', 0, 0}, {U'\u2802', 0, 1}, {U'\u2804', 0, 2}, {U'\u2840', 0, 3},
    {U'\u2808', 1, 0}, {U'\u2810', 1, 1}, {U'\u2820', 1, 2}, {U'\u2880', 1, 3},
};

TEST(Braille, EachPixelOfACellIsItsUnicodeDot) {
  for (const auto& d : dots) {
    Framebuffer fb;
    fb.Resize(2, 4);
    fb.pixels[static_cast<size_t>(d.y * 2 + d.x)] = 1;
    EXPECT_EQ(std::u32string(1, d.expected), terminal_decode::Utf8Decode(EncodeBraille(fb, 10, 10)))
        << d.x << ", " << d.y;
  }
}

TEST(Braille, AllDotsAndNoDots) {
  EXPECT_EQ(U"\u28FF\u28FF\r\n\u28FF\u28FF", terminal_decode::Utf8Decode(EncodeBraille(Filled(4, 8, 1), 10, 10)));
  EXPECT_EQ("  \r\n  ", EncodeBraille(Filled(4, 8, 0), 10, 10));
}

struct SizeCase {
  int width, height;
};

// Odd sizes leave half-filled cells at the right and the bottom.
const SizeCase roundTripSizes[] = {{1, 1}, {2, 4}, {3, 5}, {5, 3}, {7, 9}, {9, 13}, {161, 161}, {398, 276}, {640, 480}};

TEST(Braille, DecodesBackToTheFramebuffer) {
  for (const auto& s : roundTripSizes) {
    const Framebuffer fb = Speckled(s.width, s.height);
    const std::string text = EncodeBraille(fb, 1000, 1000);
    const auto lines = BrailleLines(text);
    ASSERT_EQ(static_cast<size_t>((s.height + 3) / 4), lines.size()) << s.width << " x " << s.height;
    for (const auto& line : lines) EXPECT_EQ(static_cast<size_t>((s.width + 1) / 2), line.size());
    Pixels decoded;
    std::string error;
    ASSERT_TRUE(terminal_decode::PixelsFromBraille(lines, s.width, s.height, decoded, error)) << error;
    EXPECT_EQ("", FirstDifference(PixelsOf(fb, s.width, s.height), decoded)) << s.width << " x " << s.height;
  }
}

struct CropCase {
  int cellsAcross, cellsDown;  // expected
  int columns, rows;           // asked for
};

// 21 x 19 pixels are 11 x 5 cells.
const CropCase crops[] = {{11, 5, 100, 100}, {11, 5, 11, 5}, {10, 5, 10, 5}, {3, 2, 3, 2}, {1, 1, 1, 1}, {0, 0, 0, 0},
                          {0, 0, -3, 4}};

TEST(Braille, CutToTheCellsAskedFor) {
  const Framebuffer fb = Speckled(21, 19);
  for (const auto& c : crops) {
    const std::string text = EncodeBraille(fb, c.columns, c.rows);
    if (c.cellsDown == 0) {
      EXPECT_EQ("", text);
      continue;
    }
    const auto lines = BrailleLines(text);
    ASSERT_EQ(static_cast<size_t>(c.cellsDown), lines.size());
    for (const auto& line : lines) EXPECT_EQ(static_cast<size_t>(c.cellsAcross), line.size());
    const int w = std::min(2 * c.cellsAcross, fb.width), h = std::min(4 * c.cellsDown, fb.height);
    Pixels decoded;
    std::string error;
    ASSERT_TRUE(terminal_decode::PixelsFromBraille(lines, w, h, decoded, error)) << error;
    EXPECT_EQ("", FirstDifference(PixelsOf(fb, w, h), decoded)) << c.columns << " x " << c.rows;
  }
}

// --- Sixel -----------------------------------------------------------------

terminal_decode::Sixel Decoded(const std::string& image) {
  terminal_decode::Sixel sixel;
  std::string error;
  EXPECT_TRUE(terminal_decode::DecodeSixel(image, sixel, error)) << error;
  return sixel;
}

// Heights around the band of six: a partial last band must paint nothing
// below the picture.
const SizeCase sixelSizes[] = {{1, 1}, {1, 6}, {5, 7}, {13, 11}, {8, 12}, {161, 161}, {640, 480}};

TEST(Sixel, DecodesBackToTheFramebufferEveryPixelPainted) {
  for (const auto& s : sixelSizes) {
    const Framebuffer fb = Speckled(s.width, s.height);
    const auto sixel = Decoded(EncodeSixel(fb, s.width, s.height));
    EXPECT_EQ(s.width, sixel.declaredWidth);
    EXPECT_EQ(s.height, sixel.declaredHeight);
    EXPECT_EQ("", FirstDifference(PixelsOf(fb, s.width, s.height), sixel.pixels)) << s.width << " x " << s.height;
  }
}

TEST(Sixel, InvertedTheBackgroundIsWhiteAndTheDrawingBlack) {
  const Framebuffer fb = Speckled(37, 20);
  Pixels complement = PixelsOf(fb, 37, 20);
  for (int& p : complement.data) p = 1 - p;
  const auto sixel = Decoded(EncodeSixel(fb, 37, 20, true));
  EXPECT_EQ("", FirstDifference(complement, sixel.pixels));
}

TEST(Sixel, UniformPicturesBothColours) {
  for (uint8_t value : {0, 1}) {
    const Framebuffer fb = Filled(100, 13, value);
    const auto sixel = Decoded(EncodeSixel(fb, 100, 13));
    EXPECT_EQ("", FirstDifference(PixelsOf(fb, 100, 13), sixel.pixels)) << int{value};
  }
}

struct SixelCropCase {
  int width, height;  // expected
  int askedWidth, askedHeight;
};

const SixelCropCase sixelCrops[] = {{30, 20, 30, 20}, {30, 20, 99, 99}, {17, 7, 17, 7}, {1, 1, 1, 1}, {30, 5, 30, 5}};

TEST(Sixel, CutToTheSizeAskedFor) {
  const Framebuffer fb = Speckled(30, 20);
  for (const auto& c : sixelCrops) {
    const auto sixel = Decoded(EncodeSixel(fb, c.askedWidth, c.askedHeight));
    EXPECT_EQ("", FirstDifference(PixelsOf(fb, c.width, c.height), sixel.pixels))
        << c.askedWidth << " x " << c.askedHeight;
  }
}

// A black 640 x 480 picture is 80 bands of one run each: "#0!640~$#1-",
// 11 bytes, after a header of some 40.
TEST(Sixel, RunsAreRepeated) {
  EXPECT_LT(EncodeSixel(Filled(640, 480, 0), 640, 480).size(), 1000u);
}

// --- The terminal's answers ---------------------------------------------------

struct AnswerCase {
  bool complete, sixel;
  int pixelWidth, pixelHeight;
  std::string typed;
  std::string bytes;
  std::string rest = "";
};

const AnswerCase answers[] = {
    {true, true, 0, 0, "", "\x1b[?62;4c"},
    {true, false, 0, 0, "", "\x1b[?62;1c"},
    {true, true, 0, 0, "", "\x1b[?64;1;2;4;6;9;15;18;21;22c"},
    {true, false, 0, 0, "", "\x1b[?62;14;44c"},  // 14 and 44 are not 4
    {true, false, 0, 0, "", "\x1b[?6c"},         // the Linux console
    {true, false, 0, 0, "", "\x1b[?1;2c"},       // a VT100
    {true, true, 1600, 1120, "", "\x1b[4;1120;1600t\x1b[?62;4c"},
    {false, false, 1600, 1120, "", "\x1b[4;1120;1600t"},  // the attributes still to come
    {false, false, 0, 0, "", "\x1b[?62;4", "\x1b[?62;4"},  // cut short
    {false, false, 0, 0, "", "\x1b", "\x1b"},
    {false, false, 1600, 1120, "x", "\x1b[4;1120;1600tx\x1b[?6", "\x1b[?6"},
    {true, false, 0, 0, "", "\x1b[?1c\x1b[", "\x1b["},  // after the reply, a key's start or Esc
    {false, false, 0, 0, "", ""},
    {false, false, 0, 0, "", "\x1b[>0;95;0c"},  // secondary attributes are no answer here
    {true, true, 0, 0, "", "\x1b[8;70;200t\x1b[?62;4c"},  // a size in characters is no pixel size
    {true, true, 0, 0, "xy", "x\x1b[?62;4cy"},
    {true, false, 0, 0, "\x1bq", "\x1bq\x1b[?1c"},
    // Keys that are control sequences: arrows, a function key.
    {false, false, 0, 0, "\x1b[A", "\x1b[A"},
    {true, false, 0, 0, "\x1b[B\x1b[15~", "\x1b[B\x1b[?1c\x1b[15~"},
};

TEST(TerminalAnswer, AttributesPixelSizeAndKeysTyped) {
  for (const auto& a : answers) {
    const TerminalAnswer got = ParseTerminalAnswer(a.bytes);
    std::string shown;
    for (char c : a.bytes) shown += c == '\x1b' ? std::string("ESC") : std::string(1, c);
    EXPECT_EQ(a.complete, got.complete) << shown;
    EXPECT_EQ(a.sixel, got.sixel) << shown;
    EXPECT_EQ(a.pixelWidth, got.pixelWidth) << shown;
    EXPECT_EQ(a.pixelHeight, got.pixelHeight) << shown;
    EXPECT_EQ(a.typed, got.typed) << shown;
    EXPECT_EQ(a.rest, got.rest) << shown;
  }
}

}  // namespace
