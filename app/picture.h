// The whole picture of the program's globals on the graphics screen.
#pragma once

#include <string>

#include "app/program.h"

// A scale on paper, `paper`:`solid` (1:N or N:1): `paper` millimetres on
// paper for `solid` units of the solid, whose units count as millimetres.
// {0, 0}: no scale, the views fitted to the picture.
struct PaperScale {
  int paper = 0;
  int solid = 0;
  bool operator==(const PaperScale&) const = default;
};

// The unit of a picture at a scale: 0.25 mm, the width of a thin line (ISO
// 128 draws visible edges at 0.5 mm and the rest at 0.25 mm).
inline constexpr int UnitsPerMillimetre = 4;

// The picture of Choice, Centre and Hidden: the solid built into Model, the
// three principal views, the pictorial view and the frame; and what it
// shows, in words, for the display (graph.h's SetPictureWords). Model must
// be live.
void DrawPicture();

// The same with the three principal views at `scale`, each unit of the
// picture UnitsPerMillimetre of a millimetre, instead of their fitted scale;
// the pictorial view is fitted as always, and the words say the scale.
void DrawPicture(const PaperScale& scale);

// The smallest picture, `width` x `height` units, that holds the three
// principal views of the solid at `scale` in their quadrants with the usual
// 30-unit margins, no smaller than the smallest picture a user may ask for
// (picture_size.h), rounded up to whole millimetres; it may be larger than
// any screen.
void ScaledPictureSize(const PaperScale& scale, long long& width, long long& height);

// The largest of the scales 1000:1 to 2:1 and 1:1 to 1:1000 whose picture
// (ScaledPictureSize) is at most `side` units either way; {0, 0} when none is.
PaperScale LargestScaleWithin(int side);

// Whether the picture of Choice, Centre and Hidden draws with every edge
// what Hidden asks to dash or leave out: the central view from a centre
// level with the block (CentreLevelWithBlock). False with Show. After a
// DrawPicture, which builds the block.
bool HiddenEdgesLeftOut();

// What the user is told then, on standard error after "projections: ", or
// in the alert of the display while exploring.
inline constexpr const char* LevelCentreWords = "hidden edges are not shown from a centre level with the solid";

// "1:2", "5:1".
std::string ScaleText(const PaperScale& scale);

// The picture's view in words: "isometric view of the block", "central view
// of the block from (150, 150, 120)".
std::string PictureName();

// "(150, 150, 120)": a centre as a window's title and a picture's words
// give it, each number to 12 significant digits.
std::string CentreWords(const CentrePoint& centre);
