#include "draw/draw.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/support/testing.h"

namespace {

DrawCall L(int x1, int y1, int x2, int y2) {
  return DrawCall{DrawCall::LineCall, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), {}};
}
DrawCall T(int x, int y, const char* text) { return DrawCall{DrawCall::TextCall, int16_t(x), int16_t(y), 0, 0, text}; }

class OnScreen : public testing::Test {
 protected:
  void Start(int width, int height) { ASSERT_EQ(grOk, StartMemoryScreen(width, height)); }
  void TearDown() override { EndMemoryScreen(); }
};

std::vector<DrawCall> Frame640() {
  return {L(0, 239, 639, 239), L(619, 234, 639, 239), L(619, 244, 639, 239), T(632, 251, "Z"),
          L(0, 239, 20, 234),  L(0, 239, 20, 244),    T(7, 251, "X"),        L(319, 0, 319, 479),
          L(314, 20, 319, 0),  L(324, 20, 319, 0),    T(331, 7, "Y"),        L(314, 459, 319, 479),
          L(324, 459, 319, 479), T(331, 472, "Z")};
}

TEST_F(OnScreen, FrameAt640x480) {
  const struct {
    uint8_t kind;
    std::vector<DrawCall> caption;
  } cases[] = {
      {1, {T(539, 472, "IZOMETRICAL")}},
      {2, {T(569, 472, "KAVALE")}},
      {3, {T(569, 472, "KABINE")}},
      {4, {T(439, 472, "CENTRAL ("), T(511, 472, "100 -50 20)")}},
      {DimetricKind, {T(539, 472, "DIMETRIC")}},
      {ObliqueKind, {T(569, 472, "OBLIQUE")}},
      {0, {}},
      {5, {}},
      {8, {}},
  };
  for (const auto& c : cases) {
    Start(640, 480);
    DrawFrame(c.kind, 100, -50, 20);
    std::vector<DrawCall> expected = Frame640();
    expected.insert(expected.end(), c.caption.begin(), c.caption.end());
    EXPECT_EQ(expected, DrawLog()) << "kind " << int(c.kind);
    CloseGraph();
  }
}

TEST_F(OnScreen, FrameUsesIntegerHalves) {
  Start(720, 348);  // W = 719, H = 347: W div 2 = 359, H div 2 = 173
  DrawFrame(2, 0, 0, 0);
  const auto& log = DrawLog();
  EXPECT_EQ(L(0, 173, 719, 173), log[0]);
  EXPECT_EQ(L(359, 0, 359, 347), log[7]);
  EXPECT_EQ(T(649, 340, "KAVALE"), log[14]);
}

TEST_F(OnScreen, EdgesInTableOrder) {
  Start(640, 480);
  HeapReset(DefaultHeapSize);
  PointSet m;
  AllocMatrix(m, 12, 4);
  BuildModel(m);
  FreeMatrix(m, 12, 4);
  ScreenPoints sp;
  for (int i = 0; i < 12; ++i) sp[i] = ScreenPoint{int16_t(10 * (i + 1)), int16_t(100 + i)};
  DrawEdges(sp);
  const int edges[18][2] = {{1, 2}, {2, 3},  {3, 4},  {4, 1},  {5, 6},  {6, 7},  {7, 8},   {8, 5},   {1, 5},
                            {2, 6}, {3, 11}, {4, 12}, {9, 7}, {10, 8}, {9, 10}, {9, 11}, {11, 12}, {10, 12}};
  std::vector<DrawCall> expected;
  for (const auto& e : edges) {
    expected.push_back(L(10 * e[0], 99 + e[0], 10 * e[1], 99 + e[1]));
    expected.back().weight = LineWeight::Wide;
  }
  EXPECT_EQ(expected, DrawLog());
  // What follows them is thin again.
  Line(1, 2, 3, 4);
  EXPECT_EQ(L(1, 2, 3, 4), DrawLog()[18]);
}

// A piece of an edge: wide where it is seen, thin where it is dashed.
DrawCall Part(int x1, int y1, int x2, int y2, double from, double to, LinePattern pattern) {
  DrawCall c = L(x1, y1, x2, y2);
  c.from = from, c.to = to, c.pattern = pattern;
  c.weight = pattern == LinePattern::Solid ? LineWeight::Wide : LineWeight::Thin;
  return c;
}

