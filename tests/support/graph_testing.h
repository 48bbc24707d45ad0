// What was drawn, read from the graphics layer's canvas.
#pragma once

#include <vector>

#include "platform/display/display.h"

// The pixel at (x, y): 1 for the drawing colour, 0 for the background, off
// the screen, or on a screen without pixels (display.h's NoPixels).
int GetPixel(int x, int y);

// Every Line, LinePart, OutTextXY and Circle call since graphics started,
// in order, as the caller passed it.
const std::vector<DrawCall>& DrawLog();
