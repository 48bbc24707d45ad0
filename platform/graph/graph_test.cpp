#include "platform/graph/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display/display.h"
#include "tests/support/testing.h"

namespace {

// Not square, so that a swap of x and y shows; and the smallest height a
// screen may have.
constexpr int Width = 171;
constexpr int Height = 161;

using Picture = std::vector<uint8_t>;
using Points = std::set<std::pair<int, int>>;

Picture Blank() { return Picture(static_cast<size_t>(Width * Height), 0); }

void Set(Picture& p, int64_t x, int64_t y) {
  if (x >= 0 && y >= 0 && x < Width && y < Height) p[static_cast<size_t>(y * Width + x)] = 1;
}

Picture FromPoints(const Points& points) {
  Picture p = Blank();
  for (auto [x, y] : points) Set(p, x, y);
  return p;
}

// The line rule as plainly as it can be written: every step of the long
// axis from the start point, the short axis at round(t * minor / major)
// with halves towards the end point, no clipping at all.
void ReferenceLine(Picture& p, int x1, int y1, int x2, int y2) {
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  for (int64_t t = 0; t <= major; ++t) {
    const int64_t m = major == 0 ? 0 : (2 * t * minor + major) / (2 * major);
    const int64_t x = x1 + (dx < 0 ? -1 : 1) * (xMajor ? t : m);
    const int64_t y = y1 + (dy < 0 ? -1 : 1) * (xMajor ? m : t);
    Set(p, x, y);
  }
}

Picture ReferenceLinePicture(int x1, int y1, int x2, int y2) {
  Picture p = Blank();
  ReferenceLine(p, x1, y1, x2, y2);
  return p;
}

// Every glyph copied bit by bit at its cell, nothing clipped but the screen.
void ReferenceText(Picture& p, int x, int y, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = GlyphRows(static_cast<unsigned char>(text[i]));
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (rows[r] & (0x80 >> c)) Set(p, int64_t{x} + 8 * static_cast<int64_t>(i) + c, int64_t{y} + r);
  }
}

Picture ReferenceTextPicture(int x, int y, std::string_view text) {
  Picture p = Blank();
  ReferenceText(p, x, y, text);
  return p;
}

Picture Screen() {
  Picture p = Blank();
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) p[static_cast<size_t>(y * Width + x)] = static_cast<uint8_t>(GetPixel(x, y));
  return p;
}

bool IsBlank(const Picture& p) {
  for (uint8_t v : p)
    if (v) return false;
  return true;
}

// Names the first few differing pixels instead of dumping two screens.
::testing::AssertionResult SamePicture(const Picture& expected, const Picture& actual) {
  std::string diff;
  int count = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const uint8_t e = expected[static_cast<size_t>(y * Width + x)], a = actual[static_cast<size_t>(y * Width + x)];
      if (e == a) continue;
      if (++count <= 6) diff += " (" + std::to_string(x) + ", " + std::to_string(y) + ") should be " + std::to_string(e) + ";";
    }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " pixels differ:" << diff;
}

class Graph : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override { EndMemoryScreen(); }
  // A fresh, empty screen, so that each case of a table stands alone.
  static void Restart() { ASSERT_EQ(grOk, StartMemoryScreen(Width, Height)); }
};

// --- Starting the screen --------------------------------------------------

TEST_F(Graph, DetectPicksTheSelectedMemoryScreen) {
  int16_t driver = -1;
  ASSERT_EQ(grOk, StartMemoryScreen(Width, Height, &driver));
  EXPECT_EQ(MemoryDriverNumber(), driver);
  EXPECT_EQ(Width - 1, GetMaxX());
  EXPECT_EQ(Height - 1, GetMaxY());
  EXPECT_TRUE(IsBlank(Screen()));
  EXPECT_TRUE(DrawLog().empty());
  EXPECT_EQ(grOk, GraphResult()) << "the result is reset once read";
}

