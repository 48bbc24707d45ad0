#include "visibility/visibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>

#include "faces/faces_fixture.h"

namespace {

constexpr PieceKind V = PieceKind::Visible, H = PieceKind::Hidden, C = PieceKind::Covered;
using Pieces = std::vector<Piece>;
const Pieces Seen{{0, 1, V}}, Unseen{{0, 1, H}};

std::string Show(std::span<const Piece> pieces) {
  std::ostringstream out;
  for (const Piece& p : pieces)
    out << "[" << p.t0 << ", " << p.t1 << " "
        << "VHC"[static_cast<int>(p.kind)] << "] ";
  return out.str();
}

// The pieces of edge e, against the expected ones, their ends to 1e-9.
void ExpectPieces(const Pieces& expected, const EdgePieces& got, size_t e, const std::string& what) {
  const std::span<const Piece> pieces = got.Of(e);
  bool same = pieces.size() == expected.size();
  for (size_t k = 0; same && k < pieces.size(); ++k)
    same = pieces[k].kind == expected[k].kind && std::fabs(pieces[k].t0 - expected[k].t0) <= 1e-9 &&
           std::fabs(pieces[k].t1 - expected[k].t1) <= 1e-9;
  EXPECT_TRUE(same) << what << ": expected " << Show(expected) << "got " << Show(pieces);
}

// The pieces are a partition of [0, 1], neighbours of different kinds.
void ExpectWellFormed(const EdgePieces& got) {
  for (size_t e = 0; e < got.EdgeCount(); ++e) {
    const std::span<const Piece> pieces = got.Of(e);
    ASSERT_FALSE(pieces.empty()) << "edge " << e;
    EXPECT_EQ(0.0, pieces.front().t0);
    EXPECT_EQ(1.0, pieces.back().t1);
    for (size_t k = 0; k < pieces.size(); ++k) {
      EXPECT_LT(pieces[k].t0, pieces[k].t1) << "edge " << e;
      if (k > 0) {
        EXPECT_EQ(pieces[k - 1].t1, pieces[k].t0) << "edge " << e;
        EXPECT_NE(pieces[k - 1].kind, pieces[k].kind) << "edge " << e;
      }
    }
  }
}

const double Quarter = std::numbers::pi / 4;
const double Degree = std::numbers::pi / 180;

// The block's views worked by hand. Edges are numbered 1..18 as in
// EdgeTable; an edge not named is visible whole.
struct BlockView {
  const char* name;
  Eye eye;
  std::set<int> hiddenWhole;
  std::map<int, Pieces> inPart;
};

const BlockView BlockViews[] = {
    // Each sight line from an edge at z = 60 runs within a side face and
    // meets the face z = 0 only on its boundary.
    {"XY", EyeXY(), {}, {}},
    // 9-10 and 11-12 lie behind the face x = 0; their ends only graze it.
    {"ZY", EyeZY(), {15, 17}, {}},
    // 9-10 and 7-8 lie behind the face y = 0.
    {"XZ", EyeXZ(), {7, 15}, {}},
    // The ray from (x, 40, 0) along (-1, 1, 1) enters the upright part
    // through its face x = 20 while x < 60; at x = 60 it only touches that
    // face's side 7-8 at (20, 80, 40). 3, 4 and 12 meet at vertex 4, the
    // corner farthest from the eye; 14 and 15 lie behind the upright part.
    {"isometric", EyeIsometric(), {3, 4, 12, 14, 15}, {{18, {{0, 2.0 / 3, H}, {2.0 / 3, 1, V}}}}},
    // The three edges at vertex 2, the back corner at the left and bottom.
    {"cavalier", EyeOblique(Quarter, 1), {1, 2, 10}, {}},
    {"cabinet", EyeOblique(Quarter, 0.5), {1, 2, 10}, {}},
    // As in the oblique views; the visible ends at vertices 1, 3 and 6 are
    // single points.
    {"central from (150, 150, 120)", EyeCentral(150, 150, 120), {1, 2, 10}, {}},
    // The eye (0, 0, -100) lies in the planes x = 0 and y = 0: their edges
    // and those of the face z = 0 graze. 6 and 11 are hidden but for their
    // end on x = 0 or y = 0, 7, 15 and 17 but for their end on z = 0: single
    // points.
    {"central from (0, 0, 100)", EyeCentral(0, 0, 100), {6, 7, 11, 13, 15, 16, 17}, {}},
    // Seen from above like the isometric, d = (-a, b, c) with
    // a = cos 42deg / 2, b = sin 49deg / 2, c = cos 7deg. The ray from
    // (x, 40, 0) reaches x = 20 after s = (x - 20) / a, at the height
    // z = c s, which is below 60 while x - 20 < 60 a / c, and there y is
    // below 80 since b / a > 1/2. So 18 is hidden for t < (60 a / c) / 60;
    // beyond, the ray passes over the upright part. The rest as in the
    // isometric, each by the same sign of the direction.
    {"dimetric",
     EyeDimetric(),
     {3, 4, 12, 14, 15},
     {{18,
       {{0, std::cos(42 * Degree) / 2 / std::cos(7 * Degree), H},
        {std::cos(42 * Degree) / 2 / std::cos(7 * Degree), 1, V}}}}},
};

TEST(BlockVisibility, HandWorkedViews) {
  const Polyhedron block = BuiltBlock();
  const std::vector<VertexPair> edges = BlockEdges();
  const HidingFaces faces = PrepareHidingFaces(block);
  for (const BlockView& view : BlockViews) {
    for (FaceSearch search : {FaceSearch::Grid, FaceSearch::EveryFace}) {
      const EdgePieces got = ClassifyEdges(faces, edges, view.eye, search);
      ASSERT_EQ(18u, got.EdgeCount()) << view.name;
      ExpectWellFormed(got);
      for (int k = 1; k <= 18; ++k) {
        const auto part = view.inPart.find(k);
        const Pieces& expected = part != view.inPart.end() ? part->second : (view.hiddenWhole.count(k) ? Unseen : Seen);
        ExpectPieces(expected, got, static_cast<size_t>(k - 1), std::string(view.name) + ", edge " + std::to_string(k));
      }
    }
  }
}

TEST(BlockVisibility, CentreLevelWithTheSolid) {
  const Polyhedron block = BuiltBlock();
  // The vertices at z = 60 have w' = 1 + 60 / Z, not above 0 for
  // -60 <= Z < 0 (0 at Z = -60, where the projection would divide by it);
  // those at z = 0 have w' = 1.
  struct Case {
    double z;
    bool level;
  };
  for (const Case c :
       {Case{-30, true}, Case{-1, true}, Case{-59.9, true}, Case{-60, true}, Case{-1e-9, true}, Case{0, true},
        Case{-60.1, false}, Case{-1000, false}, Case{1e-9, false}, Case{100, false}, Case{120, false}})
    EXPECT_EQ(c.level, CentreLevelWithSolid(block, c.z)) << "Z = " << c.z;
}

TEST(Eyes, EachViewsProjectionIsConstantTowardsItsEye) {
  const double r2 = std::sqrt(2.0), r6 = std::sqrt(6.0);
  const Point3 iso = EyeIsometric().at;
  EXPECT_EQ(0.0, (iso.x + iso.z) / r2);
  EXPECT_EQ(0.0, (iso.x + 2 * iso.y - iso.z) / r6);
  EXPECT_GT(iso.y, 0);
  for (const double k : {1.0, 0.5}) {
    const Point3 d = EyeOblique(Quarter, k).at;
    EXPECT_NEAR(0.0, d.x + k * d.z * std::cos(Quarter), 1e-15);
    EXPECT_NEAR(0.0, d.y + k * d.z * std::sin(Quarter), 1e-15);
    EXPECT_EQ(-1.0, d.z) << "z = 0 in front";
  }
  const Point3 d = EyeDimetric().at;
  EXPECT_NEAR(0.0, d.x * std::cos(7 * Degree) + d.z * std::cos(42 * Degree) / 2, 1e-15);
  EXPECT_NEAR(0.0, d.x * std::sin(7 * Degree) + d.y - d.z * std::sin(42 * Degree) / 2, 1e-15);
  // The rounded direction that the dimetric is known by.
  EXPECT_NEAR(-0.372, d.x, 5e-4);
  EXPECT_NEAR(0.377, d.y, 5e-4);
  EXPECT_NEAR(0.993, d.z, 5e-4);
  EXPECT_EQ(Eye::Kind::Parallel, EyeDimetric().kind);
  const Eye central = EyeCentral(1, 2, 3);
  EXPECT_EQ(Eye::Kind::Central, central.kind);
  EXPECT_EQ((Point3{1, 2, -3}), central.at);
  EXPECT_EQ((Point3{0, 0, -1}), EyeXY().at);
  EXPECT_EQ((Point3{-1, 0, 0}), EyeZY().at);
  EXPECT_EQ((Point3{0, -1, 0}), EyeXZ().at);
}

// A solid with extra vertices for segments to classify: the segment from
// `from` to `to` becomes an edge between two vertices that no face uses.
struct WithSegments {
  Polyhedron solid;
  std::vector<VertexPair> edges;
  void Add(Point3 from, Point3 to) {
    const uint32_t v = static_cast<uint32_t>(solid.vertices.size());
    solid.vertices.push_back(from);
    solid.vertices.push_back(to);
    edges.push_back({v, v + 1});
  }
};

struct SegmentCase {
  const char* name;
  Point3 from, to;
  Pieces expected;
};

void ExpectSegments(const Polyhedron& solid, const Eye& eye, std::initializer_list<SegmentCase> cases,
                    const std::string& what) {
  WithSegments s{solid, {}};
  for (const SegmentCase& c : cases) s.Add(c.from, c.to);
  for (FaceSearch search : {FaceSearch::Grid, FaceSearch::EveryFace}) {
    const EdgePieces got = ClassifyEdges(PrepareHidingFaces(s.solid), s.edges, eye, search);
    ExpectWellFormed(got);
    size_t e = 0;
    for (const SegmentCase& c : cases) ExpectPieces(c.expected, got, e++, what + ": " + c.name);
  }
}

TEST(Grazing, CubeSeenFromAbove) {
  // The unit cube, the eye far along +z: what lies below the cube's square
  // is hidden, what lies above it or outside it is not.
  ExpectSegments(CubeOfSquares(1), ParallelEye({0, 0, 1}),
                 {
                     {"across below", {-0.5, 0.5, -1}, {1.5, 0.5, -1}, {{0, 0.25, V}, {0.25, 0.75, H}, {0.75, 1, V}}},
                     // Its rays run within the plane of the face x = 0 and
                     // meet z = 0 and z = 1 on their boundary.
                     {"below the side x = 0", {0, -0.5, -1}, {0, 1.5, -1}, Seen},
                     {"through a corner's sight line", {-0.5, 0.5, -1}, {0.5, -0.5, -1}, Seen},
                     {"above", {0.2, 0.5, 2}, {0.8, 0.5, 2}, Seen},
                     // Seen end on: one sight line, through the top face
                     // while the point is below it.
                     {"upright into the cube", {0.5, 0.5, -1}, {0.5, 0.5, 0.5}, Unseen},
                     {"upright out of the cube", {0.5, 0.5, 0.5}, {0.5, 0.5, 2}, {{0, 1.0 / 3, H}, {1.0 / 3, 1, V}}},
                     // An edge of the cube runs within the plane of its faces.
                     {"bottom edge", {0, 0, 0}, {1, 0, 0}, Seen},
                     {"top edge", {0, 1, 1}, {1, 1, 1}, Seen},
                     // Within the tolerance (1e-9 of the size) of the top
                     // face's plane: in it. Farther below it: hidden.
                     {"just below the top", {0.2, 0.5, 1 - 5e-10}, {0.8, 0.5, 1 - 5e-10}, Seen},
                     {"below the top", {0.2, 0.5, 1 - 1e-8}, {0.8, 0.5, 1 - 1e-8}, Unseen},
                     // In the plane of the bottom face, below the top one.
                     {"bottom diagonal", {0, 0, 0}, {1, 1, 0}, Unseen},
                 },
                 "cube");
}

TEST(Grazing, SightLineLeavingThroughAnEdgeSplitsNothing) {
  // A roof of two faces, its ridge at x = 1, z = 1. Seen from above, the
  // segment below it is hidden by the one face for x < 1 and by the other
  // for x > 1; at x = 1 the sight line only touches the ridge: a single
  // visible point, which is dropped.
  const Polyhedron roof =
      MakeSolid({{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}, {2, 0, 0}, {2, 1, 0}}, {{0, 1, 3, 2}, {2, 3, 5, 4}});
  ExpectSegments(roof, ParallelEye({0, 0, 1}),
                 {
                     {"below the ridge", {0.5, 0.5, -1}, {1.5, 0.5, -1}, Unseen},
                     // Along the ridge's sight plane: touching it all the way.
                     {"under the ridge", {1, -0.5, -1}, {1, 1.5, -1}, Seen},
                 },
                 "roof");
  // Seen from the side, along -y, the faces' planes hold the sight lines of
  // their own edges.
  ExpectSegments(roof, ParallelEye({0, -1, 0}), {{"ridge", {1, 0, 1}, {1, 1, 1}, Seen}}, "roof from the side");
}

TEST(Grazing, BothSidesOfAPlateKeepTheirBoundary) {
  // A plate given as two faces on top of each other: its rim is a rim of
  // both, not a side inside one polygon, so a sight line along it grazes.
  const Polyhedron plate = MakeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, {3, 2, 1, 0}});
  ExpectSegments(
      plate, ParallelEye({0, 0, 1}),
      {
          {"under the rim", {1, -0.5, -1}, {1, 1.5, -1}, Seen},
          {"under the middle", {0.5, -1, -1}, {0.5, 2, -1}, {{0, 1.0 / 3, V}, {1.0 / 3, 2.0 / 3, H}, {2.0 / 3, 1, V}}},
      },
      "plate");
}

