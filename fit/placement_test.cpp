#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fit/fit.h"
#include "fit/fit_fixture.h"

namespace {

struct Placed {
  int vertex;
  int x, y;
};

struct PlacementCase {
  const char* name;
  int width, height;
  Real scale;
  bool (*place)(PointSet, ScreenPoints&, Real);
  int zColumn;  // where the view puts z: 1 for ZY, 2 for XZ, 0 for XY
  Placed expected[3];
};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, WorkedExamples) {
  const PlacementCase& c = GetParam();
  MemoryScreen screen(c.width, c.height);
  Solid solid;
  for (int i = 1; i <= 12; ++i) {
    if (c.zColumn) Elem(solid.points, i, c.zColumn) = Elem(solid.points, i, 3);
    Elem(solid.points, i, 3) = 1.0;
  }
  ScreenPoints sp{};
  ASSERT_TRUE(c.place(solid.points, sp, c.scale));
  for (const Placed& p : c.expected) {
    EXPECT_EQ(p.x, sp[p.vertex - 1].x) << c.name << " vertex " << p.vertex;
    EXPECT_EQ(p.y, sp[p.vertex - 1].y) << c.name << " vertex " << p.vertex;
  }
}

// At 320 x 200 the scale is 0.4875: 80 units take 39 pixels and 60 take
// 29.25, so the far corners land at 30 + 39 = 69 and, in the ZY and XZ
// views, at 189 + 29.25 and 129 + 29.25, rounded to 218 and 158.
INSTANTIATE_TEST_SUITE_P(
    Views, Placement,
    testing::Values(PlacementCase{"XY 640", 640, 480, 2.2375, PlaceXY, 0, {{1, 209, 209}, {3, 30, 209}, {5, 209, 30}}},
                    PlacementCase{"ZY 640", 640, 480, 2.2375, PlaceZY, 1, {{1, 349, 209}, {2, 483, 209}, {5, 349, 30}}},
                    PlacementCase{"XZ 640", 640, 480, 2.2375, PlaceXZ, 2, {{1, 209, 269}, {2, 209, 403}, {3, 30, 403}}},
                    PlacementCase{"XY 320", 320, 200, 0.4875, PlaceXY, 0, {{1, 69, 69}, {3, 30, 69}, {5, 69, 30}}},
                    PlacementCase{"ZY 320", 320, 200, 0.4875, PlaceZY, 1, {{1, 189, 69}, {2, 218, 69}, {5, 189, 30}}},
                    PlacementCase{"XZ 320", 320, 200, 0.4875, PlaceXZ, 2, {{1, 69, 129}, {2, 69, 158}, {3, 30, 158}}}),
    [](const testing::TestParamInfo<PlacementCase>& info) {
      std::string name = info.param.name;
      name.erase(name.find(' '), 1);
      return name;
    });

class PlacementOf : public testing::Test {
 protected:
  MemoryScreen screen{640, 480};
  Solid solid;
  ScreenPoints sp{};
};

TEST_F(PlacementOf, XYLeavesTheCallersPointsMirrored) {
  ASSERT_TRUE(PlaceXY(solid.points, sp, 2.2375));
  for (int i = 1; i <= 12; ++i) {
    const Vertex v = SolidVertex(i);
    EXPECT_EQ(-v.x, Elem(solid.points, i, 1));
    EXPECT_EQ(-v.y, Elem(solid.points, i, 2));
    EXPECT_EQ(v.z, Elem(solid.points, i, 3));
    EXPECT_EQ(1.0, Elem(solid.points, i, 4));
  }
}

TEST_F(PlacementOf, PictorialPutsTheBoxCornerInItsQuadrant) {
  // A plane view of 100 x 40 units from (10, 20): 259 / 100 across beats
  // 179 / 40 down, so s = 2.59, and the mirrored box spans 349..608 across
  // and 269..372.6 down.
  for (int i = 1; i <= 12; ++i) {
    Elem(solid.points, i, 1) = 10 + (i % 2) * 100;
    Elem(solid.points, i, 2) = 20 + (i % 3 == 0) * 40;
    Elem(solid.points, i, 3) = 1.0;
  }
  ASSERT_TRUE(PlacePictorial(solid.points, sp));
  // Vertex 1 (110, 20): smallest v mirrored is the largest, so at the bottom.
  EXPECT_EQ((ScreenPoint{608, 373}), sp[0]);
  // Vertex 3 (110, 60): largest v goes to the top edge y0 = 269.
  EXPECT_EQ((ScreenPoint{608, 269}), sp[2]);
  // Vertex 6 (10, 60): smallest u at x0 = 349.
  EXPECT_EQ((ScreenPoint{349, 269}), sp[5]);
}

