#include "faces/faces.h"

#include <algorithm>
#include <bit>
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

// The sine of OnePlaneDegrees.
double OnePlaneSine() {
  static const double limit = std::sin(OnePlaneDegrees * std::numbers::pi / 180.0);
  return limit;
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

bool InOnePlane(Point3 a, Point3 b) { return Length(Cross(a, b)) <= OnePlaneSine() * Length(a) * Length(b); }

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

namespace {

// The normal by which edges tell faces in one plane: Newell's, or none for a
// face of no area, as FacePlane has it.
Point3 EdgeNormal(const Polyhedron& solid, uint32_t f) {
  const std::span<const uint32_t> corners = solid.Face(f);
  Point3 n;
  double extent;
  if (corners.size() == 3) {
    // A triangle, the most common face by far, without the loops: the same
    // sums in the same order.
    const Point3 a = solid.vertices[corners[0]], b = solid.vertices[corners[1]], c = solid.vertices[corners[2]];
    const Point3 cross = Cross(Sub(b, a), Sub(c, a));
    n = {0 + cross.x, 0 + cross.y, 0 + cross.z};
    const auto span = [](double p, double q, double r) {
      double lo = p, hi = p;
      if (q < lo) lo = q;
      if (q > hi) hi = q;
      if (r < lo) lo = r;
      if (r > hi) hi = r;
      return hi - lo;
    };
    extent = span(a.x, b.x, c.x);
    const double ey = span(a.y, b.y, c.y), ez = span(a.z, b.z, c.z);
    if (ey > extent) extent = ey;
    if (ez > extent) extent = ez;
  } else {
    n = NewellOf(solid.vertices, corners);
    extent = ExtentOf(solid.vertices, corners);
  }
  return Length(n) > NoAreaShare * extent * extent ? n : Point3{0, 0, 0};
}

// A side of a face in the bucket of its lower end vertex: its other end,
// its entry of faceVertices (whose order is the order of the faces and of
// the corners within each), whether it runs from the lower end, and its
// face's normal (EdgeNormal) with that normal's length, taken as the faces
// are gone through in their order, which keeps to the order of memory.
struct Bucketed {
  uint32_t high;
  uint32_t entry : 31;
  uint32_t forward : 1;
  Point3 normal;
  double length;
};

// How many sides a slice of the buckets holds at most (a vertex with more
// makes a slice of its own): 5 MB of them at a time.
constexpr size_t SliceSides = size_t{1} << 17;

void Mark(std::vector<uint64_t>& bits, size_t c) { bits[c / 64] |= uint64_t{1} << (c % 64); }

// The face whose sides entry c of faceVertices begins.
FaceSide SideOf(const Polyhedron& solid, uint32_t c) {
  const auto f = static_cast<uint32_t>(std::upper_bound(solid.faceStart.begin(), solid.faceStart.end(), c) -
                                       solid.faceStart.begin() - 1);
  return {f, c - solid.faceStart[f]};
}

}  // namespace

void FindEdges(const Polyhedron& solid, SolidEdges& edges, DrawnSides& drawn) {
  edges = SolidEdges{};
  drawn = DrawnSides{};
  const size_t vertices = solid.vertices.size(), entries = solid.faceVertices.size();
  const uint32_t faces = static_cast<uint32_t>(solid.FaceCount());
  // Each side goes to the bucket of its lower end: bucket v holds the sides
  // start[v] .. start[v + 1] of all, in order of v. Faces are taken in
  // groups whose vertex numbers span `groupLow` .. `groupHigh`: files keep
  // neighbouring faces near one another and number their vertices by first
  // use, so a group meets few slices of the buckets, and the others pass it
  // by.
  constexpr uint32_t Group = 256;
  const uint32_t groups = (faces + Group - 1) / Group;
  std::vector<uint32_t> start(vertices + 1, 0), groupLow(groups, UINT32_MAX), groupHigh(groups, 0);
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t fromFace = g * Group, toFace = std::min(faces, fromFace + Group);
    for (uint32_t f = fromFace; f < toFace; ++f) {
      const uint32_t first = solid.faceStart[f], end = solid.faceStart[f + 1];
      for (uint32_t c = first; c < end; ++c) {
        const uint32_t a = solid.faceVertices[c], b = solid.faceVertices[c + 1 < end ? c + 1 : first];
        groupLow[g] = std::min(groupLow[g], a);
        groupHigh[g] = std::max(groupHigh[g], a);
        if (a != b) ++start[std::min(a, b) + 1];
      }
    }
  }
  for (size_t v = 0; v < vertices; ++v) start[v + 1] += start[v];

  drawn.bits.assign((entries + 63) / 64, 0);
  struct Flat {
    uint32_t entry, other;  // the first side's and the second's
  };
  std::vector<Flat> flats;
  std::vector<Bucketed> slice;
  std::vector<uint32_t> fill;
  for (size_t v0 = 0; v0 < vertices;) {
    size_t v1 = v0 + 1;
    while (v1 < vertices && start[v1 + 1] - start[v0] <= SliceSides) ++v1;
    const uint32_t base = start[v0];
    slice.resize(start[v1] - base);
    fill.assign(start.begin() + static_cast<std::ptrdiff_t>(v0), start.begin() + static_cast<std::ptrdiff_t>(v1));
    for (uint32_t g = 0; g < groups; ++g) {
      if (groupHigh[g] < v0 || groupLow[g] >= v1) continue;
      for (uint32_t f = g * Group; f < std::min(faces, g * Group + Group); ++f) {
        const uint32_t first = solid.faceStart[f], end = solid.faceStart[f + 1];
        bool known = false;
        Point3 normal{0, 0, 0};
        double length = 0;
        for (uint32_t c = first; c < end; ++c) {
          const uint32_t a = solid.faceVertices[c], b = solid.faceVertices[c + 1 < end ? c + 1 : first];
          const uint32_t low = std::min(a, b);
          if (a == b || low < v0 || low >= v1) continue;
          if (!known) normal = EdgeNormal(solid, f), length = Length(normal), known = true;
          slice[fill[low - v0]++ - base] = Bucketed{std::max(a, b), c, a == low, normal, length};
        }
      }
    }
    for (size_t v = v0; v < v1; ++v) {
      const auto bucket = slice.begin() + (start[v] - base), bucketEnd = slice.begin() + (start[v + 1] - base);
      // A bucket holds a few sides: sorted by insertion.
      for (auto i = bucket + 1; i < bucketEnd; ++i) {
        const Bucketed side = *i;
        auto j = i;
        for (; j != bucket && (j[-1].high > side.high || (j[-1].high == side.high && j[-1].entry > side.entry)); --j)
          *j = j[-1];
        *j = side;
      }
      for (auto run = bucket; run != bucketEnd;) {
        auto runEnd = run + 1;
        while (runEnd != bucketEnd && runEnd->high == run->high) ++runEnd;
        bool flat = false;
        if (runEnd - run == 2) {
          const Bucketed& s = run[0];
          const Bucketed& t = run[1];
          // InOnePlane, with the lengths known; then the faces on opposite
          // sides of the edge.
          if (s.length != 0 && t.length != 0 &&
              Length(Cross(s.normal, t.normal)) <= OnePlaneSine() * s.length * t.length)
            flat = (Dot(s.normal, t.normal) > 0) != (s.forward == t.forward);
          if (flat) flats.push_back({s.entry, t.entry});
        }
        if (!flat) {
          Mark(drawn.bits, run->entry);
          ++drawn.count;
        }
        run = runEnd;
      }
    }
    v0 = v1;
  }
  slice = {};
  fill = {};
  start = {};
  // The flat edges in the order of their first sides.
  std::sort(flats.begin(), flats.end(), [](const Flat& a, const Flat& b) { return a.entry < b.entry; });
  edges.flat.reserve(flats.size());
  edges.flatSides.reserve(flats.size());
  for (const Flat& f : flats) {
    const FaceSide first = SideOf(solid, f.entry);
    const std::span<const uint32_t> face = solid.Face(first.face);
    edges.flat.push_back({face[first.corner], face[(first.corner + 1) % face.size()]});
    edges.flatSides.push_back({first, SideOf(solid, f.other)});
  }
}

SolidEdges FindEdges(const Polyhedron& solid) {
  SolidEdges edges;
  DrawnSides drawn;
  FindEdges(solid, edges, drawn);
  edges.drawn.reserve(drawn.count);
  ForEachDrawnEdge(solid, drawn, [&](uint32_t from, uint32_t to) { edges.drawn.push_back({from, to}); });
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
