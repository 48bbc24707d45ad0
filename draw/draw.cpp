#include "draw/draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fit/fit.h"
#include "platform/graph/graph.h"

void DrawEdges(ScreenPoints sp) {
  // The solid's edges are the drawing's outlines: wide, as technical
  // drawing has its visible edges, where lines have a width.
  SetLineStyle(LinePattern::Solid, LineWeight::Wide);
  for (const Edge& e : EdgeTable) Line(sp[e.from - 1].x, sp[e.from - 1].y, sp[e.to - 1].x, sp[e.to - 1].y);
  SetLineStyle(LinePattern::Solid, LineWeight::Thin);
}

double PictureFraction(const PictureEdge& edge, double t) {
  if (t <= 0.0) return 0.0;
  if (t >= 1.0) return 1.0;
  return edge.w1 * t / ((1.0 - t) * edge.w0 + t * edge.w1);
}

void DrawEdges(ScreenPoints sp, const EdgePieces& pieces, std::span<const PictureEdge> picture, HiddenMode mode) {
  std::array<VertexPair, EdgeCount> edges;
  for (size_t k = 0; k < EdgeTable.size(); ++k) edges[k] = {EdgeTable[k].from - 1u, EdgeTable[k].to - 1u};
  DrawEdges(sp, edges, pieces, picture, mode);
}

namespace {

// Lines gathered into batches of 1024.
class LineBatch {
 public:
  void Add(ScreenPoint from, ScreenPoint to) {
    lines_[n_++] = LineEnds{from.x, from.y, to.x, to.y};
    if (n_ == lines_.size()) Flush();
  }
  void Flush() {
    Lines(std::span<const LineEnds>(lines_.data(), n_));
    n_ = 0;
  }

 private:
  std::array<LineEnds, 1024> lines_;
  size_t n_ = 0;
};

}  // namespace

void DrawEdges(std::span<const ScreenPoint> sp, std::span<const VertexPair> edges) {
  SetLineStyle(LinePattern::Solid, LineWeight::Wide);
  LineBatch batch;
  for (const VertexPair& e : edges) batch.Add(sp[e.from], sp[e.to]);
  batch.Flush();
  SetLineStyle(LinePattern::Solid, LineWeight::Thin);
}

void DrawEdges(std::span<const ScreenPoint> sp, const Polyhedron& solid, const DrawnSides& drawn) {
  SetLineStyle(LinePattern::Solid, LineWeight::Wide);
  LineBatch batch;
  ForEachDrawnEdge(solid, drawn, [&](uint32_t from, uint32_t to) { batch.Add(sp[from], sp[to]); });
  batch.Flush();
  SetLineStyle(LinePattern::Solid, LineWeight::Thin);
}

void DrawEdges(std::span<const ScreenPoint> sp, std::span<const VertexPair> edges, const EdgePieces& pieces,
               std::span<const PictureEdge> picture, HiddenMode mode) {
  for (size_t k = 0; k < edges.size(); ++k) {
    const ScreenPoint from = sp[edges[k].from], to = sp[edges[k].to];
    for (const Piece& piece : pieces.Of(k)) {
      const bool seen = piece.kind == PieceKind::Visible || mode == HiddenMode::Show;
      if (!seen && (piece.kind == PieceKind::Covered || mode == HiddenMode::Hide)) continue;
      // Visible edges wide, hidden ones thin, as technical drawing has them.
      SetLineStyle(seen ? LinePattern::Solid : LinePattern::Dashed, seen ? LineWeight::Wide : LineWeight::Thin);
      LinePart(from.x, from.y, to.x, to.y, PictureFraction(picture[k], piece.t0), PictureFraction(picture[k], piece.t1));
    }
  }
  SetLineStyle(LinePattern::Solid, LineWeight::Thin);
}

namespace {

// Screen coordinates built from W and H stay well inside 16 bits.
int16_t C(int v) { return static_cast<int16_t>(v); }

}  // namespace

void DrawFrame(uint8_t kind, Real x, Real y, Real z) {
  const int w = GetMaxX(), h = GetMaxY();
  const int cx = w / 2, cy = h / 2;
  SetLineStyle(LinePattern::Solid, LineWeight::Thin);
  Line(0, C(cy), C(w), C(cy));
  Line(C(w - 20), C(cy - 5), C(w), C(cy));
  Line(C(w - 20), C(cy + 5), C(w), C(cy));
  OutTextXY(C(w - 7), C(cy + 12), "Z");
  Line(0, C(cy), 20, C(cy - 5));
  Line(0, C(cy), 20, C(cy + 5));
  OutTextXY(7, C(cy + 12), "X");
  Line(C(cx), 0, C(cx), C(h));
  Line(C(cx - 5), 20, C(cx), 0);
  Line(C(cx + 5), 20, C(cx), 0);
  OutTextXY(C(cx + 12), 7, "Y");
  Line(C(cx - 5), C(h - 20), C(cx), C(h));
  Line(C(cx + 5), C(h - 20), C(cx), C(h));
  OutTextXY(C(cx + 12), C(h - 7), "Z");
  switch (kind) {
    case 1: OutTextXY(C(w - 100), C(h - 7), "IZOMETRICAL"); break;
    case 2: OutTextXY(C(w - 70), C(h - 7), "KAVALE"); break;
    case 3: OutTextXY(C(w - 70), C(h - 7), "KABINE"); break;
    case DimetricKind: OutTextXY(C(w - 100), C(h - 7), "DIMETRIC"); break;
    case ObliqueKind: OutTextXY(C(w - 70), C(h - 7), "OBLIQUE"); break;
    case 4:
      OutTextXY(C(w - 200), C(h - 7), "CENTRAL (");
      OutTextXY(C(w - 128), C(h - 7), CentreText(x, y, z));
      break;
    default: break;
  }
}

