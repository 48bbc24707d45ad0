// The views of the solid: three principal orthographic views and the
// pictorial projections. Each view projects a 12 x 4 point set with a 4 x 4
// Transform (points as row vectors), puts its plane point in columns 1 and 2
// and 1.0 in column 3, places it in its quadrant and draws its 18 edges.
//
// A view whose matrix the heap cannot hold, or whose points cannot be
// placed, is left out; the others are still drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "faces/faces.h"
#include "faces/polyhedron.h"
#include "matrix/matrix.h"
#include "visibility/visibility.h"

// With HiddenMode Show (the default) a view draws its edges as DrawEdges
// does, every edge whole, and nothing is computed of what the block hides.
// With Dashed or Hide it draws each edge in the pieces that its eye sees and
// those the block hides (visibility.h), as DrawEdges draws pieces: the
// visible pieces with exactly the pixels of the whole line, the hidden
// ones dashed or left out.

// Draws the XY view (top-left), the ZY view (top-right) and the XZ view
// (bottom-left) of `model` at one common scale, each from a fresh copy of
// it. `model` is only read.
void DrawPrincipalViews(PointSet model, HiddenMode mode = HiddenMode::Show);

// The same at the scale `s` (pixels per model unit) instead of the fitted
// one, as for a picture at true scale on paper; an `s` of 0 or less is the
// fitted scale. A view larger than its quadrant is drawn all the same.
void DrawPrincipalViews(PointSet model, Real s, HiddenMode mode = HiddenMode::Show);

// Each view overwrites `p` (the work copy) and draws one quadrant at the
// scale `s`: XY keeps (x, y), ZY takes (z, y), XZ takes (x, z). Their eyes
// are EyeXY, EyeZY and EyeXZ.
void ViewXY(PointSet p, Real s, HiddenMode mode);
void ViewZY(PointSet p, Real s, HiddenMode mode);
void ViewXZ(PointSet p, Real s, HiddenMode mode);
// The same with Show.
void ViewXY(PointSet p, Real s);
void ViewZY(PointSet p, Real s);
void ViewXZ(PointSet p, Real s);

// How a pictorial view draws what the block hides: the mode, and the eye
// that sees the view's projection (not looked at with Show). The caller
// gives the eye that goes with the view and its parameters.
struct Sight {
  HiddenMode mode = HiddenMode::Show;
  Eye eye{};
};

// The pictorial views, drawn in the bottom-right quadrant. Each overwrites
// `p` with the projected, mirrored points.
//   IsometricView  (x, y, z) -> ((x + z) / sqrt 2, (x + 2y - z) / sqrt 6)
//   DimetricView   (x, y, z) -> (x cos 7deg + z/2 cos 42deg,
//                                x sin 7deg + y - z/2 sin 42deg):
//                  the dimetric of ISO 5456-3, its x axis 7 degrees above
//                  the horizontal, its z axis 42 degrees below it, halved
//   ObliqueView    (x, y, z) -> (x + r z cos a, y + r z sin a) for the angle
//                  a in degrees (from the u axis towards v) and the ratio
//                  r of depth. The angle goes to radians as (a / 180) pi,
//                  so that 45 degrees is pi / 4 exactly; the k form is the
//                  45-degree one: k = 1.0 cavalier, k = 0.5 cabinet
//   CentralView    (x, y, z) -> ((x Z + z X) / (Z + z), (y Z + z Y) / (Z + z)):
//                  the projection onto z = 0 along the line through
//                  (X, Y, -Z). The centre must be one CentreRefusal accepts.
//                  From a centre level with the block (CentreLevelWithBlock)
//                  it draws with Show whatever `sight` asks.
void IsometricView(PointSet p, const Sight& sight = {});
void DimetricView(PointSet p, const Sight& sight = {});
void ObliqueView(PointSet p, Real angle, Real ratio, const Sight& sight = {});
void ObliqueView(PointSet p, Real k, const Sight& sight = {});
void CentralView(PointSet p, Real x, Real y, Real z, const Sight& sight = {});

// Whether a central view from a centre with this Z stands level with the
// block, some vertex with w' = 1 + z / Z <= 0 (CentreLevelWithSolid): the
// block lies on both sides of the eye and nothing hides anything in a
// projection onto z = 0. For the block, -60 <= Z <= 0. BuildModel must have
// run.
bool CentreLevelWithBlock(Real z);

// CentralView, and with `construction` its construction drawn over the
// picture (DrawConstruction in draw.h), from the edges of `p` that run
// along z as it holds them before the projection, each from its end
// nearer the principal point. From a centre level with the solid, some
// vertex having w' = w + z / Z <= 0 (the product's column 4, as CentralView
// divides by it), the lines along z pass through infinity: the view is
// drawn without the construction, and the result is false; else true.
bool CentralView(PointSet p, Real x, Real y, Real z, const Sight& sight, bool construction);

