#include <cmath>
#include <numbers>

#include "draw/draw.h"
#include "faces/faces.h"
#include "fit/fit.h"
#include "projection/projection.h"
#include "projection/seen_edges.h"

namespace {

// The 1.0 in column 3 lets the 3 x 3 plane reflections act on (u, v, 1).
// `w`: the central view's w' of each vertex, or null.
void PlaceAndDraw(PointSet p, const Sight& sight, const Real* w = nullptr) {
  for (int i = 1; i <= VertexCount; ++i) Elem(p, i, 3) = 1.0;
  ScreenPoints sp{};
  PicturePoints at{};
  if (PlacePictorial(p, sp, at)) DrawSeenEdges(sp, at, w, sight.mode, sight.eye);
}

void SetCentralTransform(Transform t, Real x, Real y, Real z) {
  Elem(t, 1, 1) = 1.0;
  Elem(t, 2, 2) = 1.0;
  Elem(t, 3, 4) = 1.0 / z;
  Elem(t, 3, 1) = x / z;
  Elem(t, 3, 2) = y / z;
  Elem(t, 4, 4) = 1.0;
}

// Column 4 comes last, so columns 1 to 3 are divided by the row's w'.
void PerspectiveDivide(PointSet p) {
  for (int i = 1; i <= VertexCount; ++i)
    for (int j = 1; j <= 4; ++j) Elem(p, i, j) = Elem(p, i, j) / Elem(p, i, 4);
}

constexpr const char* Overflows = "From this centre the projection overflows.";

// The widest room any screen can give: W is at most 32767.
constexpr Real LargestRoom = 32767 / 2 - 60;

}  // namespace

void IsometricView(PointSet p, const Sight& sight) {
  Transform t;
  AllocMatrix(t, 4, 4);
  if (!t) return;
  ClearTransform(t);
  Elem(t, 1, 1) = 1.0 / std::sqrt(2.0);
  Elem(t, 3, 1) = 1.0 / std::sqrt(2.0);
  Elem(t, 1, 2) = (1.0 / std::sqrt(2.0)) * (1.0 / std::sqrt(3.0));
  Elem(t, 2, 2) = std::sqrt(2.0 / 3.0);
  Elem(t, 3, 2) = -((1.0 / std::sqrt(3.0)) * (1.0 / std::sqrt(2.0)));
  Elem(t, 4, 4) = 1.0;
  MultiplyMatrix(p, VertexCount, t, 4, 4);
  PlaceAndDraw(p, sight);
  FreeMatrix(t, 4, 4);
}

void ObliqueView(PointSet p, Real k, const Sight& sight) {
  Transform t;
  AllocMatrix(t, 4, 4);
  if (!t) return;
  ClearTransform(t);
  const Real angle = std::numbers::pi / 4.0;
  Elem(t, 1, 1) = 1.0;
  Elem(t, 3, 1) = std::cos(angle) * k;
  Elem(t, 2, 2) = 1.0;
  Elem(t, 3, 2) = std::sin(angle) * k;
  Elem(t, 4, 4) = 1.0;
  MultiplyMatrix(p, VertexCount, t, 4, 4);
  PlaceAndDraw(p, sight);
  FreeMatrix(t, 4, 4);
}

void CentralView(PointSet p, Real x, Real y, Real z, const Sight& sight) {
  Transform t;
  AllocMatrix(t, 4, 4);
  if (!t) return;
  ClearTransform(t);
  SetCentralTransform(t, x, y, z);
  MultiplyMatrix(p, VertexCount, t, 4, 4);
  Real w[VertexCount];
  for (int i = 1; i <= VertexCount; ++i) w[i - 1] = Elem(p, i, 4);
  PerspectiveDivide(p);
  // From a centre level with the solid, what is in front means nothing.
  const bool level = sight.mode != HiddenMode::Show && CentreLevelWithBlock(z);
  PlaceAndDraw(p, level ? Sight{} : sight, w);
  FreeMatrix(t, 4, 4);
}

bool CentreLevelWithBlock(Real z) { return CentreLevelWithSolid(BlockPolyhedron(), z); }

std::string CentreRefusal(Real x, Real y, Real z) {
  if (z == 0.0) return "Z must not be 0: the projection would divide by it.";
  // The same steps as CentralView, on a point set and a transform of our
  // own that need no heap.
  Real pointRows[VertexCount][4];
  Real* pointTable[VertexCount];
  Real transformRows[4][4] = {};
  Real* transformTable[4];
  for (int i = 0; i < VertexCount; ++i) pointTable[i] = pointRows[i];
  for (int i = 0; i < 4; ++i) transformTable[i] = transformRows[i];
  const PointSet p = pointTable;
  const Transform t = transformTable;
  for (int i = 1; i <= VertexCount; ++i) {
    const Vertex v = SolidVertex(i);
    Elem(p, i, 1) = v.x;
    Elem(p, i, 2) = v.y;
    Elem(p, i, 3) = v.z;
    Elem(p, i, 4) = 1.0;
  }
  SetCentralTransform(t, x, y, z);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      if (!std::isfinite(Elem(t, i, j))) return Overflows;
  MultiplyMatrix(p, VertexCount, t, 4, 4);
  for (int i = 1; i <= VertexCount; ++i) {
    if (Elem(p, i, 4) == 0.0)
      return "From this centre a corner of the solid would be projected to infinity.";
    // A divisor that overflowed would leave w' / w' undefined in column 4.
    if (!std::isfinite(Elem(p, i, 4))) return Overflows;
  }
  PerspectiveDivide(p);
  Real minU = Elem(p, 1, 1), maxU = minU, minV = Elem(p, 1, 2), maxV = minV;
  for (int i = 1; i <= VertexCount; ++i) {
    const Real u = Elem(p, i, 1), v = Elem(p, i, 2);
    if (!std::isfinite(u) || !std::isfinite(v)) return Overflows;
    minU = std::fmin(minU, u), maxU = std::fmax(maxU, u);
    minV = std::fmin(minV, v), maxV = std::fmax(maxV, v);
  }
  const Real width = maxU - minU, height = maxV - minV;
  if (!std::isfinite(width) || !std::isfinite(height)) return "From this centre the picture is too large to draw.";
  if (width == 0.0 || height == 0.0) return "From this centre the solid is seen edge-on: the picture is a line.";
  if (!std::isfinite(LargestRoom / width) || !std::isfinite(LargestRoom / height))
    return "From this centre the picture is too small to draw.";
  return {};
}
