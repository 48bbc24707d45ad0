#include "faces/faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "faces/faces_fixture.h"

namespace {

using Pairs = std::set<std::pair<uint32_t, uint32_t>>;

Pairs Unordered(const std::vector<VertexPair>& edges) {
  Pairs pairs;
  for (const VertexPair& e : edges) pairs.insert({std::min(e.from, e.to), std::max(e.from, e.to)});
  return pairs;
}

double Length(Point3 p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The block's faces in FaceTable order: the axis each is perpendicular to,
// the plane's place on it, and the face's area.
struct BlockFace {
  int axis;  // 0 x, 1 y, 2 z
  double at, area;
};
constexpr BlockFace BlockFaces[8] = {
    {2, 0, 80 * 40 + 20 * 40}, {2, 60, 80 * 40 + 20 * 40}, {1, 0, 80 * 60},  {0, 80, 40 * 60},
    {1, 40, 60 * 60},          {0, 20, 40 * 60},           {1, 80, 20 * 60}, {0, 0, 80 * 60},
};

double Component(Point3 p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

TEST(FaceGeometry, BlockNormalsAreTwiceTheAreaAlongTheirAxis) {
  const Polyhedron block = BuiltBlock();
  ASSERT_EQ(8u, block.FaceCount());
  for (size_t f = 0; f < 8; ++f) {
    const Point3 n = NewellNormal(block, f);
    const int axis = BlockFaces[f].axis;
    EXPECT_EQ(2 * BlockFaces[f].area, std::fabs(Component(n, axis))) << "face " << f + 1;
    EXPECT_EQ(2 * BlockFaces[f].area, Length(n)) << "face " << f + 1;
    const Plane plane = FacePlane(block, f);
    EXPECT_EQ(1.0, std::fabs(Component(plane.normal, axis))) << "face " << f + 1;
    EXPECT_EQ(BlockFaces[f].at, plane.offset * Component(plane.normal, axis)) << "face " << f + 1;
    EXPECT_TRUE(IsPlanar(block, f, SolidSize(block))) << "face " << f + 1;
  }
  // 1, 4, 12, 10, 8, 5 runs counter-clockwise seen from +z; 1, 2, 3, 4 seen
  // from +y.
  EXPECT_EQ((Point3{0, 0, 8000}), NewellNormal(block, 0));
  EXPECT_EQ((Point3{0, 9600, 0}), NewellNormal(block, 2));
  EXPECT_EQ(80.0, SolidSize(block));
}

TEST(FaceGeometry, NormalFarFromTheOriginIsTheNormalAtIt) {
  // Coordinates near 1e8 leave a product of sums like Newell's written
  // formula only 1e-8 of its own size; from the first corner it is exact.
  const double o = 1e8;
  const Polyhedron near = MakeSolid({{0, 0, 0}, {3, 0, 0}, {0, 4, 1}}, {{0, 1, 2}});
  const Polyhedron far = MakeSolid({{o, o, o}, {o + 3, o, o}, {o, o + 4, o + 1}}, {{0, 1, 2}});
  EXPECT_EQ((Point3{0, -3, 12}), NewellNormal(near, 0));
  EXPECT_EQ(NewellNormal(near, 0), NewellNormal(far, 0));
}

TEST(FaceGeometry, NoAreaNoPlane) {
  const Polyhedron line = MakeSolid({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}}, {{0, 1, 2, 3}});
  EXPECT_EQ((Point3{0, 0, 0}), NewellNormal(line, 0));
  EXPECT_EQ((Point3{0, 0, 0}), FacePlane(line, 0).normal);
  EXPECT_FALSE(IsPlanar(line, 0, SolidSize(line)));
  EXPECT_EQ(0u, PrepareHidingFaces(line).polygons.FaceCount());
  // Its sides are still edges, each of one face.
  EXPECT_EQ(4u, FindEdges(line).drawn.size());
}

TEST(FaceGeometry, SolidSizeCountsOnlyTheVerticesOfFaces) {
  Polyhedron cube = CubeOfSquares(2);
  cube.vertices.push_back({1000, 0, 0});
  EXPECT_EQ(2.0, SolidSize(cube));
  EXPECT_EQ(0.0, SolidSize(MakeSolid({{1, 2, 3}}, {})));
}

TEST(FaceGeometry, PlanarWithinATenThousandthOfTheSize) {
  // The square of side 100 with one corner raised by h: its corners lie h/4
  // on either side of the plane that Newell's normal gives, through their
  // mean; the solid's size is 100, so h/4 may reach 0.01.
  struct Case {
    double h;
    bool planar;
  };
  for (const Case c : {Case{0, true}, Case{0.039, true}, Case{0.041, false}, Case{5, false}}) {
    const Polyhedron quad = MakeSolid({{0, 0, 0}, {100, 0, 0}, {100, 100, c.h}, {0, 100, 0}}, {{0, 1, 2, 3}});
    EXPECT_EQ(c.planar, IsPlanar(quad, 0, SolidSize(quad))) << "h = " << c.h;
  }
}

TEST(FaceGeometry, OnePlaneWithinHalfADegreeEitherWay) {
  struct Case {
    double degrees;
    bool onePlane;
  };
  for (const Case c : {Case{0, true}, Case{0.4, true}, Case{0.6, false}, Case{30, false}, Case{90, false},
                       Case{179.6, true}, Case{179.4, false}, Case{180, true}}) {
    const double a = c.degrees * std::numbers::pi / 180;
    EXPECT_EQ(c.onePlane, InOnePlane({0, 0, 2}, {std::sin(a), 0, std::cos(a)})) << c.degrees << " degrees";
  }
}

// Twice the area of the triangle (a, b, c) seen along z, signed.
double Turn(Point3 a, Point3 b, Point3 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

TEST(FaceGeometry, TrianglesCoverAFaceThatIsNotConvex) {
  // The block's L (area 4000) both ways round, and a comb whose teeth a fan
  // from any one corner would cut across.
  struct Case {
    const char* name;
    std::vector<Point3> corners;
    double area;
    double turn;  // 1 counter-clockwise, -1 clockwise
  };
  const std::vector<Point3> l = {{0, 0, 0}, {80, 0, 0}, {80, 40, 0}, {20, 40, 0}, {20, 80, 0}, {0, 80, 0}};
  std::vector<Point3> reversed(l.rbegin(), l.rend());
  const std::vector<Point3> comb = {{0, 0, 0},   {50, 0, 0},  {50, 30, 0}, {40, 30, 0}, {40, 10, 0}, {30, 10, 0},
                                    {30, 30, 0}, {20, 30, 0}, {20, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}};
  for (const Case& c :
       {Case{"L", l, 4000, 1}, Case{"L reversed", reversed, 4000, -1}, Case{"comb", comb, 50 * 10 + 3 * 10 * 20, 1}}) {
    Polyhedron solid;
    solid.vertices = c.corners;
    std::vector<uint32_t> face(c.corners.size());
    for (uint32_t k = 0; k < face.size(); ++k) face[k] = k;
    solid.AddFace(face);
    const auto triangles = SplitIntoTriangles(solid, 0);
    ASSERT_EQ(c.corners.size() - 2, triangles.size()) << c.name;
    double area = 0;
    for (const auto& t : triangles) {
      const Point3 a = c.corners[t[0]], b = c.corners[t[1]], d = c.corners[t[2]];
      // Every triangle turns the way the face does, so none overlaps another
      // and their areas add up to the face's only if they cover it.
      const double turn = Turn(a, b, d);
      EXPECT_GT(turn * c.turn, 0) << c.name;
      area += std::fabs(turn) / 2;
    }
    EXPECT_EQ(c.area, area) << c.name;
  }
  const Polyhedron triangle = MakeSolid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, 0, 1}});
  EXPECT_EQ((std::vector<std::array<uint32_t, 3>>{{2, 0, 1}}), SplitIntoTriangles(triangle, 0));
}

