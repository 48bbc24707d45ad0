/*
 * Draws the points seen along each of the three axes: a view drops one coordinate by a matrix,
 * packs the other two into columns 1 and 2, places them and draws the edges for that plane's eye.
 * A view overwrites its points, so drawing all three works on a copy, refilled from the model
 * before each later view.
 */
#include "draw/draw.h"
#include "fit/fit.h"
#include "projection/projection.h"
#include "projection/seen_edges.h"

namespace {

enum class ViewPlane { XY, ZY, XZ };

Eye EyeOf(ViewPlane plane) {
  switch (plane) {
    case ViewPlane::XY: return EyeXY();
    case ViewPlane::ZY: return EyeZY();
    case ViewPlane::XZ: break;
  }
  return EyeXZ();
}

void View(PointSet p, Real s, ViewPlane plane, HiddenMode mode) {
  Transform t;
  AllocMatrix(t, 4, 4);
  // Without memory the points stay as they were and nothing is drawn.
  if (!t) return;
  ClearTransform(t);
  switch (plane) {
    case ViewPlane::XY: Elem(t, 1, 1) = 1.0, Elem(t, 2, 2) = 1.0, Elem(t, 4, 4) = 1.0; break;
    case ViewPlane::ZY: Elem(t, 2, 2) = 1.0, Elem(t, 3, 3) = 1.0, Elem(t, 4, 4) = 1.0; break;
    case ViewPlane::XZ: Elem(t, 1, 1) = 1.0, Elem(t, 3, 3) = 1.0, Elem(t, 4, 4) = 1.0; break;
  }
  MultiplyMatrix(p, VertexCount, t, 4, 4);
  for (int i = 1; i <= VertexCount; ++i) {
    // z must move into the dropped axis's column before column 3 becomes the 1 of (u, v, 1): for
    // ZY, (80, 0, 60) becomes (0, 0, 60), then (60, 0, 1).
    if (plane == ViewPlane::ZY) Elem(p, i, 1) = Elem(p, i, 3);
    if (plane == ViewPlane::XZ) Elem(p, i, 2) = Elem(p, i, 3);
    Elem(p, i, 3) = 1.0;
  }
  ScreenPoints sp{};
  PicturePoints at{};
  bool placed = false;
  switch (plane) {
    case ViewPlane::XY: placed = PlaceXY(p, sp, s, at); break;
    case ViewPlane::ZY: placed = PlaceZY(p, sp, s, at); break;
    case ViewPlane::XZ: placed = PlaceXZ(p, sp, s, at); break;
  }
  // A parallel view has no w' to pass on, hence the null.
  if (placed) DrawSeenEdges(sp, at, nullptr, mode, EyeOf(plane));
  FreeMatrix(t, 4, 4);
}

}  // namespace

void ViewXY(PointSet p, Real s, HiddenMode mode) { View(p, s, ViewPlane::XY, mode); }
void ViewZY(PointSet p, Real s, HiddenMode mode) { View(p, s, ViewPlane::ZY, mode); }
void ViewXZ(PointSet p, Real s, HiddenMode mode) { View(p, s, ViewPlane::XZ, mode); }
void ViewXY(PointSet p, Real s) { View(p, s, ViewPlane::XY, HiddenMode::Show); }
void ViewZY(PointSet p, Real s) { View(p, s, ViewPlane::ZY, HiddenMode::Show); }
void ViewXZ(PointSet p, Real s) { View(p, s, ViewPlane::XZ, HiddenMode::Show); }

void DrawPrincipalViews(PointSet model, HiddenMode mode) { DrawPrincipalViews(model, 0.0, mode); }

void DrawPrincipalViews(PointSet model, Real s, HiddenMode mode) {
  PointSet work;
  AllocMatrix(work, VertexCount, 4);
  if (!work) return;
  CopyMatrix(model, work, VertexCount, 4);
  // Zero or less asks for a scale fitted to the points, taken while the copy still holds the
  // unprojected model; all three views then share it.
  if (s <= 0.0) PrincipalScale(work, s);
  ViewXY(work, s, mode);
  CopyMatrix(model, work, VertexCount, 4);
  ViewZY(work, s, mode);
  CopyMatrix(model, work, VertexCount, 4);
  ViewXZ(work, s, mode);
  FreeMatrix(work, VertexCount, 4);
}
