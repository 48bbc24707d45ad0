// The picture as the bytes of a file: pure functions of the finished
// drawing and of what was asked for it (the ScreenRequest's colours, zoom,
// ground and size on paper), no I/O.
//
// Colours: the ground is black and the drawing white; with `invert` the
// ground is white and the drawing black. With `transparent` there is no
// ground: a PNG's ground pixels are fully transparent (a tRNS chunk), the
// lines opaque; an SVG has no background rectangle and a PDF no ground
// fill.
//
// PNG holds the framebuffer's pixels exactly, one bit a pixel (greyscale,
// bit depth 1, no interlace), so any decoder gives back the very pixels;
// zoomed, each pixel is a zoom x zoom block of its value. It is written row
// by row, from the framebuffer's own rows where they are the PNG's already
// (Bits, display.h), with every filter chosen by libpng's own heuristic and
// zlib's level 9: one fixed rule, the same bytes for the same picture on
// every run.
//
// SVG and PDF redraw the record of draw calls in a coordinate system of the
// framebuffer's size times the zoom, one unit a pixel (times the zoom), y
// downwards (the PDF page is that many points and flips its y axis once,
// at the top of its content): each line from the centre of its first
// pixel to the centre of its last, (x + 0.5, y + 0.5), 1 unit wide with
// square caps, so that a horizontal or vertical line covers exactly its
// pixels (a line that the record holds more than once, either way round,
// is written once, in the style it was first drawn in); a part of a line
// from the points at its fractions `from` and `to`; a wide line 2 units
// wide; a dashed or dotted part as an element of its own with butt caps
// and the dash array of its pattern (6 3 or 2 2), which starts at the
// part's first end; a line of one point is a filled pixel cell; a circle
// as a circle (in PDF four Bezier curves) through the centres of its
// pixels, around the centre of its centre pixel, as wide as a line of its
// weight, and one of radius 0 as its pixel's cell. Every
// coordinate, width and dash is times the zoom. The picture's edge clips
// them as it clips the pixels. Rendered at their size, the lines match the
// PNG within the width of a line.
//
// Texts are text, not the pixel font: each one a text of font size 10 (SVG:
// one <text>, font-family monospace, xml:space="preserve", one x per
// character; PDF: the standard Courier), each character at its 8 x 8 cell's
// left edge, the baseline at the cells' bottom (y + 8); characters outside
// printable ASCII as spaces. The picture's name and description (Drawing)
// are the SVG's <title> and <desc> and the PDF's Info /Title and /Subject.
//
// On paper (unitsPerMillimetre > 0; SVG and PDF only) the SVG's width and
// height are in millimetres over the same view box, the PDF page is that
// size in points (72 an inch) and asks not to be fitted to the sheet when
// printed (/ViewerPreferences << /PrintScaling /None >>).
#pragma once

#include <string>

#include "platform/display/display.h"

std::string EncodeSvg(const Drawing& picture, const ScreenRequest& request);
std::string EncodePdf(const Drawing& picture, const ScreenRequest& request);

// PNG goes through libpng, which is loaded the first time it is needed, so
// that nothing but a PNG file ever loads it. False with the reason in `why`
// when the library cannot be loaded (or, in EncodePng, when it fails:
// memory is short).
bool PngAvailable(std::string& why);
bool EncodePng(const Framebuffer& pixels, const ScreenRequest& request, std::string& bytes, std::string& why);
