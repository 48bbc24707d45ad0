/*
 * Turns plane points into screen pixels, for the fixed 12-row sets and for views of any length.
 * Both paths negate columns through a diagonal 3 x 3 Transform taken from the heap, find the lower
 * corner of the mirrored points, then shift, scale and round each point. Mirroring has to come
 * first, because the corner is measured on the mirrored values. The wide path splits the work into
 * MirrorRows, ExtendBox and PlacePicture, so that all blocks can be gathered into one box before a
 * point is placed.
 */
#include <cmath>

#include "fit/fit.h"
#include "platform/graph/graph.h"

namespace {

// Sets every element of the 3 x 3 Transform `t` to diag(ux, vy, 1).
void SetReflection(Transform t, Real ux, Real vy) {
  Elem(t, 1, 1) = ux;
  Elem(t, 1, 2) = 0.0;
  Elem(t, 1, 3) = 0.0;
  Elem(t, 2, 1) = 0.0;
  Elem(t, 2, 2) = vy;
  Elem(t, 2, 3) = 0.0;
  Elem(t, 3, 1) = 0.0;
  Elem(t, 3, 2) = 0.0;
  Elem(t, 3, 3) = 1.0;
}

// Sets the 3 x 3 Transform diag(ux, vy, 1) and multiplies `p` by it.
bool Reflect(PointSet p, Real ux, Real vy) {
  Transform t;
  AllocMatrix(t, 3, 3);
  if (!t) return false;
  SetReflection(t, ux, vy);
  MultiplyMatrix(p, VertexCount, t, 3, 3);
  FreeMatrix(t, 3, 3);
  return true;
}

// Expects `p` already mirrored. With a finite `s` the smallest u lands exactly on x0 and the
// smallest v on y0, since the difference there is 0. Each position is stored before it is rounded,
// so after a failure `at` also holds the point that would not round.
bool Place(PointSet p, ScreenPoints& sp, Real s, Real x0, Real y0, PicturePoints& at) {
  Real umin, vmin;
  LowerCorner(p, umin, vmin);
  for (int i = 1; i <= VertexCount; ++i) {
    at[i - 1] = PicturePoint{(Elem(p, i, 1) - umin) * s + x0, (Elem(p, i, 2) - vmin) * s + y0};
    if (!RoundToScreen(at[i - 1].x, sp[i - 1].x)) return false;
    if (!RoundToScreen(at[i - 1].y, sp[i - 1].y)) return false;
  }
  return true;
}

// The halving is integer division: with GetMaxX() at 639 it gives 319, and the right-hand views
// start at 349.
Real FarX() { return static_cast<Real>(GetMaxX() / 2 + 30); }
Real FarY() { return static_cast<Real>(GetMaxY() / 2 + 30); }

constexpr Real Near = 30.0;

}  // namespace

bool ReflectY(PointSet p) { return Reflect(p, 1.0, -1.0); }
bool ReflectX(PointSet p) { return Reflect(p, -1.0, 1.0); }

void LowerCorner(PointSet p, Real& minX, Real& minY) {
  minX = Elem(p, 1, 1);
  minY = Elem(p, 1, 2);
  for (int i = 1; i <= VertexCount; ++i) {
    if (Elem(p, i, 1) < minX) minX = Elem(p, i, 1);
    if (Elem(p, i, 2) < minY) minY = Elem(p, i, 2);
  }
}

bool PlaceXY(PointSet p, ScreenPoints& sp, Real s, PicturePoints& at) {
  // The chain stops at the first failure. If ReflectX fails, v stays negated, and a second call on
  // the same `p` would turn it back.
  return ReflectY(p) && ReflectX(p) && Place(p, sp, s, Near, Near, at);
}

bool PlaceZY(PointSet p, ScreenPoints& sp, Real s, PicturePoints& at) {
  return ReflectY(p) && Place(p, sp, s, FarX(), Near, at);
}

bool PlaceXZ(PointSet p, ScreenPoints& sp, Real s, PicturePoints& at) {
  return ReflectX(p) && Place(p, sp, s, Near, FarY(), at);
}

bool PlacePictorial(PointSet p, ScreenPoints& sp, PicturePoints& at) {
  if (!ReflectY(p)) return false;
  Real s;
  PictorialScale(p, s);
  return Place(p, sp, s, FarX(), FarY(), at);
}

bool PlaceXY(PointSet p, ScreenPoints& sp, Real s) {
  PicturePoints at;
  return PlaceXY(p, sp, s, at);
}