TEST_F(Graph, RefusesAScreenTooSmallForTheDrawing) {
  // Each quadrant must leave 20 pixels inside its 30-pixel margins:
  // (size - 1) div 2 - 60 >= 20, so 161 is the smallest size.
  const struct {
    int16_t result;
    int width, height;
  } cases[] = {
      {grOk, 161, 161},
      {grOk, 640, 480},
      {grScreenTooSmall, 160, 161},
      {grScreenTooSmall, 161, 160},
      {grScreenTooSmall, 160, 160},
      {grScreenTooSmall, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const int16_t result = StartMemoryScreen(c.width, c.height);
    EXPECT_EQ(c.result, result);
    if (c.result == grOk) {
      EXPECT_EQ(c.width - 1, GetMaxX());
      EXPECT_EQ(c.height - 1, GetMaxY());
      continue;
    }
    const std::string message = GraphErrorMsg(result);
    EXPECT_NE(std::string::npos, message.find("too small")) << message;
    EXPECT_NE(std::string::npos, message.find(std::to_string(c.width) + " x " + std::to_string(c.height))) << message;
    EXPECT_EQ(0, GetMaxX());
    EXPECT_EQ(0, GetMaxY());
  }
  EXPECT_NE(std::string::npos, GraphErrorMsg(grScreenTooSmall).find("too small"));
}

// --- Lines ----------------------------------------------------------------

TEST_F(Graph, LinesSetExactlyTheirPixels) {
  // Worked out by hand from the rule: minor offset round(t * minor / major),
  // halves towards the end point.
  const struct {
    Points pixels;
    int x1, y1, x2, y2;
  } cases[] = {
      {{{7, 9}}, 7, 9, 7, 9},
      {{{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}, 2, 5, 6, 5},
      {{{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}, 6, 5, 2, 5},
      {{{4, 1}, {4, 2}, {4, 3}, {4, 4}}, 4, 1, 4, 4},
      {{{4, 1}, {4, 2}, {4, 3}, {4, 4}}, 4, 4, 4, 1},
      {{{1, 1}, {2, 2}, {3, 3}, {4, 4}}, 1, 1, 4, 4},
      {{{1, 4}, {2, 3}, {3, 2}, {4, 1}}, 1, 4, 4, 1},
      {{{4, 4}, {3, 3}, {2, 2}, {1, 1}}, 4, 4, 1, 1},
      {{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}, 0, 0, 5, 2},
      // 2/4 per step: the halves at t = 1 and 3 go towards the end point,
      // so the two directions differ.
      {{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}, 0, 0, 4, 2},
      {{{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}, 4, 2, 0, 0},
      {{{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}, 0, 0, 2, 4},
      {{{10, 0}, {9, 1}, {9, 2}, {8, 3}, {8, 4}}, 10, 0, 8, 4},
      // Starting off the screen: the steps keep counting from (-3, 0), so
      // the first visible pixel is (0, 1), not a rounding of the crossing.
      {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, -3, 0, 3, 1},
      {{{168, 10}, {169, 10}, {170, 10}}, 168, 10, 173, 10},
      {{{5, 158}, {5, 159}, {5, 160}}, 5, 158, 5, 170},
      {{{170, 160}}, 170, 160, 175, 165},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
    Restart();
    Line(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2));
    EXPECT_TRUE(SamePicture(FromPoints(c.pixels), Screen()));
  }
}

TEST_F(Graph, EveryOctantMatchesTheReference) {
  // One line into each octant from the middle, each drawn both ways.
  const int cx = 85, cy = 80;
  const struct {
    const char* octant;
    int dx, dy;
  } cases[] = {
      {"right, shallow down", 70, 25},  {"down, steep right", 25, 70},  {"down, steep left", -25, 70},
      {"left, shallow down", -70, 25},  {"left, shallow up", -70, -25}, {"up, steep left", -25, -70},
      {"up, steep right", 25, -70},     {"right, shallow up", 70, -25},
  };
  for (const auto& c : cases) {
    for (bool outwards : {true, false}) {
      SCOPED_TRACE(std::string(c.octant) + (outwards ? ", outwards" : ", inwards"));
      const int x1 = outwards ? cx : cx + c.dx, y1 = outwards ? cy : cy + c.dy;
      const int x2 = outwards ? cx + c.dx : cx, y2 = outwards ? cy + c.dy : cy;
      Restart();
      Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2));
      const Picture expected = ReferenceLinePicture(x1, y1, x2, y2);
      EXPECT_TRUE(SamePicture(expected, Screen()));
      EXPECT_EQ(1, GetPixel(x1, y1)) << "start point";
      EXPECT_EQ(1, GetPixel(x2, y2)) << "end point";
    }
  }
}

TEST_F(Graph, EverySlopeMatchesTheReference) {
  // From the middle to every point of a square around it: all slopes from
  // flat to steep, the octant borders and the diagonals among them.
  const int cx = 85, cy = 80, r = 60;
  for (int i = -r; i <= r; ++i) {
    const std::pair<int, int> ends[] = {{i, -r}, {i, r}, {-r, i}, {r, i}};
    for (auto [dx, dy] : ends) {
      SCOPED_TRACE(::testing::Message() << "offset (" << dx << ", " << dy << ")");
      Restart();
      Line(cx, cy, static_cast<int16_t>(cx + dx), static_cast<int16_t>(cy + dy));
      ASSERT_TRUE(SamePicture(ReferenceLinePicture(cx, cy, cx + dx, cy + dy), Screen()));
    }
  }
}

TEST_F(Graph, FarEndsAreClippedToExactlyTheReferencePixels) {
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {
      {-32768, -32768, 32767, 32767},
      {32767, 32767, -32768, -32768},
      {-32768, 32767, 32767, -32407},
      {-30000, 100, 30000, 120},
      {30000, 120, -30000, 100},
      {100, -30000, 120, 30000},
      {-32768, 0, 32767, 0},
      {0, -32768, 0, 32767},
      {170, -32768, 170, 32767},
      {-32768, 160, 32767, 160},
      {85, 80, 32767, 1000},
      {85, 80, -32768, -5},
      {85, 80, 200, -32768},
      {-100, 150, 150, -100},
      {-32768, -32000, 32767, 32000},
      {-32436, 32767, 32767, -32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
    Restart();
    Line(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2));
    const Picture expected = ReferenceLinePicture(c.x1, c.y1, c.x2, c.y2);
    ASSERT_FALSE(IsBlank(expected)) << "each case crosses the screen";
    EXPECT_TRUE(SamePicture(expected, Screen()));
  }
}

TEST_F(Graph, RandomLinesAnywhereMatchTheReference) {
  uint32_t seed = 20240611;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  int crossing = 0;
  for (int i = 0; i < 300; ++i) {
    // One end anywhere in the 16-bit range, the other near the screen, or
    // both far off for every third line.
    const int x1 = next(-32768, 32767), y1 = next(-32768, 32767);
    const bool bothFar = i % 3 == 0;
    const int x2 = bothFar ? next(-32768, 32767) : next(-40, Width + 40);
    const int y2 = bothFar ? next(-32768, 32767) : next(-40, Height + 40);
    SCOPED_TRACE(::testing::Message() << "(" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ")");
    Restart();
    Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2));
    const Picture expected = ReferenceLinePicture(x1, y1, x2, y2);
    if (!IsBlank(expected)) ++crossing;
    ASSERT_TRUE(SamePicture(expected, Screen()));
  }
  EXPECT_GT(crossing, 100) << "most of the lines should show something";
}

