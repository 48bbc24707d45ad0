// A screen of the in-memory driver and the built solid, for the fitting tests.
#pragma once

#include <gtest/gtest.h>

#include "fit/fit.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/support/testing.h"

class Screen {
 public:
  Screen(int width, int height) {
    SelectMemoryDisplay(width, height);
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    result = GraphResult();
  }
  ~Screen() {
    CloseGraph();
    SelectMemoryDisplay(0, 0);
  }
  int16_t result;
};

class Solid {
 public:
  Solid() {
    HeapReset(DefaultHeapSize);
    AllocMatrix(points, 12, 4);
    BuildModel(points);
  }
  ~Solid() { FreeMatrix(points, 12, 4); }
  PointSet points = nullptr;
};