TEST_F(OnScreen, PiecesEachInTheirStyle) {
  // Edge 1 (vertex 1 to 2) visible for t < 0.25, hidden beyond; edge 2
  // (2 to 3) hidden, then covered, then visible; the rest visible whole.
  // Edge 1's picture is parallel (t is the fraction), edge 2's central with
  // w0 = 1 and w1 = 3: the point at t = 0.5 lies at 3 * 0.5 / (0.5 + 1.5),
  // three quarters of the way, and t = 0.25 at 0.75 / 1.5 = 0.5.
  HeapReset(DefaultHeapSize);
  PointSet m;
  AllocMatrix(m, 12, 4);
  BuildModel(m);
  FreeMatrix(m, 12, 4);
  ScreenPoints sp;
  for (int i = 0; i < 12; ++i) sp[i] = ScreenPoint{int16_t(10 * (i + 1)), int16_t(100 + i)};
  EdgePieces pieces;
  const auto add = [&](std::vector<Piece> edge) {
    pieces.pieces.insert(pieces.pieces.end(), edge.begin(), edge.end());
    pieces.start.push_back(static_cast<uint32_t>(pieces.pieces.size()));
  };
  constexpr PieceKind V = PieceKind::Visible, H = PieceKind::Hidden, C = PieceKind::Covered;
  add({{0, 0.25, V}, {0.25, 1, H}});
  add({{0, 0.25, H}, {0.25, 0.5, C}, {0.5, 1, V}});
  for (int k = 3; k <= 18; ++k) add({{0, 1, V}});
  std::vector<PictureEdge> picture(18, PictureEdge{0, 0, 1, 1});
  picture[1].w1 = 3;

  constexpr LinePattern Solid = LinePattern::Solid, Dashed = LinePattern::Dashed;
  const struct {
    HiddenMode mode;
    std::vector<DrawCall> first;  // the calls for edges 1 and 2
  } cases[] = {
      {HiddenMode::Dashed,
       {Part(10, 100, 20, 101, 0, 0.25, Solid), Part(10, 100, 20, 101, 0.25, 1, Dashed),
        Part(20, 101, 30, 102, 0, 0.5, Dashed), Part(20, 101, 30, 102, 0.75, 1, Solid)}},
      {HiddenMode::Hide, {Part(10, 100, 20, 101, 0, 0.25, Solid), Part(20, 101, 30, 102, 0.75, 1, Solid)}},
      {HiddenMode::Show,
       {Part(10, 100, 20, 101, 0, 0.25, Solid), Part(10, 100, 20, 101, 0.25, 1, Solid),
        Part(20, 101, 30, 102, 0, 0.5, Solid), Part(20, 101, 30, 102, 0.5, 0.75, Solid),
        Part(20, 101, 30, 102, 0.75, 1, Solid)}},
  };
  const int edges[18][2] = {{1, 2}, {2, 3},  {3, 4},  {4, 1},  {5, 6},  {6, 7},  {7, 8},   {8, 5},   {1, 5},
                            {2, 6}, {3, 11}, {4, 12}, {9, 7}, {10, 8}, {9, 10}, {9, 11}, {11, 12}, {10, 12}};
  for (const auto& c : cases) {
    Start(640, 480);
    DrawEdges(sp, pieces, picture, c.mode);
    std::vector<DrawCall> expected = c.first;
    for (int k = 3; k <= 18; ++k) {
      const int from = edges[k - 1][0], to = edges[k - 1][1];
      expected.push_back(Part(10 * from, 99 + from, 10 * to, 99 + to, 0, 1, Solid));
    }
    EXPECT_EQ(expected, DrawLog()) << "mode " << int(c.mode);
    // What is drawn next is solid and thin again.
    Line(0, 0, 5, 0);
    EXPECT_EQ(Solid, DrawLog().back().pattern);
    EXPECT_EQ(LineWeight::Thin, DrawLog().back().weight);
    CloseGraph();
  }
}

TEST(PictureFraction, ParallelAndCentral) {
  EXPECT_EQ(0.3, PictureFraction(PictureEdge{0, 0, 9, 9}, 0.3));
  // w0 = 2, w1 = 1: the point at t = 0.5 is (2 P0 + P1) / 3, a third of
  // the way; the ends stay where they are.
  const PictureEdge central{0, 0, 9, 9, 2, 1};
  EXPECT_DOUBLE_EQ(1.0 / 3, PictureFraction(central, 0.5));
  EXPECT_EQ(0.0, PictureFraction(central, 0.0));
  EXPECT_EQ(1.0, PictureFraction(central, 1.0));
}

TEST(NumberText, RoundsSignsFillsAndCuts) {
  const struct {
    const char* expected;
    double v;
  } cases[] = {
      {"100", 100},      {"-50", -50},       {" 0", 0},          {" 0", 0.4},          {" 3", 2.5},
      {"-3", -2.5},      {" 1", 0.5},        {"-0", -0.3},       {"12345", 123456},    {"10000", 1000000},
      {"-1234", -12345.6}, {" 2", 1.5},      {"-2", -1.5},       {"99", 99.4999},      {"-0", -0.5 + 1e-9},
      {" 3", 2.4999999999999996},  // 12 significant digits read 2.5
      {" 1", 0.49999999999999994},
      {"-1", -0.5},      {"10000", 99999.5}, {"-1000", -99999.5}, {"17976", 1.7976931348623157e308},
      {" 0", 1e-300},    {"-0", -1e-300},    {" 7", 7},
      // Written to 12 digits these are 1, 5 or 3 followed by zeros, whether
      // the double lies just below (99999999999999991611392 for 1e23) or
      // just above (300000000000000008388608 for 3e23).
      {"10000", 1e23},   {"50000", 5e22},    {"-5000", -5e22},   {"10000", 1e24},      {"30000", 3e23},
      // The digits past the twelfth are gone before the rounding: 2^70 is
      // 1180591620717411303424, written 1.18059162072e21.
      {"11805", 1180591620717411303424.0},
      {" 1", 0.95},      {" 0", 0.095},      {"-1", -0.5000000000001},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, NumberText(c.v)) << c.v;
}

TEST(CentreText, JoinsThreeNumbers) {
  EXPECT_EQ("100 -50 20)", CentreText(100, -50, 20));
  EXPECT_EQ(" 0  0  0)", CentreText(0, 0, 0));
  EXPECT_EQ("10000 50000  1)", CentreText(1e23, 5e22, 1));
  EXPECT_EQ(11u, CentreText(100, -50, 20).size());
}

}  // namespace
