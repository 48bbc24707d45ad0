// The views of a solid read from a file, through point sets of many rows.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "draw/draw.h"
#include "fit/fit.h"
#include "projection/projection.h"
#include "projection/transforms.h"

namespace {

// The rows of the work copy: 128 KiB of points at a time.
constexpr uint32_t BlockRows = 4096;

// What a view does to its rows after they are filled, in the order in which
// the block's view routines do it.
struct ViewSteps {
  Transform t = nullptr;  // the view's 4 x 4
  ViewPlace place = ViewPlace::Pictorial;
  int move = 0;  // PrincipalColumnMove
  bool central = false;
};

// Fills rows 1..rows of `work` with the solid's vertices from `first` on,
// as BuildModel fills the model (w = 1.0), and takes them through `steps`:
// the product, in a central view the perspective division (each row's w'
// before it into w[first + i - 1], unless `w` is null), the column move, 1.0
// in column 3 and the mirroring of its quadrant. False when a mirror found
// no room on the heap.
bool ProjectRows(const Polyhedron& solid, uint32_t first, uint32_t rows, WidePointSet work, const ViewSteps& steps,
                 Real* w) {
  for (uint32_t i = 1; i <= rows; ++i) {
    const Point3& p = solid.vertices[first + i - 1];
    Elem(work, i, 4) = 1.0;
    Elem(work, i, 1) = p.x;
    Elem(work, i, 2) = p.y;
    Elem(work, i, 3) = p.z;
  }
  MultiplyWidePoints(work, rows, steps.t, 4, 4);
  if (steps.central)
    for (uint32_t i = 1; i <= rows; ++i) {
      if (w) w[first + i - 1] = Elem(work, i, 4);
      for (int j = 1; j <= 4; ++j) Elem(work, i, j) = Elem(work, i, j) / Elem(work, i, 4);
    }
  for (uint32_t i = 1; i <= rows; ++i) {
    if (steps.move) Elem(work, i, steps.move) = Elem(work, i, 3);
    Elem(work, i, 3) = 1.0;
  }
  return MirrorRows(work, rows, steps.place);
}

// The edges of one view, drawn from their placed ends.
void DrawViewEdges(const SolidFigure& figure, std::span<const ScreenPoint> sp, std::span<const PicturePoint> at,
                   std::span<const Real> w, HiddenMode mode, const Eye& eye) {
  const std::vector<VertexPair> silhouettes = Silhouettes(figure.solid, figure.edges, eye);
  if (mode == HiddenMode::Show) {
    DrawEdges(sp, figure.solid, figure.drawnSides);
    DrawEdges(sp, silhouettes);
    return;
  }
  std::vector<VertexPair> edges;
  edges.reserve(figure.drawn.size() + silhouettes.size());
  edges.insert(edges.end(), figure.drawn.begin(), figure.drawn.end());
  edges.insert(edges.end(), silhouettes.begin(), silhouettes.end());
  const EdgePieces pieces = ClassifyEdges(figure.hiding, edges, eye);
  std::vector<PictureEdge> picture(edges.size());
  for (size_t k = 0; k < edges.size(); ++k) {
    const uint32_t from = edges[k].from, to = edges[k].to;
    picture[k] = PictureEdge{at[from].x, at[from].y, at[to].x, at[to].y, w.empty() ? 1.0 : w[from],
                             w.empty() ? 1.0 : w[to]};
  }
  DrawEdges(sp, edges, CoverHiddenByVisible(picture, pieces), picture, mode);
}

// What a view keeps of each vertex, made once for the views drawn one
// after another and left unset until a view writes it.
struct ViewPoints {
  explicit ViewPoints(size_t n) : at(new PicturePoint[n]), sp(new ScreenPoint[n]) {}
  std::unique_ptr<PicturePoint[]> at;
  std::unique_ptr<ScreenPoint[]> sp;
};

// What a central view needs for its construction: the centre's X and Y,
// and the end nearer the principal point of each edge along z (vertex
// numbers from 0).
struct CentralConstruction {
  Real x = 0, y = 0;
  std::vector<uint32_t> nearEnds;
};

// One view of the figure: its mirrored plane points, their box, its scale
// (`s` for a principal view, BoxScale of the box for the pictorial one),
// their placement, its edges; with `construction`, the construction over
// them, its principal point placed with the view's box and scale.
void DrawView(const SolidFigure& figure, const ViewSteps& steps, Real s, HiddenMode mode, const Eye& eye,
              ViewPoints& points, const CentralConstruction* construction = nullptr) {
  const Polyhedron& solid = figure.solid;
  const auto n = static_cast<uint32_t>(solid.vertices.size());
  WidePointSet work;
  AllocWidePoints(work, std::min(n, BlockRows));
  if (!work) throw std::bad_alloc();
  struct Release {
    WidePointSet work;
    uint32_t rows;
    ~Release() { FreeWidePoints(work, rows); }
  } release{work, std::min(n, BlockRows)};

  const bool pieces = mode != HiddenMode::Show;
  const std::span<PicturePoint> at(points.at.get(), n);
  const std::span<ScreenPoint> sp(points.sp.get(), n);
  std::vector<Real> w(pieces && steps.central ? n : 0);
  PlaneBox box;
  for (uint32_t first = 0; first < n; first += BlockRows) {
    const uint32_t rows = std::min(BlockRows, n - first);
    if (!ProjectRows(solid, first, rows, work, steps, w.empty() ? nullptr : w.data())) return;
    for (uint32_t i = 1; i <= rows; ++i) at[first + i - 1] = PicturePoint{Elem(work, i, 1), Elem(work, i, 2)};
    ExtendBox(at.subspan(first, rows), box);
  }
  if (steps.place == ViewPlace::Pictorial) BoxScale(box, s);
  // The near ends' plane points before the placement turns them into
  // positions in the picture.
  std::vector<ConstructionEdge> lines(construction ? construction->nearEnds.size() : 0);
  for (size_t k = 0; k < lines.size(); ++k) {
    const PicturePoint& q = at[construction->nearEnds[k]];
    lines[k].u = q.x, lines[k].v = q.y;
  }
  if (!PlacePicture(at, box, s, steps.place, sp.data())) return;
  DrawViewEdges(figure, sp, at, w, mode, eye);
  if (!construction) return;
  for (size_t k = 0; k < lines.size(); ++k) lines[k].from = sp[construction->nearEnds[k]];
  Real px, py;
  PicturePosition(box, s, steps.place, construction->x, -construction->y, px, py);
  DrawConstruction(px, py, construction->x, construction->y, lines);
}

// The view of `steps.place` with a Transform set by `set`, released after.
template <class Set>
void WithTransform(Set set, ViewSteps steps, const SolidFigure& figure, Real s, HiddenMode mode, const Eye& eye,
                   ViewPoints& points, const CentralConstruction* construction = nullptr) {
  Transform t;
  AllocMatrix(t, 4, 4);
  if (!t) return;
  ClearTransform(t);
  set(t);
  steps.t = t;
  struct Release {
    Transform t;
    ~Release() { FreeMatrix(t, 4, 4); }
  } release{t};
  DrawView(figure, steps, s, mode, eye, points, construction);
}

// A pictorial view: the points of its own.
template <class Set>
void Pictorial(Set set, ViewSteps steps, const SolidFigure& figure, const Sight& sight,
               const CentralConstruction* construction = nullptr) {
  ViewPoints points(figure.solid.vertices.size());
  WithTransform(set, steps, figure, 0, sight.mode, sight.eye, points, construction);
}

// The central view; with `construction`, its construction over it unless
// the centre stands level with the solid. True unless the construction was
// asked for and left out.
bool Central(const SolidFigure& figure, Real x, Real y, Real z, const Sight& sight, bool construction) {
  const bool level = (construction || sight.mode != HiddenMode::Show) && CentreLevelWithSolid(figure.solid, z);
  // From a centre level with the solid, what is in front means nothing,
  // and the lines along z pass through infinity.
  const Sight seen = level ? Sight{HiddenMode::Show, sight.eye} : sight;
  ViewSteps steps;
  steps.central = true;
  // The edges along z, as the block's central view finds them: the drawn
  // edges whose ends have the same x and y and another z, each by its end
  // nearer the principal point, the one farther along z from a centre in
  // front (Z > 0), the nearer in z from a centre behind. One pass over the
  // edges, into one list.
  const bool drawn = construction && !level;
  CentralConstruction lines{x, y, {}};
  const std::vector<Point3>& v = figure.solid.vertices;
  if (drawn)
    ForEachDrawnEdge(figure.solid, figure.drawnSides, [&](uint32_t from, uint32_t to) {
      const Point3 &f = v[from], &e = v[to];
      if (f.x != e.x || f.y != e.y || f.z == e.z) return;
      lines.nearEnds.push_back((f.z > e.z) == (z > 0.0) ? from : to);
    });
  Pictorial([&](Transform t) { SetCentralTransform(t, x, y, z); }, steps, figure, seen, drawn ? &lines : nullptr);
  return drawn || !construction;
}

}  // namespace

