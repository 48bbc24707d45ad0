#include "draw/draw.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/graph/graph.h"

void DrawEdges(ScreenPoints sp) {
  for (const Edge& e : EdgeTable) Line(sp[e.from - 1].x, sp[e.from - 1].y, sp[e.to - 1].x, sp[e.to - 1].y);
}

namespace {

// Screen coordinates built from W and H stay well inside 16 bits.
int16_t C(int v) { return static_cast<int16_t>(v); }

}  // namespace

void DrawFrame(uint8_t kind, Real x, Real y, Real z) {
  const int w = GetMaxX(), h = GetMaxY();
  const int cx = w / 2, cy = h / 2;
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

std::string NumberText(Real v) {
  // Written to 12 significant digits and read back, the value carries no
  // binary noise below them: 2.4999999999999996 decides as 2.5 does.
  char digits[40];
  std::snprintf(digits, sizeof digits, "%.11e", v);
  const Real decided = std::strtod(digits, nullptr);
  const Real whole = std::round(decided);
  char text[400];
  std::snprintf(text, sizeof text, "%s%.0f", decided < 0 ? "-" : "", std::fabs(whole));
  std::string s(text);
  if (s.size() < 2) s.insert(0, 2 - s.size(), ' ');
  if (s.size() > 5) s.resize(5);
  return s;
}

std::string CentreText(Real x, Real y, Real z) {
  return NumberText(x) + " " + NumberText(y) + " " + NumberText(z) + ")";
}
