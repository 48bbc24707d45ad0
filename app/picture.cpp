#include "app/picture.h"

#include "app/program.h"
#include "draw/draw.h"
#include "model/model.h"
#include "projection/projection.h"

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

// True when the construction was left out.
bool DrawPictorial() {
  const PictorialView view = ChosenPictorial();
  switch (view.kind) {
    case PictorialView::Isometric: IsometricView(Model); break;
    case PictorialView::Dimetric: DimetricView(Model); break;
    case PictorialView::Oblique: ObliqueView(Model, view.angle, view.ratio); break;
    case PictorialView::Central:
      if (Construction) return !ConstructedCentralView(Model, view.x, view.y, view.z);
      CentralView(Model, view.x, view.y, view.z);
      break;
    case PictorialView::None: break;
  }
  return false;
}

}  // namespace

bool DrawPicture() {
  BuildModel(Model);
  DrawPrincipalViews(Model);
  const bool leftOut = DrawPictorial();
  DrawFrame(Choice, Centre.X, Centre.Y, Centre.Z);
  return leftOut;
}
