// Inside the graphics layer: the framebuffer and what each display driver
// offers. Not for the program's own code, which draws through graph.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The largest screen a display driver starts: the picture's own size in a
// window, the bound of the terminal's modes.
inline constexpr int LargestScreenWidth = 640;
inline constexpr int LargestScreenHeight = 480;

// One byte a pixel, row after row: 0 background, 1 drawing colour.
struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  void Resize(int w, int h) {
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  }
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// How a key wait ended.
enum class WaitEnd { Key, Closed, EndOfInput };

class Display {
 public:
  virtual ~Display() = default;
  // Puts the finished framebuffer on the screen, keeps it there (redrawing
  // when the display asks) and blocks, using no CPU, until a key. A break
  // request does not return: it ends the process through BreakStop.
  virtual WaitEnd WaitKey(const Framebuffer& fb) = 0;
};

// Each driver starts its display and sizes the framebuffer, or returns null
// with `error` set to a GraphResult code.
std::unique_ptr<Display> StartWindowDisplay(Framebuffer& fb, int16_t& error);
std::unique_ptr<Display> StartTerminalDisplay(Framebuffer& fb, int16_t& error);

// A driver's own words for why it could not start, shown by GraphErrorMsg
// for the code that the failed start left.
void SetGraphErrorDetail(int16_t code, std::string detail);

// Whether a window system looks reachable (a display is named); the window
// driver still has to start.
bool WindowSystemNamed();

// The graphics layer's side of ReadKey: true and how it ended when graphics
// run, false when the console has to read the key itself.
bool GraphWaitKey(WaitEnd& end);

// The 8 x 8 glyph of a character: 8 rows, top first; in each row bit 7 is
// the leftmost pixel. Characters outside printable ASCII give an empty glyph.
const uint8_t* GlyphRows(unsigned char c);
