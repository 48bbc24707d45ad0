/*
 * Turns a screen's density into a whole scale, then cuts the picture to the known usable sides
 * before lowering the scale until the window fits.
 */
#include "platform/display/window_size.h"

#include <algorithm>
#include <cmath>

int DensityScale(float dpi) {
  // Written as a negated comparison so that NaN also gives 1.
  if (!(dpi > BaseDpi) || dpi > 100 * BaseDpi) return 1;
  return std::max(1, static_cast<int>(std::floor(dpi / BaseDpi + 0.25f)));
}

WindowSize PlanWindow(int width, int height, float dpi, int usableWidth, int usableHeight) {
  WindowSize size{width, height, DensityScale(dpi)};
  if (usableWidth > 0) size.pictureWidth = std::min(width, usableWidth);
  if (usableHeight > 0) size.pictureHeight = std::min(height, usableHeight);
  while (size.scale > 1 && ((usableWidth > 0 && size.pictureWidth * size.scale > usableWidth) ||
                            (usableHeight > 0 && size.pictureHeight * size.scale > usableHeight)))
    --size.scale;
  return size;
}
