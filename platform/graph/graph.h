// The graphics screen.
//
// A screen of (GetMaxX() + 1) x (GetMaxY() + 1) pixels, origin at the
// top-left corner, x growing to the right and y growing downwards. Every
// pixel is background (0, black) or the drawing colour (1, white: the
// mode's largest colour). Drawing overwrites; nothing is ever erased.
//
// Drawing goes into a framebuffer. A display driver shows it: a window, the
// terminal, a file, or nothing at all (the in-memory driver of the tests); see
// platform/display/display.h. The finished picture reaches the screen
// before the program waits for a key (see ReadKey in platform/keys).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display/display.h"

// Driver numbers for InitGraph. Detect tries, in this order, the in-memory
// driver when a test has selected it, the X11 window when an X display is
// named (DISPLAY), the SDL2 window when a Wayland compositor is named and
// its socket is there (WAYLAND_DISPLAY), and the terminal when standard
// output is one (in the web build: the page's canvas instead of those); the
// first that starts is used. WindowDriver is the best window driver there
// is: X11, else SDL2, each tried when it is present (the first of them says
// why when none is). A driver that is left out of the build is not there.
// The file driver (a PNG, SVG or PDF file; see platform/drivers/file) is
// never detected: it starts only when named; the web build has none.
inline constexpr int16_t Detect = 0;
inline constexpr int16_t WindowDriver = 1;
inline constexpr int16_t TerminalDriver = 2;
inline constexpr int16_t MemoryDriver = 3;
inline constexpr int16_t FileDriver = 4;
inline constexpr int16_t BrowserDriver = 5;  // the web page's canvas, in the web build
inline constexpr int16_t X11Driver = 6;
inline constexpr int16_t SdlDriver = 7;

// GraphResult codes.
inline constexpr int16_t grOk = 0;
inline constexpr int16_t grNotDetected = -2;   // no display could be found
inline constexpr int16_t grInvalidDriver = -4; // a driver number we do not have
inline constexpr int16_t grScreenTooSmall = -5; // the display is too small for the drawing
inline constexpr int16_t grInitFailed = -6;    // the display was found but would not start

// The driver number of a display as a user names it: "window", or a
// driver's own name ("x11", "sdl", "terminal"); grInvalidDriver for a name
// that is not a display of this build.
int16_t DriverNumber(std::string_view name);

// What the next InitGraph asks of the driver it starts: the screen's size
// (or its upper bound), the colours, the file to write. The default asks for
// 640 x 480, light lines on a dark ground.
void SetScreenRequest(const ScreenRequest& request);

// Starts graphics with `driver` (Detect, or one of the numbers above) and
// leaves the driver used in `driver` and its mode in `mode`. `path` names the
// folder of driver files; ours need none, so it is ignored. On failure the
// screen stays in text mode and GraphResult tells why: the failure of the
// last driver that was tried. No screen smaller than ScreenFits allows, or
// larger than 32768 pixels either way, is started.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);

// The result of the last InitGraph, then reset to grOk.
int16_t GraphResult();

// One line of text for a GraphResult code, fit to show the user.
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

// Tells the user through the display that a request was not done, and why
// (a terminal's bell, a window's title), without changing the picture.
// Nothing when no display runs. Of a picture drawn but not shown yet, the
// words are said once the next key wait has shown it, in the order given.
void GraphAlert(const std::string& words);

// The key wait's side of graphics (ReadKey, platform/keys): when graphics
// run, shows the finished picture, waits for the display's key and returns
// true with how the wait ended; false when no display runs.
bool GraphWait(WaitResult& result);
