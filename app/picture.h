// The whole picture of the program's globals on the graphics screen.
#pragma once

// The picture of Choice, Centre and Hidden: the solid built into Model, the
// three principal views, the pictorial view and the frame. Model must be
// live.
void DrawPicture();

// Whether the picture of Choice, Centre and Hidden draws with every edge
// what Hidden asks to dash or leave out: the central view from a centre
// level with the block (CentreLevelWithBlock). False with Show. After a
// DrawPicture, which builds the block.
bool HiddenEdgesLeftOut();

// What the user is told then, on standard error after "projections: ", or
// in the alert of the display while exploring.
inline constexpr const char* LevelCentreWords = "hidden edges are not shown from a centre level with the solid";
