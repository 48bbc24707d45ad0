// The display interface: what every display driver offers the graphics
// layer, and all that a driver needs to know of it.
//
// The graphics layer (platform/graph) draws into a Framebuffer and keeps a
// record of its draw calls; a driver shows them. Each driver describes
// itself in a DisplayDriver record, declared in its own folder's header
// (platform/drivers/NAME) and listed in the graphics layer's one table of
// drivers (platform/graph/drivers.cpp), which the command line, --help and
// the choice of a window read too. The DisplayScreen that a driver starts
// shows a finished picture and waits for a key, as often as the program
// asks. A driver includes only this folder, the terminal layer
// (platform/terminal), the number grammars (platform/numbers) and its own
// folder.
//
// Pixels: (0, 0) is the top-left corner, x grows to the right, y downwards.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "platform/display/picture_size.h"
#include "platform/terminal/keys.h"

// The picture's pixels, row after row, each 0 (background) or 1 (drawing
// colour), in the form that the driver asks for when it starts:
//   Bytes     one byte a pixel (a window, the terminal, the page);
//   Bits      one bit a pixel, each row starting on a byte of its own, the
//             leftmost pixel in the top bit: the rows of a 1-bit PNG, at
//             an eighth of the memory;
//   NoPixels  none at all, for a display that shows only the record of
//             draw calls (SVG, PDF): the screen has its size, and drawing
//             only records.
struct Framebuffer {
  enum class Form : uint8_t { Bytes, Bits, NoPixels };
  int width = 0;
  int height = 0;
  Form form = Form::Bytes;
  std::vector<uint8_t> pixels;

