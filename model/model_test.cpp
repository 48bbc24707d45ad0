/*
 * Checks what BuildModel writes in two ways: against literal copies of the tables, and against the
 * geometry they must satisfy together, such as axis-parallel edges and a closed surface. The
 * fixture spoils the point set and clears both global tables before each build, so a value left
 * unwritten cannot pass as one from an earlier test. SolidVertex is tested apart from the fixture,
 * on a matrix of its own.
 */
#include "model/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/heap/heap.h"

namespace {

class BuiltModel : public testing::Test {
 protected:
  void SetUp() override {
    // The heap must be reset before the matrix is taken from it, so each test starts from the same
    // state.
    HeapReset(DefaultHeapSize);
    AllocMatrix(m, 12, 4);
    ASSERT_NE(nullptr, m);
    // NaN equals nothing, itself included, so an element that BuildModel skipped fails any
    // EXPECT_EQ on it.
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 4; ++j) Elem(m, i, j) = std::nan("");
    // The tables are globals and outlive a test. Zero is no vertex number, so an entry left
    // unwritten shows.
    EdgeTable = {};
    FaceTable = {};
    BuildModel(m);
  }
  void TearDown() override { FreeMatrix(m, 12, 4); }
  PointSet m = nullptr;
};

TEST_F(BuiltModel, WritesEveryVertexWithWOne) {
  const double expected[12][3] = {{0, 0, 0},   {0, 0, 60},   {80, 0, 60},  {80, 0, 0},  {0, 80, 0},   {0, 80, 60},
                                  {20, 80, 60}, {20, 80, 0}, {20, 40, 60}, {20, 40, 0}, {80, 40, 60}, {80, 40, 0}};
  for (int i = 1; i <= 12; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(expected[i - 1][j - 1], Elem(m, i, j)) << "vertex " << i;
    EXPECT_EQ(1.0, Elem(m, i, 4)) << "vertex " << i;
  }
}

TEST_F(BuiltModel, EdgesKeepTheirStoredDirection) {
  const Edge expected[18] = {{1, 2}, {2, 3},  {3, 4},  {4, 1},  {5, 6},  {6, 7},  {7, 8},   {8, 5},   {1, 5},
                             {2, 6}, {3, 11}, {4, 12}, {9, 7}, {10, 8}, {9, 10}, {9, 11}, {11, 12}, {10, 12}};
  for (int k = 0; k < 18; ++k) {
    // From and to are compared separately, so a reversed edge fails although it joins the same
    // vertices.
    EXPECT_EQ(expected[k].from, EdgeTable[k].from) << "edge " << k + 1;
    EXPECT_EQ(expected[k].to, EdgeTable[k].to) << "edge " << k + 1;
  }
}

TEST_F(BuiltModel, IsAPrismOverTheL) {
  // Every edge runs along one axis, and every vertex ends exactly three edges.
  int ends[13] = {};
  for (const Edge& e : EdgeTable) {
    int axes = 0;
    // Each differing coordinate adds 1. Edge 9 runs from vertex 1 (0, 0, 0) to vertex 5 (0, 80,
    // 0), so only y differs and the sum is 1.
    for (int j = 1; j <= 3; ++j) axes += Elem(m, e.from, j) != Elem(m, e.to, j);
    EXPECT_EQ(1, axes) << int(e.from) << "-" << int(e.to);
    ++ends[e.from], ++ends[e.to];
  }
  // The totals agree: 18 edges have 36 ends, three for each of 12 vertices. Slot 0 of ends stays
  // unused, since vertices count from 1.
  for (int v = 1; v <= 12; ++v) EXPECT_EQ(3, ends[v]) << "vertex " << v;
}

