#include "draw/draw.h"
#include "fit/fit.h"
#include "projection/projection.h"

namespace {

enum class Plane { XY, ZY, XZ };

void View(PointSet p, Real s, Plane plane) {
  Transform t;
  AllocMatrix(t, 4, 4);
  if (!t) return;
  ClearTransform(t);
  switch (plane) {
    case Plane::XY: Elem(t, 1, 1) = 1.0, Elem(t, 2, 2) = 1.0, Elem(t, 4, 4) = 1.0; break;
    case Plane::ZY: Elem(t, 2, 2) = 1.0, Elem(t, 3, 3) = 1.0, Elem(t, 4, 4) = 1.0; break;
    case Plane::XZ: Elem(t, 1, 1) = 1.0, Elem(t, 3, 3) = 1.0, Elem(t, 4, 4) = 1.0; break;
  }
  MultiplyMatrix(p, VertexCount, t, 4, 4);
  for (int i = 1; i <= VertexCount; ++i) {
    if (plane == Plane::ZY) Elem(p, i, 1) = Elem(p, i, 3);
    if (plane == Plane::XZ) Elem(p, i, 2) = Elem(p, i, 3);
    Elem(p, i, 3) = 1.0;
  }
  ScreenPoints sp{};
  bool placed = false;
  switch (plane) {
    case Plane::XY: placed = PlaceXY(p, sp, s); break;
    case Plane::ZY: placed = PlaceZY(p, sp, s); break;
    case Plane::XZ: placed = PlaceXZ(p, sp, s); break;
  }
  if (placed) DrawEdges(sp);
  FreeMatrix(t, 4, 4);
}

}  // namespace

void ViewXY(PointSet p, Real s) { View(p, s, Plane::XY); }
void ViewZY(PointSet p, Real s) { View(p, s, Plane::ZY); }
void ViewXZ(PointSet p, Real s) { View(p, s, Plane::XZ); }

void DrawPrincipalViews(PointSet model) { DrawPrincipalViews(model, 0.0); }

void DrawPrincipalViews(PointSet model, Real s) {
  PointSet work;
  AllocMatrix(work, VertexCount, 4);
  if (!work) return;
  CopyMatrix(model, work, VertexCount, 4);
  if (s <= 0.0) PrincipalScale(work, s);
  ViewXY(work, s);
  CopyMatrix(model, work, VertexCount, 4);
  ViewZY(work, s);
  CopyMatrix(model, work, VertexCount, 4);
  ViewXZ(work, s);
  FreeMatrix(work, VertexCount, 4);
}
