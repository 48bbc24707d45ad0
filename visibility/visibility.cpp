#include "visibility/visibility.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "visibility/grid.h"

namespace {

Point3 Sub(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Cross(Point3 a, Point3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(Point3 a) { return std::sqrt(Dot(a, a)); }
Point3 At(Point3 a, Point3 b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}
double Coordinate(Point3 p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

// A point of a picture plane.
struct Flat {
  double x, y;
};
double Cross2(Flat a, Flat b) { return a.x * b.y - a.y * b.x; }
Flat Sub2(Flat a, Flat b) { return {a.x - b.x, a.y - b.y}; }
double Dot2(Flat a, Flat b) { return a.x * b.x + a.y * b.y; }

// The picture that the eye makes of space: the points along one sight line
// go to one point of a plane perpendicular to the axis `k` (the x, y or z
// axis). Parallel: along the eye's direction onto a plane of the axis along
// which it runs most, an affine map that keeps the principal and isometric
// pictures of whole numbers exact. Central: through the eye onto the plane
// at distance 1 from it, for a solid that lies on one side of the plane
// through the eye perpendicular to the axis.
struct Sight {
  bool central = false;
  int k = 2, i = 0, j = 1;
  Point3 eye{0, 0, 0};
  double ri = 0, rj = 0;  // parallel: the eye's direction, d_i / d_k and d_j / d_k
  double sign = 1;        // central: the sign of p_k - eye_k over the solid

  Flat Project(Point3 p) const {
    const double pk = Coordinate(p, k);
    if (!central) return {Coordinate(p, i) - pk * ri, Coordinate(p, j) - pk * rj};
    const double depth = pk - Coordinate(eye, k);
    return {(Coordinate(p, i) - Coordinate(eye, i)) / depth, (Coordinate(p, j) - Coordinate(eye, j)) / depth};
  }
  // The weight by which a picture point is divided: the point at t of a
  // segment lies at the parameter t w1 / ((1 - t) w0 + t w1) of its picture.
  double Weight(Point3 p) const { return central ? (Coordinate(p, k) - Coordinate(eye, k)) * sign : 1.0; }
};

void SetAxis(Sight& sight, int k) {
  sight.k = k;
  sight.i = (k + 1) % 3;
  sight.j = (k + 2) % 3;
}

// The sight of `eye` for the points `used` of a solid of size `size`, or none
// when a central eye has no plane of an axis with the solid on one side.
std::optional<Sight> SightFor(const Eye& eye, std::span<const Point3> vertices, std::span<const uint32_t> used,
                              std::span<const VertexPair> edges, double size) {
  Sight sight;
  if (eye.kind == Eye::Kind::Parallel) {
    const Point3 d = eye.at;
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (!(ax > 0 || ay > 0 || az > 0)) return std::nullopt;
    SetAxis(sight, az >= ax && az >= ay ? 2 : (ax >= ay ? 0 : 1));
    sight.ri = Coordinate(d, sight.i) / Coordinate(d, sight.k);
    sight.rj = Coordinate(d, sight.j) / Coordinate(d, sight.k);
    return sight;
  }
  sight.central = true;
  sight.eye = eye.at;
  const double margin = VisibilityTolerance * size;
  double best = 0;
  int bestAxis = -1;
  for (int axis = 2; axis >= 0; --axis) {
    double lo = INFINITY, hi = -INFINITY;
    const auto take = [&](uint32_t v) {
      const double d = Coordinate(vertices[v], axis) - Coordinate(eye.at, axis);
      lo = std::min(lo, d), hi = std::max(hi, d);
    };
    for (uint32_t v : used) take(v);
    for (const VertexPair& e : edges) take(e.from), take(e.to);
    const double nearest = lo > margin ? lo : (hi < -margin ? -hi : 0);
    if (nearest > best) best = nearest, bestAxis = axis, sight.sign = lo > margin ? 1 : -1;
  }
  if (bestAxis < 0) return std::nullopt;
  SetAxis(sight, bestAxis);
  return sight;
}

// The square of the distance of p from the segment a-b.
double SegmentDistance2(Flat p, Flat a, Flat b) {
  const Flat ab = Sub2(b, a), ap = Sub2(p, a);
  const double length2 = Dot2(ab, ab);
  const double s = length2 > 0 ? std::clamp(Dot2(ap, ab) / length2, 0.0, 1.0) : 0.0;
  const Flat off{ap.x - s * ab.x, ap.y - s * ab.y};
  return Dot2(off, off);
}

// A polygon that hides, as the picture shows it.
struct Hider {
  bool usable = false;  // false when seen edge on
  double sign = 1;      // the side of its plane on which the eye is
  double depth = 0;     // how far beyond its plane a point must be to be hidden
  Box box{1, 1, 0, 0};
};

struct Scene {
  const HidingFaces* faces;
  Sight sight;
  std::vector<Flat> corners;  // the picture of each entry of faces->polygons.faceVertices
  std::vector<Hider> hiders;
  double pictureTolerance = 0, lengthTolerance = 0;
};

// Whether the picture point x lies inside polygon p, as hiding counts it:
// near a corner, if the corner lies inside; else near a side, if every side
// it is near lies inside; else strictly inside by the even-odd rule.
bool Inside(const Scene& scene, size_t p, Flat x) {
  const HidingFaces& faces = *scene.faces;
  const size_t first = faces.polygons.faceStart[p], end = faces.polygons.faceStart[p + 1];
  const double near2 = scene.pictureTolerance * scene.pictureTolerance;
  for (size_t c = first; c < end; ++c) {
    const Flat q = Sub2(x, scene.corners[c]);
    if (Dot2(q, q) <= near2) return faces.cornerInside[c] != 0;
  }
  bool nearSide = false;
  for (size_t c = first; c < end; ++c) {
    const Flat a = scene.corners[c], b = scene.corners[c + 1 < end ? c + 1 : first];
    if (SegmentDistance2(x, a, b) <= near2) {
      if (!faces.sideInside[c]) return false;
      nearSide = true;
    }
  }
  if (nearSide) return true;
  bool in = false;
  for (size_t c = first; c < end; ++c) {
    const Flat a = scene.corners[c], b = scene.corners[c + 1 < end ? c + 1 : first];
    if ((a.y > x.y) != (b.y > x.y) && x.x < a.x + (b.x - a.x) * (x.y - a.y) / (b.y - a.y)) in = !in;
  }
  return in;
}

bool Meets(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// The parameters at which the picture of the edge a -> b (of length > 0)
// meets polygon p's sides or passes a corner: where its inside may change.
// False, with nothing added, when the polygon lies wholly on one side of the
// edge's line, which it then cannot meet.
bool Crossings(const Scene& scene, size_t p, Flat a, Flat b, std::vector<double>& distances,
               std::vector<double>& taus) {
  const size_t first = scene.faces->polygons.faceStart[p], end = scene.faces->polygons.faceStart[p + 1];
  const Flat e = Sub2(b, a);
  const double length2 = Dot2(e, e), length = std::sqrt(length2);
  const double near = scene.pictureTolerance;
  // Signed distances of the corners from the edge's line.
  distances.clear();
  bool left = false, right = false;
  for (size_t c = first; c < end; ++c) {
    const double d = Cross2(e, Sub2(scene.corners[c], a)) / length;
    distances.push_back(d);
    left = left || d >= -near;
    right = right || d <= near;
  }
  if (!left || !right) return false;
  for (size_t c = first; c < end; ++c) {
    const size_t next = c + 1 < end ? c + 1 : first;
    const Flat u = scene.corners[c], v = scene.corners[next];
    const double du = distances[c - first], dv = distances[next - first];
    if (std::fabs(du) <= near) taus.push_back(Dot2(Sub2(u, a), e) / length2);
    if ((du > near && dv < -near) || (du < -near && dv > near)) {
      const double s = du / (du - dv);
      const Flat x{u.x + s * (v.x - u.x), u.y + s * (v.y - u.y)};
      taus.push_back(Dot2(Sub2(x, a), e) / length2);
    }
  }
  return true;
}

// The pieces of one edge from its hidden intervals, each [t0, t1] in [0, 1]:
// their union, the gaps visible, and pieces shorter than `shortest` (in t)
// dropped with their neighbours joined.
void AddPieces(std::vector<std::pair<double, double>>& hidden, double shortest, EdgePieces& out) {
  std::sort(hidden.begin(), hidden.end());
  std::vector<Piece> pieces;
  double at = 0;
  for (const auto& [t0, t1] : hidden) {
    if (!pieces.empty() && pieces.back().kind == PieceKind::Hidden && t0 <= pieces.back().t1) {
      pieces.back().t1 = std::max(pieces.back().t1, t1);
      at = pieces.back().t1;
      continue;
    }
    if (t0 > at) pieces.push_back({at, t0, PieceKind::Visible});
    pieces.push_back({std::max(at, t0), t1, PieceKind::Hidden});
    at = t1;
  }
  if (at < 1 || pieces.empty()) pieces.push_back({at, 1, PieceKind::Visible});
  while (pieces.size() > 1) {
    size_t m = 0;
    for (size_t k = 1; k < pieces.size(); ++k)
      if (pieces[k].t1 - pieces[k].t0 < pieces[m].t1 - pieces[m].t0) m = k;
    if (!(pieces[m].t1 - pieces[m].t0 < shortest)) break;
    if (m == 0) {
      pieces[1].t0 = pieces[0].t0;
      pieces.erase(pieces.begin());
    } else if (m + 1 == pieces.size()) {
      pieces[m - 1].t1 = pieces[m].t1;
      pieces.pop_back();
    } else {
      pieces[m - 1].t1 = pieces[m + 1].t1;
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(m),
                   pieces.begin() + static_cast<std::ptrdiff_t>(m + 2));
    }
  }
  pieces.front().t0 = 0;
  pieces.back().t1 = 1;
  out.pieces.insert(out.pieces.end(), pieces.begin(), pieces.end());
  out.start.push_back(static_cast<uint32_t>(out.pieces.size()));
}

EdgePieces AllVisible(size_t count) {
  EdgePieces out;
  for (size_t e = 0; e < count; ++e) {
    out.pieces.push_back({0, 1, PieceKind::Visible});
    out.start.push_back(static_cast<uint32_t>(out.pieces.size()));
  }
  return out;
}

}  // namespace

Eye ParallelEye(Point3 towardsEye) { return {Eye::Kind::Parallel, towardsEye}; }
Eye CentralEye(Point3 eye) { return {Eye::Kind::Central, eye}; }

Eye EyeXY() { return ParallelEye({0, 0, -1}); }
Eye EyeZY() { return ParallelEye({-1, 0, 0}); }
Eye EyeXZ() { return ParallelEye({0, -1, 0}); }
Eye EyeIsometric() { return ParallelEye({-1, 1, 1}); }

Eye EyeDimetric() {
  const double degree = std::numbers::pi / 180;
  const Point3 gradientU{std::cos(7 * degree), 0, std::cos(42 * degree) / 2};
  const Point3 gradientV{std::sin(7 * degree), 1, -std::sin(42 * degree) / 2};
  Point3 d = Cross(gradientU, gradientV);
  if (d.y < 0) d = {-d.x, -d.y, -d.z};
  return ParallelEye(d);
}

Eye EyeOblique(double angle, double ratio) {
  return ParallelEye({std::cos(angle) * ratio, std::sin(angle) * ratio, -1});
}

Eye EyeCentral(double x, double y, double z) { return CentralEye({x, y, -z}); }

bool CentreLevelWithSolid(const Polyhedron& solid, double z) {
  if (z == 0) return true;
  const double inverse = 1.0 / z;
  for (uint32_t v : solid.faceVertices)
    if (!(solid.vertices[v].z * inverse + 1.0 > 0)) return true;
  return false;
}

EdgePieces ClassifyEdges(const Polyhedron& solid, std::span<const VertexPair> edges, const Eye& eye) {
  return ClassifyEdges(PrepareHidingFaces(solid), edges, eye);
}

EdgePieces ClassifyEdges(const HidingFaces& faces, std::span<const VertexPair> edges, const Eye& eye,
                         FaceSearch search) {
  const Polyhedron& polygons = faces.polygons;
  const std::span<const Point3> vertices = polygons.vertices;
  if (!(faces.size > 0)) return AllVisible(edges.size());
  const std::optional<Sight> found = SightFor(eye, vertices, polygons.faceVertices, edges, faces.size);
  if (!found) return AllVisible(edges.size());

  Scene scene;
  scene.faces = &faces;
  scene.sight = *found;
  const Sight& sight = scene.sight;
  scene.lengthTolerance = VisibilityTolerance * faces.size;
  scene.corners.resize(polygons.faceVertices.size());
  Box extent{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (size_t c = 0; c < polygons.faceVertices.size(); ++c) {
    const Flat q = scene.corners[c] = sight.Project(vertices[polygons.faceVertices[c]]);
    extent = {std::min(extent.x0, q.x), std::min(extent.y0, q.y), std::max(extent.x1, q.x), std::max(extent.y1, q.y)};
  }
  scene.pictureTolerance =
      polygons.faceVertices.empty() ? 0 : VisibilityTolerance * std::max(extent.x1 - extent.x0, extent.y1 - extent.y0);

  scene.hiders.resize(polygons.FaceCount());
  std::vector<Box> boxes(polygons.FaceCount(), Box{1, 1, 0, 0});
  const double dLength = sight.central ? 0 : Length(eye.at);
  for (size_t p = 0; p < polygons.FaceCount(); ++p) {
    Hider& h = scene.hiders[p];
    const Plane& plane = faces.planes[p];
    // The eye's side of the plane, and whether the eye sees it edge on.
    const double side = sight.central ? PlaneDistance(plane, eye.at) : Dot(plane.normal, eye.at);
    h.usable =
        sight.central ? std::fabs(side) > scene.lengthTolerance : std::fabs(side) > VisibilityTolerance * dLength;
    if (!h.usable) continue;
    h.sign = side > 0 ? 1 : -1;
    h.depth = scene.lengthTolerance + faces.thickness[p];
    Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (size_t c = polygons.faceStart[p]; c < polygons.faceStart[p + 1]; ++c) {
      const Flat q = scene.corners[c];
      b = {std::min(b.x0, q.x), std::min(b.y0, q.y), std::max(b.x1, q.x), std::max(b.y1, q.y)};
    }
    h.box = boxes[p] = b;
  }
  Grid grid;
  if (search == FaceSearch::Grid) grid = BuildGrid(boxes);
  std::vector<uint32_t> seen(polygons.FaceCount(), 0), candidates;

  EdgePieces out;
  out.pieces.reserve(edges.size());
  out.start.reserve(edges.size() + 1);
  std::vector<std::pair<double, double>> hidden;
  std::vector<double> cuts, distances;
  for (size_t e = 0; e < edges.size(); ++e) {
    const Point3 a = vertices[edges[e].from], b = vertices[edges[e].to];
    const Flat pa = sight.Project(a), pb = sight.Project(b);
    const double wa = sight.Weight(a), wb = sight.Weight(b);
    const double pictureLength = std::hypot(pb.x - pa.x, pb.y - pa.y);
    const double near = scene.pictureTolerance;
    const Box box{std::min(pa.x, pb.x) - near, std::min(pa.y, pb.y) - near, std::max(pa.x, pb.x) + near,
                  std::max(pa.y, pb.y) + near};
    candidates.clear();
    if (search == FaceSearch::Grid) {
      QueryGrid(grid, box, seen, static_cast<uint32_t>(e + 1), candidates);
    } else {
      for (uint32_t p = 0; p < polygons.FaceCount(); ++p) candidates.push_back(p);
    }
    hidden.clear();
    for (uint32_t p : candidates) {
      const Hider& h = scene.hiders[p];
      if (!h.usable || !Meets(h.box, box)) continue;
      // Where the edge lies beyond the plane, as seen from the eye, from
      // where it crosses the plane, so that an edge that ends on the plane
      // is hidden from that end on; an edge that lies within the tolerance
      // of the plane lies in it.
      const double ga = PlaneDistance(faces.planes[p], a) * h.sign, gb = PlaneDistance(faces.planes[p], b) * h.sign;
      const double d = h.depth;
      if (ga >= -d && gb >= -d) continue;
      double lo = 0, hi = 1;
      if ((ga > 0 && gb < 0) || (ga < 0 && gb > 0)) {
        const double t = std::clamp(ga / (ga - gb), 0.0, 1.0);
        (ga < 0 ? hi : lo) = t;
      }
      cuts.clear();
      cuts.push_back(lo);
      cuts.push_back(hi);
      if (pictureLength > near) {
        const size_t from = cuts.size();
        if (!Crossings(scene, p, pa, pb, distances, cuts)) continue;
        for (size_t k = from; k < cuts.size(); ++k) {
          const double tau = std::clamp(cuts[k], 0.0, 1.0);
          // Back from the picture's parameter to the edge's.
          cuts[k] = sight.central ? tau * wa / ((1 - tau) * wb + tau * wa) : tau;
        }
      }
      std::sort(cuts.begin(), cuts.end());
      for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const double t0 = std::max(cuts[k], lo), t1 = std::min(cuts[k + 1], hi);
        if (!(t1 > t0)) continue;
        if (Inside(scene, p, sight.Project(At(a, b, (t0 + t1) / 2)))) hidden.push_back({t0, t1});
      }
    }
    const double length = Length(Sub(b, a));
    AddPieces(hidden, length > 0 ? scene.lengthTolerance / length : INFINITY, out);
  }
  return out;
}

std::vector<VertexPair> Silhouettes(const Polyhedron& solid, const SolidEdges& edges, const Eye& eye) {
  std::vector<VertexPair> found;
  for (size_t i = 0; i < edges.flat.size(); ++i) {
    const Point3 u = solid.vertices[edges.flat[i].from], v = solid.vertices[edges.flat[i].to];
    const Point3 along = Sub(v, u);
    // The normal of the plane through the edge that the eye sees edge on: the
    // edge's line in the picture.
    const Point3 m = Cross(along, eye.kind == Eye::Kind::Parallel ? eye.at : Sub(eye.at, u));
    double side[2];
    bool strict = true;
    for (int s = 0; s < 2; ++s) {
      const FaceSide& fs = edges.flatSides[i][s];
      const std::span<const uint32_t> face = solid.Face(fs.face);
      const Point3 from = solid.vertices[face[fs.corner]], to = solid.vertices[face[(fs.corner + 1) % face.size()]];
      // Into the face from its side: the face lies to the left of its sides
      // seen from where its Newell normal points.
      const Point3 inward = Cross(NewellNormal(solid, fs.face), Sub(to, from));
      side[s] = Dot(m, inward);
      strict = strict && std::fabs(side[s]) > VisibilityTolerance * Length(m) * Length(inward);
    }
    if (strict && (side[0] > 0) == (side[1] > 0)) found.push_back(edges.flat[i]);
  }
  return found;
}

namespace {

// The picture of an edge: where its parameter t lies along the segment from
// p0 to p1 (tau), and back.
struct Line {
  Flat p0, p1;
  double w0, w1;
  double Tau(double t) const { return w0 == w1 ? t : t * w1 / ((1 - t) * w0 + t * w1); }
  double T(double tau) const { return w0 == w1 ? tau : tau * w0 / ((1 - tau) * w1 + tau * w0); }
  Flat At(double tau) const { return {p0.x + tau * (p1.x - p0.x), p0.y + tau * (p1.y - p0.y)}; }
};

// Clips tau to where lo <= f0 + tau f1 <= hi, within [t0, t1].
bool Clip(double f0, double f1, double lo, double hi, double& t0, double& t1) {
  if (f1 == 0) return f0 >= lo && f0 <= hi;
  double a = (lo - f0) / f1, b = (hi - f0) / f1;
  if (a > b) std::swap(a, b);
  t0 = std::max(t0, a), t1 = std::min(t1, b);
  return t0 <= t1;
}

struct Segment {
  Flat a, b;
  uint32_t edge;
};

}  // namespace

EdgePieces CoverHiddenByVisible(std::span<const PictureEdge> picture, const EdgePieces& pieces, double reach) {
  std::vector<Line> lines(picture.size());
  for (size_t e = 0; e < picture.size(); ++e)
    lines[e] = {{picture[e].x0, picture[e].y0}, {picture[e].x1, picture[e].y1}, picture[e].w0, picture[e].w1};
  std::vector<Segment> visible;
  std::vector<Box> boxes;
  for (size_t e = 0; e < pieces.EdgeCount() && e < lines.size(); ++e)
    for (const Piece& piece : pieces.Of(e)) {
      if (piece.kind != PieceKind::Visible) continue;
      const Line& line = lines[e];
      const Segment s{line.At(line.Tau(piece.t0)), line.At(line.Tau(piece.t1)), static_cast<uint32_t>(e)};
      if (s.a.x == s.b.x && s.a.y == s.b.y) continue;
      visible.push_back(s);
      boxes.push_back({std::min(s.a.x, s.b.x) - reach, std::min(s.a.y, s.b.y) - reach, std::max(s.a.x, s.b.x) + reach,
                       std::max(s.a.y, s.b.y) + reach});
    }
  const Grid grid = BuildGrid(boxes);
  std::vector<uint32_t> seen(visible.size(), 0), candidates;
  uint32_t mark = 0;

  EdgePieces out;
  std::vector<std::pair<double, double>> covered;
  for (size_t e = 0; e < pieces.EdgeCount(); ++e) {
    const size_t first = out.pieces.size();
    const auto add = [&](double t0, double t1, PieceKind kind) {
      if (!(t1 > t0)) return;
      if (out.pieces.size() > first && out.pieces.back().kind == kind)
        out.pieces.back().t1 = t1;
      else
        out.pieces.push_back({t0, t1, kind});
    };
    for (const Piece& piece : pieces.Of(e)) {
      if (piece.kind != PieceKind::Hidden || e >= lines.size()) {
        add(piece.t0, piece.t1, piece.kind);
        continue;
      }
      const Line& line = lines[e];
      const double tau0 = line.Tau(piece.t0), tau1 = line.Tau(piece.t1);
      const Flat h0 = line.At(tau0), h1 = line.At(tau1);
      const Flat direction = Sub2(line.p1, line.p0);
      const double length = std::hypot(h1.x - h0.x, h1.y - h0.y);
      candidates.clear();
      QueryGrid(grid, {std::min(h0.x, h1.x), std::min(h0.y, h1.y), std::max(h0.x, h1.x), std::max(h0.y, h1.y)}, seen,
                ++mark, candidates);
      covered.clear();
      for (uint32_t c : candidates) {
        const Segment& s = visible[c];
        if (s.edge == e) continue;
        const Flat along = Sub2(s.b, s.a);
        const double sLength = std::hypot(along.x, along.y);
        const Flat unit{along.x / sLength, along.y / sLength};
        // Along one line: over the visible piece's length the hidden one
        // parts from it by at most the band's width.
        if (length > 0 && std::fabs(Cross2(unit, Sub2(h1, h0))) / length * sLength > 2 * reach) continue;
        // The band: 0 <= along <= sLength, -reach <= across <= reach, both
        // linear in tau.
        const Flat r = Sub2(line.p0, s.a);
        double c0 = tau0, c1 = tau1;
        if (!Clip(Dot2(r, unit), Dot2(direction, unit), 0, sLength, c0, c1)) continue;
        if (!Clip(Cross2(unit, r), Cross2(unit, direction), -reach, reach, c0, c1)) continue;
        if (length > 0 && !(c1 > c0)) continue;
        covered.push_back({line.T(c0), line.T(c1)});
      }
      std::sort(covered.begin(), covered.end());
      double at = piece.t0;
      for (const auto& [c0, c1] : covered) {
        const double t0 = std::max(c0, piece.t0), t1 = std::min(c1, piece.t1);
        if (t1 <= at) continue;
        if (t0 > at) add(at, t0, PieceKind::Hidden);
        add(std::max(at, t0), t1, PieceKind::Covered);
        at = t1;
      }
      // A hidden piece of no length in the picture is covered whole or not
      // at all.
      if (length == 0 && !covered.empty()) {
        add(at, piece.t1, PieceKind::Covered);
        at = piece.t1;
      }
      add(at, piece.t1, PieceKind::Hidden);
    }
    out.start.push_back(static_cast<uint32_t>(out.pieces.size()));
  }
  return out;
}
