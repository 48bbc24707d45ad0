#include <cmath>

#include "fit/fit.h"
#include "platform/graph/graph.h"

namespace {

// Sets the 3 x 3 Transform diag(ux, vy, 1) and multiplies `p` by it.
bool Reflect(PointSet p, Real ux, Real vy) {
  Transform t;
  AllocMatrix(t, 3, 3);
  if (!t) return false;
  Elem(t, 1, 1) = ux;
  Elem(t, 1, 2) = 0.0;
  Elem(t, 1, 3) = 0.0;
  Elem(t, 2, 1) = 0.0;
  Elem(t, 2, 2) = vy;
  Elem(t, 2, 3) = 0.0;
  Elem(t, 3, 1) = 0.0;
  Elem(t, 3, 2) = 0.0;
  Elem(t, 3, 3) = 1.0;
  MultiplyMatrix(p, VertexCount, t, 3, 3);
  FreeMatrix(t, 3, 3);
  return true;
}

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
  Elem(t, 1, 1) = ux;
  Elem(t, 1, 2) = 0.0;
  Elem(t, 1, 3) = 0.0;
  Elem(t, 2, 1) = 0.0;
  Elem(t, 2, 2) = vy;
  Elem(t, 2, 3) = 0.0;
  Elem(t, 3, 1) = 0.0;
  Elem(t, 3, 2) = 0.0;
  Elem(t, 3, 3) = 1.0;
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
    case ViewPlace::XZ: break;
  }
  return ReflectRows(p, rows, -1.0, 1.0);
}

void ExtendBox(WidePointSet p, uint32_t rows, PlaneBox& box) {
  for (uint32_t i = 1; i <= rows; ++i) {
    const Real u = Elem(p, i, 1), v = Elem(p, i, 2);
    if (box.empty) {
      box = PlaneBox{false, u, v, u, v};
      continue;
    }
    if (u < box.minU) box.minU = u;
    if (v < box.minV) box.minV = v;
    if (u > box.maxU) box.maxU = u;
    if (v > box.maxV) box.maxV = v;
  }
}

bool PlaceRows(WidePointSet p, uint32_t rows, const PlaneBox& box, Real s, ViewPlace place, ScreenPoint* sp,
               PicturePoint* at) {
  const Real x0 = place == ViewPlace::ZY || place == ViewPlace::Pictorial ? FarX() : Near;
  const Real y0 = place == ViewPlace::XZ || place == ViewPlace::Pictorial ? FarY() : Near;
  for (uint32_t i = 1; i <= rows; ++i) {
    const PicturePoint q{(Elem(p, i, 1) - box.minU) * s + x0, (Elem(p, i, 2) - box.minV) * s + y0};
    if (at) at[i - 1] = q;
    if (!RoundToScreen(q.x, sp[i - 1].x) || !RoundToScreen(q.y, sp[i - 1].y)) return false;
  }
  return true;
}

bool RoundToScreen(Real v, int16_t& out) {
  if (!std::isfinite(v)) return false;
  const Real r = std::round(v);
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  const auto whole = static_cast<int32_t>(r);
  out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu));
  return true;
}
