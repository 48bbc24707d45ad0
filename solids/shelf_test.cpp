/*
 * Holds the bundled solids against figures worked out independently of their text. One table gives
 * the order, counts and bounding box of each solid, and a helper turns faces into undirected
 * edges, from which closedness and the edge count follow. The block is also compared corner by
 * corner and edge by edge with the built-in model, so a change to either shows up here. Each test
 * reads its solids afresh through the shelf, so no test depends on another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"
#include "platform/heap/heap.h"
#include "solids/solids.h"

namespace {

// Each bundled solid's counts and bounding box, worked out from its shape.
struct Expected {
  const char* name;
  size_t vertices, faces, edges;
  Point3 low, high;
};

// The rows stand in the shelf's own order, since they are compared index by index. Each row
// satisfies vertices + faces - edges = 2, a quick check for a new one: the block has 12 + 8 - 18 =
// 2. The corners of the box are compared for equality, so a rounded value such as 69.282032 must
// have the same digits as the solid's text.
const Expected Shelf[] = {
    {"block", 12, 8, 18, {0, 0, 0}, {80, 80, 60}},
    {"cube", 8, 6, 12, {0, 0, 0}, {60, 60, 60}},
    // The base's 4 corners and the apex; the base and 4 sides.
    {"pyramid", 5, 5, 8, {0, 0, 0}, {60, 60, 60}},
    {"truncated-pyramid", 8, 6, 12, {0, 0, 0}, {60, 40, 60}},
    {"tetrahedron", 4, 4, 6, {0, 0, 0}, {60, 60, 60}},
    // A prism over an n-gon: 2n vertices, n + 2 faces, 3n edges.
    {"triangular-prism", 6, 5, 9, {0, 0, 0}, {60, 40, 80}},
    {"house", 10, 7, 15, {0, 0, 0}, {60, 60, 80}},
    {"hexagonal-prism", 12, 8, 18, {0, 0, 0}, {80, 60, 69.282032}},
    // Over the 8-cornered profile of three steps.
    {"steps", 16, 10, 24, {0, 0, 0}, {90, 60, 40}},
};

// The edges of a solid: each face's sides, as pairs of vertex numbers,
// with the faces that have each.
std::map<std::pair<uint32_t, uint32_t>, int> Edges(const Polyhedron& solid) {
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (size_t f = 0; f < solid.FaceCount(); ++f) {
    const std::span<const uint32_t> face = solid.Face(f);
    for (size_t i = 0; i < face.size(); ++i) {
      // The remainder closes the loop: in a face of 4 corners, i = 3 pairs the last corner with
      // the first.
      const uint32_t a = face[i], b = face[(i + 1) % face.size()];
      // The smaller number goes first so that two faces running along an edge in opposite
      // directions count under one key: 4-1 and 1-4 both become {1, 4}.
      ++edges[{std::min(a, b), std::max(a, b)}];
    }
  }
  return edges;
}

TEST(Shelf, HasEachSolidInItsOrder) {
  ASSERT_EQ(std::size(Shelf), ShelfSolids().size());
  for (size_t i = 0; i < std::size(Shelf); ++i) {
    EXPECT_EQ(Shelf[i].name, ShelfSolids()[i].name);
    // Comparing addresses rather than names proves that the lookup returns the table's own entry,
    // and that no earlier entry has the same name.
    EXPECT_EQ(&ShelfSolids()[i], FindShelfSolid(Shelf[i].name));
    EXPECT_FALSE(NamesAFile(Shelf[i].name)) << Shelf[i].name;
  }
  // A lookup takes neither a prefix of a name nor a different case.
  EXPECT_EQ(nullptr, FindShelfSolid("cub"));
  EXPECT_EQ(nullptr, FindShelfSolid("Cube"));
  EXPECT_EQ(nullptr, FindShelfSolid(""));
}

TEST(Shelf, EachSolidIsClosedWithItsCountsAndBox) {
  for (const Expected& e : Shelf) {
    SCOPED_TRACE(e.name);
    const ShelfSolid* bundled = FindShelfSolid(e.name);
    ASSERT_NE(nullptr, bundled);
    Polyhedron solid;
    SolidFault fault;
    ASSERT_TRUE(ReadShelfSolid(*bundled, {}, solid, fault)) << FaultLine(e.name, fault);
    EXPECT_EQ(e.vertices, solid.vertices.size());
    EXPECT_EQ(e.faces, solid.FaceCount());
    const auto edges = Edges(solid);
    EXPECT_EQ(e.edges, edges.size());
    // Closed: every edge between exactly two faces.
    for (const auto& [edge, faces] : edges) EXPECT_EQ(2, faces) << edge.first << "-" << edge.second;
    // The box starts from a real vertex rather than from zero, which would wrongly stretch the box
    // of a solid lying away from the origin. A successful read leaves at least one vertex.
    Point3 low = solid.vertices[0], high = solid.vertices[0];
    for (const Point3& p : solid.vertices) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    EXPECT_EQ(e.low, low);
    EXPECT_EQ(e.high, high);
  }
}

TEST(Shelf, EveryFaceIsPlanar) {
  // Each corner lies in the plane of the face's first three, within what
  // six decimals allow.
  for (const ShelfSolid& bundled : ShelfSolids()) {
    Polyhedron solid;
    SolidFault fault;
    ASSERT_TRUE(ReadShelfSolid(bundled, {}, solid, fault)) << bundled.name;
    for (size_t f = 0; f < solid.FaceCount(); ++f) {
      const std::span<const uint32_t> face = solid.Face(f);
      const Point3 a = solid.vertices[face[0]], b = solid.vertices[face[1]], c = solid.vertices[face[2]];
      const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
      // The cross product of two sides from corner a is perpendicular to the face; its length is
      // twice the area of triangle abc.
      double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // Stricter than reading, which drops a face only when all its corners lie on one line: here
      // the first three alone must span a plane, or the division below would be by zero.
      ASSERT_GT(length, 0) << bundled.name << " face " << f;
      for (const uint32_t corner : face) {
        const Point3 p = solid.vertices[corner];
        // Dividing by the length makes this the signed distance from the plane in model units, so
        // one tolerance suits faces of every size.
        const double off = (n[0] * (p.x - a.x) + n[1] * (p.y - a.y) + n[2] * (p.z - a.z)) / length;
        EXPECT_LT(std::fabs(off), 1e-5) << bundled.name << " face " << f << " corner " << corner;
      }
    }
  }
}

TEST(Shelf, TheBlockIsTheBuiltInBlock) {
  Polyhedron solid;
  SolidFault fault;
  ASSERT_TRUE(ReadShelfSolid(*FindShelfSolid("block"), {}, solid, fault));
  ASSERT_EQ(static_cast<size_t>(VertexCount), solid.vertices.size());
  for (int i = 1; i <= VertexCount; ++i) {
    // The model numbers its vertices from 1 and the solid from 0, hence i - 1 below.
    const Vertex v = SolidVertex(i);
    EXPECT_EQ((Point3{v.x, v.y, v.z}), solid.vertices[i - 1]) << "vertex " << i;
  }
  // The faces as the hidden-edges work gives them, numbered from 1 there.
  const std::vector<std::vector<uint32_t>> faces = {{1, 4, 12, 10, 8, 5}, {2, 3, 11, 9, 7, 6}, {1, 2, 3, 4},
                                                    {4, 3, 11, 12},       {12, 11, 9, 10},     {10, 9, 7, 8},
                                                    {8, 7, 6, 5},         {5, 6, 2, 1}};
  ASSERT_EQ(faces.size(), solid.FaceCount());
  for (size_t f = 0; f < faces.size(); ++f) {
    const std::span<const uint32_t> face = solid.Face(f);
    // The lists are compared in order, so a face must also start at the same corner and run the
    // same way round as the model's.
    std::vector<uint32_t> fromOne;
    for (uint32_t v : face) fromOne.push_back(v + 1);
    EXPECT_EQ(faces[f], fromOne) << "face " << f;
  }
  // Its sides are the model's 18 edges, as BuildModel writes them.
  HeapReset(DefaultHeapSize);
  PointSet m = nullptr;
  AllocMatrix(m, VertexCount, 4);
  ASSERT_NE(nullptr, m);
  BuildModel(m);
  // The matrix can go back before the comparison, which reads only EdgeTable.
  FreeMatrix(m, VertexCount, 4);
  std::set<std::pair<uint32_t, uint32_t>> model, sides;
  // The model's edges may run either way, so they are put smaller number first, as the keys of
  // Edges are.
  for (const Edge& e : EdgeTable) model.insert({std::min(e.from, e.to), std::max(e.from, e.to)});
  // Adding 1 to both ends moves them to the model's numbering and keeps the smaller first.
  for (const auto& [edge, count] : Edges(solid)) sides.insert({edge.first + 1, edge.second + 1});
  EXPECT_EQ(model, sides);
}

TEST(Shelf, DescriptionsAreTheFilesFirstCommentAndListUp) {
  EXPECT_EQ("a cube of side 60", FindShelfSolid("cube")->description);
  for (const ShelfSolid& bundled : ShelfSolids()) {
    EXPECT_FALSE(bundled.description.empty()) << bundled.name;
    // The line end in the expected text makes the description the whole comment line, not just its
    // beginning.
    EXPECT_TRUE(bundled.off.starts_with("OFF\n# " + std::string(bundled.description) + "\n")) << bundled.name;
  }
  // "truncated-pyramid", 17 letters, is the longest name: descriptions
  // start at column 19.
  const std::string listing = ShelfListing();
  EXPECT_TRUE(listing.starts_with("block              the L-shaped block, the program's own solid\n"
                                  "cube               a cube of side 60\n"))
      << listing;
  // One line end for each solid also shows that no description contains one.
  EXPECT_EQ(std::size(Shelf), static_cast<size_t>(std::count(listing.begin(), listing.end(), '\n')));
  EXPECT_NE(std::string::npos, listing.find("\ntruncated-pyramid  a square pyramid cut parallel to its base"));
}

TEST(Shelf, UpZTurnsABundledSolidToo) {
  Polyhedron solid;
  SolidFault fault;
  // The one option set is zUp, which reads (x, y, z) as (x, z, -y). The apex can be looked up as
  // number 4 because an OFF file's vertex order is kept.
  ASSERT_TRUE(ReadShelfSolid(*FindShelfSolid("pyramid"), {true}, solid, fault));
  // The apex (30, 60, 30) read as (30, 30, -60).
  EXPECT_EQ((Point3{30, 30, -60}), solid.vertices[4]);
}

}  // namespace
