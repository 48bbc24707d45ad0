#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "faces/faces.h"
#include "projection/projection.h"
#include "projection/view_fixture.h"

namespace {

using SolidViews = ViewTest;

// The block as a solid of faces: the same centres refused with the same
// words, decided on its vertices through point sets of many rows.
TEST_F(SolidViews, CentreRefusalOfTheBlocksFacesIsTheBlocksOwn) {
  SolidFigure figure;
  PrepareSolidFigure(BlockPolyhedron(), figure);
  const double centres[][3] = {{150, 150, 120}, {0, 0, 0},        {1, 2, -0.0},  {0, 0, -60},   {5, -3, -60},
                               {0, 0, -59.999}, {0, 0, -30},      {100, -50, 20}, {0, 0, 1e300}, {1e308, 0, 1e-10},
                               {0, 1e308, 0.5}, {1e300, 1e300, -1e-300}, {0, 0, 5e-324}};
  for (const auto& c : centres)
    EXPECT_EQ(CentreRefusal(c[0], c[1], c[2]), CentreRefusal(figure, c[0], c[1], c[2]))
        << c[0] << " " << c[1] << " " << c[2];
}

// A square upright in the plane y = 0 seen from a centre in that plane
// (Y = 0): its picture has no height, a line, which a solid's central view
// draws and the block's rule would refuse; a point it could not be.
TEST_F(SolidViews, ACentralPictureOfNoHeightIsALine) {
  Polyhedron square;
  square.vertices = {{0, 0, 0}, {60, 0, 0}, {60, 0, 60}, {0, 0, 60}};
  const uint32_t face[] = {0, 1, 2, 3};
  square.AddFace(face);
  SolidFigure figure;
  PrepareSolidFigure(std::move(square), figure);
  EXPECT_EQ("", CentreRefusal(figure, 10, 0, 100));
  EXPECT_EQ(figure.dy, 0.0);
  CentralView(figure, 10, 0, 100);
  int lines = 0;
  for (const DrawCall& c : DrawLog()) {
    if (c.kind != DrawCall::LineCall) continue;
    ++lines;
    EXPECT_EQ(c.y1, c.y2);
    EXPECT_EQ(269, c.y1) << "the line along the top of the bottom-right quadrant";
  }
  EXPECT_EQ(4, lines);
}

// A cube of side 60 on the origin, of six squares: its edges along z are
// the four from (x, y, 0) to (x, y, 60), x and y each 0 or 60.
SolidFigure Cube() {
  Polyhedron cube;
  for (int i = 0; i < 8; ++i) cube.vertices.push_back({60.0 * (i & 1), 60.0 * ((i >> 1) & 1), 60.0 * ((i >> 2) & 1)});
  const uint32_t squares[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& q : squares) cube.AddFace(q);
  SolidFigure figure;
  PrepareSolidFigure(std::move(cube), figure);
  return figure;
}

DrawCall L(int x1, int y1, int x2, int y2, LinePattern pattern = LinePattern::Solid) {
  DrawCall c{DrawCall::LineCall, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), {}};
  c.pattern = pattern;
  return c;
}
DrawCall Dots(int x1, int y1, int x2, int y2) { return L(x1, y1, x2, y2, LinePattern::Dotted); }
DrawCall Ring(int x, int y) {
  DrawCall c{DrawCall::CircleCall, int16_t(x), int16_t(y), 0, 0, {}};
  c.radius = 3;
  return c;
}
bool Before(const DrawCall& a, const DrawCall& b) {
  return std::tie(a.kind, a.x1, a.y1, a.x2, a.y2) < std::tie(b.kind, b.x1, b.y1, b.x2, b.y2);
}

