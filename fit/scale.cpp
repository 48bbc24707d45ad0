/*
 * Finds how many pixels a model unit may take for the views to fit their rooms and, in
 * PrincipalScreen, the screen size that a given scale needs. A scale is the smallest of several
 * ratios of room to extent, so the tightest direction decides. The 12-row functions divide by the
 * extents as measured, while ExtentScale and BoxScale first leave out those that are 0.
 */
#include <cmath>

#include "fit/fit.h"
#include "platform/graph/graph.h"

namespace {

Real RoomAcross() { return static_cast<Real>(GetMaxX() / 2 - 60); }
Real RoomDown() { return static_cast<Real>(GetMaxY() / 2 - 60); }

}  // namespace

void EdgeExtents(PointSet p, Real& dx, Real& dy, Real& dz) {
  dx = Elem(p, 1, 1);
  dy = Elem(p, 1, 2);
  dz = Elem(p, 1, 3);
  for (const Edge& e : EdgeTable) {
    const Real ex = std::fabs(Elem(p, e.from, 1) - Elem(p, e.to, 1));
    if (ex > dx) dx = ex;
    const Real ey = std::fabs(Elem(p, e.from, 2) - Elem(p, e.to, 2));
    if (ey > dy) dy = ey;
    const Real ez = std::fabs(Elem(p, e.from, 3) - Elem(p, e.to, 3));
    if (ez > dz) dz = ez;
  }
}

void PrincipalScale(PointSet p, Real& s) {
  Real dx, dy, dz;
  EdgeExtents(p, dx, dy, dz);
  const Real across = RoomAcross(), down = RoomDown();
  const Real s1 = across / dx;
  const Real s2 = down / dy;
  // z is tested against both rooms because it runs down in the XZ view and across in the ZY view.
  const Real s3 = down / dz;
  const Real s4 = across / dz;
  s = s1;
  if (s2 < s) s = s2;
  if (s3 < s) s = s3;
  if (s4 < s) s = s4;
}

void PrincipalScreen(Real dx, Real dy, Real dz, Real s, Real& width, Real& height) {
  // The far end of a view lies at round(extent s + 30) (Place*'s rounding,
  // halves away from zero); its quadrant ends 30 pixels further.
  const auto side = [s](Real extent) { return 2.0 * (std::round(extent * s + 30.0) + 30.0) + 1.0; };
  // The 1 added in `side` turns the largest coordinate into a pixel count: 80 units at scale 1 end
  // at 110, so W is 280 and the width 281.
  width = side(dx > dz ? dx : dz);
  height = side(dy > dz ? dy : dz);
}

void PictorialScale(PointSet p, Real& s) {
  Real minX = Elem(p, 1, 1), maxX = minX;
  Real minY = Elem(p, 1, 2), maxY = minY;
  for (int i = 1; i <= VertexCount; ++i) {
    if (Elem(p, i, 1) < minX) minX = Elem(p, i, 1);
    if (Elem(p, i, 2) < minY) minY = Elem(p, i, 2);
    if (Elem(p, i, 1) > maxX) maxX = Elem(p, i, 1);
    if (Elem(p, i, 2) > maxY) maxY = Elem(p, i, 2);
  }
  const Real sx = RoomAcross() / (maxX - minX);
  const Real sy = RoomDown() / (maxY - minY);
  s = sx < sy ? sx : sy;
}

void ExtentScale(Real dx, Real dy, Real dz, Real& s) {
  const Real across = RoomAcross(), down = RoomDown();
  const Real extents[4] = {dx, dy, dz, dz};
  const Real rooms[4] = {across, down, down, across};
  bool first = true;
  for (int k = 0; k < 4; ++k) {
    if (!(extents[k] > 0)) continue;
    const Real ratio = rooms[k] / extents[k];
    // The first usable ratio is taken whatever `s` held before. With no extent above 0, `s` is
    // never written.
    if (first || ratio < s) s = ratio;
    first = false;
  }
}

void BoxScale(const PlaneBox& box, Real& s) {
  const Real width = box.maxU - box.minU, height = box.maxV - box.minV;
  if (!(width > 0) && !(height > 0)) {
    // Any finite scale would do here: every difference from the corner is 0, so the points land on
    // the corner itself.
    s = 1.0;
    return;
  }
  // A side of 0 is left out before anything is divided by it.
  if (!(height > 0)) {
    s = RoomAcross() / width;
  } else if (!(width > 0)) {
    s = RoomDown() / height;
  } else {
    const Real sx = RoomAcross() / width, sy = RoomDown() / height;
    s = sx < sy ? sx : sy;
  }
}
