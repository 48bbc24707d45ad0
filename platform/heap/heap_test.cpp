#include "platform/heap/heap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/heap_testing.h"

namespace {

TEST(Heap, FreshHeapIsOneFreeBlock) {
  HeapReset(1000);
  EXPECT_EQ(1000, HeapFreeTotal());
  EXPECT_EQ(1000, HeapLargestFree());
}

TEST(Heap, TakesFirstFitAndCountsExactBytes) {
  HeapReset(100);
  void* a = HeapGet(30);
  void* b = HeapGet(66);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(4, HeapFreeTotal());
  EXPECT_EQ(nullptr, HeapGet(5));
  EXPECT_NE(nullptr, HeapGet(4));
  EXPECT_EQ(0, HeapFreeTotal());
  EXPECT_EQ(0, HeapLargestFree());
}

TEST(Heap, ReleasedBlocksMergeWithBothNeighbours) {
  HeapReset(90);
  void* a = HeapGet(30);
  void* b = HeapGet(30);
  void* c = HeapGet(30);
  HeapRelease(a, 30);
  HeapRelease(c, 30);
  // Two holes of 30 with b between them: fragmented.
  EXPECT_EQ(60, HeapFreeTotal());
  EXPECT_EQ(30, HeapLargestFree());
  EXPECT_EQ(nullptr, HeapGet(31));
  HeapRelease(b, 30);
  EXPECT_EQ(90, HeapLargestFree());
}

TEST(Heap, ReusesTheLowestHoleThatFits) {
  HeapReset(90);
  void* a = HeapGet(20);
  void* b = HeapGet(40);
  HeapGet(30);
  HeapRelease(a, 20);
  HeapRelease(b, 40);
  // The hole at the bottom is now 60 wide: a block of 50 lands where a was.
  EXPECT_EQ(a, HeapGet(50));
}

TEST(Heap, BlocksAreAlignedAndLargeEnoughForTheirContents) {
  HeapReset(200);
  // A 6-byte element block must hold a double; a 4-byte row reference block
  // a pointer.
  for (uint16_t n : {6, 4, 18, 3, 12}) {
    void* p = HeapGet(n);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % alignof(double)) << n;
    std::memset(p, 0xAB, n / 2 * 8 + 8);  // stays inside the block's storage
  }
}

TEST(Heap, InjectedFaultFailsTheNthRequestOnly) {
  HeapReset(100);
  HeapFailAt(2);
  EXPECT_NE(nullptr, HeapGet(10));
  EXPECT_EQ(nullptr, HeapGet(10));
  EXPECT_NE(nullptr, HeapGet(10));
  EXPECT_EQ(80, HeapFreeTotal());
  EXPECT_EQ(2u, HeapAllocations());
}

TEST(HeapDeathTest, MisuseAborts) {
  HeapReset(100);
  void* a = HeapGet(10);
  EXPECT_DEATH(HeapRelease(a, 12), "another size");
  HeapRelease(a, 10);
  EXPECT_DEATH(HeapRelease(a, 10), "not allocated");
  int local = 0;
  EXPECT_DEATH(HeapRelease(&local, 10), "foreign");
}

}  // namespace
