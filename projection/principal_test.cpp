#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "projection/projection.h"
#include "projection/view_fixture.h"

namespace {

using PrincipalViews = ViewTest;

TEST_F(PrincipalViews, LeaveTheModelAsBuilt) {
  DrawPrincipalViews(points);
  for (int i = 1; i <= 12; ++i) {
    const Vertex v = SolidVertex(i);
    EXPECT_EQ(v.x, Elem(points, i, 1));
    EXPECT_EQ(v.y, Elem(points, i, 2));
    EXPECT_EQ(v.z, Elem(points, i, 3));
    EXPECT_EQ(1.0, Elem(points, i, 4));
  }
  EXPECT_EQ(54, Lines());
}

TEST_F(PrincipalViews, ReachPlacementWithTheirPlanePoint) {
  // After a view its points are mirrored in place: XY holds (-x, -y), ZY
  // (z, -y), XZ (-x, z), each with 1.0 in column 3 and w in column 4.
  struct Case {
    void (*view)(PointSet, Real);
    Real u, v;
  } cases[] = {{ViewXY, -80, -0}, {ViewZY, 60, -0}, {ViewXZ, -80, 60}};
  for (const Case& c : cases) {
    BuildModel(points);
    c.view(points, 2.2375);
    EXPECT_EQ(c.u, Elem(points, 3, 1));
    EXPECT_EQ(c.v, Elem(points, 3, 2));
    EXPECT_EQ(1.0, Elem(points, 3, 3));
    EXPECT_EQ(1.0, Elem(points, 3, 4));
  }
}

TEST_F(PrincipalViews, ShareOneScale) {
  // Lengths along an axis, in pixels, agree between the views showing it:
  // y in XY and ZY, x in XY and XZ, z in ZY and XZ.
  DrawPrincipalViews(points);
  const auto& log = DrawLog();
  auto span = [&](int view, int edge, bool horizontal) {
    const DrawCall& c = log[static_cast<size_t>(view * 18 + edge - 1)];
    return horizontal ? std::abs(c.x2 - c.x1) : std::abs(c.y2 - c.y1);
  };
  EXPECT_EQ(span(0, 9, false), span(1, 9, false));  // edge 9 runs 80 along y
  EXPECT_EQ(span(0, 2, true), span(2, 2, true));    // edge 2 runs 80 along x
  EXPECT_EQ(span(1, 1, true), span(2, 1, false));   // edge 1 runs 60 along z
  EXPECT_EQ(179, span(0, 9, false));                // 80 * 2.2375
}

// At a scale of their own the views keep it, whatever the screen: on the
// smallest screen that holds them at 4 pixels a unit (PrincipalScreen:
// 761 x 761), 80 units are 320 pixels and every view keeps 30 pixels from
// its quadrant's edges.
TEST(PrincipalViewsAtAScale, KeepItAndStayInTheirQuadrants) {
  HeapReset(DefaultHeapSize);
  const MemoryScreen screen(761, 761);
  ASSERT_EQ(grOk, screen.result);
  PointSet points;
  AllocMatrix(points, 12, 4);
  BuildModel(points);
  DrawPrincipalViews(points, 4.0);
  const auto& log = DrawLog();
  ASSERT_EQ(54u, log.size());
  const int half = 380;  // W div 2 = H div 2
  for (size_t k = 0; k < log.size(); ++k) {
    const int view = static_cast<int>(k / 18);
    const int left = view == 1 ? half + 30 : 30, top = view == 2 ? half + 30 : 30;
    for (const auto& [x, y] : {std::pair<int, int>{log[k].x1, log[k].y1}, {log[k].x2, log[k].y2}}) {
      EXPECT_GE(x, left) << "call " << k;
      EXPECT_LE(x, left + half - 60) << "call " << k;
      EXPECT_GE(y, top) << "call " << k;
      EXPECT_LE(y, top + half - 60) << "call " << k;
    }
  }
  EXPECT_EQ(320, std::abs(log[1].x2 - log[1].x1));  // edge 2 runs 80 along x
  EXPECT_EQ(240, std::abs(log[18].x2 - log[18].x1));  // edge 1 runs 60 along z in ZY
  FreeMatrix(points, 12, 4);
}

TEST_F(PrincipalViews, DashOrLeaveOutTheEdgesBehindTheFaceInFront) {
  // ZY: 15 (9-10) and 17 (11-12) lie behind the face x = 0; XZ: 7 (7-8)
  // and 15 behind y = 0; XY: nothing is hidden, every sight line from an
  // edge at z = 60 grazing the face z = 0.
  const std::set<int> hidden[3] = {{}, {15, 17}, {7, 15}};
  DrawPrincipalViews(points);
  const std::vector<DrawCall> show = DrawLog();
  ASSERT_EQ(54u, show.size());
  ClearDevice();
  DrawPrincipalViews(points, HiddenMode::Dashed);
  std::vector<DrawCall> expected = show;
  for (int view = 0; view < 3; ++view)
    for (int edge : hidden[view]) {
      // Hidden edges are thin, the visible ones wide.
      expected[static_cast<size_t>(view * 18 + edge - 1)].pattern = LinePattern::Dashed;
      expected[static_cast<size_t>(view * 18 + edge - 1)].weight = LineWeight::Thin;
    }
  EXPECT_EQ(expected, DrawLog());
  ClearDevice();
  DrawPrincipalViews(points, HiddenMode::Hide);
  expected.clear();
  for (int view = 0; view < 3; ++view)
    for (int edge = 1; edge <= 18; ++edge)
      if (!hidden[view].count(edge)) expected.push_back(show[static_cast<size_t>(view * 18 + edge - 1)]);
  EXPECT_EQ(expected, DrawLog());
}

TEST_F(PrincipalViews, ViewWithoutMemoryIsLeftOut) {
  // Allocations: the work copy, then per view a 4 x 4 and a 3 x 3 (two for
  // XY), 13 + 5 + 4 + 5 + 4 + 4 + 5 + 4 heap blocks; the 14th request is the
  // XY transform's table.
  HeapFailAt(14);
  DrawPrincipalViews(points);
  EXPECT_EQ(36, Lines());
  HeapFailAt(1);
  DrawPrincipalViews(points);
  EXPECT_EQ(36, Lines());  // no work copy: nothing more drawn
}

}  // namespace