TEST_F(BuiltModel, LongestSingleEdgesAlongEachAxis) {
  // 80 along x (edges 2, 4), 80 along y (9, 10), 60 along z (1, 3, 5, 7, 15, 17).
  const std::set<int> expected[3] = {{2, 4}, {9, 10}, {1, 3, 5, 7, 15, 17}};
  const double longest[3] = {80, 80, 60};
  for (int j = 1; j <= 3; ++j) {
    std::set<int> found;
    for (int k = 1; k <= 18; ++k) {
      const Edge e = EdgeTable[k - 1];
      const double d = std::fabs(Elem(m, e.from, j) - Elem(m, e.to, j));
      EXPECT_LE(d, longest[j - 1]);
      // Exact comparison is sound here because the coordinates are small whole numbers, which a
      // double holds exactly. Edge 11, from (80, 0, 60) to (80, 40, 60), spans only 40 along y and
      // is not collected.
      if (d == longest[j - 1]) found.insert(k);
    }
    EXPECT_EQ(expected[j - 1], found) << "axis " << j;
  }
}

TEST_F(BuiltModel, FacesLieInTheirPlanesAndBoundTheEdges) {
  // Each face in its plane (axis, value), with its corners as listed.
  struct Expected {
    // The column of the point set that is constant over the face: 1 for x, 2 for y, 3 for z.
    int axis;
    double value;
    std::vector<int> corners;
  };
  const Expected expected[8] = {
      {3, 0, {1, 4, 12, 10, 8, 5}}, {3, 60, {2, 3, 11, 9, 7, 6}}, {2, 0, {1, 2, 3, 4}},   {1, 80, {4, 3, 11, 12}},
      {2, 40, {12, 11, 9, 10}},     {1, 20, {10, 9, 7, 8}},       {2, 80, {8, 7, 6, 5}}, {1, 0, {5, 6, 2, 1}},
  };
  std::map<std::pair<int, int>, int> sides;  // unordered vertex pair -> faces that have it
  for (int f = 0; f < 8; ++f) {
    const Face& face = FaceTable[f];
    // A fatal check, because the loop below indexes the expected corners up to face.count.
    ASSERT_EQ(expected[f].corners.size(), face.count) << "face " << f + 1;
    for (int k = 0; k < face.count; ++k) {
      EXPECT_EQ(expected[f].corners[k], face.corners[k]) << "face " << f + 1;
      EXPECT_EQ(expected[f].value, Elem(m, face.corners[k], expected[f].axis)) << "face " << f + 1;
      // The remainder joins the last corner to the first: in face 1, k = 5 pairs vertex 5 with
      // vertex 1.
      const int a = face.corners[k], b = face.corners[(k + 1) % face.count];
      // Ordering the pair makes both directions one key: face 1 goes from 1 to 4 and face 3 from 4
      // to 1, and both count for {1, 4}.
      ++sides[{std::min(a, b), std::max(a, b)}];
    }
    for (int k = face.count; k < FaceCornersMost; ++k) EXPECT_EQ(0, face.corners[k]);
  }
  // A closed solid: the faces' sides are the 18 edges, each between two faces.
  ASSERT_EQ(18u, sides.size());
  for (const Edge& e : EdgeTable) {
    const std::pair<int, int> side{std::min(e.from, e.to), std::max(e.from, e.to)};
    // A pair that no face has is inserted here with a count of 0, so a missing edge fails too.
    EXPECT_EQ(2, sides[side]) << int(e.from) << "-" << int(e.to);
  }
}

TEST(SolidVertex, MatchesTheBuiltModel) {
  HeapReset(DefaultHeapSize);
  PointSet m;
  AllocMatrix(m, 12, 4);
  BuildModel(m);
  for (int i = 1; i <= 12; ++i) {
    // Exact equality holds because both sides are copies of the same constants, with no arithmetic
    // between.
    const Vertex v = SolidVertex(i);
    EXPECT_EQ(v.x, Elem(m, i, 1));
    EXPECT_EQ(v.y, Elem(m, i, 2));
    EXPECT_EQ(v.z, Elem(m, i, 3));
  }
  FreeMatrix(m, 12, 4);
}

}  // namespace