TEST_F(Graph, LinesWhollyOffTheScreenDrawNothing) {
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {
      {-10, -10, -1, -50},      {171, 0, 300, 160},         {0, 161, 170, 161},
      {-1, 0, -1, 160},         {171, 160, 171, 0},         {0, -1, 170, -1},
      {-50, 20, 20, -50},       {150, 220, 220, 150},       {32767, 32767, 32767, -32768},
      {-32768, -32768, -32768, 32767}, {-32768, -1, 32767, -1}, {-32768, -32768, -32768, -32768},
      {-32768, 32767, 32767, -32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
    Restart();
    Line(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2));
    EXPECT_TRUE(SamePicture(Blank(), Screen()));
  }
}

TEST_F(Graph, GetPixelIsZeroOffTheScreen) {
  Line(0, 0, Width - 1, 0);
  Line(0, Height - 1, Width - 1, Height - 1);
  Line(0, 0, 0, Height - 1);
  Line(Width - 1, 0, Width - 1, Height - 1);
  const struct {
    int value, x, y;
  } cases[] = {
      {1, 0, 0}, {1, Width - 1, Height - 1}, {0, -1, 0}, {0, 0, -1}, {0, Width, 0}, {0, 0, Height}, {0, Width, Height},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, GetPixel(c.x, c.y)) << "(" << c.x << ", " << c.y << ")";
}

// --- Line parts and patterns ----------------------------------------------

// The pixels of one part of a line, by the rule written out: step t belongs
// to [from, to) of the way along, the last step to a part that reaches 1.
Points ReferencePart(int x1, int y1, int x2, int y2, double from, double to) {
  const Picture whole = ReferenceLinePicture(x1, y1, x2, y2);
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  Points points;
  for (int64_t t = 0; t <= major; ++t) {
    const bool in = (from * static_cast<double>(major) <= static_cast<double>(t) &&
                     static_cast<double>(t) < to * static_cast<double>(major)) ||
                    (t == major && to >= 1.0);
    if (!in) continue;
    const int64_t m = major == 0 ? 0 : (2 * t * minor + major) / (2 * major);
    const int64_t x = x1 + (dx < 0 ? -1 : 1) * (xMajor ? t : m), y = y1 + (dy < 0 ? -1 : 1) * (xMajor ? m : t);
    if (x >= 0 && y >= 0 && x < Width && y < Height && whole[static_cast<size_t>(y * Width + x)]) points.insert({x, y});
  }
  return points;
}