void PrepareSolidFigure(Polyhedron&& solid, SolidFigure& figure) {
  figure = SolidFigure{};
  figure.solid = std::move(solid);
  FindEdges(figure.solid, figure.edges, figure.drawnSides);
  const std::vector<Point3>& v = figure.solid.vertices;
  Point3 low = v[0], high = v[0];
  for (const Point3& p : v) {
    if (p.x < low.x) low.x = p.x;
    if (p.y < low.y) low.y = p.y;
    if (p.z < low.z) low.z = p.z;
    if (p.x > high.x) high.x = p.x;
    if (p.y > high.y) high.y = p.y;
    if (p.z > high.z) high.z = p.z;
  }
  figure.dx = high.x - low.x;
  figure.dy = high.y - low.y;
  figure.dz = high.z - low.z;
}

void PrepareHiddenEdges(SolidFigure& figure) {
  if (figure.hidingReady) return;
  figure.hiding = PrepareHidingFaces(figure.solid);
  figure.drawn.reserve(figure.drawnSides.count);
  ForEachDrawnEdge(figure.solid, figure.drawnSides,
                   [&](uint32_t from, uint32_t to) { figure.drawn.push_back({from, to}); });
  figure.hidingReady = true;
}

void DrawPrincipalViews(const SolidFigure& figure, HiddenMode mode) { DrawPrincipalViews(figure, 0.0, mode); }

