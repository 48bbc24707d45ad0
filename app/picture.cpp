#include "app/picture.h"

#include "app/program.h"
#include "draw/draw.h"
#include "model/model.h"
#include "projection/projection.h"

namespace {

void DrawPictorial() {
  switch (Choice) {
    case 1: IsometricView(Model); break;
    case 2: ObliqueView(Model, 1.0); break;
    case 3: ObliqueView(Model, 0.5); break;
    case 4: CentralView(Model, Centre.X, Centre.Y, Centre.Z); break;
    default: break;
  }
}

}  // namespace

void DrawPicture() {
  BuildModel(Model);
  DrawPrincipalViews(Model);
  DrawPictorial();
  DrawFrame(Choice, Centre.X, Centre.Y, Centre.Z);
}