TEST_F(Graph, PartsOfALineShareNoPixelAndLeaveNoneOut) {
  const struct {
    int x1, y1, x2, y2;
    std::vector<double> cuts;  // inside 0..1, increasing
  } cases[] = {
      {10, 20, 160, 20, {0.25, 0.5}},   {160, 20, 10, 20, {0.1}},      {30, 5, 35, 155, {1.0 / 3, 2.0 / 3}},
      {0, 0, 170, 160, {0.3, 0.30001}}, {-300, 40, 400, 40, {0.5}},    {12, 150, 3, 10, {0.9}},
      {50, 50, 51, 50, {0.5}},          {7, 7, 7, 7, {0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
    std::vector<double> bounds = {0.0};
    bounds.insert(bounds.end(), c.cuts.begin(), c.cuts.end());
    bounds.push_back(1.0);
    Points seen;
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
      Restart();
      LinePart(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), bounds[i], bounds[i + 1]);
      const Points expected = ReferencePart(c.x1, c.y1, c.x2, c.y2, bounds[i], bounds[i + 1]);
      EXPECT_TRUE(SamePicture(FromPoints(expected), Screen())) << "part " << i;
      for (const auto& p : expected) EXPECT_TRUE(seen.insert(p).second) << "pixel (" << p.first << ", " << p.second << ") twice";
    }
    EXPECT_TRUE(SamePicture(ReferenceLinePicture(c.x1, c.y1, c.x2, c.y2), FromPoints(seen)));
  }
}

// Pixels along a horizontal line at y = 5 from x = a, as the pattern leaves
// them: '#' drawn, '.' not.
Points Row(int a, const char* marks) {
  Points points;
  for (int i = 0; marks[i]; ++i)
    if (marks[i] == '#' && a + i >= 0) points.insert({a + i, 5});
  return points;
}

TEST_F(Graph, PatternsRunFromEachPartsFirstPixel) {
  const struct {
    const char* name;
    LinePattern pattern;
    int x1, x2;
    double from, to;
    Points pixels;
  } cases[] = {
      {"dashed", LinePattern::Dashed, 0, 19, 0.0, 1.0, Row(0, "######...######...##")},
      {"dashed backwards", LinePattern::Dashed, 19, 0, 0.0, 1.0, Row(0, "##...######...######")},
      // Steps 0 to 14 from x = -4: the pattern counts the clipped ones.
      {"dashed across the edge", LinePattern::Dashed, -4, 10, 0.0, 1.0, Row(0, "##...######")},
      {"a dash too short to break", LinePattern::Dashed, 3, 7, 0.0, 1.0, Row(3, "#####")},
      // Steps 5 to 20 of 0..20: afresh from x = 5.
      {"dashed part", LinePattern::Dashed, 0, 20, 0.25, 1.0, Row(5, "######...######.")},
      {"dotted", LinePattern::Dotted, 2, 12, 0.0, 1.0, Row(2, "##..##..##.")},
      {"solid part", LinePattern::Solid, 0, 20, 0.5, 0.75, Row(10, "#####")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    SetLineStyle(c.pattern, LineWeight::Thin);
    LinePart(int16_t(c.x1), 5, int16_t(c.x2), 5, c.from, c.to);
    EXPECT_TRUE(SamePicture(FromPoints(c.pixels), Screen()));
  }
}

TEST_F(Graph, TheLogKeepsEachLinesPartAndStyle) {
  SetLineStyle(LinePattern::Dashed, LineWeight::Wide);
  LinePart(1, 2, 30, 40, 0.25, 0.5);
  Line(5, 6, 7, 8);
  SetLineStyle(LinePattern::Solid, LineWeight::Thin);
  Line(9, 9, 20, 9);
  ASSERT_EQ(3u, DrawLog().size());
  const DrawCall& part = DrawLog()[0];
  EXPECT_EQ(0.25, part.from);
  EXPECT_EQ(0.5, part.to);
  EXPECT_EQ(LinePattern::Dashed, part.pattern);
  EXPECT_EQ(LineWeight::Wide, part.weight);
  EXPECT_EQ(LinePattern::Dashed, DrawLog()[1].pattern) << "the style holds until changed";
  EXPECT_EQ(0.0, DrawLog()[1].from);
  EXPECT_EQ(1.0, DrawLog()[1].to);
  EXPECT_EQ((DrawCall{DrawCall::LineCall, 9, 9, 20, 9, ""}), DrawLog()[2]);
  Restart();
  Line(0, 0, 10, 10);
  EXPECT_EQ(LinePattern::Solid, DrawLog()[0].pattern) << "a new start draws solid, thin lines";
  EXPECT_EQ(LineWeight::Thin, DrawLog()[0].weight);
}

// --- Circles --------------------------------------------------------------

// The midpoint rule written out: in the octant from the top, the column a
// beside the centre gets the row b, the largest with a^2 + b^2 - b < r^2,
// for as long as a <= b; the other seven octants mirror it.
Points ReferenceCircle(int x, int y, int r) {
  Points points;
  const auto add = [&](int64_t px, int64_t py) {
    if (px >= 0 && py >= 0 && px < Width && py < Height) points.insert({px, py});
  };
  if (r == 0) add(x, y);
  const int64_t rr = int64_t{r} * r;
  // b can only fall as a grows, so each search starts where the last ended.
  for (int64_t a = 0, b = r; r > 0; ++a) {
    while (b >= 0 && a * a + b * b - b >= rr) --b;
    if (a > b) break;
    for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, a}})
      for (const int64_t sp : {-1, 1})
        for (const int64_t sq : {-1, 1}) add(x + sp * p, y + sq * q);
  }
  return points;
}

