// A solid as the program sees it for visibility and drawing: vertices in
// model units and planar faces over them. The built-in block and every solid
// read from a file take this form.
//
// Vertices are counted from 0. A face is a closed polygon: its vertex numbers
// in order around it, the last joined to the first. Faces are two-sided: the
// order of a face's vertices says nothing about which side is outside, since
// files from the wild wind their faces either way.
//
// The faces are stored one after another in one array (faceVertices), with
// faceStart[f] the first entry of face f and faceStart[f + 1] one past its
// last, so that a solid of millions of triangles is three arrays, not
// millions of small ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct Point3 {
  double x, y, z;
  bool operator==(const Point3&) const = default;
};

struct Polyhedron {
  std::vector<Point3> vertices;
  std::vector<uint32_t> faceStart{0};  // FaceCount() + 1 entries
  std::vector<uint32_t> faceVertices;

  size_t FaceCount() const { return faceStart.size() - 1; }
  std::span<const uint32_t> Face(size_t f) const {
    return std::span<const uint32_t>(faceVertices).subspan(faceStart[f], faceStart[f + 1] - faceStart[f]);
  }
  void AddFace(std::span<const uint32_t> corners) {
    faceVertices.insert(faceVertices.end(), corners.begin(), corners.end());
    faceStart.push_back(static_cast<uint32_t>(faceVertices.size()));
  }
};

// An edge of the drawing, from vertex `from` to vertex `to` (numbers counted
// from 0).
struct VertexPair {
  uint32_t from, to;
  bool operator==(const VertexPair&) const = default;
};
