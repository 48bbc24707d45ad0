#include "app/picture.h"

#include <numbers>
#include <utility>

#include "app/program.h"
#include "draw/draw.h"
#include "model/model.h"
#include "projection/projection.h"
#include "visibility/visibility.h"

namespace {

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

// The pictorial view of Choice, of the block's Model or of a solid's
// Figure alike.
template <class Solid>
void DrawPictorial(Solid& solid) {
  const Sight sight{Hidden, PictorialEye()};
  switch (Choice) {
    case 1: IsometricView(solid, sight); break;
    case 2: ObliqueView(solid, 1.0, sight); break;
    case 3: ObliqueView(solid, 0.5, sight); break;
    case 4: CentralView(solid, Centre.X, Centre.Y, Centre.Z, sight); break;
    default: break;
  }
}

}  // namespace

void DrawPicture() {
  if (Figure.Empty()) {
    BuildModel(Model);
    DrawPrincipalViews(Model, Hidden);
    DrawPictorial(Model);
  } else {
    if (Hidden != HiddenMode::Show) PrepareHiddenEdges(Figure);
    DrawPrincipalViews(Figure, Hidden);
    DrawPictorial(std::as_const(Figure));
  }
  DrawFrame(Choice, Centre.X, Centre.Y, Centre.Z);
}

bool HiddenEdgesLeftOut() {
  if (Hidden == HiddenMode::Show || Choice != 4) return false;
  return Figure.Empty() ? CentreLevelWithBlock(Centre.Z) : CentreLevelWithSolid(Figure.solid, Centre.Z);
}

std::string PictureCentreRefusal(Real x, Real y, Real z) {
  return Figure.Empty() ? CentreRefusal(x, y, z) : CentreRefusal(Figure, x, y, z);
}