// Rows of '#' (set) and '.' (not), the first row's first cell at (x, y).
Points Drawn(int x, int y, std::vector<std::string_view> rows) {
  Points points;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == '#') points.insert({x + static_cast<int>(c), y + static_cast<int>(r)});
  return points;
}

TEST_F(Graph, SmallCirclesAreRoundAsDrawnByHand) {
  const struct {
    int radius;
    Points pixels;
  } cases[] = {
      {0, Drawn(40, 50, {"#"})},
      {1, Drawn(39, 49, {".#.", "#.#", ".#."})},
      {2, Drawn(38, 48, {".###.", "#...#", "#...#", "#...#", ".###."})},
      {3, Drawn(37, 47, {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "radius " << c.radius);
    Restart();
    Circle(40, 50, static_cast<uint16_t>(c.radius));
    EXPECT_TRUE(SamePicture(FromPoints(c.pixels), Screen()));
    EXPECT_EQ(FromPoints(c.pixels), FromPoints(ReferenceCircle(40, 50, c.radius))) << "the rule agrees";
  }
}

TEST_F(Graph, CirclesFollowTheMidpointRuleAndAreClipped) {
  const struct {
    int x, y, radius;
  } cases[] = {
      {85, 80, 4},  {85, 80, 10}, {85, 80, 37}, {85, 80, 80},  // the largest that fits: 80 below, 80 above
      {2, 5, 20},   {-10, 80, 30}, {Width + 5, Height + 5, 12}, {85, 80, 30000}, {-32768, 32767, 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "radius " << c.radius << " at (" << c.x << ", " << c.y << ")");
    Restart();
    Circle(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), static_cast<uint16_t>(c.radius));
    EXPECT_TRUE(SamePicture(FromPoints(ReferenceCircle(c.x, c.y, c.radius)), Screen()));
  }
}

TEST_F(Graph, ACircleIsLoggedWithItsCentreRadiusAndWeightAndDrawnWhole) {
  SetLineStyle(LinePattern::Dotted, LineWeight::Wide);
  Circle(60, 70, 9);
  ASSERT_EQ(1u, DrawLog().size());
  DrawCall expected{DrawCall::CircleCall, 60, 70, 0, 0, ""};
  expected.weight = LineWeight::Wide;
  expected.radius = 9;
  EXPECT_EQ(expected, DrawLog()[0]);
  EXPECT_TRUE(SamePicture(FromPoints(ReferenceCircle(60, 70, 9)), Screen())) << "no dots in a circle";
}

// --- Text -----------------------------------------------------------------

TEST_F(Graph, TextPutsEachGlyphInItsCell) {
  const struct {
    int x, y;
    std::string_view text;
  } cases[] = {
      {10, 20, "KAVALE"},
      {0, 0, "XYZ"},
      {3, 100, "CENTRAL (100 -50 20)"},
      {Width - 8, Height - 8, "Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "\"" << c.text << "\" at (" << c.x << ", " << c.y << ")");
    Restart();
    OutTextXY(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), c.text);
    EXPECT_TRUE(SamePicture(ReferenceTextPicture(c.x, c.y, c.text), Screen()));
  }
}

TEST_F(Graph, TextIsClippedAtEveryEdge) {
  const std::string longText(4200, 'X');
  const struct {
    int x, y;
    std::string_view text;
  } cases[] = {
      {-3, 10, "XYZ"},
      {10, -5, "KAVALE"},
      {Width - 12, 10, "KABINE"},
      {10, Height - 4, "IZOMETRICAL"},
      {-5, -6, "CENTRAL ("},
      {Width - 3, Height - 2, "Z"},
      {-8 * 3 - 2, 50, "IZOMETRICAL"},
      {-32768, 40, "0123456789"},
      {40, 32767, "XYZ"},
      {40, -32768, "XYZ"},
      // 4096 cells on, a position kept in 16 bits would wrap back to the
      // left edge; the text runs on to the right, off the screen.
      {32760, 40, longText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text of " << c.text.size() << " at (" << c.x << ", " << c.y << ")");
    Restart();
    OutTextXY(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), c.text);
    EXPECT_TRUE(SamePicture(ReferenceTextPicture(c.x, c.y, c.text), Screen()));
  }
}

