// What an eye sees of a solid's edges: each edge split into the pieces that
// the solid's faces hide and the pieces that the eye sees, by clipping the
// edge against every face that may hide it (no sampling, no depth buffer);
// then, in the picture, the hidden pieces that a visible line covers.
//
// Pure functions: values in, values out. Coordinates are model units (those
// of the Polyhedron, y up as the program's views take it) unless a function
// says pixels; vertices and edges are counted from 0.
//
// How a view uses it, in order:
//   1. once per solid: HidingFaces faces = PrepareHidingFaces(solid) and
//      SolidEdges edges = FindEdges(solid) (faces/faces.h); the built-in
//      block is BlockPolyhedron() with its own BlockEdges() instead of
//      FindEdges, so that its edges keep EdgeTable's numbers and order;
//   2. for the view's eye (EyeXY() ... EyeCentral(X, Y, Z)): in a central
//      view first CentreLevelWithSolid; if it holds, draw every edge as
//      visible and say so;
//   3. the view's edges: edges.drawn followed by Silhouettes(solid, edges,
//      eye);
//   4. EdgePieces pieces = ClassifyEdges(faces, thoseEdges, eye);
//   5. once the view is projected and scaled, before any rounding: one
//      PictureEdge per edge in pixels, and CoverHiddenByVisible(picture,
//      pieces);
//   6. draw each edge's pieces: Visible and Covered as today's line (a
//      vector file may leave a Covered piece out, since the visible line
//      over it draws it), Hidden dashed or left out. A piece's t runs from
//      the edge's from-vertex (0) to its to-vertex (1); PictureEdge says
//      where a t lies in the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "faces/faces.h"
#include "faces/polyhedron.h"

// --- Eyes -------------------------------------------------------------------

// Where a view is seen from. A parallel view's eye is infinitely far along
// `at`, a direction from the solid towards the eye (of any length but 0,
// along which the view's projection is constant). A central view's eye is
// the point `at`, its centre of projection.
struct Eye {
  enum class Kind : uint8_t { Parallel, Central };
  Kind kind;
  Point3 at;
};

Eye ParallelEye(Point3 towardsEye);
Eye CentralEye(Point3 eye);

// The eyes of the program's views. Each principal view is seen from the side
// on which its picture, as the placement mirrors it, is seen unmirrored; the
// axonometric views from above (a positive y); the oblique views with depth
// receding, the face z = 0 in front.
Eye EyeXY();         // (0, 0, -1)
Eye EyeZY();         // (-1, 0, 0)
Eye EyeXZ();         // (0, -1, 0)
Eye EyeIsometric();  // (-1, 1, 1)
// The direction along which u = x cos 7deg + z cos 42deg / 2 and
// v = x sin 7deg + y - z sin 42deg / 2 are constant, with a positive y: the
// cross product of their gradients, (-cos 42deg / 2, sin 49deg / 2, cos 7deg),
// about (-0.372, 0.377, 0.993).
Eye EyeDimetric();
// u = x + ratio z cos angle, v = y + ratio z sin angle (angle in radians):
// (ratio cos angle, ratio sin angle, -1). Cavalier and cabinet are 45 degrees
// (std::numbers::pi / 4) with the ratios 1 and 0.5.
Eye EyeOblique(double angle, double ratio);
// The central view from the typed centre (X, Y, Z) projects onto z = 0 along
// the lines through the point (X, Y, -Z): that point is the eye.
Eye EyeCentral(double x, double y, double z);

// Whether the typed centre's Z stands level with the solid: some vertex of a
// face has w' = 1 + z / Z <= 0, computed as the central projection computes
// it (z * (1 / Z) + 1), so that the solid stands on both sides of the eye and
// visibility has no meaning for a projection onto z = 0. True for Z = 0. For
// the block, -60 < Z < 0.
bool CentreLevelWithSolid(const Polyhedron& solid, double z);

// --- Pieces of edges --------------------------------------------------------

enum class PieceKind : uint8_t {
  Visible,
  Hidden,
  // Hidden in space, but lying on a visible line of another edge in the
  // picture (CoverHiddenByVisible): drawn as that line is, never dashed.
  Covered,
};

// The part of an edge from parameter t0 to t1 (0 <= t0 < t1 <= 1), the point
// at t being from + t (to - from) in space.
struct Piece {
  double t0, t1;
  PieceKind kind;
  bool operator==(const Piece&) const = default;
};

// The pieces of each edge, in order along it: the first begins at t = 0, each
// ends where the next begins, the last ends at t = 1, and neighbours differ
// in kind. Edge e's pieces are pieces[start[e] .. start[e + 1]).
struct EdgePieces {
  std::vector<Piece> pieces;
  std::vector<uint32_t> start{0};
  size_t EdgeCount() const { return start.size() - 1; }
  std::span<const Piece> Of(size_t e) const {
    return std::span<const Piece>(pieces).subspan(start[e], start[e + 1] - start[e]);
  }
};

