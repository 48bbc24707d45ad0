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
