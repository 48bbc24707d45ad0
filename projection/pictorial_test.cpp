#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "model/model.h"
#include "platform/graph/graph.h"
#include "projection/projection.h"
#include "projection/view_fixture.h"

namespace {

using Pictorial = ViewTest;

constexpr double Eps = 1e-12;
const double Sqrt2 = std::sqrt(2.0), Sqrt6 = std::sqrt(6.0);

// After a pictorial view, row i holds (u, -v, 1, w): placement mirrored v.
void ExpectPlanePoint(PointSet p, int vertex, double u, double v) {
  EXPECT_NEAR(u, Elem(p, vertex, 1), Eps) << "vertex " << vertex;
  EXPECT_NEAR(-v, Elem(p, vertex, 2), Eps) << "vertex " << vertex;
  EXPECT_EQ(1.0, Elem(p, vertex, 3)) << "vertex " << vertex;
}

TEST_F(Pictorial, IsometricFollowsItsClosedFormula) {
  IsometricView(points);
  for (int i = 1; i <= 12; ++i) {
    const Vertex v = SolidVertex(i);
    ExpectPlanePoint(points, i, (v.x + v.z) / Sqrt2, (v.x + 2 * v.y - v.z) / Sqrt6);
  }
  ExpectPlanePoint(points, 3, 98.99494936611666, 8.16496580927726);  // (80, 0, 60)
  ExpectPlanePoint(points, 5, 0.0, 65.31972647421808);               // (0, 80, 0)
  EXPECT_EQ(18, Lines());
}

TEST_F(Pictorial, ObliqueDrawsDepthAt45Degrees) {
  for (double k : {1.0, 0.5}) {
    BuildModel(points);
    ObliqueView(points, k);
    for (int i = 1; i <= 12; ++i) {
      const Vertex v = SolidVertex(i);
      const double d = k * v.z * std::cos(std::numbers::pi / 4);
      ExpectPlanePoint(points, i, v.x + d, v.y + d);
    }
  }
  // Cabinet: vertex 2 (0, 0, 60) at about (21.213, 21.213).
  ExpectPlanePoint(points, 2, 30 * Sqrt2 / 2 * 1.0, 30 * Sqrt2 / 2);
}

// The ISO dimetric by hand, with cos 7deg = 0.9925462, sin 7deg = 0.1218693,
// cos 42deg = 0.7431448, sin 42deg = 0.6691306: (80, 0, 60) goes to
// (80 x 0.9925462 + 30 x 0.7431448, 80 x 0.1218693 - 30 x 0.6691306), and
// (20, 80, 60) to (20 x 0.9925462 + 22.2943448, 20 x 0.1218693 + 80 -
// 20.0739182).
TEST_F(Pictorial, DimetricTakesTheXAxisTo7AndTheHalvedZAxisTo42Degrees) {
  DimetricView(points);
  const double near = 1e-6;
  EXPECT_NEAR(101.698037, Elem(points, 3, 1), near);
  EXPECT_NEAR(10.324371, Elem(points, 3, 2), near);  // v = -10.32, mirrored
  EXPECT_NEAR(42.145268, Elem(points, 7, 1), near);
  EXPECT_NEAR(-62.363469, Elem(points, 7, 2), near);
  ExpectPlanePoint(points, 5, 0.0, 80.0);  // y is drawn at full length
  ExpectPlanePoint(points, 1, 0.0, 0.0);
  EXPECT_EQ(18, Lines());
}

// Depth r z at the angle a: (0, 0, 60) at 30 degrees and half length goes
// to (30 cos 30deg, 30 sin 30deg) = (15 sqrt 3, 15); at -60 degrees and
// twice the length to (120 cos 60deg, -120 sin 60deg) = (60, -60 sqrt 3).
TEST_F(Pictorial, ObliqueDrawsDepthAtItsAngleAndRatio) {
  const struct {
    double angle, ratio, u, v;
  } cases[] = {{30, 0.5, 15 * std::sqrt(3.0), 15}, {-60, 2, 60, -60 * std::sqrt(3.0)}, {90, 4, 0, 240},
               {179.5, 0.1, -6 * std::cos(0.5 / 180 * std::numbers::pi), 6 * std::sin(0.5 / 180 * std::numbers::pi)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    BuildModel(points);
    ObliqueView(points, c.angle, c.ratio);
    ExpectPlanePoint(points, 2, c.u, c.v);
    ExpectPlanePoint(points, 3, 80 + c.u, c.v);
    ExpectPlanePoint(points, 12, 80, 40);  // z = 0 keeps x and y
  }
}

// 45 degrees is a quarter of 180 exactly, so the oblique of 45 and k takes
// the menu's path to the last bit: cos(pi / 4) x k and sin(pi / 4) x k.
TEST_F(Pictorial, TheObliqueOf45DegreesIsTheMenusObliqueToTheBit) {
  for (double k : {1.0, 0.5}) {
    BuildModel(points);
    ObliqueView(points, 45.0, k);
    const double d = std::cos(std::numbers::pi / 4.0) * k, e = std::sin(std::numbers::pi / 4.0) * k;
    for (int i = 1; i <= 12; ++i) {
      const Vertex v = SolidVertex(i);
      // The product adds x, y, z and w times a column in that order, from 0.
      EXPECT_EQ(((0.0 + v.x * 1.0) + v.y * 0.0) + v.z * d + 1.0 * 0.0, Elem(points, i, 1)) << k << " vertex " << i;
      EXPECT_EQ(-((((0.0 + v.x * 0.0) + v.y * 1.0) + v.z * e) + 1.0 * 0.0), Elem(points, i, 2)) << k << " vertex " << i;
    }
    const std::vector<DrawCall> oblique = DrawLog();
    BuildModel(points);
    ObliqueView(points, k);
    EXPECT_EQ(std::vector<DrawCall>(DrawLog().begin() + 18, DrawLog().end()), oblique);
    ClearDevice();
  }
}

TEST_F(Pictorial, CentralProjectsAlongLinesThroughTheCentre) {
  struct Centre {
    double x, y, z;
  } centres[] = {{0, 0, 100}, {10, 20, 30}, {100, -50, 20}, {0, 0, -30}, {-7, 3, -45}, {5, 5, 1e9}};
  for (const Centre& c : centres) {
    BuildModel(points);
    CentralView(points, c.x, c.y, c.z);
    for (int i = 1; i <= 12; ++i) {
      const Vertex v = SolidVertex(i);
      const double w = c.z + v.z;
      EXPECT_NEAR((v.x * c.z + v.z * c.x) / w, Elem(points, i, 1), 1e-9) << c.z << " vertex " << i;
      EXPECT_NEAR(-(v.y * c.z + v.z * c.y) / w, Elem(points, i, 2), 1e-9) << c.z << " vertex " << i;
      EXPECT_EQ(1.0, Elem(points, i, 3));
      EXPECT_EQ(1.0, Elem(points, i, 4));  // w' / w' exactly
    }
  }
}

TEST_F(Pictorial, CentralEdgeCases) {
  CentralView(points, 0, 0, 100);
  ExpectPlanePoint(points, 3, 50.0, 0.0);   // (80, 0, 60) from (0, 0, 100)
  ExpectPlanePoint(points, 12, 80.0, 40.0);  // z = 0 keeps x and y
  BuildModel(points);
  CentralView(points, 0, 0, -30);
  ExpectPlanePoint(points, 3, -80.0, 0.0);  // w' = -1 reverses the signs
  ExpectPlanePoint(points, 11, -80.0, -40.0);
}

DrawCall L(int x1, int y1, int x2, int y2, LinePattern pattern = LinePattern::Solid) {
  DrawCall c{DrawCall::LineCall, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), {}};
  c.pattern = pattern;
  return c;
}
DrawCall Dots(int x1, int y1, int x2, int y2) { return L(x1, y1, x2, y2, LinePattern::Dotted); }
DrawCall Ring(int x, int y) {
  DrawCall c{DrawCall::CircleCall, int16_t(x), int16_t(y), 0, 0, {}};
  c.radius = 3;
  return c;
}

// What the construction drew: the calls after the view's 18 edges.
std::vector<DrawCall> Construction() { return std::vector<DrawCall>(DrawLog().begin() + 18, DrawLog().end()); }

// From (30, 50, 100) the picture spans 0..80 both ways (the z = 60 corners
// fall inside, at (100 x + 1800) / 160 and (100 y + 3000) / 160), so the
// scale is 179 / 80 = 2.2375 and the plane point (u, v) lands at
// (u s + 349, (80 - v) s + 269). The principal point (30, 50) lands at
// (416.125, 336.125), inside the quadrant: the circle at (416, 336), the
// horizon along row 336 from x = 320 to 639, and the six edges along z
// carried on from their z = 60 ends (the ends nearer it, Z being positive),
// which land at (11.25, 18.75) -> (374, 406), (61.25, 18.75) -> (486, 406),
// (11.25, 68.75) -> (374, 294), (23.75, 68.75) -> (402, 294),
// (23.75, 43.75) -> (402, 350) and (61.25, 43.75) -> (486, 350).
TEST_F(Pictorial, ThePrincipalPointInsideTheQuadrantGetsItsCircleAndHorizon) {
  EXPECT_TRUE(CentralView(points, 30, 50, 100, {}, true));
  const std::vector<DrawCall> expected = {L(320, 336, 639, 336),     Dots(374, 406, 416, 336), Dots(486, 406, 416, 336),
                                          Dots(374, 294, 416, 336), Dots(402, 294, 416, 336), Dots(402, 350, 416, 336),
                                          Dots(486, 350, 416, 336), Ring(416, 336)};
  EXPECT_EQ(expected, Construction());
}

// From (150, 150, 120) the z = 60 corners fall at ((2x + 150) / 3,
// (2y + 150) / 3), the picture spans 0..310/3 both ways, and the scale is
// 179 / (310 / 3) = 1.7322581. The principal point (150, 150) lands at
// (150 s + 349, (310/3 - 150) s + 269) = (608.84, 188.16), above the
// quadrant (its rows start at 240): no circle, no horizon. The corners
// (50, 50), (310/3, 50), (50, 310/3), (190/3, 310/3), (190/3, 230/3) and
// (310/3, 230/3) land at (436, 361), (528, 361), (436, 269), (459, 269),
// (459, 315) and (528, 315); the way from each to (608.84, 188.16) leaves
// the quadrant through row 240, after 121, 121, 29, 29, 75 and 75 rows:
// at x = 436 + 121, 528 + 121 x 80.84/172.84, 436 + 29 x 172.84/80.84,
// 459 + 29 x 149.84/80.84, 459 + 75 x 149.84/126.84, 528 + 75 x
// 80.84/126.84.
TEST_F(Pictorial, ThePrincipalPointOutsideTheQuadrantIsReachedNoFurtherThanItsEdge) {
  EXPECT_TRUE(CentralView(points, 150, 150, 120, {}, true));
  const std::vector<DrawCall> expected = {Dots(436, 361, 557, 240), Dots(528, 361, 585, 240), Dots(436, 269, 498, 240),
                                          Dots(459, 269, 513, 240), Dots(459, 315, 548, 240), Dots(528, 315, 576, 240)};
  EXPECT_EQ(expected, Construction());
}

// From behind the solid (the centre's point (0, 0, 120), Z = -120) the
// z = 60 corners fall at (2x, 2y), away from the principal point (0, 0):
// the z = 0 ends are the nearer ones. Edge 1, from (0, 0, 0) to
// (0, 0, 60), is seen end-on, on the point itself: nothing to carry on.
TEST_F(Pictorial, FromBehindTheSolidTheLinesStartAtTheFrontEnds) {
  EXPECT_TRUE(CentralView(points, 0, 0, -120, {}, true));
  const std::vector<DrawCall>& log = DrawLog();
  const auto at = [&](int vertex) {
    // Edge k's first and second vertex, as the 18 edges were drawn.
    for (int k = 0; k < 18; ++k) {
      if (EdgeTable[size_t(k)].from == vertex) return std::pair<int, int>{log[size_t(k)].x1, log[size_t(k)].y1};
      if (EdgeTable[size_t(k)].to == vertex) return std::pair<int, int>{log[size_t(k)].x2, log[size_t(k)].y2};
    }
    return std::pair<int, int>{-1, -1};
  };
  // (0, 0) at (0 x 179/160 + 349, 160 x 179/160 + 269).
  const int px = 349, py = 448;
  const std::vector<DrawCall> expected = {L(320, py, 639, py),
                                          Dots(at(4).first, at(4).second, px, py),
                                          Dots(at(5).first, at(5).second, px, py),
                                          Dots(at(8).first, at(8).second, px, py),
                                          Dots(at(10).first, at(10).second, px, py),
                                          Dots(at(12).first, at(12).second, px, py),
                                          Ring(px, py)};
  EXPECT_EQ(expected, Construction());
}

// The centre (0, 0, -30) stands between z = 0 and z = 60 (w' = 1 - 60/30
// for the far corners): the view is drawn, its construction left out.
TEST_F(Pictorial, FromACentreLevelWithTheSolidTheConstructionIsLeftOut) {
  for (double z : {-30.0, -59.0, -1.0}) {
    BuildModel(points);
    ClearDevice();
    EXPECT_FALSE(CentralView(points, 10, 10, z, {}, true)) << z;
    EXPECT_EQ(18, Lines()) << z;
    EXPECT_EQ(18u, DrawLog().size()) << z;
  }
}

// A principal point beyond the reach of doubles on the screen: its way is
// taken from the plane, level to the right here, up to the quadrant's edge.
TEST_F(Pictorial, APrincipalPointFarOffStillGivesTheWay) {
  EXPECT_TRUE(CentralView(points, 1.7e308, 0, 1e308, {}, true));
  const std::vector<DrawCall> c = Construction();
  ASSERT_EQ(7u, c.size());  // the horizon and six dotted lines, no circle
  for (size_t k = 1; k < c.size(); ++k) {
    EXPECT_EQ(LinePattern::Dotted, c[k].pattern);
    EXPECT_EQ(639, c[k].x2) << k;
    EXPECT_EQ(c[k].y1, c[k].y2) << k;
  }
}

// The parts drawn of edge k (1..18) of a pictorial view: from, to, dashed.
struct Drawn {
  double from, to;
  bool dashed;
  bool operator==(const Drawn&) const = default;
};
std::map<int, std::vector<Drawn>> PartsByEdge(const std::vector<DrawCall>& log, const ScreenPoints& sp) {
  std::map<int, std::vector<Drawn>> parts;
  for (const DrawCall& c : log)
    for (int k = 1; k <= 18; ++k) {
      const Edge e = EdgeTable[static_cast<size_t>(k - 1)];
      if (ScreenPoint{c.x1, c.y1} == sp[e.from - 1] && ScreenPoint{c.x2, c.y2} == sp[e.to - 1])
        parts[k].push_back(Drawn{c.from, c.to, c.pattern == LinePattern::Dashed});
    }
  return parts;
}
ScreenPoints EndsOf(const std::vector<DrawCall>& showLog) {
  ScreenPoints sp{};
  for (int k = 1; k <= 18; ++k) {
    const DrawCall& c = showLog[static_cast<size_t>(k - 1)];
    const Edge e = EdgeTable[static_cast<size_t>(k - 1)];
    sp[e.from - 1] = ScreenPoint{c.x1, c.y1};
    sp[e.to - 1] = ScreenPoint{c.x2, c.y2};
  }
  return sp;
}

TEST_F(Pictorial, HiddenPiecesDashedOrLeftOut) {
  // The isometric: 3, 4, 14 and 15 hidden whole; 18 (10 to 12) hidden
  // for x < 60, two thirds of the way; 12 (4 to 12, v from 80 to 160 in
  // units of 1 / sqrt 6) lies on the picture of the visible 13 (v from 40
  // to 120) for its first half, where no dash is drawn, and is hidden
  // beyond.
  IsometricView(points);
  const ScreenPoints sp = EndsOf(DrawLog());
  const std::vector<Drawn> whole{{0, 1, false}}, dashed{{0, 1, true}};
  ClearDevice();
  BuildModel(points);
  IsometricView(points, Sight{HiddenMode::Dashed, EyeIsometric()});
  std::map<int, std::vector<Drawn>> parts = PartsByEdge(DrawLog(), sp);
  ASSERT_EQ(18u, parts.size());
  for (int k : {3, 4, 14, 15}) EXPECT_EQ(dashed, parts[k]) << "edge " << k;
  ASSERT_EQ(2u, parts[18].size());
  EXPECT_NEAR(2.0 / 3, parts[18][0].to, 1e-9);
  EXPECT_EQ((Drawn{0, parts[18][0].to, true}), parts[18][0]);
  EXPECT_EQ((Drawn{parts[18][0].to, 1, false}), parts[18][1]);
  ASSERT_EQ(1u, parts[12].size());
  EXPECT_NEAR(0.5, parts[12][0].from, 1e-9);
  EXPECT_EQ((Drawn{parts[12][0].from, 1, true}), parts[12][0]);
  for (int k : {1, 2, 5, 6, 7, 8, 9, 10, 11, 13, 16, 17}) EXPECT_EQ(whole, parts[k]) << "edge " << k;

  ClearDevice();
  BuildModel(points);
  IsometricView(points, Sight{HiddenMode::Hide, EyeIsometric()});
  parts = PartsByEdge(DrawLog(), sp);
  EXPECT_EQ(13u, parts.size()) << "3, 4, 12, 14 and 15 left out";
  EXPECT_EQ((std::vector<Drawn>{{parts[18][0].from, 1, false}}), parts[18]);
  EXPECT_NEAR(2.0 / 3, parts[18][0].from, 1e-9);
}

// The views of the command line with their eyes. The dimetric, seen from
// above along (-cos 42deg / 2, sin 49deg / 2, cos 7deg): 3, 4 and 12 at the
// far corner (80, 0, 0) and 14 and 15 behind the upright part hidden whole;
// 18 (10 to 12) hidden where the sight line from (x, 40, 0) climbs out of
// the upright part's top only after passing over x = 20, for
// x - 20 < 60 (cos 42deg / 2) / cos 7deg: 0.3744 of the way. The oblique of
// 30 degrees and 0.5, depth receding along (0.5 cos 30deg, 0.5 sin 30deg,
// -1): as in the cavalier view, 1, 2 and 10 at the back corner (0, 0, 60).
TEST_F(Pictorial, TheCommandLinesViewsDashWhatTheirEyesCannotSee) {
  const std::vector<Drawn> whole{{0, 1, false}}, dashed{{0, 1, true}};
  DimetricView(points);
  ScreenPoints sp = EndsOf(DrawLog());
  ClearDevice();
  BuildModel(points);
  DimetricView(points, Sight{HiddenMode::Dashed, EyeDimetric()});
  std::map<int, std::vector<Drawn>> parts = PartsByEdge(DrawLog(), sp);
  ASSERT_EQ(18u, parts.size());
  for (int k : {3, 4, 12, 14, 15}) EXPECT_EQ(dashed, parts[k]) << "edge " << k;
  ASSERT_EQ(2u, parts[18].size());
  EXPECT_NEAR(std::cos(42 * std::numbers::pi / 180) / 2 / std::cos(7 * std::numbers::pi / 180), parts[18][0].to,
              1e-9);
  EXPECT_EQ((Drawn{0, parts[18][0].to, true}), parts[18][0]);
  EXPECT_EQ((Drawn{parts[18][0].to, 1, false}), parts[18][1]);
  for (int k : {1, 2, 5, 6, 7, 8, 9, 10, 11, 13, 16, 17}) EXPECT_EQ(whole, parts[k]) << "edge " << k;

  ClearDevice();
  BuildModel(points);
  ObliqueView(points, 30, 0.5);
  sp = EndsOf(DrawLog());
  ClearDevice();
  BuildModel(points);
  ObliqueView(points, 30, 0.5, Sight{HiddenMode::Dashed, EyeOblique(std::numbers::pi / 6, 0.5)});
  parts = PartsByEdge(DrawLog(), sp);
  ASSERT_EQ(18u, parts.size());
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(k == 1 || k == 2 || k == 10 ? dashed : whole, parts[k]) << "edge " << k;
}

TEST_F(Pictorial, CentralHiddenPiecesThroughTheProjection) {
  // From (150, 150, 120): 1, 2 and 10, the edges at the back corner (0, 0,
  // 60), dashed whole. From (10, 10, -30), level with the block: every edge
  // as with show.
  CentralView(points, 150, 150, 120);
  const std::vector<DrawCall> show = DrawLog();
  ClearDevice();
  BuildModel(points);
  CentralView(points, 150, 150, 120, Sight{HiddenMode::Dashed, EyeCentral(150, 150, 120)});
  std::vector<DrawCall> expected = show;
  for (int k : {1, 2, 10}) {
    // Dashed and thin, where the visible edges are wide.
    expected[static_cast<size_t>(k - 1)].pattern = LinePattern::Dashed;
    expected[static_cast<size_t>(k - 1)].weight = LineWeight::Thin;
  }
  EXPECT_EQ(expected, DrawLog());

  for (HiddenMode mode : {HiddenMode::Dashed, HiddenMode::Hide}) {
    ClearDevice();
    BuildModel(points);
    CentralView(points, 10, 10, -30);
    const std::vector<DrawCall> level = DrawLog();
    ClearDevice();
    BuildModel(points);
    CentralView(points, 10, 10, -30, Sight{mode, EyeCentral(10, 10, -30)});
    EXPECT_EQ(level, DrawLog());
  }
  EXPECT_TRUE(CentreLevelWithBlock(-30));
  EXPECT_FALSE(CentreLevelWithBlock(120));
  EXPECT_FALSE(CentreLevelWithBlock(-60.5));
}

TEST_F(Pictorial, ViewWithoutMemoryIsLeftOut) {
  HeapFailAt(1);
  IsometricView(points);
  EXPECT_EQ(0, Lines());
  EXPECT_EQ(0.0, Elem(points, 1, 1));
}

struct Refusal {
  bool refused;
  double x, y, z;
  friend void PrintTo(const Refusal& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ", " << c.z << ")"; }
};

class CentreRefusalOf : public testing::TestWithParam<Refusal> {};

TEST_P(CentreRefusalOf, DecidesOnTheSolidsVertices) {
  const Refusal c = GetParam();
  EXPECT_EQ(c.refused, !CentreRefusal(c.x, c.y, c.z).empty()) << c.x << " " << c.y << " " << c.z;
}

INSTANTIATE_TEST_SUITE_P(
    Centres, CentreRefusalOf,
    testing::Values(Refusal{true, 0, 0, 0},      // divides by Z
                    Refusal{true, 1, 2, -0.0},   // so does -0
                    Refusal{true, 0, 0, -60},    // w' = 0 for the z = 60 vertices
                    Refusal{true, 5, -3, -60},
                    Refusal{false, 0, 0, -59.999},  // close, but a real divisor
                    Refusal{false, 0, 0, -30}, Refusal{false, 10, 20, 30}, Refusal{false, 100, -50, 20},
                    Refusal{false, 0, 0, 1e300},
                    Refusal{true, 1e308, 0, 1e-10},   // X / Z overflows
                    Refusal{true, 0, 1e308, 0.5},     // Y / Z overflows
                    Refusal{true, 1e300, 1e300, -1e-300},
                    Refusal{true, 0, 0, 5e-324}));   // 1 / Z overflows

TEST(CentreRefusal, GivesAReason) {
  EXPECT_NE(std::string::npos, CentreRefusal(0, 0, 0).find("Z"));
  EXPECT_NE(std::string::npos, CentreRefusal(0, 0, -60).find("infinity"));
}

}  // namespace
