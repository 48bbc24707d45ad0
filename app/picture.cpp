/*
 * Turns the program's globals into a picture, its size on paper and the words that describe it.
 * Draw sends either the block's Model or a loaded Figure, whichever Figure.Empty() selects,
 * through the principal views, then the pictorial view of Choice, then the frame. The sizing
 * functions measure the same solid's spans without drawing, so a scale can be picked first. The
 * wording functions read the same globals, so Choice, Centre, Slant and FigureName must be set
 * before they are called.
 */
#include "app/picture.h"

#include <cstdio>
#include <numbers>
#include <utility>

#include "app/program.h"
#include "solids/solids.h"
#include "draw/draw.h"
#include "fit/fit.h"
#include "model/model.h"
#include "platform/display/picture_size.h"
#include "platform/graph/graph.h"
#include "projection/projection.h"
#include "visibility/visibility.h"

PictorialView ChosenPictorial() {
  switch (Choice) {
    case 1: return PictorialView{PictorialView::Isometric};
    case 2: return PictorialView{PictorialView::Oblique, 45.0, 1.0};
    case 3: return PictorialView{PictorialView::Oblique, 45.0, 0.5};
    case 4: return PictorialView{PictorialView::Central, 0.0, 0.0, Centre.X, Centre.Y, Centre.Z};
    case DimetricKind: return PictorialView{PictorialView::Dimetric};
    case ObliqueKind: return PictorialView{PictorialView::Oblique, Slant.Angle, Slant.Ratio};
    default: return PictorialView{};
  }
}

// The comparison is exact: 45 degrees with ratio 1 becomes choice 2 and with ratio 0.5 choice 3,
// so those slants take the names cavalier and cabinet and show no parameters. A slant of 30
// degrees and 0.5 stays ObliqueKind, and its numbers are read back from Slant.
uint8_t ObliqueChoice(ObliqueSlant slant) {
  if (slant.Angle == 45.0 && slant.Ratio == 1.0) return 2;
  if (slant.Angle == 45.0 && slant.Ratio == 0.5) return 3;
  return ObliqueKind;
}

const char* ViewName(uint8_t choice) {
  switch (choice) {
    case 1: return "isometric";
    case 2: return "cavalier";
    case 3: return "cabinet";
    case 4: return "central";
    case DimetricKind: return "dimetric";
    case ObliqueKind: return "oblique";
    // The empty name marks a choice with no pictorial view; Draw and PictureName test for it
    // before they compose any words.
    default: return "";
  }
}

