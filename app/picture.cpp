#include "app/picture.h"

#include <numbers>

#include "app/program.h"
#include "draw/draw.h"
#include "model/model.h"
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

uint8_t ObliqueChoice(ObliqueSlant slant) {
  if (slant.Angle == 45.0 && slant.Ratio == 1.0) return 2;
  if (slant.Angle == 45.0 && slant.Ratio == 0.5) return 3;
  return ObliqueKind;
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
  return EyeCentral(view.x, view.y, view.z);
}

void DrawPictorial() {
  constructionLeftOut = false;
  const PictorialView view = ChosenPictorial();
  const Sight sight{Hidden, PictorialEye(view)};
  switch (view.kind) {
    case PictorialView::Isometric: IsometricView(Model, sight); break;
    case PictorialView::Dimetric: DimetricView(Model, sight); break;
    case PictorialView::Oblique: ObliqueView(Model, view.angle, view.ratio, sight); break;
    case PictorialView::Central:
      constructionLeftOut = !CentralView(Model, view.x, view.y, view.z, sight, Construction);
      break;
    case PictorialView::None: break;
  }
}

}  // namespace

void DrawPicture() {
  BuildModel(Model);
  DrawPrincipalViews(Model, Hidden);
  DrawPictorial();
  DrawFrame(Choice, Centre.X, Centre.Y, Centre.Z);
}

bool HiddenEdgesLeftOut() { return Hidden != HiddenMode::Show && Choice == 4 && CentreLevelWithBlock(Centre.Z); }

bool ConstructionLeftOut() { return constructionLeftOut; }