TEST(OnePlane, CubeOfTrianglesHidesLikeCubeOfSquares) {
  // Below the cube, along the sight plane of the bottom and top diagonals
  // (0, 0) to (1, 1): every sight line strictly inside the square, but on
  // a side of two triangles.
  for (const Polyhedron& cube : {CubeOfSquares(1), CubeOfTriangles(1)}) {
    const std::string what = cube.FaceCount() == 6 ? "squares" : "triangles";
    ExpectSegments(cube, ParallelEye({0, 0, 1}),
                   {
                       {"below the diagonal", {0, 0, -1}, {1, 1, -1}, Unseen},
                       {"below the diagonal, beyond",
                        {-1, -1, -1},
                        {2, 2, -1},
                        {{0, 1.0 / 3, V}, {1.0 / 3, 2.0 / 3, H}, {2.0 / 3, 1, V}}},
                       {"below the other diagonal", {1, 0, -1}, {0, 1, -1}, Unseen},
                       {"across below", {-0.5, 0.5, -1}, {1.5, 0.5, -1}, {{0, 0.25, V}, {0.25, 0.75, H}, {0.75, 1, V}}},
                   },
                   what);
    // Seen from (1, 1, 1), the sight line through the cube's corners
    // (1, 1, 1) and (0, 0, 0) runs through the solid but passes no face
    // inside: it touches the faces only at those corners, which lie on the
    // outline of every square round them.
    ExpectSegments(cube, ParallelEye({1, 1, 1}),
                   {
                       {"behind both corners", {-1, -1, -1}, {-2, -2, -2}, Seen},
                       // Into the cube through its edge at (0, 0.1, 0), out
                       // through the face y = 1 at (0.9, 1, 0.9), on that
                       // square's diagonal in the triangles.
                       {"behind, beside them", {-1, -0.9, -1}, {-2, -1.9, -2}, Unseen},
                   },
                   what);
  }
}

