#include <gtest/gtest.h>

#include <string>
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

}  // namespace
