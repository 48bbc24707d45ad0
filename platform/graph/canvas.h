// Inside the graphics layer: the picture being drawn, kept by raster.cpp.
#pragma once

#include <vector>

#include "platform/display/display.h"

struct Canvas {
  Framebuffer fb;
  std::vector<DrawCall> log;
  LinePattern pattern = LinePattern::Solid;
  LineWeight weight = LineWeight::Thin;
};

Canvas& TheCanvas();