namespace {

constexpr uint16_t PrincipalPointRadius = 3;

// The way from a screen point towards the principal point: a direction
// whose larger component is 1 in size, and how many of its steps the point
// lies away (infinite for a point beyond the reach of doubles, whose way is
// then taken from the plane points, scaled down so as not to overflow).
struct Way {
  Real dx = 0.0, dy = 0.0, reach = 0.0;
};

Way WayTo(const ConstructionEdge& edge, Real px, Real py, Real x, Real y) {
  const bool finite = std::isfinite(px) && std::isfinite(py);
  const Real dx = finite ? px - edge.from.x : x * 0.25 - edge.u * 0.25;
  const Real dy = finite ? py - edge.from.y : -y * 0.25 - edge.v * 0.25;
  const Real size = std::fmax(std::fabs(dx), std::fabs(dy));
  if (!(size > 0.0)) return {};
  return Way{dx / size, dy / size, finite ? size : INFINITY};
}

// How far along `d` from `a` one stays within [low, high] (a inside).
Real Within(Real a, Real d, Real low, Real high) {
  if (d > 0.0) return (high - a) / d;
  if (d < 0.0) return (low - a) / d;
  return INFINITY;
}

}  // namespace

void DrawConstruction(Real px, Real py, Real x, Real y, std::span<const ConstructionEdge> edges) {
  const int w = GetMaxX(), h = GetMaxY();
  const Real left = w / 2 + 1, right = w, top = h / 2 + 1, bottom = h;
  const auto inQuadrant = [&](Real qx, Real qy) { return qx >= left && qx <= right && qy >= top && qy <= bottom; };
  // Rounded as the vertices are, halves away from zero: inside where the
  // rounded position is.
  ScreenPoint at{};
  const bool rowInside = py >= top - 0.5 && py < bottom + 0.5 && RoundToScreen(py, at.y);
  const bool inside = rowInside && px >= left - 0.5 && px < right + 0.5 && RoundToScreen(px, at.x);
  SetLineStyle(LinePattern::Solid, LineWeight::Thin);
  if (rowInside) Line(C(w / 2 + 1), at.y, C(w), at.y);
  SetLineStyle(LinePattern::Dotted, LineWeight::Thin);
  for (const ConstructionEdge& edge : edges) {
    const ScreenPoint a = edge.from;
    const Way way = WayTo(edge, px, py, x, y);
    if (way.reach == 0.0 || !inQuadrant(a.x, a.y)) continue;
    // To the point itself where it is inside, else to the quadrant's edge.
    const Real out = std::fmin(Within(a.x, way.dx, left, right), Within(a.y, way.dy, top, bottom));
    ScreenPoint end = at;
    if (!inside || out < way.reach) {
      const Real t = std::fmin(out, way.reach);
      RoundToScreen(std::clamp(a.x + t * way.dx, left, right), end.x);
      RoundToScreen(std::clamp(a.y + t * way.dy, top, bottom), end.y);
    }
    if (end == a) continue;
    Line(a.x, a.y, end.x, end.y);
  }
  SetLineStyle(LinePattern::Solid, LineWeight::Thin);
  if (inside) Circle(at.x, at.y, PrincipalPointRadius);
}

void DrawConstruction(PointSet placed, const ScreenPoints& sp, const std::array<uint8_t, EdgeCount>& nearEnd, Real x,
                      Real y) {
  std::array<ConstructionEdge, EdgeCount> edges;
  size_t n = 0;
  for (const uint8_t from : nearEnd)
    if (from != 0) edges[n++] = ConstructionEdge{sp[from - 1], Elem(placed, from, 1), Elem(placed, from, 2)};
  Real px, py;
  PictorialPosition(placed, x, y, px, py);
  DrawConstruction(px, py, x, y, std::span<const ConstructionEdge>(edges.data(), n));
}

namespace {

// The whole number nearest to `magnitude` (not negative), halves away from
// zero, decided on its 12 significant digits as written: the rounding is done
// on the decimal digits themselves, since read back into a double they would
// bring binary noise back (1e23 would read 99999999999999991611392).
std::string WholeDigits(Real magnitude) {
  char text[40];
  std::snprintf(text, sizeof text, "%.11e", magnitude);  // d.ddddddddddde+x
  const char* e = std::strchr(text, 'e');
  if (!e || text[1] != '.') return text;  // not a finite number: as printf writes it
  std::string digits(1, text[0]);
  digits.append(text + 2, static_cast<size_t>(e - (text + 2)));
  const int wholeLength = std::atoi(e + 1) + 1;  // digits before the point
  if (wholeLength <= 0) return wholeLength == 0 && digits[0] >= '5' ? "1" : "0";
  if (static_cast<size_t>(wholeLength) >= digits.size())
    return digits + std::string(static_cast<size_t>(wholeLength) - digits.size(), '0');
  std::string whole = digits.substr(0, static_cast<size_t>(wholeLength));
  if (digits[static_cast<size_t>(wholeLength)] >= '5') {
    size_t i = whole.size();
    while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
    if (i == 0)
      whole.insert(0, 1, '1');
    else
      ++whole[i - 1];
  }
  return whole;
}

}  // namespace

std::string NumberText(Real v) {
  std::string s = (v < 0 ? "-" : "") + WholeDigits(std::fabs(v));
  if (s.size() < 2) s.insert(0, 2 - s.size(), ' ');
  if (s.size() > 5) s.resize(5);
  return s;
}

std::string CentreText(Real x, Real y, Real z) {
  return NumberText(x) + " " + NumberText(y) + " " + NumberText(z) + ")";
}
