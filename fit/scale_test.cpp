#include <gtest/gtest.h>

#include <string>

#include "fit/fit.h"
#include "fit/fit_fixture.h"

namespace {

TEST(EdgeExtents, BuiltInSolid) {
  Solid solid;
  Real dx, dy, dz;
  EdgeExtents(solid.points, dx, dy, dz);
  EXPECT_EQ(80.0, dx);
  EXPECT_EQ(80.0, dy);
  EXPECT_EQ(60.0, dz);
}

TEST(EdgeExtents, StartFromVertexOne) {
  Solid solid;
  // All vertices in one point: every edge spans 0, and the extents stay at
  // vertex 1's coordinates.
  for (int i = 1; i <= 12; ++i) Elem(solid.points, i, 1) = 7, Elem(solid.points, i, 2) = 8, Elem(solid.points, i, 3) = 9;
  Real dx, dy, dz;
  EdgeExtents(solid.points, dx, dy, dz);
  EXPECT_EQ(7.0, dx);
  EXPECT_EQ(8.0, dy);
  EXPECT_EQ(9.0, dz);
}

TEST(EdgeExtents, EdgeDirectionDoesNotMatter) {
  Solid solid;
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 3; ++j) Elem(solid.points, i, j) *= (i * j) % 5 - 2;
  Real dx, dy, dz, rx, ry, rz;
  EdgeExtents(solid.points, dx, dy, dz);
  const auto saved = EdgeTable;
  for (Edge& e : EdgeTable) std::swap(e.from, e.to);
  EdgeExtents(solid.points, rx, ry, rz);
  EdgeTable = saved;
  EXPECT_EQ(dx, rx);
  EXPECT_EQ(dy, ry);
  EXPECT_EQ(dz, rz);
}

TEST(EdgeExtents, MeasureSingleEdgesNotTheBoundingBox) {
  Solid solid;
  // Vertex 7 raised to y = 120 makes the box 120 tall, but its edges 6, 7
  // and 13 span only 40, 40 and 80 along y.
  Elem(solid.points, 7, 2) = 120.0;
  Real dx, dy, dz;
  EdgeExtents(solid.points, dx, dy, dz);
  EXPECT_EQ(80.0, dy);
}

struct ScaleCase {
  Real expected;
  int width, height;
  friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }
};

class PrincipalScaleOn : public testing::TestWithParam<ScaleCase> {};

TEST_P(PrincipalScaleOn, IsTheSmallestFitRatio) {
  const ScaleCase c = GetParam();
  MemoryScreen screen(c.width, c.height);
  ASSERT_EQ(grOk, screen.result);
  Solid solid;
  Real s;
  PrincipalScale(solid.points, s);
  EXPECT_EQ(c.expected, s);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PrincipalScaleOn,
    testing::Values(ScaleCase{2.2375, 640, 480},  // rooms 259 x 179: s2 = 179 / 80 beats 3.2375, 2.98, 4.32
                    ScaleCase{0.4875, 320, 200},  // rooms 99 x 39: 39 / 80
                    ScaleCase{2.25, 481, 481},    // W div 2 = H div 2: s1 = s2 = 180 / 80 < s3 = s4 = 3
                    ScaleCase{0.5, 201, 1001}),   // rooms 40 x 440: s1 = 40 / 80
    [](const testing::TestParamInfo<ScaleCase>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

class Pictorial : public testing::Test {
 protected:
  MemoryScreen screen{640, 480};  // rooms 259 across, 179 down
  Solid solid;
  void SetBox(Real width, Real height) {
    for (int i = 1; i <= 12; ++i) {
      Elem(solid.points, i, 1) = (i % 3) * width / 2 - 7;
      Elem(solid.points, i, 2) = (i % 4) * height / 3 + 11;
    }
  }
};

TEST(PrincipalScreen, HoldsTheLargerSpanAcrossAndDownWithTheMargins) {
  const struct {
    Real dx, dy, dz, s;
    Real width, height;
  } cases[] = {
      // The block at 4 pixels a unit: 320 across and down, W div 2 = 380.
      {80, 80, 60, 4.0, 761, 761},
      {80, 80, 60, 1.0, 281, 281},
      // z the longest: it decides both, across in ZY and down in XZ.
      {10, 20, 50, 2.0, 321, 321},
      {100, 10, 5, 0.5, 221, 131},
      // round(32.5) is 33, halves away from zero as Place* rounds.
      {1, 1, 1, 2.5, 127, 127},
      {80, 80, 60, 0.0, 121, 121},
  };
  for (const auto& c : cases) {
    Real w, h;
    PrincipalScreen(c.dx, c.dy, c.dz, c.s, w, h);
    EXPECT_EQ(c.width, w) << c.dx << " " << c.dy << " " << c.dz << " at " << c.s;
    EXPECT_EQ(c.height, h) << c.dx << " " << c.dy << " " << c.dz << " at " << c.s;
  }
}

TEST_F(Pictorial, ScaleIsTheSmallerRoomRatio) {
  SetBox(259.0, 50.0);
  Real s;
  PictorialScale(solid.points, s);
  EXPECT_EQ(1.0, s);  // 259 / 259 beats 179 / 50
  SetBox(10.0, 179.0 / 4);
  PictorialScale(solid.points, s);
  EXPECT_EQ(4.0, s);  // 179 / 44.75 beats 25.9
}

TEST_F(Pictorial, EqualRatiosGiveThatValue) {
  SetBox(259.0 / 2, 179.0 / 2);
  Real s;
  PictorialScale(solid.points, s);
  EXPECT_EQ(2.0, s);
}

TEST_F(Pictorial, MirroringDoesNotChangeTheScale) {
  SetBox(33.0, 71.0);
  Real before, after;
  PictorialScale(solid.points, before);
  for (int i = 1; i <= 12; ++i) Elem(solid.points, i, 2) = -Elem(solid.points, i, 2);
  PictorialScale(solid.points, after);
  EXPECT_EQ(before, after);
}

}  // namespace
