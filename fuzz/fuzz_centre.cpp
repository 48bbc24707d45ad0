// The central projection from arbitrary centres, through placement.
//
// Input: one byte that picks the screen, then either exactly 24 bytes, the
// bit patterns of X, Y and Z, or text whose first three tokens are read as
// the console reads reals (so the centres that typing can produce are
// reached directly). Either CentreRefusal refuses the centre, or the
// central view of the built solid on that screen draws its 18 edges with
// every end inside the bottom-right quadrant's room: the box's top-left
// corner exactly 30 pixels in, and the box as wide or as tall as the room;
// and with its construction, the same edges and, unless the centre stands
// level with the solid, construction lines inside the quadrant alone.
// The sanitizers see every division and every conversion on the way.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "draw/draw.h"
#include "fit/fit.h"
#include "model/model.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "platform/numbers/numbers.h"
#include "projection/projection.h"
#include "tests/support/testing.h"

namespace {

struct ScreenSize {
  int width, height;
};

// The smallest screen that starts, the window's, the widest and the
// tallest that 16-bit coordinates allow, and a large square one.
constexpr ScreenSize Screens[] = {{161, 161}, {640, 480}, {32768, 161}, {161, 32768}, {4096, 4096}};
constexpr size_t ScreenCount = sizeof Screens / sizeof Screens[0];

size_t current = ScreenCount;  // none started yet

[[noreturn]] void Fail(const char* what, double x, double y, double z) {
  std::fprintf(stderr, "fuzz_centre: %s\n  centre %a %a %a (%.17g %.17g %.17g) on %d x %d\n", what, x, y, z, x, y, z,
               Screens[current].width, Screens[current].height);
  std::abort();
}

// Keeps one screen started while the inputs use it; the log of drawing
// calls is only emptied by starting again.
void UseScreen(size_t which) {
  if (which == current && DrawLog().size() < 100000) return;
  if (StartMemoryScreen(Screens[which].width, Screens[which].height) != grOk) {
    std::fprintf(stderr, "fuzz_centre: the %d x %d screen does not start\n", Screens[which].width, Screens[which].height);
    std::abort();
  }
  current = which;
}

bool TextCentre(std::string_view text, double c[3]) {
  size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= 32) ++at;
    size_t end = at;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > 32) ++end;
    if (end == at || !ParseReal(text.substr(at, end - at), c[k])) return false;
    at = end;
  }
  return true;
}

