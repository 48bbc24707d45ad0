// Fitting the views to the screen: scales, and placement in the quadrants.
//
// Screen coordinates are pixels with the origin at the top-left corner and
// y growing downwards; W = GetMaxX() and H = GetMaxY() are the largest. The
// quadrants meet at x = W div 2 and y = H div 2. A drawing gets a room of
// W div 2 - 60 by H div 2 - 60 pixels, its top-left corner 30 pixels inside
// its quadrant. The graphics layer never starts a screen on which a room
// would be empty.
//
// Scales are pixels per model unit. Point sets hold the plane point (u, v)
// of vertex i in columns 1 and 2 of row i, and 1.0 in column 3.
#pragma once

#include <array>
#include <span>

#include "matrix/matrix.h"
#include "model/model.h"

// The largest extent along x, y and z of a single edge of EdgeTable, from
// columns 1 to 3 of `p`, starting from the coordinates of vertex 1.
void EdgeExtents(PointSet p, Real& dx, Real& dy, Real& dz);

// The one scale of the three principal views: the smallest of
// across / dx, down / dy, down / dz and across / dz. `p` is the unprojected
// solid, whose edge extents are not 0.
void PrincipalScale(PointSet p, Real& s);

// The smallest screen, `width` x `height` pixels, whose quadrants hold the
// three principal views at the scale `s` of a solid that spans `dx`, `dy`
// and `dz` model units along x, y and z (each its largest coordinate less
// its smallest), each view placed as PlaceXY, PlaceZY and PlaceXZ place it,
// 30 pixels inside its quadrant, with 30 pixels to spare on its far sides:
// W div 2 is 30 more than round(s max(dx, dz) + 30), H div 2 30 more than
// round(s max(dy, dz) + 30), and W and H are even. Pure: it reads no
// screen. A result past any screen's size comes out as it is.
void PrincipalScreen(Real dx, Real dy, Real dz, Real s, Real& width, Real& height);

// The scale of a projected view: the smaller of across and down divided by
// the width and the height of its bounding box (the height's when they
// tie). The box must have a finite, non-zero width and height.
void PictorialScale(PointSet p, Real& s);

// The smallest column-1 and column-2 values of rows 1..12.
void LowerCorner(PointSet p, Real& minX, Real& minY);

// Negate column 2 (ReflectY) or column 1 (ReflectX) of every row through a
// 3 x 3 Transform; columns 3 and 4 keep their values. False, with `p`
// untouched, when the heap cannot hold the Transform.
bool ReflectY(PointSet p);
bool ReflectX(PointSet p);

// Each mirrors `p` in place (PlaceXY: v then u; PlaceZY and PlacePictorial:
// v; PlaceXZ: u), then fills `sp` so that the mirrored view's lower corner
// lands 30 pixels inside its quadrant: entry i gets
// round((u_i - umin) * s + x0) and round((v_i - vmin) * s + y0).
//   PlaceXY         top-left      x0 = 30,            y0 = 30
//   PlaceZY         top-right     x0 = W div 2 + 30,  y0 = 30
//   PlaceXZ         bottom-left   x0 = 30,            y0 = H div 2 + 30
//   PlacePictorial  bottom-right  x0 = W div 2 + 30,  y0 = H div 2 + 30,
//                                 s from PictorialScale of the mirrored set
// Nothing is clipped. False when the view cannot be placed: a reflection
// found no memory (then `p` may be mirrored in part and `sp` is untouched),
// or a value to round is not finite or beyond a 32-bit integer (then `sp`
// is filled in part).
bool PlaceXY(PointSet p, ScreenPoints& sp, Real s);
bool PlaceZY(PointSet p, ScreenPoints& sp, Real s);
bool PlaceXZ(PointSet p, ScreenPoints& sp, Real s);
bool PlacePictorial(PointSet p, ScreenPoints& sp);

// A screen position before it is rounded: pixels as in ScreenPoint, x to
// the right, y down.
struct PicturePoint {
  Real x, y;
};
// Entry i - 1 holds the position of vertex i.
using PicturePoints = std::array<PicturePoint, VertexCount>;