TEST(OnePlane, FanHidesThroughItsMiddle) {
  const std::vector<Point3> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
  const Polyhedron fan = MakeSolid(square, {{0, 1, 4}, {2, 4, 1}, {2, 3, 4}, {0, 4, 3}});
  const Polyhedron half = MakeSolid(square, {{0, 1, 4}, {2, 4, 1}});
  // Seen end on, the segment's one sight line passes through the middle.
  ExpectSegments(fan, ParallelEye({0, 0, 1}), {{"behind the middle", {1, 1, -1}, {1, 1, -2}, Unseen}}, "fan");
  ExpectSegments(half, ParallelEye({0, 0, 1}), {{"behind the middle", {1, 1, -1}, {1, 1, -2}, Seen}}, "half fan");
  // Along a spoke of the fan, inside; along one of the half, its rim.
  ExpectSegments(fan, ParallelEye({0, 0, 1}), {{"below a spoke", {0, 0, -1}, {1, 1, -1}, Unseen}}, "fan");
}

TEST(OnePlane, FaceThatIsNotPlanarHidesThroughItsDiagonal) {
  // A square with a corner raised: cut into two triangles along 1-3, whose
  // common side lies inside the face.
  const Polyhedron warped = MakeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}}, {{0, 1, 2, 3}});
  ExpectSegments(warped, ParallelEye({0, 0, 1}),
                 {
                     {"below the diagonal 1-3", {1, 0, -1}, {0, 1, -1}, Unseen},
                     {"below the diagonal 0-2", {0, 0, -1}, {1, 1, -1}, Unseen},
                 },
                 "warped square");
}

