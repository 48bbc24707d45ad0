/*
 * Allocates, copies, multiplies and releases matrices on the counted heap, and point sets of many
 * rows in memory from new[]. A handle carries no size, so the counts given to AllocMatrix must
 * come back to FreeMatrix, which works out from them the byte count of each block it returns. Both
 * products overwrite their left operand, so old values must last until they are used:
 * MultiplyMatrix buffers the whole product, while MultiplyWidePoints finishes one row at a time.
 */
#include "matrix/matrix.h"

#include <cassert>
#include <new>

#include "platform/heap/heap.h"

namespace {

// Sizes as the heap counts them, not sizeof: a Real is a double, yet an element counts as 6 bytes.
constexpr uint32_t RowRefBytes = 4;
constexpr uint32_t ElementBytes = 6;

void ReleaseRows(Matrix m, uint32_t count, uint16_t cols) {
  for (uint32_t i = 1; i <= count; ++i) HeapRelease(m[i - 1], static_cast<uint16_t>(cols * ElementBytes));
}

}  // namespace

void AllocMatrix(Matrix& m, uint16_t rows, uint16_t cols) {
  // For 12 x 4: 48 bytes of table, 24 per row, 12 * 24 + 48 = 336 in all.
  const uint32_t tableBytes = rows * RowRefBytes;
  const uint32_t rowBytes = cols * ElementBytes;
  const uint32_t wholeBytes = rows * rowBytes + tableBytes;
  // Byte amounts are 16-bit quantities: a larger matrix is out of range.
  if (wholeBytes > 0xFFFF || rows == 0) {
    m = nullptr;
    return;
  }
  if (static_cast<int64_t>(HeapFreeTotal()) < wholeBytes || static_cast<int64_t>(HeapLargestFree()) < tableBytes) {
    m = nullptr;
    return;
  }
  auto table = static_cast<Matrix>(HeapGet(static_cast<uint16_t>(tableBytes)));
  if (!table) {
    m = nullptr;
    return;
  }
  for (uint32_t i = 1; i <= rows; ++i) {
    void* row = nullptr;
    // Asked afresh for each row, since the rows before it have used up space. With no columns
    // nothing is requested and the row's reference stays null, which is not a failure.
    if (static_cast<int64_t>(HeapLargestFree()) >= rowBytes && rowBytes > 0)
      row = HeapGet(static_cast<uint16_t>(rowBytes));
    if (!row && rowBytes > 0) {
      // Row i was not obtained, so only i - 1 rows go back: a failure at row 3 releases rows 1 and
      // 2.
      ReleaseRows(table, i - 1, cols);
      HeapRelease(table, static_cast<uint16_t>(tableBytes));
      m = nullptr;
      return;
    }
    table[i - 1] = static_cast<Real*>(row);
  }
  m = table;
}

void FreeMatrix(Matrix m, uint16_t rows, uint16_t cols) {
  // Without columns no row blocks were taken, only the table.
  if (cols > 0) ReleaseRows(m, rows, cols);
  HeapRelease(m, static_cast<uint16_t>(rows * RowRefBytes));
}

void CopyMatrix(Matrix src, Matrix dst, uint16_t rows, uint16_t cols) {
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) Elem(dst, i, j) = Elem(src, i, j);
}

void MultiplyMatrix(Matrix a, uint16_t rows, Matrix b, uint16_t inner, uint16_t cols) {
  assert(rows <= 12 && cols <= 4);
  Real temp[12][4];
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) {
      Real s = 0.0;
      for (int k = 1; k <= inner; ++k) s = s + Elem(a, i, k) * Elem(b, k, j);
      temp[i - 1][j - 1] = s;
    }
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) Elem(a, i, j) = temp[i - 1][j - 1];
}

void ClearTransform(Transform t) {
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) Elem(t, i, j) = 0.0;
}

void AllocWidePoints(WidePointSet& p, uint32_t rows) {
  // The nothrow form gives null instead of throwing. The count is multiplied as size_t, because 32
  // bits would wrap from 2^30 rows on.
  p = rows == 0 ? nullptr : new (std::nothrow) Real[static_cast<size_t>(rows) * 4];
}

void FreeWidePoints(WidePointSet p, uint32_t /*rows*/) { delete[] p; }

void MultiplyWidePoints(WidePointSet a, uint32_t rows, Matrix b, uint16_t inner, uint16_t cols) {
  assert(cols <= 4 && inner <= 4);
  // The products of the views, 4 x 4 and 3 x 3, written out: the same
  // products and sums in the same order as the loops below, without a loop
  // or a copy of the temporary for each of millions of rows.
  if (inner == 4 && cols == 4) {
    Real m[4][4];
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 4; ++j) m[k][j] = Elem(b, k + 1, j + 1);
    for (Real* r = a; r < a + static_cast<size_t>(rows) * 4; r += 4) {
      // The old row is read out first, as r[j] is overwritten while later columns still need it.
      const Real x = r[0], y = r[1], z = r[2], w = r[3];
      for (int j = 0; j < 4; ++j) {
        // Starting from 0.0 matters to the bit: if every product is -0.0, the sum is still +0.0,
        // as in the loops.
        Real s = 0.0;
        s = s + x * m[0][j];
        s = s + y * m[1][j];
        s = s + z * m[2][j];
        s = s + w * m[3][j];
        r[j] = s;
      }
    }
    return;
  }
  if (inner == 3 && cols == 3) {
    Real m[3][3];
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) m[k][j] = Elem(b, k + 1, j + 1);
    // Rows are four Reals apart even though three are used, so r[3] is stepped over and kept.
    for (Real* r = a; r < a + static_cast<size_t>(rows) * 4; r += 4) {
      const Real x = r[0], y = r[1], z = r[2];
      for (int j = 0; j < 3; ++j) {
        Real s = 0.0;
        s = s + x * m[0][j];
        s = s + y * m[1][j];
        s = s + z * m[2][j];
        r[j] = s;
      }
    }
    return;
  }
  for (uint32_t i = 1; i <= rows; ++i) {
    Real temp[4];
    for (int j = 1; j <= cols; ++j) {
      Real s = 0.0;
      for (int k = 1; k <= inner; ++k) s = s + Elem(a, i, k) * Elem(b, k, j);
      temp[j - 1] = s;
    }
    for (int j = 1; j <= cols; ++j) Elem(a, i, j) = temp[j - 1];
  }
}