TEST_F(PlacementOf, APlanePointBesideThePictureGoesWhereItsVerticesWent) {
  // The same view of 100 x 40 units from (10, 20), at s = 2.59 with the
  // mirrored corner (10, -60): (u, v) lands at ((u - 10) s + 349,
  // (-v + 60) s + 269), (60, 40) at (478.5, 320.8) and (-90, 150) at
  // (90, 35.9).
  for (int i = 1; i <= 12; ++i) {
    Elem(solid.points, i, 1) = 10 + (i % 2) * 100;
    Elem(solid.points, i, 2) = 20 + (i % 3 == 0) * 40;
    Elem(solid.points, i, 3) = 1.0;
  }
  ASSERT_TRUE(PlacePictorial(solid.points, sp));
  Real x, y;
  PictorialPosition(solid.points, 60, 40, x, y);
  EXPECT_NEAR(478.5, x, 1e-9);
  EXPECT_NEAR(320.8, y, 1e-9);
  PictorialPosition(solid.points, -90, 150, x, y);
  EXPECT_NEAR(90.0, x, 1e-9);
  EXPECT_NEAR(35.9, y, 1e-9);
  // A vertex's own plane point (mirrored back) lands exactly where it went.
  for (int i = 1; i <= 12; ++i) {
    PictorialPosition(solid.points, Elem(solid.points, i, 1), -Elem(solid.points, i, 2), x, y);
    EXPECT_EQ(sp[i - 1].x, std::round(x)) << i;
    EXPECT_EQ(sp[i - 1].y, std::round(y)) << i;
  }
}

TEST_F(PlacementOf, NothingIsClipped) {
  // A point far outside the others stays where the arithmetic puts it.
  Elem(solid.points, 5, 1) = -1000.0;
  ASSERT_TRUE(PlaceXY(solid.points, sp, 2.2375));
  // Mirrored u of vertex 5 is +1000, umin -80: (1080) * 2.2375 + 30 = 2446.5.
  EXPECT_EQ(2447, sp[4].x);
}

TEST_F(PlacementOf, UnroundedPositionsAreWhatIsRounded) {
  // The ZY view at 2.2375: vertex 10 (z = 0, y = 40) lies at 349 across and
  // (80 - 40) * 2.2375 + 30 = 119.5 down, rounded to 120; vertex 2 (z = 60,
  // y = 0) at 60 * 2.2375 + 349 = 483.25 and 80 * 2.2375 + 30 = 209.
  const auto zy = [this] {
    BuildModel(solid.points);
    for (int i = 1; i <= 12; ++i) {
      Elem(solid.points, i, 1) = Elem(solid.points, i, 3);
      Elem(solid.points, i, 3) = 1.0;
    }
  };
  zy();
  PicturePoints at{};
  ASSERT_TRUE(PlaceZY(solid.points, sp, 2.2375, at));
  EXPECT_DOUBLE_EQ(349.0, at[9].x);
  EXPECT_DOUBLE_EQ(119.5, at[9].y);
  EXPECT_EQ((ScreenPoint{349, 120}), sp[9]);
  EXPECT_DOUBLE_EQ(483.25, at[1].x);
  EXPECT_DOUBLE_EQ(209.0, at[1].y);
  // The placement without them gives the same screen positions.
  zy();
  ScreenPoints alone{};
  ASSERT_TRUE(PlaceZY(solid.points, alone, 2.2375));
  EXPECT_EQ(alone, sp);
}

TEST_F(PlacementOf, ReflectionWithoutMemoryFails) {
  const int32_t before = HeapFreeTotal();
  HeapFailAt(1);
  EXPECT_FALSE(ReflectY(solid.points));
  EXPECT_EQ(0.0, Elem(solid.points, 1, 2));
  EXPECT_EQ(80.0, Elem(solid.points, 5, 2));
  HeapFailAt(1);
  EXPECT_FALSE(PlaceZY(solid.points, sp, 1.0));
  EXPECT_EQ(before, HeapFreeTotal());
}