// The isometric picture of the block, in pixels at `scale` pixels a unit:
// u = (x + z) / sqrt 2, v = (x + 2y - z) / sqrt 6 (the mirroring and moving
// that follow change nothing here).
std::vector<PictureEdge> IsometricPicture(const Polyhedron& block, const std::vector<VertexPair>& edges, double scale) {
  const auto u = [&](Point3 p) { return (p.x + p.z) / std::sqrt(2.0) * scale; };
  const auto v = [&](Point3 p) { return (p.x + 2 * p.y - p.z) / std::sqrt(6.0) * scale; };
  std::vector<PictureEdge> picture;
  for (const VertexPair& e : edges) {
    const Point3 a = block.vertices[e.from], b = block.vertices[e.to];
    picture.push_back({u(a), v(a), u(b), v(b)});
  }
  return picture;
}

TEST(Overlap, IsometricEdge12LiesOnVisibleEdge13) {
  const Polyhedron block = BuiltBlock();
  const std::vector<VertexPair> edges = BlockEdges();
  const EdgePieces classified = ClassifyEdges(block, edges, EyeIsometric());
  // Edge 12 (4 to 12, x + z = 80, v from 80 to 160 over sqrt 6) and edge 13
  // (9 to 7, x + z = 80, v from 40 to 120) lie on one line of the picture:
  // the first half of edge 12 lies on edge 13. No other hidden edge lies on
  // a line of a visible one; 14 crosses the visible 5 and stays hidden.
  for (const double scale : {1.0, 4.0}) {
    const EdgePieces got = CoverHiddenByVisible(IsometricPicture(block, edges, scale), classified);
    ExpectWellFormed(got);
    for (int k = 1; k <= 18; ++k) {
      const std::string what = "edge " + std::to_string(k) + " at scale " + std::to_string(scale);
      if (k == 12)
        ExpectPieces({{0, 0.5, C}, {0.5, 1, H}}, got, 11, what);
      else
        ExpectPieces(Pieces(classified.Of(k - 1).begin(), classified.Of(k - 1).end()), got, static_cast<size_t>(k - 1),
                     what);
    }
  }
}

