// The whole picture of the program's globals on the graphics screen.
#pragma once

#include <cstdint>

#include "app/program.h"
#include "projection/projection.h"

// The picture of Choice, Centre, Slant, Construction and Hidden: the solid
// built into Model, the three principal views, the pictorial view (the
// central one with its construction when Construction is set) and the
// frame. Model must be live.
void DrawPicture();

// The pictorial view that Choice names, with the numbers it is drawn with:
// the cavalier and cabinet views as the obliques of 45 degrees and 1 or
// 0.5, ObliqueKind as the oblique of Slant, the central view from Centre.
// The one place that says what each view is: its picture and its eye
// follow from it.
PictorialView ChosenPictorial();

// The Choice that shows the oblique of `slant`: the cavalier's and the
// cabinet's own angle and ratio are those views, caption and all (2, 3);
// any other is ObliqueKind.
uint8_t ObliqueChoice(ObliqueSlant slant);

// Whether the picture of Choice, Centre and Hidden draws with every edge
// what Hidden asks to dash or leave out: the central view from a centre
// level with the block (CentreLevelWithBlock). False with Show. After a
// DrawPicture, which builds the block.
bool HiddenEdgesLeftOut();

// What the user is told then, on standard error after "projections: ", or
// in the alert of the display while exploring.
inline constexpr const char* LevelCentreWords = "hidden edges are not shown from a centre level with the solid";

// Whether the last DrawPicture left out the construction that Construction
// asks for: the central view from a centre level with the block, where the
// lines along z pass through infinity.
bool ConstructionLeftOut();

// What the user is told then, as for LevelCentreWords.
inline constexpr const char* ConstructionLeftOutWords = "the construction is not drawn from a centre level with the solid";
