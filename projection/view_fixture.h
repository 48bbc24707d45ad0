// The built solid on a 640 x 480 in-memory screen, for the view tests.
#pragma once

#include <gtest/gtest.h>

#include "model/model.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/support/testing.h"

// Resets the heap before each test and, once the points are freed, expects the whole of it to be
// free again, so a test that allocates from this heap must release that before it ends.
class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    HeapReset(DefaultHeapSize);
    ASSERT_EQ(grOk, StartMemoryScreen(640, 480));
    AllocMatrix(points, 12, 4);
    BuildModel(points);
  }
  void TearDown() override {
    FreeMatrix(points, 12, 4);
    EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
    EndMemoryScreen();
  }
  int Lines() const {
    int n = 0;
    for (const DrawCall& c : DrawLog()) n += c.kind == DrawCall::LineCall;
    return n;
  }
  PointSet points = nullptr;
};
