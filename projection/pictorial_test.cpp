#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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