void DrawPrincipalViews(const SolidFigure& figure, Real s, HiddenMode mode) {
  if (!(s > 0)) ExtentScale(figure.dx, figure.dy, figure.dz, s);
  const struct {
    ViewPlane plane;
    ViewPlace place;
    Eye eye;
  } views[] = {{ViewPlane::XY, ViewPlace::XY, EyeXY()},
               {ViewPlane::ZY, ViewPlace::ZY, EyeZY()},
               {ViewPlane::XZ, ViewPlace::XZ, EyeXZ()}};
  ViewPoints points(figure.solid.vertices.size());
  for (const auto& view : views)
    WithTransform([&](Transform t) { SetPrincipalTransform(t, view.plane); },
                  ViewSteps{nullptr, view.place, PrincipalColumnMove(view.plane), false}, figure, s, mode, view.eye,
                  points);
}

void IsometricView(const SolidFigure& figure, const Sight& sight) {
  Pictorial([](Transform t) { SetIsometricTransform(t); }, ViewSteps{}, figure, sight);
}

void DimetricView(const SolidFigure& figure, const Sight& sight) {
  Pictorial([](Transform t) { SetDimetricTransform(t); }, ViewSteps{}, figure, sight);
}

void ObliqueView(const SolidFigure& figure, Real angle, Real ratio, const Sight& sight) {
  Pictorial([angle, ratio](Transform t) { SetObliqueTransform(t, angle, ratio); }, ViewSteps{}, figure, sight);
}

