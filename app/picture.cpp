#include "app/picture.h"

#include <numbers>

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

}  // namespace

void DrawPicture() {
  BuildModel(Model);
  DrawPrincipalViews(Model, Hidden);
  DrawPictorial();
  DrawFrame(Choice, Centre.X, Centre.Y, Centre.Z);
}

bool HiddenEdgesLeftOut() { return Hidden != HiddenMode::Show && Choice == 4 && CentreLevelWithBlock(Centre.Z); }