  void Resize(int w, int h, Form f = Form::Bytes) {
    width = w;
    height = h;
    form = f;
    pixels.assign(RowBytes() * static_cast<size_t>(h), 0);
  }
  // The bytes of one row: 0 for NoPixels.
  size_t RowBytes() const {
    const auto w = static_cast<size_t>(width);
    return form == Form::Bytes ? w : form == Form::Bits ? (w + 7) / 8 : 0;
  }
  // The pixel at (x, y), on the screen; 0 in the form NoPixels.
  uint8_t At(int x, int y) const {
    const size_t row = static_cast<size_t>(y) * RowBytes();
    if (form == Form::Bytes) return pixels[row + static_cast<size_t>(x)];
    if (form == Form::Bits) return (pixels[row + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1;
    return 0;
  }
};

// How a line is drawn along its pixels: continuous; dashed, 6 pixels on and
// 3 off (hidden edges); or dotted, 2 on and 2 off (construction lines). The
// pattern starts afresh at the first pixel of each line part, and a dashed
// part shorter than one dash (6 pixels) is drawn whole.
enum class LinePattern : uint8_t { Solid, Dashed, Dotted };

// How wide a line is where lines have a width (the vector files); a raster's
// lines are 1 pixel wide either way.
enum class LineWeight : uint8_t { Thin, Wide };

// One Line, LinePart, OutTextXY or Circle call, as its caller passed it,
// with the line style in force (a circle's pattern is always Solid: it is
// drawn whole).
struct DrawCall {
  enum Kind { LineCall, TextCall, CircleCall } kind;
  int16_t x1, y1, x2, y2;  // for a text and a circle: x1, y1 is its position
  std::string text;
  // The part of the line that was drawn, as fractions of the way from
  // (x1, y1) to (x2, y2): 0 and 1 for a whole line.
  double from = 0.0, to = 1.0;
  LinePattern pattern = LinePattern::Solid;
  LineWeight weight = LineWeight::Thin;
  uint16_t radius = 0;  // a circle's, in pixels
  bool operator==(const DrawCall&) const = default;
};

// The most draw calls that the graphics layer records for a display that
// does not need every one (DisplayScreen::NeedsEveryCall): a picture of
// more, such as a solid of thousands of edges, keeps no record at all, so
// that millions of lines do not take tens of bytes each.
inline constexpr size_t RecordedCallsMost = 4096;

// A finished picture: its pixels and the calls that drew them, in order
// (null when there were more than the graphics layer records for this
// display), and what it shows in words: `title` for a display that names
// its picture (a window's title; empty: the display's own name), `name` and
// `description` for one that describes it to whoever cannot see it (a
// file's title, such as "isometric view of the block", and a sentence or
// two; empty: none). All of it belongs to the graphics layer and lives
// while graphics run.
struct Drawing {
  const Framebuffer* pixels = nullptr;
  const std::vector<DrawCall>* calls = nullptr;
  std::string title;
  std::string name;
  std::string description;
};

// How a wait ended: keys (in `keys`, codes of platform/terminal/keys.h:
// the one that ended the wait and every other key already there by then,
// in order); the picture closed by the user (a window's close button); the
// end of input where that is all the display reads keys from; or, on a
// display that awaits no key (a file), the picture done, or failed with
// the driver's own words in `words`.
enum class WaitEnd { Key, Closed, EndOfInput, Done, Failed };

struct WaitResult {
  WaitEnd end = WaitEnd::Key;
  std::vector<int> keys;
  std::string words;
};

inline WaitResult KeyResult(int key) { return WaitResult{WaitEnd::Key, {key}, {}}; }
inline WaitResult EndResult(WaitEnd end, std::string words = {}) { return WaitResult{end, {}, std::move(words)}; }

class DisplayScreen {
 public:
  virtual ~DisplayScreen() = default;
  // Puts `picture` on the screen, whole; a later call replaces it by a new
  // one. The screen may keep `picture` until the next Show.
  virtual void Show(const Drawing& picture) = 0;
  // Keeps the picture on the screen (redrawing when the display asks) and
  // blocks, using no CPU, until a key, a close or the end of input. A break
  // request does not return: it ends the process (BreakStop).
  virtual WaitResult Wait() = 0;
  // Tells the user, without changing the picture, that what a key asked
  // for was not done, and why (a terminal rings its bell, a window says it
  // in its title).
  virtual void Alert(const std::string& words) { (void)words; }
  // Whether Show draws from the record of calls (a vector file does), so
  // that it needs every call of however large a picture; the others get the
  // record only for pictures of at most RecordedCallsMost calls.
  virtual bool NeedsEveryCall() const { return false; }
};

// The program's icon at one size, for a window that the desktop shows with
// it: size x size pixels, row after row from the top, two bytes each, the
// grey level (0 black to 255 white) and the opacity (0 transparent to 255
// opaque), the grey not multiplied by the opacity.
struct IconImage {
  int size;
  const uint8_t* pixels;
};

// What a driver can be asked for when it starts.
struct ScreenRequest {
  int width = DefaultScreenWidth;  // the picture's size, or its upper bound
  int height = DefaultScreenHeight;
  bool invert = false;     // dark lines on a light ground
  std::string outputPath;  // where a file driver writes the picture
  std::string outputFormat;  // and in which format: "png", "svg", "pdf"
  // A file's picture drawn `zoom` times larger (1 to 8): each pixel a
  // zoom x zoom block, each coordinate and width times zoom.
  int zoom = 1;
  bool transparent = false;  // a file without its ground: only the lines
  // A file whose size on paper is known: so many units of the picture a
  // millimetre (0: a size in pixels only).
  int unitsPerMillimetre = 0;
  std::span<const IconImage> icons{};  // a window's icon, at each size it has; may be none
};

// Why a driver did not start, and its own words for it, fit to show the
// user (no "projections: " in front; the error line adds that).
struct StartFailure {
  enum Kind {
    NotPresent,  // what the driver needs is not there
    TooSmall,    // there, but too small for the drawing
    Failed,      // there, and would not start
  } kind = NotPresent;
  std::string words;
};

// A display driver as the rest of the program knows it.
struct DisplayDriver {
  // Its name, as a user names it (--display NAME) and DriverNumber reads it.
  const char* name;
  // Its words in --help, where the displays that --display takes are
  // listed; null for a driver that --display does not take (the file,
  // which --output chooses; the page's canvas, a web page's only display).
  const char* helpWords;
  // One of the windows that WindowDriver stands for (platform/graph).
  bool window;
  // A cheap check, with no side effects, whether the driver can be there
  // at all (a window system named, standard output a terminal); detection
  // starts only the drivers that are present.
  bool (*Present)();
  // Sizes the framebuffer, in the form of pixels the driver reads, and
  // returns the screen; or returns null and says why in `failure`.
  std::unique_ptr<DisplayScreen> (*Start)(const ScreenRequest& request, Framebuffer& fb, StartFailure& failure);
  // Optional: readies what Start will need and nothing the user sees
  // depends on (a library loaded, never the display itself touched), while
  // the program waits for the user anyway; Start works the same with or
  // without it. Quick, and never blocks on anything outside the process.
  void (*Prepare)() = nullptr;
};

// The 8 x 8 glyph of a character: 8 rows, top first; in each row bit 7 is
// the leftmost pixel. Characters outside printable ASCII give an empty
// glyph.
const uint8_t* GlyphRows(unsigned char c);
