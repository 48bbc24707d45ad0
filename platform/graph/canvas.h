// Inside the graphics layer: the picture being drawn, kept by raster.cpp.
// The tests' support reads it too (tests/support/graph_testing.h).
#pragma once

#include <vector>

#include "platform/display/display.h"

struct Canvas {
  Framebuffer fb;
  std::vector<DrawCall> log;
  // Whether the display needs every call in `log`; else a picture of more
  // than RecordedCallsMost calls keeps none, and `dropped` says so.
  bool everyCall = true;
  bool dropped = false;
  LinePattern pattern = LinePattern::Solid;
  LineWeight weight = LineWeight::Thin;
};

Canvas& TheCanvas();