bool PlaceZY(PointSet p, ScreenPoints& sp, Real s) {
  PicturePoints at;
  return PlaceZY(p, sp, s, at);
}

bool PlaceXZ(PointSet p, ScreenPoints& sp, Real s) {
  PicturePoints at;
  return PlaceXZ(p, sp, s, at);
}

bool PlacePictorial(PointSet p, ScreenPoints& sp) {
  PicturePoints at;
  return PlacePictorial(p, sp, at);
}

namespace {

// Sets the 3 x 3 Transform diag(ux, vy, 1) and multiplies rows 1..rows by it.
bool ReflectRows(WidePointSet p, uint32_t rows, Real ux, Real vy) {
  Transform t;
  AllocMatrix(t, 3, 3);
  if (!t) return false;
  SetReflection(t, ux, vy);
  MultiplyWidePoints(p, rows, t, 3, 3);
  FreeMatrix(t, 3, 3);
  return true;
}

}  // namespace

bool MirrorRows(WidePointSet p, uint32_t rows, ViewPlace place) {
  switch (place) {
    case ViewPlace::XY: return ReflectRows(p, rows, 1.0, -1.0) && ReflectRows(p, rows, -1.0, 1.0);
    case ViewPlace::ZY:
    case ViewPlace::Pictorial: return ReflectRows(p, rows, 1.0, -1.0);
    // XZ is handled after the switch, so that every path returns a value.
    case ViewPlace::XZ: break;
  }
  return ReflectRows(p, rows, -1.0, 1.0);
}

void ExtendBox(std::span<const PicturePoint> points, PlaneBox& box) {
  for (const PicturePoint& q : points) {
    // The first point sets all four bounds, so the zeros of a new box never count: points from u =
    // 5 to 9 give minU 5, not 0. Later calls go on from the same box.
    if (box.empty) {
      box = PlaneBox{false, q.x, q.y, q.x, q.y};
      continue;
    }
    if (q.x < box.minU) box.minU = q.x;
    if (q.y < box.minV) box.minV = q.y;
    if (q.x > box.maxU) box.maxU = q.x;
    if (q.y > box.maxV) box.maxV = q.y;
  }
}

namespace {

Real CornerX(ViewPlace place) { return place == ViewPlace::ZY || place == ViewPlace::Pictorial ? FarX() : Near; }
Real CornerY(ViewPlace place) { return place == ViewPlace::XZ || place == ViewPlace::Pictorial ? FarY() : Near; }

}  // namespace

void PicturePosition(const PlaneBox& box, Real s, ViewPlace place, Real u, Real v, Real& x, Real& y) {
  x = (u - box.minU) * s + CornerX(place);
  y = (v - box.minV) * s + CornerY(place);
}

bool PlacePicture(std::span<PicturePoint> points, const PlaneBox& box, Real s, ViewPlace place, ScreenPoint* sp) {
  const Real x0 = CornerX(place), y0 = CornerY(place);
  for (size_t i = 0; i < points.size(); ++i) {
    PicturePoint& q = points[i];
    // The plane point is overwritten by its position, so placing the same span twice would shift
    // and scale it twice.
    q = PicturePoint{(q.x - box.minU) * s + x0, (q.y - box.minV) * s + y0};
    if (!RoundToScreen(q.x, sp[i].x) || !RoundToScreen(q.y, sp[i].y)) return false;
  }
  return true;
}

void PictorialPosition(PointSet p, Real u, Real v, Real& x, Real& y) {
  Real s, umin, vmin;
  // Scale and corner are measured afresh from `p`, so its rows must be unchanged since the
  // placement. They are mirrored while v is not, which is why v alone is negated below.
  PictorialScale(p, s);
  LowerCorner(p, umin, vmin);
  x = (u - umin) * s + FarX();
  y = (-v - vmin) * s + FarY();
}

bool RoundToScreen(Real v, int16_t& out) {
  // Exactly std::round's result where it fits 32 bits, without its call:
  // v less its whole part is exact there.
  if (!(v > -2147483648.5 && v < 2147483647.5)) return false;
  // The range test keeps this cast defined, and NaN fails it too. The cast drops the fraction
  // towards zero.
  auto whole = static_cast<int32_t>(v);
  const Real fraction = v - static_cast<Real>(whole);
  // The fraction has the sign of v: -2.5 gives -2 and -0.5, hence -3. Neither step can overflow,
  // because the range test keeps the fraction under one half at both ends.
  if (fraction >= 0.5) ++whole;
  if (fraction <= -0.5) --whole;
  // Larger values wrap instead of saturating: 40000 comes out as -25536.
  out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu));
  return true;
}
