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

void PictorialPosition(PointSet p, Real u, Real v, Real& x, Real& y) {
  Real s, umin, vmin;
  PictorialScale(p, s);
  LowerCorner(p, umin, vmin);
  x = (u - umin) * s + FarX();
  y = (-v - vmin) * s + FarY();
}

bool RoundToScreen(Real v, int16_t& out) {
  if (!std::isfinite(v)) return false;
  const Real r = std::round(v);
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  const auto whole = static_cast<int32_t>(r);
  out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu));
  return true;
}