TEST(SolidEdgesTest, BlockShowsItsEighteenEdges) {
  const Polyhedron block = BuiltBlock();
  const SolidEdges edges = FindEdges(block);
  EXPECT_EQ(Unordered(BlockEdges()), Unordered(edges.drawn));
  EXPECT_EQ(18u, edges.drawn.size());
  EXPECT_TRUE(edges.flat.empty());
  // The first face's sides come first, as it runs along them: 1-4, 4-12, ...
  EXPECT_EQ((VertexPair{0, 3}), edges.drawn[0]);
  EXPECT_EQ((VertexPair{3, 11}), edges.drawn[1]);
}

TEST(SolidEdgesTest, DrawnAndFlatEdges) {
  const double tilt04 = 100 * std::tan(0.4 * std::numbers::pi / 180);
  const double tilt06 = 100 * std::tan(0.6 * std::numbers::pi / 180);
  // Two squares of side 100 folded along x = 0 by the given angle.
  const auto fold = [](double rise) {
    return MakeSolid({{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {-100, 100, rise}, {-100, 0, rise}},
                     {{0, 1, 2, 3}, {1, 0, 5, 4}});
  };
  struct Case {
    const char* name;
    Polyhedron solid;
    size_t drawn, flat;
  };
  const Case cases[] = {
      {"cube of squares", CubeOfSquares(1), 12, 0},
      // The six diagonals lie between two triangles in one plane.
      {"cube of triangles", CubeOfTriangles(1), 12, 6},
      {"square", MakeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}), 4, 0},
      // Both sides of a plate: each edge is a crease between two faces in
      // one plane on the same side of it.
      {"plate of two faces", MakeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, {3, 2, 1, 0}}), 4,
       0},
      // Two squares in one plane with a fin on their common edge.
      {"fin",
       MakeSolid({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, 0, 1}, {0, 1, 1}},
                 {{0, 1, 3, 2}, {0, 1, 5, 4}, {0, 1, 7, 6}}),
       10, 0},
      {"fold of 0.4 degrees", fold(tilt04), 6, 1},
      {"fold of 0.6 degrees", fold(tilt06), 7, 0},
  };
  for (const Case& c : cases) {
    const SolidEdges edges = FindEdges(c.solid);
    EXPECT_EQ(c.drawn, edges.drawn.size()) << c.name;
    EXPECT_EQ(c.flat, edges.flat.size()) << c.name;
    ASSERT_EQ(edges.flat.size(), edges.flatSides.size()) << c.name;
  }
  const SolidEdges folded = FindEdges(fold(tilt04));
  EXPECT_EQ((VertexPair{0, 1}), folded.flat[0]);
  EXPECT_EQ((FaceSide{0, 0}), folded.flatSides[0][0]);
  EXPECT_EQ((FaceSide{1, 0}), folded.flatSides[0][1]);
  const SolidEdges triangles = FindEdges(CubeOfTriangles(1));
  EXPECT_EQ((Pairs{{0, 3}, {4, 7}, {0, 5}, {2, 7}, {0, 6}, {1, 7}}), Unordered(triangles.flat));
  EXPECT_EQ(Unordered(FindEdges(CubeOfSquares(1)).drawn), Unordered(triangles.drawn));
}