TEST(Overlap, ZYDashedLineHasNoVisibleLineOnIt) {
  // 9-10 and 11-12 both lie on the line y = 40 of the ZY picture (z, y);
  // the visible edges at its ends, 9-11 and 10-12, are seen end on, and
  // those across it cross it.
  const Polyhedron block = BuiltBlock();
  const std::vector<VertexPair> edges = BlockEdges();
  const EdgePieces classified = ClassifyEdges(block, edges, EyeZY());
  std::vector<PictureEdge> picture;
  for (const VertexPair& e : edges) {
    const Point3 a = block.vertices[e.from], b = block.vertices[e.to];
    picture.push_back({a.z * 3, a.y * 3, b.z * 3, b.y * 3});
  }
  const EdgePieces got = CoverHiddenByVisible(picture, classified);
  EXPECT_EQ(classified.pieces, got.pieces);
  EXPECT_EQ(classified.start, got.start);
}

TEST(Overlap, HandMadePictures) {
  // Edge 0 is hidden whole from (0, 0) to (100, 0); edge 1 is visible whole.
  struct Case {
    const char* name;
    PictureEdge hidden, visible;
    Pieces expected;
  };
  const Case cases[] = {
      {"along, a third of a pixel aside", {0, 0, 100, 0}, {50, 0.3, 150, 0.3}, {{0, 0.5, H}, {0.5, 1, C}}},
      {"along, the other way", {0, 0, 100, 0}, {60, -0.2, -20, -0.2}, {{0, 0.6, C}, {0.6, 1, H}}},
      {"along, beyond half a pixel", {0, 0, 100, 0}, {0, 0.6, 100, 0.6}, Unseen},
      {"across", {0, 0, 100, 0}, {50, -50, 50, 50}, Unseen},
      // Crossing at 30 degrees: half a pixel either side is two pixels of
      // the hidden edge, yet it crosses, not runs along.
      {"across at 30 degrees", {0, 0, 100, 0}, {50 - 20 * std::sqrt(3.0), -20, 50 + 20 * std::sqrt(3.0), 20}, Unseen},
      // Over its 20 pixels the visible line parts from the hidden one by
      // 0.4 pixels: along one line. Its band ends square to it, 0.004
      // pixels outside x = 40 and x = 60 (0.2 * 0.4 / 20).
      {"along at a slant",
       {0, 0, 100, 0},
       {40, 0.2, 60, -0.2},
       {{0, 0.39996, H}, {0.39996, 0.60004, C}, {0.60004, 1, H}}},
      {"end on", {0, 0, 100, 0}, {50, 0, 50, 0}, Unseen},
      // A hidden edge seen end on, on a visible line.
      {"hidden end on", {30, 0.2, 30, 0.2}, {0, 0, 100, 0}, {{0, 1, C}}},
      // In a central picture the point at t lies at 300 t / (1 + 2 t),
      // which is 50 at t = 1/4.
      {"central", {0, 0, 100, 0, 1, 3}, {50, 0, 200, 0}, {{0, 0.25, H}, {0.25, 1, C}}},
  };
  for (const Case& c : cases) {
    EdgePieces pieces;
    pieces.pieces = {{0, 1, H}, {0, 1, V}};
    pieces.start = {0, 1, 2};
    const std::vector<PictureEdge> picture = {c.hidden, c.visible};
    const EdgePieces got = CoverHiddenByVisible(picture, pieces);
    ExpectWellFormed(got);
    ExpectPieces(c.expected, got, 0, c.name);
    ExpectPieces(Seen, got, 1, c.name);
  }
  // An edge's own visible piece covers nothing of it.
  EdgePieces own;
  own.pieces = {{0, 0.5, H}, {0.5, 1, V}};
  own.start = {0, 2};
  const std::vector<PictureEdge> line = {{0, 0, 100, 0}};
  EXPECT_EQ(own.pieces, CoverHiddenByVisible(line, own).pieces);
}

