// Small solids for the tests of faces/ and visibility/.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "faces/faces.h"
#include "matrix/matrix.h"
#include "model/model.h"
#include "platform/heap/heap.h"

inline Polyhedron MakeSolid(std::vector<Point3> vertices, std::initializer_list<std::vector<uint32_t>> faces) {
  Polyhedron solid;
  solid.vertices = std::move(vertices);
  for (const std::vector<uint32_t>& face : faces) solid.AddFace(face);
  return solid;
}

// The cube [0, s]^3; vertex x + 2y + 4z for the corner (x s, y s, z s).
inline std::vector<Point3> CubeCorners(double s) {
  std::vector<Point3> corners;
  for (int i = 0; i < 8; ++i) corners.push_back({(i & 1) * s, ((i >> 1) & 1) * s, ((i >> 2) & 1) * s});
  return corners;
}

// Its faces as six squares: z = 0, z = s, y = 0, y = s, x = 0, x = s.
inline Polyhedron CubeOfSquares(double s) {
  return MakeSolid(CubeCorners(s),
                   {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}});
}

// Its faces as twelve triangles, two to a square, each square cut along the
// diagonal from its first corner, and every other triangle wound the other
// way round, as files from the wild give them.
inline Polyhedron CubeOfTriangles(double s) {
  return MakeSolid(CubeCorners(s), {{0, 1, 3},
                                    {2, 3, 0},
                                    {4, 5, 7},
                                    {6, 7, 4},
                                    {0, 1, 5},
                                    {4, 5, 0},
                                    {2, 3, 7},
                                    {6, 7, 2},
                                    {0, 2, 6},
                                    {4, 6, 0},
                                    {1, 3, 7},
                                    {5, 7, 1}});
}

// The built-in block, after BuildModel has filled the model's tables.
inline Polyhedron BuiltBlock() {
  HeapReset(DefaultHeapSize);
  PointSet m;
  AllocMatrix(m, VertexCount, 4);
  BuildModel(m);
  FreeMatrix(m, VertexCount, 4);
  return BlockPolyhedron();
}