TEST(LowerCorner, TiesAndRowOne) {
  Solid solid;
  Real mx, my;
  LowerCorner(solid.points, mx, my);
  EXPECT_EQ(0.0, mx);  // shared by vertices 1, 2, 5 and 6
  EXPECT_EQ(0.0, my);
  Elem(solid.points, 1, 1) = -3.0;
  Elem(solid.points, 12, 2) = -4.0;
  LowerCorner(solid.points, mx, my);
  EXPECT_EQ(-3.0, mx);
  EXPECT_EQ(-4.0, my);
}

TEST(RoundToScreen, HalvesAwayFromZeroThenLow16Bits) {
  const struct {
    int expected;
    Real v;
  } cases[] = {
      {165, 164.5},  {-1, -0.5},   {3, 2.5},       {-3, -2.5},      {0, 0.49999999999999994},
      {1, 0.5},      {209, 209.0}, {5, 65541.0},   {-32768, 32768.0}, {-1, 65535.0},
      {-1, 2147483647.0},           {0, -2147483648.0}, {0, -2147483648.4}, {-1, 2147483647.4},
  };
  for (const auto& c : cases) {
    int16_t out = 12345;
    EXPECT_TRUE(RoundToScreen(c.v, out)) << c.v;
    EXPECT_EQ(c.expected, out) << c.v;
  }
}

TEST(RoundToScreen, RefusesWhatNo32BitIntegerHolds) {
  const Real inf = std::numeric_limits<Real>::infinity();
  for (Real v : {inf, -inf, std::nan(""), 2147483647.5, -2147483648.5, 1e300}) {
    int16_t out = 7;
    EXPECT_FALSE(RoundToScreen(v, out)) << v;
    EXPECT_EQ(7, out);
  }
}

// The placement of many rows, mirrored a block at a time and placed once the
// box is known, puts the block's 12 points where the 12-row placement does,
// for each quadrant, and leaves the unrounded picture beside them.
TEST(PlaceRows, ManyRowsGoWhereTheTwelveRowPlacementPutsThem) {
  MemoryScreen screen(640, 480);
  const struct {
    ViewPlace place;
    bool (*place12)(PointSet, ScreenPoints&, Real, PicturePoints&);
  } views[] = {{ViewPlace::XY, PlaceXY}, {ViewPlace::ZY, PlaceZY}, {ViewPlace::XZ, PlaceXZ}};
  for (const auto& view : views) {
    Solid solid;
    WidePointSet wide;
    AllocWidePoints(wide, 12);
    ASSERT_NE(nullptr, wide);
    for (uint32_t i = 1; i <= 12; ++i) {
      for (int j = 1; j <= 4; ++j) Elem(wide, i, j) = Elem(solid.points, static_cast<int>(i), j);
      Elem(wide, i, 3) = Elem(solid.points, static_cast<int>(i), 3) = 1.0;
    }
    ScreenPoints expected{};
    PicturePoints unrounded{};
    ASSERT_TRUE(view.place12(solid.points, expected, 2.2375, unrounded));
    // In two blocks, as a view of a solid takes its rows.
    ASSERT_TRUE(MirrorRows(wide, 5, view.place));
    ASSERT_TRUE(MirrorRows(wide + 5 * 4, 7, view.place));
    std::vector<PicturePoint> points;
    for (uint32_t i = 1; i <= 12; ++i) points.push_back({Elem(wide, i, 1), Elem(wide, i, 2)});
    PlaneBox box;
    ExtendBox(std::span<const PicturePoint>(points).first(5), box);
    ExtendBox(std::span<const PicturePoint>(points).subspan(5), box);
    std::array<ScreenPoint, 12> sp{};
    ASSERT_TRUE(PlacePicture(points, box, 2.2375, view.place, sp.data()));
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(expected[static_cast<size_t>(i)], sp[static_cast<size_t>(i)]) << "vertex " << i + 1;
      EXPECT_EQ(unrounded[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].x);
      EXPECT_EQ(unrounded[static_cast<size_t>(i)].y, points[static_cast<size_t>(i)].y);
    }
    FreeWidePoints(wide, 12);
  }
}

}  // namespace