TEST(OnePlaneTest, FacesThatContinueEachOtherAreOne) {
  const std::vector<Point3> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
  struct Case {
    const char* name;
    Polyhedron solid;
    std::vector<uint32_t> groups;
  };
  const Case cases[] = {
      {"block", BuiltBlock(), {0, 1, 2, 3, 4, 5, 6, 7}},
      {"cube of triangles", CubeOfTriangles(1), {0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10}},
      // Round the middle, each triangle joined to the next: one polygon.
      {"fan", MakeSolid(square, {{0, 1, 4}, {2, 4, 1}, {2, 3, 4}, {0, 4, 3}}), {0, 0, 0, 0}},
      {"plate of two faces", MakeSolid(square, {{0, 1, 2, 3}, {3, 2, 1, 0}}), {0, 1}},
      // Two triangles in one plane that meet only at a corner.
      {"bow", MakeSolid(square, {{0, 1, 4}, {2, 3, 4}}), {0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.groups, FacesInOnePlane(c.solid)) << c.name;
}

// The polygon of `hiding` that comes from `face` and has the corners `corners`
// in some order.
size_t PolygonWith(const HidingFaces& hiding, uint32_t face, std::set<uint32_t> corners) {
  for (size_t p = 0; p < hiding.polygons.FaceCount(); ++p) {
    const auto c = hiding.polygons.Face(p);
    if (hiding.source[p] == face && std::set<uint32_t>(c.begin(), c.end()) == corners) return p;
  }
  ADD_FAILURE() << "no polygon of face " << face;
  return 0;
}

// What lies inside polygon p: its sides, as unordered pairs, and its corners.
Pairs SidesInside(const HidingFaces& hiding, size_t p) {
  const auto c = hiding.polygons.Face(p);
  Pairs inside;
  for (size_t k = 0; k < c.size(); ++k)
    if (hiding.sideInside[hiding.polygons.faceStart[p] + k])
      inside.insert({std::min(c[k], c[(k + 1) % c.size()]), std::max(c[k], c[(k + 1) % c.size()])});
  return inside;
}
std::set<uint32_t> CornersInside(const HidingFaces& hiding, size_t p) {
  const auto c = hiding.polygons.Face(p);
  std::set<uint32_t> inside;
  for (size_t k = 0; k < c.size(); ++k)
    if (hiding.cornerInside[hiding.polygons.faceStart[p] + k]) inside.insert(c[k]);
  return inside;
}

TEST(HidingFacesTest, BlockHidesWithItsFacesAsTheyAre) {
  const Polyhedron block = BuiltBlock();
  const HidingFaces hiding = PrepareHidingFaces(block);
  ASSERT_EQ(8u, hiding.polygons.FaceCount());
  EXPECT_EQ(block.faceVertices, hiding.polygons.faceVertices);
  EXPECT_EQ(80.0, hiding.size);
  for (size_t p = 0; p < 8; ++p) {
    EXPECT_EQ(p, hiding.source[p]);
    EXPECT_EQ(0.0, hiding.thickness[p]);
    EXPECT_TRUE(SidesInside(hiding, p).empty());
    EXPECT_TRUE(CornersInside(hiding, p).empty());
  }
}

TEST(HidingFacesTest, TrianglesInOnePlaneHideAsTheirPolygon) {
  const HidingFaces cube = PrepareHidingFaces(CubeOfTriangles(1));
  ASSERT_EQ(12u, cube.polygons.FaceCount());
  EXPECT_EQ((Pairs{{0, 3}}), SidesInside(cube, 0));
  EXPECT_EQ((Pairs{{0, 3}}), SidesInside(cube, 1));
  EXPECT_EQ((Pairs{{1, 7}}), SidesInside(cube, 11));
  for (size_t p = 0; p < 12; ++p) EXPECT_TRUE(CornersInside(cube, p).empty()) << p;

  // A square of four triangles round its middle, vertex 4: the spokes and
  // the middle lie inside, the rim does not.
  const HidingFaces fan = PrepareHidingFaces(
      MakeSolid({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}}, {{0, 1, 4}, {2, 4, 1}, {2, 3, 4}, {0, 4, 3}}));
  ASSERT_EQ(4u, fan.polygons.FaceCount());
  EXPECT_EQ((Pairs{{0, 4}, {1, 4}}), SidesInside(fan, 0));
  EXPECT_EQ((Pairs{{1, 4}, {2, 4}}), SidesInside(fan, 1));
  for (size_t p = 0; p < 4; ++p) EXPECT_EQ((std::set<uint32_t>{4}), CornersInside(fan, p)) << p;

  // Half the fan: the middle is on the rim of the half.
  const HidingFaces half =
      PrepareHidingFaces(MakeSolid({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}}, {{0, 1, 4}, {2, 4, 1}}));
  EXPECT_EQ((Pairs{{1, 4}}), SidesInside(half, 0));
  EXPECT_TRUE(CornersInside(half, 0).empty());

  // The two sides of a plate are not one polygon: they lie on one side of
  // each edge.
  const HidingFaces plate =
      PrepareHidingFaces(MakeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, {3, 2, 1, 0}}));
  EXPECT_TRUE(SidesInside(plate, 0).empty());
  EXPECT_TRUE(SidesInside(plate, 1).empty());
}