void ObliqueView(const SolidFigure& figure, Real k, const Sight& sight) { ObliqueView(figure, 45.0, k, sight); }

void CentralView(const SolidFigure& figure, Real x, Real y, Real z, const Sight& sight) {
  Central(figure, x, y, z, sight, false);
}

bool CentralView(const SolidFigure& figure, Real x, Real y, Real z, const Sight& sight, bool construction) {
  return Central(figure, x, y, z, sight, construction);
}

std::string CentreRefusal(const SolidFigure& figure, Real x, Real y, Real z) {
  if (z == 0.0) return CentreZeroWords;
  // The same steps as CentralView, on a transform of our own that needs no
  // heap.
  Real transformRows[4][4] = {};
  Real* transformTable[4];
  for (int i = 0; i < 4; ++i) transformTable[i] = transformRows[i];
  const Transform t = transformTable;
  SetCentralTransform(t, x, y, z);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      if (!std::isfinite(Elem(t, i, j))) return CentreOverflowWords;
  const Polyhedron& solid = figure.solid;
  const auto n = static_cast<uint32_t>(solid.vertices.size());
  std::vector<Real> rows(static_cast<size_t>(std::min(n, BlockRows)) * 4);
  const WidePointSet p = rows.data();
  const auto project = [&](uint32_t first, uint32_t count) {
    for (uint32_t i = 1; i <= count; ++i) {
      const Point3& v = solid.vertices[first + i - 1];
      Elem(p, i, 1) = v.x;
      Elem(p, i, 2) = v.y;
      Elem(p, i, 3) = v.z;
      Elem(p, i, 4) = 1.0;
    }
    MultiplyWidePoints(p, count, t, 4, 4);
  };
  // Every divisor first, then the divided points, as for the block.
  for (uint32_t first = 0; first < n; first += BlockRows) {
    const uint32_t count = std::min(BlockRows, n - first);
    project(first, count);
    for (uint32_t i = 1; i <= count; ++i) {
      if (Elem(p, i, 4) == 0.0) return CentreInfinityWords;
      // A divisor that overflowed would leave w' / w' undefined in column 4.
      if (!std::isfinite(Elem(p, i, 4))) return CentreOverflowWords;
    }
  }
  Real minU = 0, maxU = 0, minV = 0, maxV = 0;
  for (uint32_t first = 0; first < n; first += BlockRows) {
    const uint32_t count = std::min(BlockRows, n - first);
    project(first, count);
    for (uint32_t i = 1; i <= count; ++i) {
      for (int j = 1; j <= 4; ++j) Elem(p, i, j) = Elem(p, i, j) / Elem(p, i, 4);
      const Real u = Elem(p, i, 1), v = Elem(p, i, 2);
      if (!std::isfinite(u) || !std::isfinite(v)) return CentreOverflowWords;
      if (first == 0 && i == 1) minU = maxU = u, minV = maxV = v;
      minU = std::fmin(minU, u), maxU = std::fmax(maxU, u);
      minV = std::fmin(minV, v), maxV = std::fmax(maxV, v);
    }
  }
  const Real width = maxU - minU, height = maxV - minV;
  if (!std::isfinite(width) || !std::isfinite(height)) return CentreTooLargeWords;
  if (width == 0.0 && height == 0.0) return CentreEdgeOnWords;
  if ((width > 0 && !std::isfinite(LargestRoom / width)) || (height > 0 && !std::isfinite(LargestRoom / height)))
    return CentreTooSmallWords;
  return {};
}
