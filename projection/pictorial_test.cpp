#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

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
