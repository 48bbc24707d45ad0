// Inside the views: each view's Transform, set element by element in the
// order in which the view sets it, so that the block's 12 rows and a
// solid's rows of a file go through the very same numbers.
#pragma once

#include "matrix/matrix.h"

enum class ViewPlane { XY, ZY, XZ };

// Each sets the elements of its view in a cleared 4 x 4 Transform
// (ClearTransform); the others stay 0.
//   principal  the diagonal 1, 1, 0, 1 (XY), 0, 1, 1, 1 (ZY), 1, 0, 1, 1 (XZ)
//   isometric  columns 1 and 2 of (x + z) / sqrt 2 and (x + 2y - z) / sqrt 6
//   dimetric   x cos 7deg + z cos 42deg / 2 and x sin 7deg + y - z sin 42deg / 2
//   oblique    x + ratio z cos angle and y + ratio z sin angle, the angle in
//              degrees (45 and k for the cavalier and cabinet views)
//   central    x + z X / Z, y + z Y / Z, and w' = w + z / Z in column 4
void SetPrincipalTransform(Transform t, ViewPlane plane);
void SetIsometricTransform(Transform t);
void SetDimetricTransform(Transform t);
void SetObliqueTransform(Transform t, Real angle, Real ratio);
void SetCentralTransform(Transform t, Real x, Real y, Real z);

// The column into which a principal view moves column 3 (z) after the
// product: 1 for ZY, 2 for XZ, 0 (none) for XY.
int PrincipalColumnMove(ViewPlane plane);

// The messages of CentreRefusal, shared by the block and a solid.
inline constexpr const char* CentreZeroWords = "Z must not be 0: the projection would divide by it.";
inline constexpr const char* CentreOverflowWords = "From this centre the projection overflows.";
inline constexpr const char* CentreInfinityWords =
    "From this centre a corner of the solid would be projected to infinity.";
inline constexpr const char* CentreTooLargeWords = "From this centre the picture is too large to draw.";
inline constexpr const char* CentreEdgeOnWords = "From this centre the solid is seen edge-on: the picture is a line.";
inline constexpr const char* CentreTooSmallWords = "From this centre the picture is too small to draw.";

// The widest room any screen can give: W is at most 32767.
inline constexpr Real LargestRoom = 32767 / 2 - 60;
