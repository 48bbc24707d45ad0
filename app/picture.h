// The whole picture of the program's globals on the graphics screen.
#pragma once

#include <string>

#include "matrix/matrix.h"

// The picture of Choice, Centre and Hidden: the block built into Model (or
// the solid of Figure, when one was read), the three principal views, the
// pictorial view and the frame. Model must be live. A solid's view that
// finds no room in memory throws std::bad_alloc (FigureMemoryWords says
// it).
void DrawPicture();

// Whether the picture of Choice, Centre and Hidden draws with every edge
// what Hidden asks to dash or leave out: the central view from a centre
// level with the solid (CentreLevelWithBlock, or CentreLevelWithSolid for
// Figure). False with Show. After a DrawPicture, which builds the block.
bool HiddenEdgesLeftOut();

// Why the central view of the picture's solid cannot be drawn from the
// centre (x, y, z), or empty: CentreRefusal for the block or for Figure.
std::string PictureCentreRefusal(Real x, Real y, Real z);

// What the user is told then, on standard error after "projections: ", or
// in the alert of the display while exploring.
inline constexpr const char* LevelCentreWords = "hidden edges are not shown from a centre level with the solid";