TEST_F(Graph, CharactersOutsidePrintableAsciiLeaveAnEmptyCell) {
  const struct {
    std::string_view shown;  // the same picture, with spaces for the others
    std::string_view text;
  } cases[] = {
      {"     ", "\x01\x1f\x7f\x80\xff"},
      {"A B", "A\x01"
              "B"},
      {"A B", std::string_view("A\0B", 3)},
      {"X  Z", "X\x7f\xa0Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shown as \"" << c.shown << "\"");
    Restart();
    OutTextXY(20, 30, c.text);
    EXPECT_TRUE(SamePicture(ReferenceTextPicture(20, 30, c.shown), Screen()));
  }
}

TEST_F(Graph, DrawingOnlyAddsToThePicture) {
  Picture expected = Blank();
  ReferenceText(expected, 40, 40, "KABINE");
  ReferenceLine(expected, 30, 44, 120, 44);
  ReferenceLine(expected, 60, 30, 40, 60);
  ReferenceText(expected, 50, 38, "Y");
  OutTextXY(40, 40, "KABINE");
  Line(30, 44, 120, 44);
  Line(60, 30, 40, 60);
  OutTextXY(50, 38, "Y");
  Line(30, 44, 120, 44);
  EXPECT_TRUE(SamePicture(expected, Screen()));
}

// Lines draws each of its lines as Line does, whatever its length or
// wherever its ends: a batch of short lines (many of them repeated, as a
// solid's neighbouring edges give them), longer ones, lines off the screen.
TEST_F(Graph, ABatchOfLinesIsEachLineAsLineDrawsIt) {
  uint32_t seed = 7;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  std::vector<LineEnds> lines;
  for (int i = 0; i < 3000; ++i) {
    const int x = next(-5, Width + 4), y = next(-5, Height + 4);
    const int reach = i % 10 == 0 ? 400 : i % 3 == 0 ? 6 : 1;
    lines.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + next(-reach, reach)),
                     static_cast<int16_t>(y + next(-reach, reach))});
    if (i % 4 == 0) lines.push_back(lines.back());
  }
  Picture expected = Blank();
  std::vector<DrawCall> calls;
  for (const LineEnds& l : lines) {
    ReferenceLine(expected, l.x1, l.y1, l.x2, l.y2);
    calls.push_back({DrawCall::LineCall, l.x1, l.y1, l.x2, l.y2, ""});
  }
  Lines(lines);
  EXPECT_TRUE(SamePicture(expected, Screen()));
  EXPECT_EQ(calls, DrawLog()) << "every line recorded, the repeated ones too";
}

// --- The draw log ---------------------------------------------------------

TEST_F(Graph, DrawLogRecordsEveryCallAsPassed) {
  Line(-32768, 5, 32767, -1);
  Line(3, 3, 3, 3);
  OutTextXY(-4, 200, "Z");
  OutTextXY(7, 9, std::string_view("\x01\0x", 3));
  Line(500, 500, 600, 600);
  OutTextXY(0, 0, "");
  const std::vector<DrawCall> expected = {
      {DrawCall::LineCall, -32768, 5, 32767, -1, ""},
      {DrawCall::LineCall, 3, 3, 3, 3, ""},
      {DrawCall::TextCall, -4, 200, 0, 0, "Z"},
      {DrawCall::TextCall, 7, 9, 0, 0, std::string("\x01\0x", 3)},
      {DrawCall::LineCall, 500, 500, 600, 600, ""},
      {DrawCall::TextCall, 0, 0, 0, 0, ""},
  };
  EXPECT_EQ(expected, DrawLog());
  Restart();
  EXPECT_TRUE(DrawLog().empty()) << "a new start forgets the old calls";
}

// A display that draws from its pixels alone is given the record of calls
// only for a picture of at most RecordedCallsMost calls, and one that draws
// from the record all of it.
struct RecordShown {
  bool given = false;
  size_t calls = 0;
};
RecordShown shownRecord;
bool everyCall = false;

class RecordScreen final : public DisplayScreen {
 public:
  void Show(const Drawing& picture) override {
    shownRecord = {picture.calls != nullptr, picture.calls ? picture.calls->size() : 0};
  }
  WaitResult Wait() override { return EndResult(WaitEnd::Done); }
  bool NeedsEveryCall() const override { return everyCall; }
};

const DisplayDriver RecordDriver = {.name = "record",
                                    .helpWords = nullptr,
                                    .window = false,
                                    .Present = [] { return false; },
                                    .Start = [](const ScreenRequest&, Framebuffer& fb, StartFailure&) {
                                      fb.Resize(Width, Height);
                                      return std::unique_ptr<DisplayScreen>(std::make_unique<RecordScreen>());
                                    }};

