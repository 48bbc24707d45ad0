#include "matrix/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/heap/heap.h"
#include "tests/support/heap_testing.h"

namespace {

// Counted bytes of a rows x cols matrix: rows references and rows * cols elements.
int32_t Bytes(int rows, int cols) { return rows * cols * 6 + rows * 4; }

struct ExactFit {
  uint16_t rows, cols;
  int32_t bytes;
};

class MatrixExactFit : public testing::TestWithParam<ExactFit> {};

TEST_P(MatrixExactFit, AHeapOfExactlyTheWholeSizeIsEnough) {
  const ExactFit c = GetParam();
  ASSERT_EQ(c.bytes, Bytes(c.rows, c.cols));
  HeapReset(c.bytes);
  Matrix m;
  AllocMatrix(m, c.rows, c.cols);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(0, HeapFreeTotal());
  FreeMatrix(m, c.rows, c.cols);
  EXPECT_EQ(c.bytes, HeapFreeTotal());
  EXPECT_EQ(c.bytes, HeapLargestFree());
}

TEST_P(MatrixExactFit, OneByteShortFailsBeforeAnyAllocation) {
  const ExactFit c = GetParam();
  HeapReset(c.bytes - 1);
  Matrix m = reinterpret_cast<Matrix>(&m);
  AllocMatrix(m, c.rows, c.cols);
  EXPECT_EQ(nullptr, m);
  EXPECT_EQ(0u, HeapAllocations());
  EXPECT_EQ(c.bytes - 1, HeapFreeTotal());
}

INSTANTIATE_TEST_SUITE_P(SystemMatrices, MatrixExactFit,
                         testing::Values(ExactFit{12, 4, 336}, ExactFit{4, 4, 112}, ExactFit{3, 3, 66}),
                         [](const testing::TestParamInfo<ExactFit>& info) {
                           return std::to_string(info.param.rows) + "x" + std::to_string(info.param.cols);
                         });

// A heap whose free space is `holes` holes of `hole` bytes, kept apart by
// one-byte blocks that stay taken.
void FragmentedHeap(int holes, uint16_t hole) {
  HeapReset(holes * (hole + 1));
  std::vector<void*> taken;
  for (int k = 0; k < holes; ++k) {
    taken.push_back(HeapGet(hole));
    HeapGet(1);
  }
  for (void* h : taken) HeapRelease(h, hole);
}

TEST(AllocMatrix, TableNeedsOneBlockOfAllItsReferences) {
  // 336 bytes free in all, but no hole reaches the 48-byte table.
  FragmentedHeap(8, 47);
  ASSERT_GE(HeapFreeTotal(), 336);
  ASSERT_EQ(47, HeapLargestFree());
  const uint32_t allocationsBefore = HeapAllocations();
  Matrix m;
  AllocMatrix(m, 12, 4);
  EXPECT_EQ(nullptr, m);
  EXPECT_EQ(allocationsBefore, HeapAllocations());
}

TEST(AllocMatrix, ExactBlocksForTableAndEachRowAreEnough) {
  // One hole of 12 for the 3 x 3 table and three of 18 for its rows.
  HeapReset(12 + 1 + 3 * (18 + 1));
  void* table = HeapGet(12);
  HeapGet(1);
  void* rows[3];
  for (auto& r : rows) {
    r = HeapGet(18);
    HeapGet(1);
  }
  HeapRelease(table, 12);
  for (auto& r : rows) HeapRelease(r, 18);
  Matrix m;
  AllocMatrix(m, 3, 3);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(0, HeapLargestFree());
}

TEST(AllocMatrix, RowThatFindsNoBlockReleasesEverythingTaken) {
  // The table and rows 1 and 2 of a 3 x 3 fit; before row 3 the largest hole
  // is 17 bytes, though 17 + 17 are free in all.
  HeapReset(12 + 18 + 18 + 17 + 1 + 17 + 1);
  void* a = HeapGet(12 + 18 + 18 + 17);
  HeapGet(1);
  void* b = HeapGet(17);
  HeapGet(1);
  HeapRelease(a, 12 + 18 + 18 + 17);
  HeapRelease(b, 17);
  const int32_t freeBefore = HeapFreeTotal();
  ASSERT_GE(freeBefore, Bytes(3, 3));
  const uint32_t allocationsBefore = HeapAllocations();
  Matrix m;
  AllocMatrix(m, 3, 3);
  EXPECT_EQ(nullptr, m);
  // Table and two rows were taken, and no third row was tried.
  EXPECT_EQ(3u, HeapAllocations() - allocationsBefore);
  EXPECT_EQ(freeBefore, HeapFreeTotal());
  EXPECT_EQ(12 + 18 + 18 + 17, HeapLargestFree());
}

TEST(AllocMatrix, AFailingHeapRequestPartWayReleasesEverythingTaken) {
  for (uint32_t nth = 1; nth <= 13; ++nth) {
    HeapReset(1000);
    HeapFailAt(nth);
    Matrix m;
    AllocMatrix(m, 12, 4);
    EXPECT_EQ(nullptr, m) << nth;
    EXPECT_EQ(1000, HeapFreeTotal()) << nth;
  }
}

TEST(AllocMatrix, OutOfRangeSizesGiveNil) {
  HeapReset(65536);
  Matrix m;
  AllocMatrix(m, 0, 4);
  EXPECT_EQ(nullptr, m);
  // 1638 rows of 6 elements: 1638 * 40 = 65520 bytes fits, 1639 rows do not.
  AllocMatrix(m, 1639, 6);
  EXPECT_EQ(nullptr, m);
  AllocMatrix(m, 1638, 6);
  ASSERT_NE(nullptr, m);
  FreeMatrix(m, 1638, 6);
}

TEST(FreeMatrix, LeavesTheHandleAsItWas) {
  HeapReset(336);
  Matrix m;
  AllocMatrix(m, 12, 4);
  const Matrix before = m;
  FreeMatrix(m, 12, 4);
  EXPECT_EQ(before, m);
  EXPECT_NE(nullptr, m);
}

class Matrices : public testing::Test {
 protected:
  void SetUp() override {
    HeapReset(4096);
    AllocMatrix(a, 12, 4);
    AllocMatrix(b, 4, 4);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 4; ++j) Elem(a, i, j) = 10 * i + j;
  }
  void TearDown() override {
    FreeMatrix(a, 12, 4);
    FreeMatrix(b, 4, 4);
    EXPECT_EQ(4096, HeapFreeTotal());
  }
  Matrix a = nullptr, b = nullptr;
};

