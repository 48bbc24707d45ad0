// The graphics screen.
//
// A screen of (GetMaxX() + 1) x (GetMaxY() + 1) pixels, origin at the
// top-left corner, x growing to the right and y growing downwards. Every
// pixel is background (0, black) or the drawing colour (1, white: the
// mode's largest colour). Drawing overwrites; nothing is ever erased.
//
// Drawing goes into a framebuffer, in the form of pixels that the display
// driver reads (a byte or a bit a pixel, or none for a file drawn from the
// record of calls alone), and into the record of draw calls. A display
// driver shows them: a window, the terminal, a file, a web page's canvas;
// see platform/display/display.h. The finished picture reaches the screen
// before the program waits for a key (see ReadKey in platform/readkey).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/display/display.h"

// Driver numbers for InitGraph: Detect, WindowDriver, or a display's own
// number, which DriverNumber gives for its name (and AddDisplayDriver for a
// display added from outside).
//
// Detect tries each display that is present, in the order of the table of
// drivers (platform/graph/drivers.cpp: the windows, then the terminal; in a
// web page, its canvas), after those added from outside; the first that
// starts is used. WindowDriver is the best window there is: each window of
// the table that is present, in order; when none is, the first of them,
// which says why. The file display is never present: it starts only by its
// number.
inline constexpr int16_t Detect = 0;
inline constexpr int16_t WindowDriver = 1;

// GraphResult codes.
inline constexpr int16_t grOk = 0;
inline constexpr int16_t grNotDetected = -2;   // no display could be found
inline constexpr int16_t grInvalidDriver = -4; // a driver number we do not have
inline constexpr int16_t grScreenTooSmall = -5; // the display is too small for the drawing
inline constexpr int16_t grInitFailed = -6;    // the display was found but would not start

// Every display the program knows, in the table's order: the records of
// the drivers in this build, and for each driver left out of it a record
// with its name, its words for --help and no Present or Start, so that the
// command line takes the same names, and --help says the same, in every
// build.
std::span<const DisplayDriver* const> KnownDisplays();

// The driver number of a display as a user names it: "window", or a
// driver's own name (DisplayDriver::name); grInvalidDriver for a name that
// is no display of this build (a driver left out of it included), and for
// the displays added from outside, which no name reaches.
int16_t DriverNumber(std::string_view name);

// Adds a display that lives outside the program (the tests' in-memory
// screen) ahead of the table: detection tries it first, and InitGraph starts
// it by the number returned. Adding the same record again returns its
// number. `driver` must live while graphics may run.
int16_t AddDisplayDriver(const DisplayDriver& driver);

// The icon that windows show for the program from the next InitGraph on
// (ScreenRequest::icons), whatever SetScreenRequest asks; none at first.
// The images must live while graphics may run.
void SetDisplayIcons(std::span<const IconImage> icons);

// What the next InitGraph asks of the driver it starts: the screen's size
// (or its upper bound), the colours, the file to write. The default asks for
// 640 x 480, light lines on a dark ground.
void SetScreenRequest(const ScreenRequest& request);

// Readies the display that InitGraph(driver) would try first (the first
// present driver in detection order for Detect), where that driver has
// anything to ready (DisplayDriver::Prepare): for the program to call while
// it waits for the user's answers, so that the picture comes sooner after
// the last one. Changes nothing that InitGraph then does or says.
void PrepareGraph(int16_t driver);

// Starts graphics with `driver` (Detect, or one of the numbers above) and
// leaves the driver used in `driver` and its mode in `mode`. `path` names the
// folder of driver files; ours need none, so it is ignored. On failure the
// screen stays in text mode and GraphResult tells why: the failure of the
// last driver that was tried. No screen smaller than ScreenFits allows, or
// larger than LargestScreenSide either way (platform/display/picture_size.h),
// is started.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);

// The result of the last InitGraph, then reset to grOk.
int16_t GraphResult();

// What went wrong, for a GraphResult code, in words fit to show the user:
// the driver's own when the last failure was its, else the code's.
std::string GraphErrorWords(int16_t code);

