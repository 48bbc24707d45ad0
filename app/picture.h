// The whole picture of the program's globals on the graphics screen.
#pragma once

#include <cstdint>
#include <string>

#include "app/program.h"
#include "projection/projection.h"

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

// The picture of Choice, Centre, Slant, Construction and Hidden: the block
// built into Model (or the solid of Figure, when one was read), the three
// principal views, the pictorial view (the central one with its
// construction when Construction is set) and the frame; and what it shows,
// in words, for the display (graph.h's SetPictureWords). Model must be
// live. A solid's view that finds no room in memory throws std::bad_alloc
// (FigureMemoryWords says it).
void DrawPicture();

// The same with the three principal views at `scale`, each unit of the
// picture UnitsPerMillimetre of a millimetre, instead of their fitted scale;
// the pictorial view is fitted as always, and the words say the scale.
void DrawPicture(const PaperScale& scale);

// The smallest picture, `width` x `height` units, that holds the three
// principal views of the solid (Figure's, when one was read) at `scale` in
// their quadrants with the usual 30-unit margins, no smaller than the
// smallest picture a user may ask for (picture_size.h), rounded up to whole
// millimetres; it may be larger than any screen.
void ScaledPictureSize(const PaperScale& scale, long long& width, long long& height);

// The largest of the scales 1000:1 to 2:1 and 1:1 to 1:1000 whose picture
// (ScaledPictureSize) is at most `side` units either way; {0, 0} when none is.
PaperScale LargestScaleWithin(int side);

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

// Whether the last DrawPicture left out the construction that Construction
// asks for: the central view from a centre level with the block, where the
// lines along z pass through infinity.
bool ConstructionLeftOut();

// What the user is told then, as for LevelCentreWords.
inline constexpr const char* ConstructionLeftOutWords = "the construction is not drawn from a centre level with the solid";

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

// The view of a Choice in a word: "isometric", "cavalier", "cabinet",
// "central", "dimetric", "oblique"; empty for a number that names none.
const char* ViewName(uint8_t choice);

// "1:2", "5:1".
std::string ScaleText(const PaperScale& scale);

// The picture's view in words: "isometric view of the block", "central view
// of the block from (150, 150, 120)", "oblique view of the block at 30
// degrees, ratio 0.5", "cabinet view of the solid in house.obj"
// (PictureSolidWords).
std::string PictureName();

// " from (150, 150, 120)" for the central view, " at 30 degrees, ratio 0.5"
// for ObliqueKind, empty for the others: what a view's name needs besides.
std::string ViewParameterWords();

// "(150, 150, 120)": a centre as a window's title and a picture's words
// give it, each number to 12 significant digits.
std::string CentreWords(const CentrePoint& centre);

// The picture's solid as words name it in a phrase such as "isometric view
// of the block": the block (built in, or turned with --up z), a bundled
// solid by its name ("the cube", "the truncated pyramid"), a file by its
// name without its folders ("the solid in house.obj").
std::string PictureSolidWords();