namespace {

// Whether the last picture left out the construction asked for.
bool constructionLeftOut = false;

// The eye from which `view` is seen. The oblique's angle goes to radians
// as its projection takes it, (angle / 180) pi: 45 degrees is pi / 4 to
// the bit.
Eye PictorialEye(const PictorialView& view) {
  switch (view.kind) {
    case PictorialView::Isometric: return EyeIsometric();
    case PictorialView::Dimetric: return EyeDimetric();
    case PictorialView::Oblique: return EyeOblique(view.angle / 180.0 * std::numbers::pi, view.ratio);
    case PictorialView::Central:
    case PictorialView::None: break;
  }
  // None also ends here, since DrawPictorial builds its Sight before it looks at the kind; with
  // None that eye goes unused.
  return EyeCentral(view.x, view.y, view.z);
}

// The pictorial view of Choice, of the block's Model or of a solid's
// Figure alike.
template <class Solid>
void DrawPictorial(Solid& solid) {
  // Cleared first, so a flag set by an earlier central view does not survive into a picture of
  // another kind.
  constructionLeftOut = false;
  const PictorialView view = ChosenPictorial();
  const Sight sight{Hidden, PictorialEye(view)};
  switch (view.kind) {
    case PictorialView::Isometric: IsometricView(solid, sight); break;
    case PictorialView::Dimetric: DimetricView(solid, sight); break;
    case PictorialView::Oblique: ObliqueView(solid, view.angle, view.ratio, sight); break;
    case PictorialView::Central:
      constructionLeftOut = !CentralView(solid, view.x, view.y, view.z, sight, Construction);
      break;
    case PictorialView::None: break;
  }
}

// Pixels (units of the picture) per unit of the solid at `scale`.
Real UnitsPerSolidUnit(const PaperScale& scale) {
  // The cast makes the whole expression Real, so a scale of 1:2 gives exactly half of
  // UnitsPerMillimetre even if that is odd. scale.solid must not be zero; Draw checks this before
  // it calls.
  return static_cast<Real>(UnitsPerMillimetre) * scale.paper / scale.solid;
}

// A sentence or two for whoever cannot see the picture. Written with
// snprintf: the page's program pays for every string it builds.
std::string Description(const PaperScale& scale) {
  char scaleWords[96] = " at one scale";
  // At 1:2 this reads "1 millimetre on paper for 2 units of the solid": each number picks its own
  // plural.
  if (scale.solid > 0)
    std::snprintf(scaleWords, sizeof scaleWords,
                  " at the scale %d:%d, %d millimetre%s on paper for %d unit%s of the solid", scale.paper, scale.solid,
                  scale.paper, scale.paper == 1 ? "" : "s", scale.solid, scale.solid == 1 ? "" : "s");
  const std::string parameters = ViewParameterWords();
  const char* hidden = Hidden == HiddenMode::Dashed ? " Hidden edges are dashed."
                       : Hidden == HiddenMode::Hide ? " Hidden edges are left out."
                                                    : "";
  char text[1024];
  std::snprintf(text, sizeof text,
                "The three principal views of %s%s: at the top left seen along z (the XY plane), at the top right "
                "along x (the ZY plane), at the bottom left along y (the XZ plane); at the bottom right its %s "
                "view%s%s.%s Axes cross at the middle, with X at the left end, Y at the top, and Z at the right end "
                "and the bottom.",
                PictureSolidWords().c_str(), scaleWords, ViewName(Choice), parameters.c_str(),
                scale.solid > 0 ? ", fitted to its quarter" : "", hidden);
  return text;
}

void Draw(const PaperScale& scale) {
  if (*ViewName(Choice)) SetPictureWords(PictureName(), Description(scale));
  const Real s = scale.solid > 0 ? UnitsPerSolidUnit(scale) : 0.0;
  if (Figure.Empty()) {
    // The Model is filled again for each picture, before the two calls that draw from it.
    BuildModel(Model);
    DrawPrincipalViews(Model, s, Hidden);
    DrawPictorial(Model);
  } else {
    // Must come before both drawing calls, which take the same Figure; it is skipped when hidden
    // edges are drawn like the others.
    if (Hidden != HiddenMode::Show) PrepareHiddenEdges(Figure);
    DrawPrincipalViews(Figure, s, Hidden);
    DrawPictorial(std::as_const(Figure));
  }
  DrawFrame(Choice, Centre.X, Centre.Y, Centre.Z);
}

// The solid's span along each axis: its largest coordinate less its
// smallest (for a solid of a file, the extents of its figure).
void SolidSpans(Real& dx, Real& dy, Real& dz) {
  if (!Figure.Empty()) {
    dx = Figure.dx, dy = Figure.dy, dz = Figure.dz;
    return;
  }
  // Vertices are numbered from 1. The first one starts both corners, so the loop begins at 2 and
  // no artificial extremes are needed: x values of 20, 50 and 80 give a dx of 60.
  Vertex low = SolidVertex(1), high = low;
  for (int i = 2; i <= VertexCount; ++i) {
    const Vertex v = SolidVertex(i);
    low = Vertex{v.x < low.x ? v.x : low.x, v.y < low.y ? v.y : low.y, v.z < low.z ? v.z : low.z};
    high = Vertex{v.x > high.x ? v.x : high.x, v.y > high.y ? v.y : high.y, v.z > high.z ? v.z : high.z};
  }
  dx = high.x - low.x;
  dy = high.y - low.y;
  dz = high.z - low.z;
}

// A side in units: at least the smallest a screen may have, then up to a
// whole millimetre.
long long PaperSide(Real units) {
  const long long smallest = SmallestPictureSide;
  long long side = units < static_cast<Real>(smallest) ? smallest : static_cast<long long>(units);
  // Adding one less than a millimetre before the whole-number division rounds up and leaves exact
  // multiples alone. With 10 units to the millimetre, 801 would become 810 and 800 would stay 800.
  return (side + UnitsPerMillimetre - 1) / UnitsPerMillimetre * UnitsPerMillimetre;
}

}  // namespace