// The same placements, each also filling `at` with the values that it
// rounds into `sp`, (u_i - umin) * s + x0 and (v_i - vmin) * s + y0: the
// picture before rounding, where the hidden-edge geometry measures in
// pixels. `sp` gets exactly what the placement above gives it; `at` is
// filled as far as `sp` is.
bool PlaceXY(PointSet p, ScreenPoints& sp, Real s, PicturePoints& at);
bool PlaceZY(PointSet p, ScreenPoints& sp, Real s, PicturePoints& at);
bool PlaceXZ(PointSet p, ScreenPoints& sp, Real s, PicturePoints& at);
bool PlacePictorial(PointSet p, ScreenPoints& sp, PicturePoints& at);

// --- Views of a solid read from a file ---------------------------------------
//
// The same fitting for a view of a solid of any number of vertices, whose
// projected points come some rows at a time in a WidePointSet, each row's
// plane point in columns 1 and 2 and 1.0 in column 3: each block of rows is
// mirrored (MirrorRows) and its plane points kept; once the whole view's box
// (ExtendBox) and its scale are known, the kept points are placed
// (PlacePicture). Each step is the arithmetic of its counterpart above for
// the 12 rows of the block.

// Which view: its quadrant, its mirroring and its corner, as PlaceXY,
// PlaceZY, PlaceXZ and PlacePictorial have them.
enum class ViewPlace : uint8_t { XY, ZY, XZ, Pictorial };

// Mirrors rows 1..rows of `p` as the placement of `place` does, through the
// same 3 x 3 Transforms. False when the heap cannot hold one.
bool MirrorRows(WidePointSet p, uint32_t rows, ViewPlace place);

// The bounding box of a view's plane points, as LowerCorner and
// PictorialScale measure it: it starts from the first point it is given and
// takes only strictly smaller or greater values after it.
struct PlaneBox {
  bool empty = true;
  Real minU = 0, minV = 0, maxU = 0, maxV = 0;
};
// The plane points (u, v) of a view, in PicturePoint's x and y until
// PlacePicture puts them in the picture.
void ExtendBox(std::span<const PicturePoint> points, PlaneBox& box);

// The one scale of the three principal views of a solid whose extents
// along x, y and z are dx, dy and dz: PrincipalScale's rule, the smallest of
// across / dx, down / dy, down / dz and across / dz, with each ratio whose
// extent is 0 left out, so that a flat solid, or one thin in an axis, is
// fitted by the extents it has. Not every extent may be 0.
void ExtentScale(Real dx, Real dy, Real dz, Real& s);

// PictorialScale's rule on a box: the smaller of across / width and
// down / height (the height's when they tie), a side of 0 left out, so that
// a solid seen edge on, a line, is fitted along its length; 1.0 for a box
// with neither width nor height.
void BoxScale(const PlaneBox& box, Real& s);

// Places a view's mirrored plane points, whose lower corner is
// (box.minU, box.minV), at the scale `s`, as the placement of `place` does:
// each point becomes its unrounded position in the picture, and sp[i] its
// rounded one. False when a value to round is not finite or beyond a 32-bit
// integer (then the points are placed in part).
bool PlacePicture(std::span<PicturePoint> points, const PlaneBox& box, Real s, ViewPlace place, ScreenPoint* sp);

// Where PlacePicture puts the mirrored plane point (u, v) beside the points
// that it placed with `box`, `s` and `place`: (u - box.minU) * s + x0 and
// (v - box.minV) * s + y0, in the same order of operations, not rounded
// (the corner x0, y0 of `place`). For a point far off the screen either may
// be infinite. The wide path's PictorialPosition: for a point of the solid
// given mirrored, as the view mirrors it ((X, -Y) for the principal point
// of a central view), the position of its vertices.
void PicturePosition(const PlaneBox& box, Real s, ViewPlace place, Real u, Real v, Real& x, Real& y);

// Where PlacePictorial puts the plane point (u, v) beside the view that it
// placed, `p` being that view's points as it left them (mirrored): with the
// view's scale s and lower corner (umin, vmin) as it found them, x =
// (u - umin) * s + W div 2 + 30 and y = (-v - vmin) * s + H div 2 + 30, in
// the same order of operations, not rounded. For a point far off the
// screen either may be infinite.
void PictorialPosition(PointSet p, Real u, Real v, Real& x, Real& y);

// Rounds v to the nearest integer, halves away from zero, as a 32-bit
// integer, and keeps its low 16 bits. False, with `out` untouched, when v is
// not finite or does not round into a 32-bit integer.
bool RoundToScreen(Real v, int16_t& out);
