// The whole picture of the program's globals on the graphics screen.
#pragma once

#include <cstdint>

#include "app/program.h"
#include "projection/projection.h"

// What the user is told when the construction is asked for and left out.
inline constexpr const char* ConstructionLeftOut = "the construction is not drawn from a centre level with the solid";

// The pictorial view that Choice names, with the numbers it is drawn with:
// the cavalier and cabinet views as the obliques of 45 degrees and 1 or
// 0.5, ObliqueKind as the oblique of Slant, the central view from Centre.
// The one place that says what each view is.
PictorialView ChosenPictorial();

// The Choice that shows the oblique of `slant`: the cavalier's and the
// cabinet's own angle and ratio are those views, caption and all (2, 3);
// any other is ObliqueKind.
uint8_t ObliqueChoice(ObliqueSlant slant);

// The picture of the globals: the solid built into Model, the three
// principal views, the pictorial view (the central one with its
// construction when Construction is set) and the frame. Model must be live.
// True when the construction was asked for and left out: the centre stands
// level with the solid.
bool DrawPicture();
