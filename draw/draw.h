// Drawing on the graphics screen: the wireframe, the axes and the caption.
// Screen coordinates as in graph.h: pixels, origin top-left, y down, W and H
// the largest coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "faces/faces.h"
#include "model/model.h"
#include "visibility/visibility.h"

// Draws the 18 edges of EdgeTable in order, each one Line from the screen
// position of its from-vertex to that of its to-vertex, solid and wide
// (graph.h's SetLineStyle); the line style is solid and thin afterwards.
void DrawEdges(ScreenPoints sp);

// How the views draw what the solid hides from their eye: every edge whole
// and solid, as if nothing were hidden (the default); hidden pieces dashed;
// or hidden pieces left out.
enum class HiddenMode : uint8_t { Show, Dashed, Hide };

// Where the point at parameter t of an edge (0 at its from-vertex, 1 at its
// to-vertex) falls along its line in the picture, as a fraction of the way
// from the from-vertex's picture to the to-vertex's: t in a parallel view
// (w0 = w1), w1 t / ((1 - t) w0 + t w1) through a central projection. 0 and
// 1 exactly at the ends.
double PictureFraction(const PictureEdge& edge, double t);

// Draws the 18 edges of EdgeTable as DrawEdges does, each in its pieces
// (pieces.Of(k - 1) for edge k; picture[k - 1] its unrounded picture, for
// PictureFraction): every piece a LinePart of the edge's Line between the
// fractions of its ends, so that a pixel takes the style of the piece in
// which it falls. Visible pieces are solid and wide, as DrawEdges draws
// the solid's edges; hidden ones dashed and thin with `mode` Dashed, left
// out with Hide. Covered pieces are not drawn: the visible line over them
// draws those pixels, and one edge's rounded line along another's would
// only thicken it here and there. With Show every piece is solid and wide:
// today's pixels, in more calls. Leaves the line style solid and thin.
void DrawEdges(ScreenPoints sp, const EdgePieces& pieces, std::span<const PictureEdge> picture, HiddenMode mode);

// The same for the edges of a solid read from a file: `edges` in order,
// their vertex numbers (from 0) indexing `sp`; or the drawn edges that
// `drawn` marks on the sides of `solid`'s faces (faces/faces.h), in their
// order. Each is one Line, solid and wide, made a batch of lines at a time
// (Lines); the line style is solid and thin afterwards. The pieces' form
// draws as the block's does.
void DrawEdges(std::span<const ScreenPoint> sp, std::span<const VertexPair> edges);
void DrawEdges(std::span<const ScreenPoint> sp, const Polyhedron& solid, const DrawnSides& drawn);
void DrawEdges(std::span<const ScreenPoint> sp, std::span<const VertexPair> edges, const EdgePieces& pieces,
               std::span<const PictureEdge> picture, HiddenMode mode);

// The pictorial views by number, as the program's Choice holds them and the
// caption names them: 1 to 4 the menu's (isometric, cavalier, cabinet,
// central), then the views that only the command line and the keys name.
// 0 and 5 name none.
inline constexpr uint8_t DimetricKind = 6;
inline constexpr uint8_t ObliqueKind = 7;

// Draws, in solid thin lines, the axes crossing at (W div 2, H div 2), an
// arrowhead at each of their four ends, the letters X and Z at the ends of
// the horizontal axis and Y and Z at those of the vertical one, and the
// caption of the pictorial view `kind` at the bottom right: 1 "IZOMETRICAL"
// and DimetricKind "DIMETRIC" at (W - 100, H - 7); 2 "KAVALE", 3 "KABINE"
// and ObliqueKind "OBLIQUE" at (W - 70, H - 7); 4 "CENTRAL (" at
// (W - 200, H - 7) followed by the centre (x, y, z) as NumberText texts;
// other kinds get no caption.
void DrawFrame(uint8_t kind, Real x, Real y, Real z);

// The construction of a central projection from the centre (X, Y, Z), over
// its picture in the bottom-right quadrant: the pixels right of the
// vertical axis and below the horizontal one, W div 2 < x <= W and
// H div 2 < y <= H. The principal point, where the edges along z meet, is
// the picture's point of (X, Y): `px`, `py` its position before rounding
// (pixels, y down; either may be infinite for a point far off the screen),
// rounded as the vertices are. Each of `edges` is an edge along z by its end
// nearer the principal point: that end's screen position, and its plane
// point as the view's placement mirrored it, (u, -v), whose way to the
// mirrored (X, -Y) stands in for the way on the screen where the principal
// point's position is not finite. In thin lines:
// - where the principal point lies inside the quadrant, a circle of
//   radius 3 around it;
// - where its row lies inside the quadrant, the horizon: that row, solid,
//   from the quadrant's left edge to its right edge;
// - each edge whose near end lies inside the quadrant carried on, dotted,
//   from that end towards the point, as far as the point or the quadrant's
//   edge, whichever comes first (an edge seen end-on, on the point, has
//   nothing to carry on).
// Lines are drawn in that order, the edges in the order given, and the
// circle last; the line style is solid and thin afterwards. The centre must
// not stand level with the solid (some w' <= 0): the lines along z would
// pass through infinity.
struct ConstructionEdge {
  ScreenPoint from;
  Real u, v;  // the mirrored plane point of `from`'s vertex
};
void DrawConstruction(Real px, Real py, Real x, Real y, std::span<const ConstructionEdge> edges);

// The block's construction: `placed` holds the view's points as
// PlacePictorial left them and `sp` where it put them; nearEnd[k] is, for
// edge k + 1 along z, its end nearer the principal point (a vertex number),
// and 0 for the other edges. The principal point is placed by
// PictorialPosition (fit.h), and the edges are taken in EdgeTable's order.
void DrawConstruction(PointSet placed, const ScreenPoints& sp, const std::array<uint8_t, EdgeCount>& nearEnd, Real x,
                      Real y);

// The text of one centre coordinate: rounded to a whole number, halves away
// from zero, decided on the value written to 12 significant digits; "-" in
// front of a negative value, also one that rounds to 0; filled with spaces
// on the left to 2 characters; cut to its first 5.
std::string NumberText(Real v);

// "X Y Z)" from the three NumberTexts.
std::string CentreText(Real x, Real y, Real z);
