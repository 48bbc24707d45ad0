// Drawing on the graphics screen: the wireframe, the axes and the caption.
// Screen coordinates as in graph.h: pixels, origin top-left, y down, W and H
// the largest coordinates.
#pragma once

#include <cstdint>
#include <string>

#include "model/model.h"

// Draws the 18 edges of EdgeTable in order, each one Line from the screen
// position of its from-vertex to that of its to-vertex, solid and wide
// (graph.h's SetLineStyle); the line style is solid and thin afterwards.
void DrawEdges(ScreenPoints sp);

// Draws, in solid thin lines, the axes crossing at (W div 2, H div 2), an
// arrowhead at each of their four ends, the letters X and Z at the ends of
// the horizontal axis and Y and Z at those of the vertical one, and the
// caption of the pictorial view `kind` at the bottom right: 1 "IZOMETRICAL",
// 2 "KAVALE", 3 "KABINE", 4 "CENTRAL (" followed by the centre (x, y, z) as
// NumberText texts; other kinds get no caption.
void DrawFrame(uint8_t kind, Real x, Real y, Real z);

// The text of one centre coordinate: rounded to a whole number, halves away
// from zero, decided on the value written to 12 significant digits; "-" in
// front of a negative value, also one that rounds to 0; filled with spaces
// on the left to 2 characters; cut to its first 5.
std::string NumberText(Real v);

// "X Y Z)" from the three NumberTexts.
std::string CentreText(Real x, Real y, Real z);
