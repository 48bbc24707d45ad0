#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "draw/draw.h"
#include "faces/faces.h"
#include "fit/fit.h"
#include "projection/projection.h"
#include "projection/seen_edges.h"
#include "projection/transforms.h"

namespace {

// The 1.0 in column 3 lets the 3 x 3 plane reflections act on (u, v, 1).
// `w`: the central view's w' of each vertex, or null. False when the points
// could not be placed, and nothing was drawn.
bool PlaceAndDraw(PointSet p, const Sight& sight, ScreenPoints& sp, const Real* w = nullptr) {
  for (int i = 1; i <= VertexCount; ++i) Elem(p, i, 3) = 1.0;
  PicturePoints at{};
  if (!PlacePictorial(p, sp, at)) return false;
  DrawSeenEdges(sp, at, w, sight.mode, sight.eye);
  return true;
}

void PlaceAndDraw(PointSet p, const Sight& sight) {
  ScreenPoints sp{};
  PlaceAndDraw(p, sight, sp);
}

// A parallel view: `set` sets its elements in a cleared 4 x 4 Transform,
// by which the points are multiplied, then placed and drawn.
template <class Set>
void ParallelView(PointSet p, const Sight& sight, Set set) {
  Transform t;
  AllocMatrix(t, 4, 4);
  if (!t) return;
  ClearTransform(t);
  set(t);
  MultiplyMatrix(p, VertexCount, t, 4, 4);
  PlaceAndDraw(p, sight);
  FreeMatrix(t, 4, 4);
}

// Column 4 comes last, so columns 1 to 3 are divided by the row's w'.
void PerspectiveDivide(PointSet p) {
  for (int i = 1; i <= VertexCount; ++i)
    for (int j = 1; j <= 4; ++j) Elem(p, i, j) = Elem(p, i, j) / Elem(p, i, 4);
}

}  // namespace

void SetIsometricTransform(Transform t) {
  Elem(t, 1, 1) = 1.0 / std::sqrt(2.0);
  Elem(t, 3, 1) = 1.0 / std::sqrt(2.0);
  Elem(t, 1, 2) = (1.0 / std::sqrt(2.0)) * (1.0 / std::sqrt(3.0));
  Elem(t, 2, 2) = std::sqrt(2.0 / 3.0);
  Elem(t, 3, 2) = -((1.0 / std::sqrt(3.0)) * (1.0 / std::sqrt(2.0)));
  Elem(t, 4, 4) = 1.0;
}

void SetDimetricTransform(Transform t) {
  const Real xAxis = 7.0 / 180.0 * std::numbers::pi, zAxis = 42.0 / 180.0 * std::numbers::pi;
  Elem(t, 1, 1) = std::cos(xAxis);
  Elem(t, 1, 2) = std::sin(xAxis);
  Elem(t, 2, 2) = 1.0;
  Elem(t, 3, 1) = 0.5 * std::cos(zAxis);
  Elem(t, 3, 2) = -(0.5 * std::sin(zAxis));
  Elem(t, 4, 4) = 1.0;
}

void SetObliqueTransform(Transform t, Real angle, Real ratio) {
  // Degrees to radians as (degrees / 180) pi: 45 degrees, a quarter of 180
  // exactly, gives the very pi / 4 of the menu's oblique views.
  const Real radians = angle / 180.0 * std::numbers::pi;
  Elem(t, 1, 1) = 1.0;
  Elem(t, 3, 1) = std::cos(radians) * ratio;
  Elem(t, 2, 2) = 1.0;
  Elem(t, 3, 2) = std::sin(radians) * ratio;
  Elem(t, 4, 4) = 1.0;
}

void SetCentralTransform(Transform t, Real x, Real y, Real z) {
  Elem(t, 1, 1) = 1.0;
  Elem(t, 2, 2) = 1.0;
  Elem(t, 3, 4) = 1.0 / z;
  Elem(t, 3, 1) = x / z;
  Elem(t, 3, 2) = y / z;
  Elem(t, 4, 4) = 1.0;
}

void IsometricView(PointSet p, const Sight& sight) {
  ParallelView(p, sight, [](Transform t) { SetIsometricTransform(t); });
}

void DimetricView(PointSet p, const Sight& sight) {
  ParallelView(p, sight, [](Transform t) { SetDimetricTransform(t); });
}

void ObliqueView(PointSet p, Real angle, Real ratio, const Sight& sight) {
  ParallelView(p, sight, [=](Transform t) { SetObliqueTransform(t, angle, ratio); });
}

void ObliqueView(PointSet p, Real k, const Sight& sight) { ObliqueView(p, 45.0, k, sight); }

