// The built solid, for the fitting tests, which draw on the in-memory
// screen (MemoryScreen).
#pragma once

#include <gtest/gtest.h>

#include "fit/fit.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/support/testing.h"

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