// Two squares of side 100 folded by 0.4 degrees along the edge from (0, 0, 0)
// to (0, 100, 0): the one flat, towards +x, the other rising towards -x.
Polyhedron Fold() {
  const double rise = 100 * std::tan(0.4 * Degree);
  return MakeSolid({{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {-100, 100, rise}, {-100, 0, rise}},
                   {{0, 1, 2, 3}, {1, 0, 5, 4}});
}

TEST(SilhouettesTest, FoldSeenFromItsSide) {
  const Polyhedron fold = Fold();
  const SolidEdges edges = FindEdges(fold);
  ASSERT_EQ(1u, edges.flat.size());
  // With d = (dx, 0, dz), the edge's sight plane has the normal (dz, 0, -dx)
  // (times 100); the flat face lies towards (1, 0, 0), the other towards
  // (-1, 0, e) with e = tan 0.4deg, about 0.007. Both on one side when dz
  // and -dz - e dx have one sign.
  struct Case {
    const char* name;
    Eye eye;
    bool silhouette;
  };
  const Case cases[] = {
      {"from above", ParallelEye({0, 0, 1}), false},
      {"from below", ParallelEye({0, 0, -1}), false},
      {"low from the rising side", ParallelEye({-1, 0, 0.001}), true},
      {"low from the flat side", ParallelEye({1, 0, 0.001}), false},
      {"low from the rising side, below", ParallelEye({-1, 0, -0.001}), false},
      // Along the edge: seen end on.
      {"along the edge", ParallelEye({0, 1, 0}), false},
      // (E - (0, 0, 0)) = (-1000, 50, 1): the sight plane's normal is
      // (100, 0, 100000), and -100 + 100000 e > 0.
      {"central, low from the rising side", CentralEye({-1000, 50, 1}), true},
      {"central, above", CentralEye({0, 50, 1000}), false},
  };
  for (const Case& c : cases) {
    const std::vector<VertexPair> found = Silhouettes(fold, edges, c.eye);
    EXPECT_EQ(c.silhouette ? 1u : 0u, found.size()) << c.name;
    if (c.silhouette && found.size() == 1) {
      EXPECT_EQ(edges.flat[0], found[0]) << c.name;
    }
  }
}

TEST(SilhouettesTest, FinelyDividedCylinderShowsItsOutline) {
  // A prism over a regular polygon of 1000 sides, radius 50, from z = 0 to
  // 100: neighbouring sides meet at 0.36 degrees, so the upright edges are
  // flat. Seen along x, the picture (y, z) shows the outline at y = +-50:
  // the edges at the vertices 250 and 750, whose faces both lie towards the
  // middle. Seen along z, every upright edge is seen end on.
  const int n = 1000;
  Polyhedron prism;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    prism.vertices.push_back({50 * std::cos(a), 50 * std::sin(a), 0});
    prism.vertices.push_back({50 * std::cos(a), 50 * std::sin(a), 100});
  }
  std::vector<uint32_t> bottom, top;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t next = (k + 1) % n;
    prism.AddFace(std::vector<uint32_t>{2 * k, 2 * next, 2 * next + 1, 2 * k + 1});
    bottom.push_back(2 * k);
    top.push_back(2 * k + 1);
  }
  prism.AddFace(bottom);
  prism.AddFace(top);
  const SolidEdges edges = FindEdges(prism);
  EXPECT_EQ(2u * n, edges.drawn.size()) << "the rims";
  ASSERT_EQ(size_t{n}, edges.flat.size());
  const std::vector<VertexPair> outline = Silhouettes(prism, edges, EyeZY());
  std::set<uint32_t> at;
  for (const VertexPair& e : outline) at.insert(std::min(e.from, e.to) / 2);
  EXPECT_EQ((std::set<uint32_t>{250, 750}), at);
  EXPECT_TRUE(Silhouettes(prism, edges, EyeXY()).empty());
}

