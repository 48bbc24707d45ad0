/*
 * Judges a screen size by its half extents less 60: width 640 gives 259.
 */
#include "platform/display/display.h"

bool ScreenFits(int width, int height) {
  return width >= 1 && height >= 1 && (width - 1) / 2 - 60 >= MinRoom && (height - 1) / 2 - 60 >= MinRoom;
}
