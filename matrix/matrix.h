// Matrices of reals on the program's heap.
//
// Conventions, for every matrix of the program:
// - Indices count from 1: Elem(M, i, j) is row i, column j.
// - Points are row vectors multiplied from the left: a point row p of a
//   PointSet becomes p x T under a Transform T.
// - Angles are in radians.
// - A Matrix does not know its size. Every operation is told rows and
//   columns by its caller, the same from AllocMatrix to FreeMatrix.
//
// A rows x cols matrix is rows + 1 heap blocks: a table of rows row
// references counted at 4 bytes each, and one block per row of cols
// elements counted at 6 bytes each. The handle refers to the table.
#pragma once

#include <cstddef>
#include <cstdint>

using Real = double;

// nullptr is the nil handle.
using Matrix = Real**;
// 12 rows of (x, y, z, w), vertex i in row i.
using PointSet = Matrix;
// A square matrix that multiplies a PointSet from the right.
using Transform = Matrix;

inline Real& Elem(Matrix m, int i, int j) { return m[i - 1][j - 1]; }

// M refers to a new rows x cols matrix with undefined elements, or is nil
// when the heap is short. The checks, in order: the whole size
// rows * cols * 6 + rows * 4 against the heap's free total, the table's
// rows * 4 against its largest free block, then each row's cols * 6 against
// its largest free block just before that row. An equal amount passes. On a
// failure part-way everything taken so far is released, so the free total
// is as before the call. A matrix of no rows, or of 65,536 bytes or more,
// is outside the module's range and gives nil too.
void AllocMatrix(Matrix& m, uint16_t rows, uint16_t cols);

// Releases the row blocks 1..rows, then the table. M keeps its value but
// no longer refers to a matrix.
void FreeMatrix(Matrix m, uint16_t rows, uint16_t cols);

// dst[i][j] := src[i][j] for i = 1..rows, j = 1..cols, row by row.
void CopyMatrix(Matrix src, Matrix dst, uint16_t rows, uint16_t cols);

// A := A x B in place over rows 1..rows and columns 1..cols, each element
// the sum over k = 1..inner of A[i][k] * B[k][j], added in increasing k from
// 0.0. The whole product is formed in a fixed 12 x 4 temporary before A is
// written, so rows <= 12 and cols <= 4. Other rows and columns of A are
// untouched; B is only read.
void MultiplyMatrix(Matrix a, uint16_t rows, Matrix b, uint16_t inner, uint16_t cols);

// T[i][j] := 0.0 for i, j = 1..4.
void ClearTransform(Transform t);

// --- Point sets of many rows --------------------------------------------------
//
// A solid read from a file has as many vertices as its file gives, far
// beyond what the counted heap and its 16-bit sizes hold. Its points go
// through a WidePointSet: rows x 4 Reals in one block of the process's own
// memory, row after row, with no table of rows and no counting of bytes;
// rows are 32-bit counts. Row i holds (x, y, z, w) as a PointSet's row i
// does, and the Transforms that act on it are the ordinary ones above.

// nullptr is the nil handle.
using WidePointSet = Real*;

inline Real& Elem(WidePointSet p, uint32_t i, int j) { return p[(static_cast<size_t>(i) - 1) * 4 + (j - 1)]; }

// P refers to a new rows x 4 point set with undefined elements, or is nil
// when the process's memory is short (or rows is 0).
void AllocWidePoints(WidePointSet& p, uint32_t rows);

// Releases what AllocWidePoints took for `rows` rows.
void FreeWidePoints(WidePointSet p, uint32_t rows);

// A := A x B in place over rows 1..rows and columns 1..cols (cols <= 4,
// inner <= 4), row by row: each row's product is formed whole before that
// row is written, its element j the sum over k = 1..inner of
// A[i][k] * B[k][j] added in increasing k from 0.0, exactly as
// MultiplyMatrix forms it. So a row's result is MultiplyMatrix's for the
// same row, to the bit, however many rows there are. Other columns of A are
// untouched; B is only read.
void MultiplyWidePoints(WidePointSet a, uint32_t rows, Matrix b, uint16_t inner, uint16_t cols);