TEST(RecordOfCalls, KeptWholeOnlyForADisplayThatDrawsFromIt) {
  const int16_t number = AddDisplayDriver(RecordDriver);
  for (const bool every : {false, true})
    for (const size_t n : {RecordedCallsMost, RecordedCallsMost + 1}) {
      SCOPED_TRACE(std::to_string(n) + (every ? " calls, every one needed" : " calls"));
      everyCall = every;
      int16_t driver = number, mode = 0;
      InitGraph(driver, mode, "");
      ASSERT_EQ(grOk, GraphResult());
      for (size_t k = 0; k + 1 < n; ++k) Line(1, 1, static_cast<int16_t>(k % 100), 50);
      OutTextXY(3, 3, "last");
      WaitResult wait;
      ASSERT_TRUE(GraphWait(wait));
      EXPECT_EQ(every || n <= RecordedCallsMost, shownRecord.given);
      EXPECT_EQ(shownRecord.given ? n : 0, shownRecord.calls);
      // A new picture has a record of its own again.
      ClearDevice();
      Line(2, 2, 9, 9);
      ASSERT_TRUE(GraphWait(wait));
      EXPECT_TRUE(shownRecord.given);
      EXPECT_EQ(1u, shownRecord.calls);
      CloseGraph();
    }
}

// --- Alerts ---------------------------------------------------------------

TEST_F(Graph, AnAlertAboutAPictureNotYetShownFollowsIt) {
  ConsoleUseScript("ab");
  WaitResult wait;
  GraphAlert("before the first picture");
  EXPECT_TRUE(MemoryAlerts().empty());
  ASSERT_TRUE(GraphWait(wait));
  EXPECT_EQ(1u, MemoryShownPictures().size());
  EXPECT_EQ(std::vector<std::string>{"before the first picture"}, MemoryAlerts());
  GraphAlert("about the picture shown");
  EXPECT_EQ(2u, MemoryAlerts().size()) << "at once";
  ClearDevice();
  Line(1, 1, 9, 9);
  GraphAlert("about the new picture");
  EXPECT_EQ(2u, MemoryAlerts().size());
  ASSERT_TRUE(GraphWait(wait));
  EXPECT_EQ(2u, MemoryShownPictures().size());
  ASSERT_EQ(3u, MemoryAlerts().size());
  EXPECT_EQ("about the new picture", MemoryAlerts()[2]);
}

// --- The font -------------------------------------------------------------

bool GlyphIsEmpty(unsigned char c) {
  const uint8_t* rows = GlyphRows(c);
  for (int r = 0; r < 8; ++r)
    if (rows[r]) return false;
  return true;
}

TEST(Font, PrintableGlyphsShowAndOthersAreEmpty) {
  for (int c = 0; c < 256; ++c) {
    const bool printable = c >= 32 && c <= 126;
    EXPECT_EQ(!printable || c == ' ', GlyphIsEmpty(static_cast<unsigned char>(c))) << "character " << c;
  }
}

TEST(Font, NoTwoPrintableGlyphsAreAlike) {
  for (int a = 32; a <= 126; ++a)
    for (int b = a + 1; b <= 126; ++b) {
      const uint8_t* ra = GlyphRows(static_cast<unsigned char>(a));
      const uint8_t* rb = GlyphRows(static_cast<unsigned char>(b));
      EXPECT_FALSE(std::equal(ra, ra + 8, rb)) << "'" << static_cast<char>(a) << "' and '" << static_cast<char>(b) << "'";
    }
}

TEST(Font, GlyphsKeepClearOfTheNextCell) {
  // Column 7 is the gap to the next character, row 7 the gap to the next
  // line; only descenders may use the latter.
  const std::string_view descenders = "gjpqy,;_";
  for (int c = 32; c <= 126; ++c) {
    const uint8_t* rows = GlyphRows(static_cast<unsigned char>(c));
    for (int r = 0; r < 8; ++r) EXPECT_EQ(0, rows[r] & 0x01) << "'" << static_cast<char>(c) << "' row " << r;
    if (descenders.find(static_cast<char>(c)) == std::string_view::npos) {
      EXPECT_EQ(0, rows[7]) << "'" << static_cast<char>(c) << "' uses the bottom row";
    }
  }
  for (char c : descenders) EXPECT_NE(0, GlyphRows(static_cast<unsigned char>(c))[7]) << "'" << c << "' descends";
}

TEST(Font, CapitalsAndDigitsShareTopAndBaseline) {
  // So that the letters and numbers of the picture line up: rows 0 to 6,
  // nothing above or below.
  for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    const uint8_t* rows = GlyphRows(static_cast<unsigned char>(c));
    EXPECT_NE(0, rows[0]) << "'" << c << "' reaches the top row";
    EXPECT_NE(0, rows[6]) << "'" << c << "' stands on the baseline";
  }
}

}  // namespace