void DrawPicture() { Draw(PaperScale{}); }

void DrawPicture(const PaperScale& scale) { Draw(scale); }

bool HiddenEdgesLeftOut() {
  // Worked out from the globals alone, so the answer is current even before a redraw, unlike
  // ConstructionLeftOut, which changes only when a picture is drawn.
  if (Hidden == HiddenMode::Show || Choice != 4) return false;
  return Figure.Empty() ? CentreLevelWithBlock(Centre.Z) : CentreLevelWithSolid(Figure.solid, Centre.Z);
}

std::string PictureCentreRefusal(Real x, Real y, Real z) {
  return Figure.Empty() ? CentreRefusal(x, y, z) : CentreRefusal(Figure, x, y, z);
}

bool ConstructionLeftOut() { return constructionLeftOut; }

void ScaledPictureSize(const PaperScale& scale, long long& width, long long& height) {
  Real dx, dy, dz, w, h;
  SolidSpans(dx, dy, dz);
  PrincipalScreen(dx, dy, dz, UnitsPerSolidUnit(scale), w, h);
  width = PaperSide(w);
  height = PaperSide(h);
}

PaperScale LargestScaleWithin(int side) {
  const auto fits = [side](const PaperScale& scale) {
    long long w, h;
    ScaledPictureSize(scale, w, h);
    return w <= side && h <= side;
  };
  // Scales are tried from the largest down, 1000:1 to 2:1 and then 1:1 to 1:1000, so the first
  // that fits both sides is the answer. Ratios such as 3:2 are not tried. As PaperSide never goes
  // below SmallestPictureSide, a smaller limit fits nothing and yields the default PaperScale.
  for (int n = 1000; n >= 2; --n)
    if (fits(PaperScale{n, 1})) return PaperScale{n, 1};
  for (int n = 1; n <= 1000; ++n)
    if (fits(PaperScale{1, n})) return PaperScale{1, n};
  return PaperScale{};
}

std::string ScaleText(const PaperScale& scale) {
  // Room for two 32-bit numbers at their longest: 11 characters each, the colon and the closing
  // zero make 24.
  char text[24];
  std::snprintf(text, sizeof text, "%d:%d", scale.paper, scale.solid);
  return text;
}

std::string PictureName() {
  if (!*ViewName(Choice)) return "";
  char text[512];
  std::snprintf(text, sizeof text, "%s view of %s%s", ViewName(Choice), PictureSolidWords().c_str(),
                ViewParameterWords().c_str());
  return text;
}

std::string ViewParameterWords() {
  // The words begin with a space so that callers can append them straight after a name; a view
  // without parameters gives an empty string.
  if (Choice == 4) return " from " + CentreWords(Centre);
  if (Choice != ObliqueKind) return "";
  char text[80];
  std::snprintf(text, sizeof text, " at %.12g degrees, ratio %.12g", Slant.Angle, Slant.Ratio);
  return text;
}

std::string CentreWords(const CentrePoint& centre) {
  char text[112];
  // The %.12g format drops trailing zeros, so 150.0 is written as 150.
  std::snprintf(text, sizeof text, "(%.12g, %.12g, %.12g)", centre.X, centre.Y, centre.Z);
  return text;
}

std::string PictureSolidWords() {
  if (Figure.Empty() || FigureName == "block") return SolidName;
  // Tested before hyphens are replaced, so a file keeps its name as spelt: "parts/my-part" gives
  // "the solid in my-part", while a name that is no file, say "my-part", gives "the my part".
  if (NamesAFile(FigureName)) {
    const size_t slash = FigureName.rfind('/');
    return "the solid in " + (slash == std::string::npos ? FigureName : FigureName.substr(slash + 1));
  }
  std::string words = FigureName;
  for (char& c : words)
    if (c == '-') c = ' ';
  return "the " + words;
}