TEST_F(Matrices, ClearTransformZeroesAll16AndNothingElse) {
  Matrix t;
  AllocMatrix(t, 5, 5);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) Elem(t, i, j) = 7.0;
  ClearTransform(t);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(i <= 4 && j <= 4 ? 0.0 : 7.0, Elem(t, i, j)) << i << "," << j;
  FreeMatrix(t, 5, 5);
}

TEST_F(Matrices, ProductByIdentityKeepsEveryValue) {
  ClearTransform(b);
  for (int k = 1; k <= 4; ++k) Elem(b, k, k) = 1.0;
  MultiplyMatrix(a, 12, b, 4, 4);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(10 * i + j, Elem(a, i, j));
}

TEST_F(Matrices, ProductUsesOnlyOldValuesOfA) {
  // Column j of the result is the sum of the old row: were A overwritten as
  // the product went, later columns would see new values.
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 4; ++j) Elem(b, k, j) = 1.0;
  MultiplyMatrix(a, 12, b, 4, 4);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(40 * i + 10, Elem(a, i, j));
}

TEST_F(Matrices, ProductIsRowVectorTimesMatrix) {
  // B with distinct entries: A[i][j] := sum_k A[i][k] * B[k][j].
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 4; ++j) Elem(b, k, j) = k * 4 + j;
  MultiplyMatrix(a, 12, b, 4, 4);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 4; ++j) {
      double expected = 0;
      for (int k = 1; k <= 4; ++k) expected += (10 * i + k) * (k * 4 + j);
      EXPECT_EQ(expected, Elem(a, i, j));
    }
}

TEST_F(Matrices, ThreeByThreeProductLeavesColumnFour) {
  Matrix r;
  AllocMatrix(r, 3, 3);
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 3; ++j) Elem(r, k, j) = k == j ? -1.0 : 0.0;
  MultiplyMatrix(a, 12, r, 3, 3);
  for (int i = 1; i <= 12; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(-(10 * i + j), Elem(a, i, j));
    EXPECT_EQ(10 * i + 4, Elem(a, i, 4));
  }
  FreeMatrix(r, 3, 3);
}

TEST_F(Matrices, ProductWithEmptyBounds) {
  MultiplyMatrix(a, 12, b, 0, 4);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(0.0, Elem(a, i, j));
  Elem(a, 1, 1) = 5.0;
  MultiplyMatrix(a, 0, b, 4, 4);
  MultiplyMatrix(a, 12, b, 4, 0);
  EXPECT_EQ(5.0, Elem(a, 1, 1));
}

TEST_F(Matrices, ProductTouchesOnlyTheRowsAndColumnsAsked) {
  ClearTransform(b);
  MultiplyMatrix(a, 5, b, 4, 2);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(i <= 5 && j <= 2 ? 0.0 : 10 * i + j, Elem(a, i, j));
}

TEST_F(Matrices, ProductSumsInIncreasingK) {
  // 1e16 + 1 - 1e16 is 0 when summed in order, 1 in any order that adds the
  // 1 last; the sum starts from 0.0.
  ClearTransform(b);
  Elem(a, 1, 1) = 1e16, Elem(a, 1, 2) = 1.0, Elem(a, 1, 3) = -1e16, Elem(a, 1, 4) = 0.0;
  Elem(b, 1, 1) = 1.0, Elem(b, 2, 1) = 1.0, Elem(b, 3, 1) = 1.0;
  MultiplyMatrix(a, 1, b, 4, 1);
  EXPECT_EQ(0.0, Elem(a, 1, 1));
}

TEST_F(Matrices, CopyCopiesExactlyTheAskedPart) {
  Matrix c;
  AllocMatrix(c, 12, 4);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 4; ++j) Elem(c, i, j) = -1.0;
  Elem(a, 2, 2) = std::nextafter(1.0, 2.0);
  CopyMatrix(a, c, 12, 3);
  CopyMatrix(a, c, 0, 4);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(j <= 3 ? Elem(a, i, j) : -1.0, Elem(c, i, j));
  FreeMatrix(c, 12, 4);
}

}  // namespace
