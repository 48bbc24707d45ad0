#include "app/picture.h"

#include <cstdio>
#include <numbers>

#include "app/program.h"
#include "draw/draw.h"
#include "fit/fit.h"
#include "model/model.h"
#include "platform/display/picture_size.h"
#include "platform/graph/graph.h"
#include "projection/projection.h"
#include "visibility/visibility.h"

namespace {

const char* const ViewNames[] = {"isometric", "cavalier", "cabinet", "central"};

// The eye from which the pictorial view of Choice is seen, by its number
// and its parameters: a view of its own needs its line here.
Eye PictorialEye() {
  switch (Choice) {
    case 1: return EyeIsometric();
    case 2: return EyeOblique(std::numbers::pi / 4, 1.0);
    case 3: return EyeOblique(std::numbers::pi / 4, 0.5);
    default: return EyeCentral(Centre.X, Centre.Y, Centre.Z);
  }
}

void DrawPictorial() {
  const Sight sight{Hidden, PictorialEye()};
  switch (Choice) {
    case 1: IsometricView(Model, sight); break;
    case 2: ObliqueView(Model, 1.0, sight); break;
    case 3: ObliqueView(Model, 0.5, sight); break;
    case 4: CentralView(Model, Centre.X, Centre.Y, Centre.Z, sight); break;
    default: break;
  }
}

// Pixels (units of the picture) per unit of the solid at `scale`.
Real UnitsPerSolidUnit(const PaperScale& scale) {
  return static_cast<Real>(UnitsPerMillimetre) * scale.paper / scale.solid;
}

// A sentence or two for whoever cannot see the picture. Written with
// snprintf: the page's program pays for every string it builds.
std::string Description(const PaperScale& scale) {
  char scaleWords[96] = " at one scale";
  if (scale.solid > 0)
    std::snprintf(scaleWords, sizeof scaleWords,
                  " at the scale %d:%d, %d millimetre%s on paper for %d unit%s of the solid", scale.paper, scale.solid,
                  scale.paper, scale.paper == 1 ? "" : "s", scale.solid, scale.solid == 1 ? "" : "s");
  const std::string centre = Choice == 4 ? " from " + CentreWords(Centre) : std::string();
  const char* hidden = Hidden == HiddenMode::Dashed ? " Hidden edges are dashed."
                       : Hidden == HiddenMode::Hide ? " Hidden edges are left out."
                                                    : "";
  char text[1024];
  std::snprintf(text, sizeof text,
                "The three principal views of %s%s: at the top left seen along z (the XY plane), at the top right "
                "along x (the ZY plane), at the bottom left along y (the XZ plane); at the bottom right its %s "
                "view%s%s.%s Axes cross at the middle, with X at the left end, Y at the top, and Z at the right end "
                "and the bottom.",
                SolidName, scaleWords, ViewNames[Choice - 1], centre.c_str(),
                scale.solid > 0 ? ", fitted to its quarter" : "", hidden);
  return text;
}

void Draw(const PaperScale& scale) {
  BuildModel(Model);
  if (Choice >= 1 && Choice <= 4) SetPictureWords(PictureName(), Description(scale));
  DrawPrincipalViews(Model, scale.solid > 0 ? UnitsPerSolidUnit(scale) : 0.0, Hidden);
  DrawPictorial();
  DrawFrame(Choice, Centre.X, Centre.Y, Centre.Z);
}

// The solid's span along each axis: its largest coordinate less its smallest.
void SolidSpans(Real& dx, Real& dy, Real& dz) {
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
  return (side + UnitsPerMillimetre - 1) / UnitsPerMillimetre * UnitsPerMillimetre;
}

}  // namespace

void DrawPicture() { Draw(PaperScale{}); }

void DrawPicture(const PaperScale& scale) { Draw(scale); }

bool HiddenEdgesLeftOut() { return Hidden != HiddenMode::Show && Choice == 4 && CentreLevelWithBlock(Centre.Z); }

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
  for (int n = 1000; n >= 2; --n)
    if (fits(PaperScale{n, 1})) return PaperScale{n, 1};
  for (int n = 1; n <= 1000; ++n)
    if (fits(PaperScale{1, n})) return PaperScale{1, n};
  return PaperScale{};
}

std::string ScaleText(const PaperScale& scale) {
  char text[24];
  std::snprintf(text, sizeof text, "%d:%d", scale.paper, scale.solid);
  return text;
}

std::string PictureName() {
  if (Choice < 1 || Choice > 4) return "";
  char text[256];
  std::snprintf(text, sizeof text, "%s view of %s%s%s", ViewNames[Choice - 1], SolidName, Choice == 4 ? " from " : "",
                Choice == 4 ? CentreWords(Centre).c_str() : "");
  return text;
}

std::string CentreWords(const CentrePoint& centre) {
  char text[112];
  std::snprintf(text, sizeof text, "(%.12g, %.12g, %.12g)", centre.X, centre.Y, centre.Z);
  return text;
}
