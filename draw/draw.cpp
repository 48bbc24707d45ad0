#include "draw/draw.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  for (size_t k = 0; k < EdgeTable.size(); ++k) {
    const ScreenPoint from = sp[EdgeTable[k].from - 1], to = sp[EdgeTable[k].to - 1];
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
    case 4:
      OutTextXY(C(w - 200), C(h - 7), "CENTRAL (");
      OutTextXY(C(w - 128), C(h - 7), CentreText(x, y, z));
      break;
    default: break;
  }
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