// The tolerance of every decision, as a share of the solid's size
// (SolidSize): a picture point counts as on a face's boundary within this
// share of the picture's extent; an edge counts as lying in a face's plane
// when neither end lies beyond it by more than this share of the size (and
// the face's own thickness); a piece shorter than this share of the size is
// dropped and its neighbours joined. Rounding leaves about 1e-16 of the
// coordinates in the few sums, products and quotients behind each decision,
// so this is far above it for any solid within a million sizes of the
// origin, and far below anything a picture shows: the widest, 32767 pixels,
// resolves about 3e-5 of the size.
inline constexpr double VisibilityTolerance = 1e-9;

// How ClassifyEdges finds the faces that may hide an edge. Both give the
// same pieces.
enum class FaceSearch : uint8_t {
  Grid,       // a uniform grid over the faces' pictures: for large solids
  EveryFace,  // every face for every edge
};

// Each edge's visible and hidden pieces (only those two kinds) as `eye` sees
// the solid whose faces are `faces`.
//
// A point P of an edge is hidden when the open ray from P towards a parallel
// eye, or the open segment from P to a central eye, passes through the
// inside of a face: it meets the face's plane strictly between P and the
// eye, at a point strictly inside the face's polygon (farther than the
// tolerance from its boundary, as the picture shows it). A sight line that
// only touches a face's boundary, or that runs within the face's plane,
// hides nothing: an edge of a face, and any edge in its plane, is never
// hidden by that face. Faces in one plane that share an edge hide as one
// (see HidingFaces), so a sight line through their common side passes
// through the inside. A single visible point between two hidden pieces (a
// sight line that leaves the solid exactly through an edge) is dropped with
// the tolerance, and so is a single hidden one; so is a visible end point
// where an edge leaves a face's plane behind it.
//
// Each edge is clipped against the faces whose pictures may meet its own:
// where its picture crosses a face's sides or passes its corners, and where
// it crosses the face's plane, it is cut, and each part between two cuts is
// hidden by the face or not as its middle is. The pieces are the union over
// the faces. With FaceSearch::Grid the time grows with the number of edges
// times the faces that lie over one another in the picture, not with edges
// times faces.
//
// A central eye needs the solid on one side of a plane through it along x,
// y or z (the program's level test is the one along z); where there is no
// such plane, or the solid has no size, every edge comes back visible whole.
// An edge of no length is one piece. An edge may join any two vertices, not
// only the corners of one face.
EdgePieces ClassifyEdges(const HidingFaces& faces, std::span<const VertexPair> edges, const Eye& eye,
                         FaceSearch search = FaceSearch::Grid);

// The same for a solid not yet prepared (PrepareHidingFaces on each call).
EdgePieces ClassifyEdges(const Polyhedron& solid, std::span<const VertexPair> edges, const Eye& eye);

// --- Silhouettes --------------------------------------------------------------

// The flat edges of `edges` (FindEdges) that `eye` sees as a silhouette: the
// two faces lie strictly on one side of the edge in the picture, as the
// surface folds over there seen from that eye, however nearly the faces lie
// in one plane. An edge seen end on, or a face seen edge on, is no
// silhouette. In the order of edges.flat.
std::vector<VertexPair> Silhouettes(const Polyhedron& solid, const SolidEdges& edges, const Eye& eye);

// --- The picture --------------------------------------------------------------

// An edge as the picture shows it, in pixels, unrounded: its from-vertex at
// (x0, y0), its to-vertex at (x1, y1). In a central view each end carries
// the w' by which the projection divided it (1 + z / Z, or any positive
// multiple of both), and the point at t lies at
// ((1 - t) w0 P0 + t w1 P1) / ((1 - t) w0 + t w1); in a parallel view both
// are 1 and it lies at (1 - t) P0 + t P1. Mirroring, scaling and moving the
// picture keep this, so y may point either way.
struct PictureEdge {
  double x0, y0, x1, y1;
  double w0 = 1, w1 = 1;
};

// The pieces with what a visible line covers taken from the hidden ones:
// where a hidden piece of one edge lies on a visible piece of another in the
// picture, within `reach` pixels across it (half a pixel), that part becomes
// Covered, so that no dash shows through a visible line.
//
// A visible piece covers the part of a hidden piece that lies within its
// band: at most `reach` pixels from its line, between its two ends. It does
// so only where the two lie along one line: the hidden piece, over the
// visible piece's length, parts from it by at most the band's width
// (2 * reach pixels), so that a line that crosses another is not cut where it
// crosses. A visible piece of no length in the picture (an edge seen end on)
// covers nothing. Covered pieces given in `pieces` stay as they are and
// cover nothing. `picture` has one entry for each edge of `pieces`.
EdgePieces CoverHiddenByVisible(std::span<const PictureEdge> picture, const EdgePieces& pieces, double reach = 0.5);