// A pictorial view with the numbers it is drawn with, all in one place, so
// that whatever follows from the view (its picture, the direction it is
// seen from) reads them here: the oblique's angle (degrees) and ratio of
// depth (the cavalier view is the oblique of 45 and 1, the cabinet view of
// 45 and 0.5), the central view's centre.
struct PictorialView {
  enum Kind : uint8_t { None, Isometric, Dimetric, Oblique, Central } kind = None;
  Real angle = 0.0, ratio = 0.0;
  Real x = 0.0, y = 0.0, z = 0.0;
};

// Why the central projection of the built-in solid cannot be drawn from the
// centre (X, Y, Z), or an empty text when it can. It is decided on the
// solid's own vertices with the very arithmetic of CentralView: refused are
// Z = 0, a vertex on which the perspective division would divide by 0 or
// by an overflowed w', a projected point that is not finite, and a picture
// whose width or height is 0 or too small to be scaled to any screen.
std::string CentreRefusal(Real x, Real y, Real z);

// --- A solid read from a file ----------------------------------------------------
//
// The same views of a solid of any number of vertices (faces/polyhedron.h),
// such as one read with --solid: the same Transforms, products, mirrors and
// placement, widened to 32-bit counts (WidePointSet). The solid's vertices
// go through the view a few thousand rows at a time; their mirrored plane
// points are kept (16 bytes a vertex) until the view's box, which the
// placement and the pictorial scale need whole, is known, and then placed.
// A view keeps one screen position a vertex, and with dashed or hide its
// unrounded picture too.
//
// Each view draws the solid's drawn edges (FindEdges), then the flat edges
// that its eye sees as silhouettes (Silhouettes), with the eye of the
// block's view of the same kind (EyeXY ... EyeCentral): with HiddenMode
// Show each edge whole, with Dashed or Hide in the pieces that the solid's
// faces leave visible to that eye, as the block's views draw them.
//
// A view whose picture has no width or no height (a flat solid seen edge
// on) is a line: its scale is fitted to the side that it has.
//
// What does not fit in memory throws std::bad_alloc; nothing is drawn then
// of the view that ran short.

// A solid as the views draw it.
struct SolidFigure {
  Polyhedron solid;  // every vertex used by a face, as ReadSolid gives it
  // FindEdges' flat edges, and its drawn edges as marks on the sides.
  SolidEdges edges;
  DrawnSides drawnSides;
  // The extents along x, y and z of the box around the vertices.
  Real dx = 0, dy = 0, dz = 0;
  // For dashed and hide, made by PrepareHiddenEdges: the faces as they
  // hide, and the drawn edges as one list.
  bool hidingReady = false;
  HidingFaces hiding;
  std::vector<VertexPair> drawn;

  bool Empty() const { return solid.vertices.empty(); }
};

// Takes `solid` (vertices and faces, as ReadSolid gives them, not empty)
// into `figure`, with its edges and its extents.
void PrepareSolidFigure(Polyhedron&& solid, SolidFigure& figure);

// What the views need to draw with dashed or hide; once, later calls do
// nothing.
void PrepareHiddenEdges(SolidFigure& figure);

// The principal views of `figure` at the one scale that fits its extents
// (ExtentScale: for the block's extents, the block's scale), and its
// pictorial views as those above draw the block. With dashed or hide,
// PrepareHiddenEdges must have run.
void DrawPrincipalViews(const SolidFigure& figure, HiddenMode mode);
// The same at the scale `s` instead of the fitted one, as the block's views
// take it (an `s` of 0 or less is the fitted scale).
void DrawPrincipalViews(const SolidFigure& figure, Real s, HiddenMode mode);
void IsometricView(const SolidFigure& figure, const Sight& sight = {});
void DimetricView(const SolidFigure& figure, const Sight& sight = {});
void ObliqueView(const SolidFigure& figure, Real angle, Real ratio, const Sight& sight = {});
void ObliqueView(const SolidFigure& figure, Real k, const Sight& sight = {});
void CentralView(const SolidFigure& figure, Real x, Real y, Real z, const Sight& sight = {});
// The same with the construction, as the block's CentralView above draws
// it (DrawConstruction in draw.h): its edges along z are the solid's drawn
// edges whose two ends have the same x and y and another z (compared
// exactly), found in one pass over the edges before the projection, each
// carried on from its end nearer the principal point (the one farther
// along z from a centre in front, Z > 0, the nearer in z from a centre
// behind); the principal point is placed with the view's own box and scale
// (PicturePosition in fit.h). The flat edges drawn as silhouettes are not
// among them. From a centre level with the solid (CentreLevelWithSolid)
// the view is drawn without it. True unless it was asked for and left out.
bool CentralView(const SolidFigure& figure, Real x, Real y, Real z, const Sight& sight, bool construction);

// CentreRefusal for the vertices of `figure`, with the arithmetic of its
// CentralView. A picture that has a width but no height, or a height but no
// width (a flat solid seen edge on from the centre), is a line and is drawn.
std::string CentreRefusal(const SolidFigure& figure, Real x, Real y, Real z);