namespace {

// Each name's number starts that display and no other: here, where none of
// them can start, each says why in its own words.
TEST(DriverNumber, TheDisplaysAUserCanName) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  struct Case {
    const char* name;
    const char* words;  // null: no display of this build
  } cases[] = {
      {"terminal", "the terminal"},
      {"file", "no picture format '' (png, svg or pdf)"},
#if PROJECTIONS_HAVE_X11
      {"x11", "no X display is named (DISPLAY is not set)"},
#else
      {"x11", nullptr},
#endif
#if PROJECTIONS_HAVE_SDL
      {"sdl", "no window system is named (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
#else
      {"sdl", nullptr},
#endif
  };
  std::set<int16_t> numbers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t number = DriverNumber(c.name);
    if (!c.words) {
      EXPECT_EQ(grInvalidDriver, number);
      continue;
    }
    EXPECT_TRUE(numbers.insert(number).second) << "a number of another display";
    EXPECT_NE(grInvalidDriver, number);
    EXPECT_NE(Detect, number);
    EXPECT_NE(WindowDriver, number);
    int16_t driver = number, mode = 0;
    InitGraph(driver, mode, "");
    const std::string message = GraphErrorMsg(GraphResult());
    EXPECT_NE(std::string::npos, message.find(c.words)) << message;
    CloseGraph();
  }
  SelectMemoryDisplay(Width, Height);
  const struct {
    const char* name;
    int16_t number;
  } others[] = {
#if PROJECTIONS_HAVE_X11 || PROJECTIONS_HAVE_SDL
      {"window", WindowDriver},
#else
      {"window", grInvalidDriver},
#endif
      // The in-memory screen is the tests' own, not a display.
      {"memory", grInvalidDriver},
      {"X11", grInvalidDriver},
      {"printer", grInvalidDriver},
      {"", grInvalidDriver},
  };
  for (const auto& c : others) EXPECT_EQ(c.number, DriverNumber(c.name)) << '"' << c.name << '"';
  SelectMemoryDisplay(0, 0);
}

// Two displays of the test's own, ahead of the table: the first never
// present, the second always; each counts the times it was readied.
int preparedAbsent = 0, preparedPresent = 0;
std::unique_ptr<DisplayScreen> StartsNothing(const ScreenRequest&, Framebuffer&, StartFailure&) { return nullptr; }
const DisplayDriver AbsentDisplay = {.name = "absent",
                                     .helpWords = nullptr,
                                     .window = false,
                                     .Present = [] { return false; },
                                     .Start = StartsNothing,
                                     .Prepare = [] { ++preparedAbsent; }};
const DisplayDriver PresentDisplay = {.name = "present",
                                      .helpWords = nullptr,
                                      .window = false,
                                      .Present = [] { return true; },
                                      .Start = StartsNothing,
                                      .Prepare = [] { ++preparedPresent; }};

TEST(PrepareGraph, ReadiesTheDisplayThatInitGraphWouldTryFirst) {
  const int16_t absent = AddDisplayDriver(AbsentDisplay);
  const int16_t present = AddDisplayDriver(PresentDisplay);
  PrepareGraph(Detect);
  EXPECT_EQ(0, preparedAbsent) << "a display that is not there is not readied";
  EXPECT_EQ(1, preparedPresent);
  PrepareGraph(absent);
  EXPECT_EQ(1, preparedAbsent) << "a display named by its number is readied, there or not";
  EXPECT_EQ(1, preparedPresent);
  // The windows are the table's, never a display added from outside; and
  // a display with nothing to ready is passed by without harm.
  PrepareGraph(WindowDriver);
  PrepareGraph(DriverNumber("terminal"));
  PrepareGraph(grInvalidDriver);
  EXPECT_EQ(1, preparedAbsent);
  EXPECT_EQ(1, preparedPresent);
  (void)present;
}

#if PROJECTIONS_HAVE_X11
// With no window system there, the best window says why through the first
// window driver, the X11 one, whose words name what is wrong.
TEST(WindowDriverChoice, WithNoWindowSystemTheFirstWindowDriverSaysWhy) {
  struct Case {
    const char* display;
    const char* words;
  } cases[] = {
      {nullptr, "projections: no X display is named (DISPLAY is not set)"},
      {":0.-1", "projections: DISPLAY=:0.-1 names no X display (a display is named like :0 or :0.0)"},
  };
  for (const Case& c : cases) {
    if (c.display)
      ::setenv("DISPLAY", c.display, 1);
    else
      ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    int16_t driver = WindowDriver, mode = 0;
    InitGraph(driver, mode, "");
    const int16_t result = GraphResult();
    EXPECT_EQ(grNotDetected, result) << c.words;
    EXPECT_EQ(c.words, GraphErrorMsg(result));
    CloseGraph();
  }
  ::unsetenv("DISPLAY");
}
#endif

}  // namespace
