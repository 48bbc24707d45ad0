/*
 * Draws one complete picture on an in-memory screen, using a single point set shared by the
 * functions here. StartPicture must succeed before DrawWholePicture, and EndPicture releases both
 * set and screen.
 */
#include "bench/whole_picture.h"

#include "draw/draw.h"
#include "model/model.h"
#include "platform/graph/graph.h"
#include "projection/projection.h"
#include "tests/support/testing.h"

namespace {

PointSet solid = nullptr;

}  // namespace

bool StartPicture(int width, int height) {
  if (StartMemoryScreen(width, height) != grOk) return false;
  AllocMatrix(solid, VertexCount, 4);
  return solid != nullptr;
}

void DrawWholePicture(const PictureCase& c) {
  BuildModel(solid);
  DrawPrincipalViews(solid);
  // Cases 2 and 3 share one oblique projection and differ only in its factor, 1.0 or 0.5.
  switch (c.choice) {
    case 1: IsometricView(solid); break;
    case 2: ObliqueView(solid, 1.0); break;
    case 3: ObliqueView(solid, 0.5); break;
    case 4: CentralView(solid, c.centre.X, c.centre.Y, c.centre.Z); break;
    default: break;
  }
  DrawFrame(c.choice, c.centre.X, c.centre.Y, c.centre.Z);
}

void EndPicture() {
  if (solid) FreeMatrix(solid, VertexCount, 4);
  // Cleared so that a repeated call does not free the set twice.
  solid = nullptr;
  EndMemoryScreen();
}

bool WholePictureFramebuffer(const PictureCase& c, int width, int height, Framebuffer& fb) {
  if (!StartPicture(width, height)) return false;
  DrawWholePicture(c);
  fb.Resize(width, height);
  // The pixels are copied out before EndPicture ends the screen.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(GetPixel(x, y));
  EndPicture();
  return true;
}