TEST(SilhouettesTest, TrianglesInOnePlaneFoldNowhere) {
  const Polyhedron cube = CubeOfTriangles(1);
  const SolidEdges edges = FindEdges(cube);
  for (const Eye& eye :
       {EyeIsometric(), EyeXY(), ParallelEye({1, 0, 0}), EyeCentral(0.5, 0.5, 3), CentralEye({3, 2, 1})})
    EXPECT_TRUE(Silhouettes(cube, edges, eye).empty());
}

// A height field of triangles over 24 x 24 squares, y up: hills and
// hollows that hide each other from low eyes.
Polyhedron Terrain() {
  const int n = 24;
  Polyhedron t;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      t.vertices.push_back(
          {double(i), 3 * std::sin(i * 0.7) * std::cos(j * 0.5) + 0.05 * ((i * 7 + j * 3) % 5), double(j)});
  const auto at = [&](int i, int j) { return static_cast<uint32_t>(i * (n + 1) + j); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      t.AddFace(std::vector<uint32_t>{at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      t.AddFace(std::vector<uint32_t>{at(i, j), at(i, j + 1), at(i + 1, j + 1)});
    }
  return t;
}

TEST(FaceSearchTest, GridGivesThePiecesOfEveryFace) {
  const Polyhedron block = BuiltBlock();
  const Polyhedron terrain = Terrain();
  const Polyhedron cube = CubeOfTriangles(10);
  const Eye eyes[] = {EyeIsometric(),         EyeOblique(Quarter, 1),  EyeDimetric(), ParallelEye({1, 0.2, 0.3}),
                      EyeCentral(12, 10, 30), CentralEye({-5, 4, 12}), EyeZY()};
  size_t hiddenSeen = 0;
  for (const Polyhedron* solid : {&block, &terrain, &cube}) {
    const SolidEdges found = FindEdges(*solid);
    const HidingFaces faces = PrepareHidingFaces(*solid);
    for (const Eye& eye : eyes) {
      std::vector<VertexPair> edges = found.drawn;
      for (const VertexPair& e : Silhouettes(*solid, found, eye)) edges.push_back(e);
      const EdgePieces grid = ClassifyEdges(faces, edges, eye, FaceSearch::Grid);
      const EdgePieces every = ClassifyEdges(faces, edges, eye, FaceSearch::EveryFace);
      ExpectWellFormed(grid);
      EXPECT_EQ(every.start, grid.start);
      EXPECT_EQ(every.pieces, grid.pieces);
      for (const Piece& p : grid.pieces) hiddenSeen += p.kind == H;
    }
  }
  // The comparison means something only if there is something hidden.
  EXPECT_GT(hiddenSeen, 1000u);
}

TEST(FaceSearchTest, NothingToHideWith) {
  // No faces, or a central eye with the solid all round it: every edge
  // visible whole.
  WithSegments s{MakeSolid({}, {}), {}};
  s.Add({0, 0, 0}, {1, 0, 0});
  ExpectPieces(Seen, ClassifyEdges(s.solid, s.edges, EyeIsometric()), 0, "no faces");
  const Polyhedron cube = CubeOfSquares(2);
  const std::vector<VertexPair> edges = FindEdges(cube).drawn;
  const EdgePieces inside = ClassifyEdges(cube, edges, CentralEye({1, 1, 1}));
  for (size_t e = 0; e < edges.size(); ++e) ExpectPieces(Seen, inside, e, "eye inside the cube");
}

}  // namespace
