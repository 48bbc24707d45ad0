// The faces of a solid: their normals and planes, which of them continue
// each other in one plane, the edges a drawing of the solid shows, and the
// faces in the form in which they hide what lies behind them.
//
// Everything here is a pure function of a Polyhedron (faces/polyhedron.h):
// values in, values out, nothing kept between calls. Coordinates and lengths
// are in model units; vertices and faces are counted from 0.
//
// Winding carries no meaning anywhere: a face's corners may run either way
// round it, and two faces of one solid may run opposite ways. Where the
// order of a face's corners is used (the sign of its normal, the side of an
// edge on which the face lies), it is only compared with itself.
//
// What a solid is expected to be: faces of at least three corners, each
// corner a vertex of the solid, no two faces overlapping. A face of no area
// (all its corners on one line) is allowed: it has no plane, continues no
// other face and hides nothing, but its sides are edges like any other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "faces/polyhedron.h"

// A face's corners lie in one plane when none is farther from the face's
// plane than this share of the solid's size: files written with six digits
// stay planar.
inline constexpr double PlanarTolerance = 1e-4;

// Two faces that share an edge lie in one plane when their normals are
// within this angle of each other or of each other's opposite.
inline constexpr double OnePlaneDegrees = 0.5;

// Newell's normal of face f: the sum over its sides of the cross products of
// their end points (taken from the face's first corner, which gives the same
// sum with less cancellation far from the origin). For a planar face its
// length is twice the face's area and it points to the side from which the
// corners run counter-clockwise; for a face that is not planar it is the
// normal of the plane that fits it best in that sense. (0, 0, 0) for a face
// of no area.
Point3 NewellNormal(const Polyhedron& solid, size_t f);

// The plane of points p with normal . p = offset.
struct Plane {
  Point3 normal;  // of length 1, or (0, 0, 0) for a face of no area
  double offset;
};

// The plane through the mean of face f's corners, perpendicular to its
// Newell normal. A face of no area gets normal (0, 0, 0) and offset 0.
Plane FacePlane(const Polyhedron& solid, size_t f);

// The signed distance of p from `plane`, positive on the side its normal
// points to.
double PlaneDistance(const Plane& plane, Point3 p);

// The largest extent along x, y or z of the vertices that faces use: the
// solid's size, to which the tolerances here and in the visibility are
// relative. 0 for a solid without faces or with all its corners equal.
double SolidSize(const Polyhedron& solid);

// Whether face f has an area and every corner within PlanarTolerance * size
// of FacePlane (size as SolidSize gives it).
bool IsPlanar(const Polyhedron& solid, size_t f, double size);

// Whether two normals (of any length, neither 0) are within OnePlaneDegrees
// of each other or of each other's opposite.
bool InOnePlane(Point3 a, Point3 b);

// A face's triangles, as vertex numbers, that together cover it exactly and
// have only its corners as theirs: ear clipping in the plane of its Newell
// normal, so faces that are not convex come out right too. For a face that,
// so seen, crosses itself the triangles still use each corner and end, but
// need not cover it exactly. A triangle comes back as it is.
std::vector<std::array<uint32_t, 3>> SplitIntoTriangles(const Polyhedron& solid, size_t f);

// One side of a face: from the face's corner `corner` to the next one (the
// last corner's side closes the face).
struct FaceSide {
  uint32_t face;
  uint32_t corner;
  bool operator==(const FaceSide&) const = default;
};

// The edges of a drawing of the solid. Every side of every face lies on one
// edge (the unordered pair of its end vertices); each edge is listed once, in
// the order in which the faces first reach it, from and to as the first face
// that has it runs along it.
//
// An edge between exactly two faces that continue each other in one plane
// (normals as InOnePlane says, the faces on opposite sides of the edge) is
// flat: it is drawn only in a view in which it is a silhouette (see
// visibility.h). Every other edge is drawn in every view: an edge of one face
// only (an open surface), of more than two, or between two faces at an
// angle. Two faces in one plane on the same side of their common edge (a
// sheet folded back onto itself, or the two sides of a flat plate given as
// two faces) meet in a crease, which is drawn.
struct SolidEdges {
  std::vector<VertexPair> drawn;
  std::vector<VertexPair> flat;
  // flatSides[i]: the two sides that lie on flat[i], in the order of the faces.
  std::vector<std::array<FaceSide, 2>> flatSides;
};
SolidEdges FindEdges(const Polyhedron& solid);

// For each face, the lowest-numbered face of the polygon that it makes with
// the faces that continue it in one plane across their common sides (normals
// as InOnePlane says, the faces on opposite sides of the side), directly or
// through others: faces in one plane that share an edge count as one face.
// A face that continues no other is its own.
std::vector<uint32_t> FacesInOnePlane(const Polyhedron& solid);

// The faces of a solid in the form in which they hide: planar polygons over
// the solid's own vertices. A planar face is one polygon as it is; a face
// that is not planar is split into triangles (SplitIntoTriangles). A face of
// no area is left out.
//
// Faces in one plane that share an edge hide as the one polygon they make
// together (FacesInOnePlane), and so do the triangles of one face: a side
// between two such faces (one that two faces in one plane share, lying on
// opposite sides of it, and a side of a face's triangles that is not the
// face's) lies inside the polygon that hides, and so does a corner at which
// every side of that polygon lies inside (the middle of a fan of triangles).
// A sight line through such a side or corner passes through the inside of a
// face; one through any other side or corner only grazes it.
struct HidingFaces {
  // The solid's vertices, and the polygons as faces over them.
  Polyhedron polygons;
  // For each polygon: the solid's face it comes from.
  std::vector<uint32_t> source;
  // For each polygon: its plane (FacePlane), and the largest distance of one
  // of its corners from that plane.
  std::vector<Plane> planes;
  std::vector<double> thickness;
  // One entry for each entry of polygons.faceVertices: whether the side from
  // that corner to the next lies inside, and whether the corner does.
  std::vector<uint8_t> sideInside;
  std::vector<uint8_t> cornerInside;
  // SolidSize of the solid.
  double size = 0;
};
HidingFaces PrepareHidingFaces(const Polyhedron& solid);

// The built-in block as a Polyhedron: vertex i - 1 is the model's vertex i
// (SolidVertex), face f - 1 the model's face f (FaceTable, so BuildModel must
// have run). BlockEdges gives EdgeTable (likewise written by BuildModel) in
// its order, edge k at index k - 1, in vertex numbers counted from 0.
Polyhedron BlockPolyhedron();
std::vector<VertexPair> BlockEdges();