// The construction of the cube's central view, worked by hand on the
// 640 x 480 screen (the quadrant's pixels x 320..639, y 240..479; a plane
// point (u, v) lands at ((u - umin) s + 349, (vmax - v) s + 269)). The
// four dotted lines come in the order of the solid's edges, which the
// comparison leaves aside; the horizon comes first and the circle last.
//  - (150, 150, 120): the z = 60 corners at (2x/3 + 50, 2y/3 + 50), the
//    picture 0..90 both ways, s = 179/90. The principal point lands at
//    (647.3, 149.7), right of and above the quadrant: no horizon, no
//    circle. The near ends (50, 50), (90, 50), (90, 90), (50, 90) land at
//    (448, 349), (528, 349), (528, 269), (448, 269); their ways, dy/dx =
//    -1, -199.3/119.3, -1 and -119.3/199.3, leave through row 240 after
//    109, 109, 29 and 29 rows, at x = 557, 528 + 109 x 119.3/199.3 = 593,
//    557 and 448 + 29 x 199.3/119.3 = 496.
//  - (20, 40, 100): the z = 60 corners at (5x/8 + 7.5, 5y/8 + 15), inside
//    the z = 0 square, so the picture is 0..60 both ways and s = 179/60.
//    The principal point (20, 40) lands at (408.7, 328.7), inside: the
//    horizon along row 329, the circle at (409, 329), and each edge from
//    its z = 60 end, at u = 7.5 -> 371, 45 -> 483, v = 15 -> 403,
//    52.5 -> 291, to the point itself.
//  - (20, 40, -100), a centre behind: the z = 60 corners at (5x/2 - 30,
//    5y/2 - 60), the picture -30..120 and -60..90, s = 179/150; the
//    principal point lands at (408.7, 328.7) again, and the edges start
//    from their z = 0 ends, the nearer in z: u = 0 -> 384.8, 60 -> 456.4,
//    v = 0 -> 376.4, 60 -> 304.8.
TEST_F(SolidViews, TheConstructionOfACubeWorkedByHand) {
  const SolidFigure cube = Cube();
  const struct {
    double x, y, z;
    std::vector<DrawCall> dots, horizon, circle;
  } cases[] = {
      {150, 150, 120,
       {Dots(448, 349, 557, 240), Dots(528, 349, 593, 240), Dots(528, 269, 557, 240), Dots(448, 269, 496, 240)},
       {},
       {}},
      {20, 40, 100,
       {Dots(371, 403, 409, 329), Dots(483, 403, 409, 329), Dots(483, 291, 409, 329), Dots(371, 291, 409, 329)},
       {L(320, 329, 639, 329)},
       {Ring(409, 329)}},
      {20, 40, -100,
       {Dots(385, 376, 409, 329), Dots(456, 376, 409, 329), Dots(456, 305, 409, 329), Dots(385, 305, 409, 329)},
       {L(320, 329, 639, 329)},
       {Ring(409, 329)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
    ClearDevice();
    EXPECT_TRUE(CentralView(cube, c.x, c.y, c.z, {}, true));
    const std::vector<DrawCall>& log = DrawLog();
    ASSERT_EQ(12 + c.horizon.size() + c.dots.size() + c.circle.size(), log.size());
    for (size_t k = 0; k < 12; ++k) EXPECT_EQ(LineWeight::Wide, log[k].weight) << "the cube's edges first";
    const auto dotsAt = log.begin() + 12 + static_cast<long>(c.horizon.size());
    EXPECT_EQ(c.horizon, std::vector<DrawCall>(log.begin() + 12, dotsAt));
    std::vector<DrawCall> dots(dotsAt, dotsAt + static_cast<long>(c.dots.size())), expected = c.dots;
    std::sort(dots.begin(), dots.end(), Before);
    std::sort(expected.begin(), expected.end(), Before);
    EXPECT_EQ(expected, dots);
    EXPECT_EQ(c.circle, std::vector<DrawCall>(dotsAt + static_cast<long>(c.dots.size()), log.end()));
  }
}

// Edges along z are those whose ends share x and y exactly: a prism whose
// upright edges lean by a hair has none, and its construction is the
// principal point alone. From the centre (0, 0, -30) the cube stands on
// both sides of the eye (w' = 1 - 60/30 at z = 60): its view is drawn and
// its construction left out; without the construction asked for, nothing
// is left out.
TEST_F(SolidViews, TheConstructionWithoutEdgesAlongZOrFromACentreLevelWithTheSolid) {
  SolidFigure leaning = Cube();
  for (Point3& v : leaning.solid.vertices)
    if (v.z > 0) v.x += 1e-9;
  EXPECT_TRUE(CentralView(leaning, 20, 40, 100, {}, true));
  std::vector<DrawCall> log = DrawLog();
  ASSERT_EQ(14u, log.size());
  EXPECT_EQ(L(320, 329, 639, 329), log[12]);
  EXPECT_EQ(Ring(409, 329), log[13]);

  for (const HiddenMode mode : {HiddenMode::Show, HiddenMode::Dashed}) {
    SolidFigure figure = Cube();
    if (mode != HiddenMode::Show) PrepareHiddenEdges(figure);
    ClearDevice();
    EXPECT_FALSE(CentralView(figure, 0, 0, -30, Sight{mode, EyeCentral(0, 0, -30)}, true));
    ASSERT_EQ(12u, DrawLog().size());
    for (const DrawCall& c : DrawLog()) EXPECT_EQ(LinePattern::Solid, c.pattern);
    ClearDevice();
    EXPECT_TRUE(CentralView(figure, 0, 0, -30, Sight{mode, EyeCentral(0, 0, -30)}, false));
    EXPECT_EQ(12u, DrawLog().size());
  }
}

// A principal point beyond the reach of doubles on the screen: each way is
// taken from the near end's plane point, kept from before the placement,
// here level to the right up to the quadrant's edge, as the block's is.
TEST_F(SolidViews, AFarPrincipalPointStillGivesTheWay) {
  EXPECT_TRUE(CentralView(Cube(), 1.7e308, 0, 1e308, {}, true));
  const std::vector<DrawCall>& log = DrawLog();
  ASSERT_EQ(12u + 1 + 4, log.size());  // the horizon and four dotted lines, no circle
  for (size_t k = 13; k < log.size(); ++k) {
    EXPECT_EQ(LinePattern::Dotted, log[k].pattern);
    EXPECT_EQ(639, log[k].x2) << k;
    EXPECT_EQ(log[k].y1, log[k].y2) << k;
  }
}

}  // namespace
