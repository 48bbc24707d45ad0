// The picture as the bytes of a file: pure functions of the finished
// drawing, no I/O.
//
// Colours: the ground is black and the drawing white; with `invert` the
// ground is white and the drawing black.
//
// PNG holds the framebuffer's pixels exactly, one bit a pixel (greyscale,
// bit depth 1, no interlace), so any decoder gives back the very pixels.
//
// SVG and PDF redraw the record of draw calls in a coordinate system of the
// framebuffer's size, one unit a pixel, y downwards (the PDF page is W x H
// points and flips its y axis once, at the top of its content): each line
// from the centre of its first pixel to the centre of its last, (x + 0.5,
// y + 0.5), 1 unit wide with square caps, so that a horizontal or vertical
// line covers exactly its pixels (a line that the record holds more than
// once, either way round, is written once, in the style it was first drawn
// in); a part of a line from the points at its fractions `from` and `to`; a
// wide line 2 units wide; a dashed or dotted part as an element of its own
// with butt caps and the dash array of its pattern (6 3 or 2 2), which
// starts at the part's first end; a line of one point is a filled
// pixel cell; a circle as a circle (in PDF four Bezier curves) through the
// centres of its pixels, around the centre of its centre pixel, as wide as
// a line of its weight, and one of radius 0 as its pixel's cell; each text
// as the filled cells of its 8 x 8 glyphs (GlyphRows). The
// picture's edge clips them as it clips the pixels. Rendered at W x H they
// match the PNG within the width of a line.
#pragma once

#include <string>

#include "platform/display/display.h"

std::string EncodeSvg(const Drawing& picture, bool invert);
std::string EncodePdf(const Drawing& picture, bool invert);

// PNG goes through libpng, which is loaded the first time it is needed, so
// that nothing but a PNG file ever loads it. False with the reason in `why`
// when the library cannot be loaded (or, in EncodePng, when it fails:
// memory is short).
bool PngAvailable(std::string& why);
bool EncodePng(const Framebuffer& pixels, bool invert, std::string& bytes, std::string& why);
