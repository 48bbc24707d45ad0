#include "faces/faces.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "model/model.h"

namespace {

Point3 Sub(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Cross(Point3 a, Point3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Point3 a) { return std::sqrt(Dot(a, a)); }

// A polygon's area counts as none below this share of the square of its
// extent: rounding alone leaves about 1e-16 of it in a cross product.
constexpr double NoAreaShare = 1e-12;

Point3 NewellOf(std::span<const Point3> vertices, std::span<const uint32_t> corners) {
  Point3 n{0, 0, 0};
  if (corners.empty()) return n;
  const Point3 o = vertices[corners[0]];
  for (size_t k = 1; k + 1 < corners.size(); ++k) {
    const Point3 c = Cross(Sub(vertices[corners[k]], o), Sub(vertices[corners[k + 1]], o));
    n = {n.x + c.x, n.y + c.y, n.z + c.z};
  }
  return n;
}

double ExtentOf(std::span<const Point3> vertices, std::span<const uint32_t> corners) {
  if (corners.empty()) return 0;
  Point3 lo = vertices[corners[0]], hi = lo;
  for (uint32_t c : corners) {
    const Point3 p = vertices[c];
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
}

Plane PlaneOf(std::span<const Point3> vertices, std::span<const uint32_t> corners) {
  const Point3 n = NewellOf(vertices, corners);
  const double length = Length(n), extent = ExtentOf(vertices, corners);
  if (!(length > NoAreaShare * extent * extent)) return {{0, 0, 0}, 0};
  const Point3 unit{n.x / length, n.y / length, n.z / length};
  Point3 sum{0, 0, 0};
  for (uint32_t c : corners) sum = {sum.x + vertices[c].x, sum.y + vertices[c].y, sum.z + vertices[c].z};
  const double count = static_cast<double>(corners.size());
  return {unit, Dot(unit, {sum.x / count, sum.y / count, sum.z / count})};
}

double ThicknessOf(std::span<const Point3> vertices, std::span<const uint32_t> corners, const Plane& plane) {
  double most = 0;
  for (uint32_t c : corners) most = std::max(most, std::fabs(PlaneDistance(plane, vertices[c])));
  return most;
}

bool HasArea(const Plane& plane) { return plane.normal.x != 0 || plane.normal.y != 0 || plane.normal.z != 0; }

// A face's side, with the edge it lies on as an ordered key.
struct Side {
  uint32_t low, high;  // the end vertices, low < high
  uint32_t face, corner;
  bool Forward(const Polyhedron& solid) const { return solid.Face(face)[corner] == low; }
};

// Every side of every face that joins two different vertices, grouped by
// edge and, within an edge, in the order of the faces.
std::vector<Side> SortedSides(const Polyhedron& solid) {
  std::vector<Side> sides;
  sides.reserve(solid.faceVertices.size());
  for (size_t f = 0; f < solid.FaceCount(); ++f) {
    const std::span<const uint32_t> face = solid.Face(f);
    for (size_t k = 0; k < face.size(); ++k) {
      const uint32_t a = face[k], b = face[(k + 1) % face.size()];
      if (a == b) continue;
      sides.push_back({std::min(a, b), std::max(a, b), static_cast<uint32_t>(f), static_cast<uint32_t>(k)});
    }
  }
  std::sort(sides.begin(), sides.end(), [](const Side& a, const Side& b) {
    if (a.low != b.low) return a.low < b.low;
    if (a.high != b.high) return a.high < b.high;
    if (a.face != b.face) return a.face < b.face;
    return a.corner < b.corner;
  });
  return sides;
}

// Whether two sides on one edge belong to faces that continue each other in
// one plane across it: normals in one plane, and the faces on opposite sides
// of the edge. With normals that agree, the faces then run along the edge in
// opposite directions; with normals opposite, in the same direction.
bool ContinueInOnePlane(const Polyhedron& solid, const std::vector<Point3>& normals, const Side& s, const Side& t) {
  const Point3 a = normals[s.face], b = normals[t.face];
  if (Length(a) == 0 || Length(b) == 0 || !InOnePlane(a, b)) return false;
  return (Dot(a, b) > 0) != (s.Forward(solid) == t.Forward(solid));
}

std::vector<Point3> Normals(const Polyhedron& solid) {
  std::vector<Point3> normals(solid.FaceCount());
  for (size_t f = 0; f < solid.FaceCount(); ++f) {
    // The normal of a face of no area counts as none.
    normals[f] = HasArea(FacePlane(solid, f)) ? NewellNormal(solid, f) : Point3{0, 0, 0};
  }
  return normals;
}

uint32_t Find(std::vector<uint32_t>& parent, uint32_t a) {
  while (parent[a] != a) a = parent[a] = parent[parent[a]];
  return a;
}

// Which sides of the faces lie inside the polygon that faces in one plane
// make together (one entry for each entry of faceVertices), and for each
// face the lowest-numbered face of that polygon.
struct OnePlane {
  std::vector<uint8_t> sideInside;
  std::vector<uint32_t> group;
};

OnePlane JoinInOnePlane(const Polyhedron& solid, const std::vector<Point3>& normals) {
  const std::vector<Side> sides = SortedSides(solid);
  OnePlane out;
  out.sideInside.assign(solid.faceVertices.size(), 0);
  std::vector<uint32_t> parent(solid.FaceCount());
  std::iota(parent.begin(), parent.end(), 0);
  for (size_t s = 0; s < sides.size();) {
    size_t e = s + 1;
    while (e < sides.size() && sides[e].low == sides[s].low && sides[e].high == sides[s].high) ++e;
    for (size_t i = s; i < e; ++i)
      for (size_t j = i + 1; j < e; ++j)
        if (ContinueInOnePlane(solid, normals, sides[i], sides[j])) {
          out.sideInside[solid.faceStart[sides[i].face] + sides[i].corner] = 1;
          out.sideInside[solid.faceStart[sides[j].face] + sides[j].corner] = 1;
          const uint32_t a = Find(parent, sides[i].face), b = Find(parent, sides[j].face);
          parent[std::max(a, b)] = std::min(a, b);
        }
    s = e;
  }
  // Each root is the lowest face of its group, as unions keep the lower.
  out.group.resize(solid.FaceCount());
  for (uint32_t f = 0; f < solid.FaceCount(); ++f) out.group[f] = Find(parent, f);
  return out;
}

}  // namespace

Point3 NewellNormal(const Polyhedron& solid, size_t f) { return NewellOf(solid.vertices, solid.Face(f)); }

Plane FacePlane(const Polyhedron& solid, size_t f) { return PlaneOf(solid.vertices, solid.Face(f)); }

double PlaneDistance(const Plane& plane, Point3 p) { return Dot(plane.normal, p) - plane.offset; }

double SolidSize(const Polyhedron& solid) { return ExtentOf(solid.vertices, solid.faceVertices); }

bool IsPlanar(const Polyhedron& solid, size_t f, double size) {
  const Plane plane = FacePlane(solid, f);
  return HasArea(plane) && ThicknessOf(solid.vertices, solid.Face(f), plane) <= PlanarTolerance * size;
}

bool InOnePlane(Point3 a, Point3 b) {
  static const double limit = std::sin(OnePlaneDegrees * std::numbers::pi / 180.0);
  return Length(Cross(a, b)) <= limit * Length(a) * Length(b);
}

std::vector<std::array<uint32_t, 3>> SplitIntoTriangles(const Polyhedron& solid, size_t f) {
  const std::span<const uint32_t> face = solid.Face(f);
  std::vector<std::array<uint32_t, 3>> triangles;
  if (face.size() < 3) return triangles;
  if (face.size() == 3) return {{face[0], face[1], face[2]}};
  // Seen along the normal's largest component, the corners run
  // counter-clockwise in (u, v) when `turn` is 1.
  const Point3 n = NewellNormal(solid, f);
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  const int axis = az >= ax && az >= ay ? 2 : (ax >= ay ? 0 : 1);
  const double along = axis == 0 ? n.x : (axis == 1 ? n.y : n.z);
  const double turn = along < 0 ? -1.0 : 1.0;
  struct UV {
    double u, v;
  };
  std::vector<UV> at(face.size());
  for (size_t k = 0; k < face.size(); ++k) {
    const Point3 p = solid.vertices[face[k]];
    at[k] = axis == 0 ? UV{p.y, p.z} : (axis == 1 ? UV{p.z, p.x} : UV{p.x, p.y});
  }
  const auto cross = [&](size_t a, size_t b, size_t c) {
    return turn * ((at[b].u - at[a].u) * (at[c].v - at[a].v) - (at[b].v - at[a].v) * (at[c].u - at[a].u));
  };
  std::vector<size_t> left(face.size());
  std::iota(left.begin(), left.end(), 0);
  size_t i = 0;
  while (left.size() > 3) {
    const size_t m = left.size();
    bool clipped = false;
    // Look for an ear from where the last one was cut, once round.
    for (size_t tries = 0; tries < m && !clipped; ++tries, i = (i + 1) % m) {
      const size_t a = left[(i + m - 1) % m], b = left[i], c = left[(i + 1) % m];
      if (!(cross(a, b, c) > 0)) continue;
      bool empty = true;
      for (size_t j : left) {
        if (j == a || j == b || j == c) continue;
        const bool same = (at[j].u == at[a].u && at[j].v == at[a].v) || (at[j].u == at[b].u && at[j].v == at[b].v) ||
                          (at[j].u == at[c].u && at[j].v == at[c].v);
        if (!same && cross(a, b, j) >= 0 && cross(b, c, j) >= 0 && cross(c, a, j) >= 0) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      triangles.push_back({face[a], face[b], face[c]});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      if (i >= left.size()) i = 0;
    }
    if (!clipped) {
      // No ear: the face crosses itself or folds, as seen. Cut the corner
      // that turns most, so that every corner still ends in a triangle.
      size_t best = 0;
      double most = -INFINITY;
      for (size_t k = 0; k < m; ++k) {
        const double turning = cross(left[(k + m - 1) % m], left[k], left[(k + 1) % m]);
        if (turning > most) most = turning, best = k;
      }
      triangles.push_back({face[left[(best + m - 1) % m]], face[left[best]], face[left[(best + 1) % m]]});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
      i = best < left.size() ? best : 0;
    }
  }
  triangles.push_back({face[left[0]], face[left[1]], face[left[2]]});
  return triangles;
}

SolidEdges FindEdges(const Polyhedron& solid) {
  const std::vector<Side> sides = SortedSides(solid);
  const std::vector<Point3> normals = Normals(solid);
  // Each edge is the run of sides with one key; its first side is where the
  // faces first reach it.
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t s = 0; s < sides.size();) {
    size_t e = s + 1;
    while (e < sides.size() && sides[e].low == sides[s].low && sides[e].high == sides[s].high) ++e;
    runs.push_back({s, e});
    s = e;
  }
  std::sort(runs.begin(), runs.end(), [&](const auto& a, const auto& b) {
    const Side &x = sides[a.first], &y = sides[b.first];
    return x.face != y.face ? x.face < y.face : x.corner < y.corner;
  });
  SolidEdges edges;
  for (const auto& [s, e] : runs) {
    const Side& first = sides[s];
    const std::span<const uint32_t> face = solid.Face(first.face);
    const VertexPair pair{face[first.corner], face[(first.corner + 1) % face.size()]};
    if (e - s == 2 && ContinueInOnePlane(solid, normals, sides[s], sides[s + 1])) {
      edges.flat.push_back(pair);
      edges.flatSides.push_back(
          {FaceSide{sides[s].face, sides[s].corner}, FaceSide{sides[s + 1].face, sides[s + 1].corner}});
    } else {
      edges.drawn.push_back(pair);
    }
  }
  return edges;
}

std::vector<uint32_t> FacesInOnePlane(const Polyhedron& solid) { return JoinInOnePlane(solid, Normals(solid)).group; }

HidingFaces PrepareHidingFaces(const Polyhedron& solid) {
  HidingFaces out;
  out.size = SolidSize(solid);
  out.polygons.vertices = solid.vertices;
  const std::vector<Point3> normals = Normals(solid);
  const OnePlane joined = JoinInOnePlane(solid, normals);
  const std::vector<uint32_t>& group = joined.group;

  const auto addPolygon = [&](std::span<const uint32_t> corners, std::span<const uint8_t> inside, uint32_t face) {
    const Plane plane = PlaneOf(solid.vertices, corners);
    if (!HasArea(plane)) return;
    out.polygons.AddFace(corners);
    out.source.push_back(face);
    out.planes.push_back(plane);
    out.thickness.push_back(ThicknessOf(solid.vertices, corners, plane));
    out.sideInside.insert(out.sideInside.end(), inside.begin(), inside.end());
  };
  for (size_t f = 0; f < solid.FaceCount(); ++f) {
    const std::span<const uint32_t> face = solid.Face(f);
    const std::span<const uint8_t> inside(joined.sideInside.data() + solid.faceStart[f], face.size());
    if (normals[f] == Point3{0, 0, 0}) continue;
    if (IsPlanar(solid, f, out.size)) {
      addPolygon(face, inside, static_cast<uint32_t>(f));
      continue;
    }
    // A triangle's side is one of the face's sides, or else lies inside it.
    for (const std::array<uint32_t, 3>& t : SplitIntoTriangles(solid, f)) {
      uint8_t triangleInside[3];
      for (size_t k = 0; k < 3; ++k) {
        const uint32_t a = t[k], b = t[(k + 1) % 3];
        triangleInside[k] = 1;
        for (size_t j = 0; j < face.size(); ++j) {
          const uint32_t c = face[j], d = face[(j + 1) % face.size()];
          if ((a == c && b == d) || (a == d && b == c)) triangleInside[k] = inside[j];
        }
      }
      addPolygon(t, triangleInside, static_cast<uint32_t>(f));
    }
  }

  // A corner lies inside when no side of its group that lies outside ends
  // there.
  std::vector<std::pair<uint32_t, uint32_t>> edgeCorners;  // (group, vertex)
  for (size_t p = 0; p < out.polygons.FaceCount(); ++p) {
    const std::span<const uint32_t> corners = out.polygons.Face(p);
    const uint32_t g = group[out.source[p]];
    for (size_t k = 0; k < corners.size(); ++k)
      if (!out.sideInside[out.polygons.faceStart[p] + k]) {
        edgeCorners.push_back({g, corners[k]});
        edgeCorners.push_back({g, corners[(k + 1) % corners.size()]});
      }
  }
  std::sort(edgeCorners.begin(), edgeCorners.end());
  out.cornerInside.resize(out.polygons.faceVertices.size());
  for (size_t p = 0; p < out.polygons.FaceCount(); ++p) {
    const uint32_t g = group[out.source[p]];
    for (size_t k = out.polygons.faceStart[p]; k < out.polygons.faceStart[p + 1]; ++k)
      out.cornerInside[k] = !std::binary_search(edgeCorners.begin(), edgeCorners.end(),
                                                std::pair<uint32_t, uint32_t>{g, out.polygons.faceVertices[k]});
  }
  return out;
}

Polyhedron BlockPolyhedron() {
  Polyhedron block;
  for (int i = 1; i <= VertexCount; ++i) {
    const Vertex v = SolidVertex(i);
    block.vertices.push_back({v.x, v.y, v.z});
  }
  for (const Face& face : FaceTable) {
    uint32_t corners[FaceCornersMost];
    for (int k = 0; k < face.count; ++k) corners[k] = face.corners[k] - 1u;
    block.AddFace(std::span<const uint32_t>(corners, face.count));
  }
  return block;
}

std::vector<VertexPair> BlockEdges() {
  std::vector<VertexPair> edges;
  for (const Edge& e : EdgeTable) edges.push_back({e.from - 1u, e.to - 1u});
  return edges;
}