namespace {

// The central view; with `construction`, its construction over it unless
// the centre stands level with the solid. True unless the construction was
// asked for and left out.
bool Central(PointSet p, Real x, Real y, Real z, const Sight& sight, bool construction) {
  // The edges along z, known by their ends before the projection moves
  // them (the same x and y, another z), and the end of each nearer the
  // principal point in the picture: the one farther along z from a centre
  // in front (Z > 0), as the picture of a point runs towards the principal
  // point while its z grows; the one nearer in z from a centre behind the
  // solid, where it runs away from it.
  std::array<uint8_t, EdgeCount> nearEnd{};
  for (size_t k = 0; k < EdgeTable.size(); ++k) {
    const uint8_t f = EdgeTable[k].from, e = EdgeTable[k].to;
    if (Elem(p, f, 1) != Elem(p, e, 1) || Elem(p, f, 2) != Elem(p, e, 2) || Elem(p, f, 3) == Elem(p, e, 3)) continue;
    nearEnd[k] = (Elem(p, f, 3) > Elem(p, e, 3)) == (z > 0.0) ? f : e;
  }
  Transform t;
  AllocMatrix(t, 4, 4);
  if (!t) return true;
  ClearTransform(t);
  SetCentralTransform(t, x, y, z);
  MultiplyMatrix(p, VertexCount, t, 4, 4);
  Real w[VertexCount];
  bool level = false;
  for (int i = 1; i <= VertexCount; ++i) {
    w[i - 1] = Elem(p, i, 4);
    level = level || !(w[i - 1] > 0.0);
  }
  PerspectiveDivide(p);
  // From a centre level with the solid, what is in front means nothing,
  // and the lines along z pass through infinity.
  ScreenPoints sp{};
  const bool placed = PlaceAndDraw(p, level ? Sight{} : sight, sp, w);
  if (construction && placed && !level) DrawConstruction(p, sp, nearEnd, x, y);
  FreeMatrix(t, 4, 4);
  return !(construction && level);
}

}  // namespace

void CentralView(PointSet p, Real x, Real y, Real z, const Sight& sight) { Central(p, x, y, z, sight, false); }

bool CentralView(PointSet p, Real x, Real y, Real z, const Sight& sight, bool construction) {
  return Central(p, x, y, z, sight, construction);
}

bool CentreLevelWithBlock(Real z) { return CentreLevelWithSolid(BlockPolyhedron(), z); }

std::string CentreRefusal(Real x, Real y, Real z) {
  if (z == 0.0) return CentreZeroWords;
  // The same steps as CentralView, on a point set and a transform of our
  // own that need no heap.
  Real pointRows[VertexCount][4];
  Real* pointTable[VertexCount];
  Real transformRows[4][4] = {};
  Real* transformTable[4];
  for (int i = 0; i < VertexCount; ++i) pointTable[i] = pointRows[i];
  for (int i = 0; i < 4; ++i) transformTable[i] = transformRows[i];
  const PointSet p = pointTable;
  const Transform t = transformTable;
  for (int i = 1; i <= VertexCount; ++i) {
    const Vertex v = SolidVertex(i);
    Elem(p, i, 1) = v.x;
    Elem(p, i, 2) = v.y;
    Elem(p, i, 3) = v.z;
    Elem(p, i, 4) = 1.0;
  }
  SetCentralTransform(t, x, y, z);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      if (!std::isfinite(Elem(t, i, j))) return CentreOverflowWords;
  MultiplyMatrix(p, VertexCount, t, 4, 4);
  for (int i = 1; i <= VertexCount; ++i) {
    if (Elem(p, i, 4) == 0.0) return CentreInfinityWords;
    // A divisor that overflowed would leave w' / w' undefined in column 4.
    if (!std::isfinite(Elem(p, i, 4))) return CentreOverflowWords;
  }
  PerspectiveDivide(p);
  Real minU = Elem(p, 1, 1), maxU = minU, minV = Elem(p, 1, 2), maxV = minV;
  for (int i = 1; i <= VertexCount; ++i) {
    const Real u = Elem(p, i, 1), v = Elem(p, i, 2);
    if (!std::isfinite(u) || !std::isfinite(v)) return CentreOverflowWords;
    minU = std::fmin(minU, u), maxU = std::fmax(maxU, u);
    minV = std::fmin(minV, v), maxV = std::fmax(maxV, v);
  }
  const Real width = maxU - minU, height = maxV - minV;
  if (!std::isfinite(width) || !std::isfinite(height)) return CentreTooLargeWords;
  if (width == 0.0 || height == 0.0) return CentreEdgeOnWords;
  if (!std::isfinite(LargestRoom / width) || !std::isfinite(LargestRoom / height)) return CentreTooSmallWords;
  return {};
}