void CheckCentre(double x, double y, double z) {
  const bool refused = !CentreRefusal(x, y, z).empty();
  // Z = 0 divides by zero, and an infinite or undefined X or Y makes the
  // corners at z = 0 undefined. An infinite Z is the parallel projection
  // and may be drawn.
  if ((z == 0.0 || !std::isfinite(x) || !std::isfinite(y) || std::isnan(z)) && !refused)
    Fail("a centre with Z = 0, or with X or Y not finite, is accepted", x, y, z);
  if (refused) return;

  HeapReset(DefaultHeapSize);
  PointSet model = nullptr;
  AllocMatrix(model, VertexCount, 4);
  if (!model) Fail("no memory for the solid", x, y, z);
  BuildModel(model);
  const size_t first = DrawLog().size();
  CentralView(model, x, y, z);
  const auto& log = DrawLog();
  if (log.size() - first != EdgeCount) Fail("an accepted centre does not give 18 lines", x, y, z);

  const int w = GetMaxX(), h = GetMaxY();
  const int x0 = w / 2 + 30, y0 = h / 2 + 30;
  const int across = w / 2 - 60, down = h / 2 - 60;
  ScreenPoint at[VertexCount + 1];
  bool seen[VertexCount + 1] = {};
  int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
  for (int k = 0; k < EdgeCount; ++k) {
    const DrawCall& c = log[first + static_cast<size_t>(k)];
    if (c.kind != DrawCall::LineCall) Fail("the view drew something else than a line", x, y, z);
    const int ends[2][3] = {{EdgeTable[static_cast<size_t>(k)].from, c.x1, c.y1},
                            {EdgeTable[static_cast<size_t>(k)].to, c.x2, c.y2}};
    for (const auto& e : ends) {
      if (e[1] < x0 || e[1] > x0 + across || e[2] < y0 || e[2] > y0 + down)
        Fail("a placed vertex lies outside the quadrant's room", x, y, z);
      const ScreenPoint p{static_cast<int16_t>(e[1]), static_cast<int16_t>(e[2])};
      if (seen[e[0]] && !(at[e[0]] == p)) Fail("one vertex drawn at two places", x, y, z);
      seen[e[0]] = true, at[e[0]] = p;
      if (e[1] < minX) minX = e[1];
      if (e[1] > maxX) maxX = e[1];
      if (e[2] < minY) minY = e[2];
      if (e[2] > maxY) maxY = e[2];
    }
  }
  if (minX != x0 || minY != y0) Fail("the picture's top-left corner is not 30 pixels into the quadrant", x, y, z);
  if (maxX != x0 + across && maxY != y0 + down) Fail("the picture fills neither the room's width nor its height", x, y, z);
  for (int i = 1; i <= VertexCount; ++i)
    if (Elem(model, i, 3) != 1.0 || Elem(model, i, 4) != 1.0) Fail("columns 3 and 4 are not 1.0 after the view", x, y, z);

  // The construction: the same 18 edges first; then, unless the centre
  // stands level with the solid, only lines and a circle inside the
  // quadrant, each dotted line from a vertex.
  BuildModel(model);
  const size_t constructed = DrawLog().size();
  const bool drawn = CentralView(model, x, y, z, {}, true);
  bool level = false;
  for (int i = 1; i <= VertexCount; ++i) level = level || !(SolidVertex(i).z * (1.0 / z) + 1.0 > 0.0);
  if (drawn == level) Fail("the construction is left out other than from a centre level with the solid", x, y, z);
  const auto& again = DrawLog();
  for (int k = 0; k < EdgeCount; ++k)
    if (!(again[constructed + static_cast<size_t>(k)] == log[first + static_cast<size_t>(k)]))
      Fail("the construction changed the view's edges", x, y, z);
  const auto inside = [&](int px, int py) { return px > w / 2 && px <= w && py > h / 2 && py <= h; };
  int circles = 0;
  for (size_t k = constructed + EdgeCount; k < again.size(); ++k) {
    const DrawCall& c = again[k];
    if (level) Fail("a construction from a centre level with the solid", x, y, z);
    if (c.kind == DrawCall::CircleCall) {
      if (++circles > 1 || c.radius != 3 || !inside(c.x1, c.y1) || k + 1 != again.size())
        Fail("the principal point is not one circle of radius 3 inside the quadrant, drawn last", x, y, z);
      continue;
    }
    if (c.kind != DrawCall::LineCall || !inside(c.x1, c.y1) || !inside(c.x2, c.y2))
      Fail("a construction line leaves the quadrant", x, y, z);
    if (c.pattern == LinePattern::Solid) {
      if (k != constructed + EdgeCount || c.y1 != c.y2 || c.x1 != w / 2 + 1 || c.x2 != w)
        Fail("the horizon is not the first line, across the quadrant", x, y, z);
      continue;
    }
    bool fromVertex = false;
    for (int i = 1; i <= VertexCount; ++i) fromVertex = fromVertex || (at[i] == ScreenPoint{c.x1, c.y1});
    if (c.pattern != LinePattern::Dotted || !fromVertex) Fail("a line along z is not dotted from a vertex", x, y, z);
  }

  const std::string text = CentreText(x, y, z);
  if (text.size() < 9 || text.size() > 18 || text.back() != ')') Fail("the centre's caption text has a wrong form", x, y, z);
  FreeMatrix(model, VertexCount, 4);
  if (HeapFreeTotal() != DefaultHeapSize) Fail("the view did not give back all it took from the heap", x, y, z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  double c[3];
  if (size == 1 + sizeof c) {
    std::memcpy(c, data + 1, sizeof c);
  } else if (!TextCentre(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), c)) {
    return 0;
  }
  UseScreen(data[0] % ScreenCount);
  CheckCentre(c[0], c[1], c[2]);
  return 0;
}