// One line of text for a GraphResult code: "Graphics: no error" for grOk,
// else GraphErrorWords as a graphics error line (ErrorText,
// platform/terminal/terminal.h).
std::string GraphErrorMsg(int16_t code);

// The largest x and y coordinates of the screen. Fixed while graphics run;
// 0 before graphics start.
int16_t GetMaxX();
int16_t GetMaxY();

// Draws the straight line from (x1, y1) to (x2, y2), both ends included,
// with integer Bresenham steps. The ends may lie anywhere; only the pixels
// on the screen are set, and they are exactly the pixels the unclipped line
// would set there.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The ends of one line, for Lines.
struct LineEnds {
  int16_t x1, y1, x2, y2;
};

// Draws each of `lines` in order as Line draws it, and records each as the
// Line call it is: the same pixels and the same record, without a call for
// each of the millions of short lines of a large solid.
void Lines(std::span<const LineEnds> lines);

// The pattern and weight of the lines drawn from now on (display.h). A
// screen starts with solid, thin lines.
void SetLineStyle(LinePattern pattern, LineWeight weight);

// Draws one part of the line from (x1, y1) to (x2, y2): of the pixels that
// Line would set, those whose step t along the long axis (0 at (x1, y1),
// `major` at (x2, y2)) has from * major <= t < to * major, and the last one
// when to >= 1. Parts that meet at the same fraction share no pixel and
// leave none out, so an edge cut into pieces of different styles has
// exactly the pixels of the whole line. The pattern runs from the part's
// first pixel, whatever the screen's edge clips. 0 <= from <= to <= 1.
void LinePart(int16_t x1, int16_t y1, int16_t x2, int16_t y2, double from, double to);

// Draws the circle of `radius` pixels around the pixel (x, y) by the
// midpoint rule: in each octant, one pixel for every step along the axis it
// runs along, beside it the pixel whose midpoint test puts the circle
// nearer: from the top, the pixels (x + a, y - b) for 0 <= a <= b with b the
// largest whole number that has a * a + b * b - b < radius * radius, and
// their mirror images in the other seven octants. Radius 0 is the centre
// pixel alone. Always continuous, whatever the line pattern; only the
// pixels on the screen are set.
void Circle(int16_t x, int16_t y, uint16_t radius);

// Draws `text` in the 8 x 8 font, one character cell every 8 pixels to the
// right, the first cell's top-left corner at (x, y). Characters outside
// printable ASCII show as an empty cell. Clipped at the screen's edges.
void OutTextXY(int16_t x, int16_t y, std::string_view text);

// Ends graphics: the driver lets go of its display, and the screen forgets
// its picture. The program itself never calls it (its picture stays on the
// screen); tests and the program's exit do.
void CloseGraph();

// Clears the screen to the background and forgets the record of draw
// calls, for a new picture: the next key wait shows it in place of the old.
void ClearDevice();

// The words that a display which names its picture shows for it (a
// window's title); empty, the default, leaves the display's own name. Kept
// until changed.
void SetPictureTitle(std::string title);

// What the picture shows, in words, for a display that describes its
// picture to whoever cannot see it (a file's title and description):
// `name` a phrase such as "isometric view of the block", `description` a
// sentence or two. Empty, the default, describes nothing. Kept until
// changed, or until graphics end.
void SetPictureWords(std::string name, std::string description);

// Tells the user through the display that a request was not done, and why
// (a terminal's bell, a window's title), without changing the picture.
// Nothing when no display runs. While a picture is being drawn and has not
// been shown yet (after ClearDevice, or before the first key wait), the
// alert waits for it and follows it onto the screen, since showing a
// picture puts its title back.
void GraphAlert(const std::string& words);

// The key wait's side of graphics (ReadKey, platform/readkey): when graphics
// run, shows the finished picture, waits for the display's key and returns
// true with how the wait ended; false when no display runs.
bool GraphWait(WaitResult& result);