TEST(HidingFacesTest, FaceThatIsNotPlanarHidesAsItsTriangles) {
  // A square of side 100 with a corner raised by 10, beside a flat square
  // that it does not continue (their normals part by more than a degree).
  const Polyhedron solid =
      MakeSolid({{0, 0, 0}, {100, 0, 0}, {100, 100, 10}, {0, 100, 0}, {-100, 0, 0}, {-100, 100, 0}},
                {{0, 1, 2, 3}, {0, 3, 5, 4}});
  const HidingFaces hiding = PrepareHidingFaces(solid);
  ASSERT_EQ(3u, hiding.polygons.FaceCount());
  size_t fromFirst = 0;
  for (size_t p = 0; p < 3; ++p) {
    if (hiding.source[p] != 0) continue;
    ++fromFirst;
    EXPECT_EQ(3u, hiding.polygons.Face(p).size());
    EXPECT_EQ(1u, SidesInside(hiding, p).size()) << "the diagonal";
    EXPECT_NEAR(0.0, hiding.thickness[p], 1e-12) << "a triangle is flat";
  }
  EXPECT_EQ(2u, fromFirst);
  // Its outline is what a drawing shows: four sides, no diagonal.
  EXPECT_EQ(7u, FindEdges(solid).drawn.size());
  EXPECT_EQ(0u, FindEdges(solid).flat.size());
  const size_t flat = PolygonWith(hiding, 1, {0, 3, 5, 4});
  EXPECT_TRUE(SidesInside(hiding, flat).empty());
}

}  // namespace
