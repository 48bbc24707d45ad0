// Inside the graphics layer: the picture being drawn, kept by raster.cpp.
// The tests' support reads it too (tests/support/graph_testing.h).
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
