// The built-in solid: an L-shaped block of 12 vertices and 18 edges.
//
// A right prism over the L with the corners (0, 0), (80, 0), (80, 40),
// (20, 40), (20, 80) and (0, 80), from z = 0 to z = 60, in model units.
// Every edge is parallel to an axis.
#pragma once

#include <array>
#include <cstdint>

#include "matrix/matrix.h"

// The solid as words name it, in a phrase such as "isometric view of the
// block".
inline constexpr const char* SolidName = "the block";

inline constexpr int VertexCount = 12;
inline constexpr int EdgeCount = 18;

// An edge is drawn from its from-vertex to its to-vertex (numbers 1..12).
struct Edge {
  uint8_t from;
  uint8_t to;
};

// Entry k - 1 holds edge k. Written by BuildModel, read by the scale fitting
// and the wireframe drawing.
extern std::array<Edge, EdgeCount> EdgeTable;

// A screen position, in pixels, origin top-left, y down.
struct ScreenPoint {
  int16_t x;
  int16_t y;
  bool operator==(const ScreenPoint&) const = default;
};
// Entry i - 1 holds the screen position of vertex i.
using ScreenPoints = std::array<ScreenPoint, VertexCount>;

// A face: its vertex numbers (1..12) in order around it, the last joined to
// the first. The order says nothing about which side is outside: faces are
// two-sided. Corners beyond `count` are 0.
inline constexpr int FaceCount = 8;
inline constexpr int FaceCornersMost = 6;
struct Face {
  uint8_t count;
  std::array<uint8_t, FaceCornersMost> corners;
};

// Entry f - 1 holds face f: z = 0, z = 60, y = 0, x = 80, y = 40, x = 20,
// y = 80, x = 0. The two L-shaped faces (z = 0 and z = 60) are not convex.
// Written by BuildModel, read by the hidden-edge geometry.
extern std::array<Face, FaceCount> FaceTable;

// The solid's vertex i (1..12) as x, y, z.
struct Vertex {
  Real x, y, z;
};
Vertex SolidVertex(int i);

// Writes all 48 elements of the 12 x 4 point set M (vertex i in row i, with
// w = 1.0), all 18 entries of EdgeTable and all 8 of FaceTable. Reads
// nothing of what M held.
void BuildModel(PointSet m);
