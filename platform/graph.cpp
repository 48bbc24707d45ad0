#include "platform/graph.h"

#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/display.h"

namespace {

class MemoryDisplay final : public Display {
 public:
  WaitEnd WaitKey(const Framebuffer&) override { return ConsoleReadKeyByte() < 0 ? WaitEnd::EndOfInput : WaitEnd::Key; }
};

struct Graph {
  Framebuffer fb;
  std::unique_ptr<Display> display;
  int16_t result = grOk;
  int16_t detailCode = grOk;
  std::string detail;
  int memoryWidth = 0;  // 0: the in-memory driver is not selected
  int memoryHeight = 0;
  std::vector<DrawCall> log;
};

Graph graph;

// The widest and the tallest screen whose largest coordinate is a 16-bit value.
constexpr int LargestSide = 32768;

void Plot(int x, int y) {
  if (x >= 0 && y >= 0 && x < graph.fb.width && y < graph.fb.height)
    graph.fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(graph.fb.width) + static_cast<size_t>(x)] = 1;
}

std::unique_ptr<Display> StartMemoryDisplay(Framebuffer& fb, int16_t& error) {
  if (graph.memoryWidth <= 0) {
    error = grNotDetected;
    return nullptr;
  }
  fb.Resize(graph.memoryWidth, graph.memoryHeight);
  return std::make_unique<MemoryDisplay>();
}

std::unique_ptr<Display> StartDriver(int16_t& driver, int16_t& error) {
  error = grOk;
  switch (driver) {
    case MemoryDriver: return StartMemoryDisplay(graph.fb, error);
    case WindowDriver: return StartWindowDisplay(graph.fb, error);
    case TerminalDriver: return StartTerminalDisplay(graph.fb, error);
    case Detect: break;
    default: error = grInvalidDriver; return nullptr;
  }
  if (graph.memoryWidth > 0) {
    driver = MemoryDriver;
    return StartMemoryDisplay(graph.fb, error);
  }
  if (WindowSystemNamed()) {
    if (auto d = StartWindowDisplay(graph.fb, error)) {
      driver = WindowDriver;
      return d;
    }
  }
  // A window system that is named but cannot be reached falls through to
  // the terminal, whose own error is the one worth reporting.
  driver = TerminalDriver;
  return StartTerminalDisplay(graph.fb, error);
}

}  // namespace

bool ScreenFits(int width, int height) {
  return width >= 1 && height >= 1 && (width - 1) / 2 - 60 >= MinRoom && (height - 1) / 2 - 60 >= MinRoom;
}

void SetGraphErrorDetail(int16_t code, std::string detail) {
  graph.detailCode = code;
  graph.detail = std::move(detail);
}

void InitGraph(int16_t& driver, int16_t& mode, std::string_view /*path*/) {
  CloseGraph();
  int16_t error = grOk;
  std::unique_ptr<Display> display = StartDriver(driver, error);
  // Coordinates are 16-bit: on a larger screen GetMaxX or GetMaxY would
  // wrap around, and the drawing would be fitted to a screen that is not there.
  if (display && (graph.fb.width > LargestSide || graph.fb.height > LargestSide)) {
    SetGraphErrorDetail(grInitFailed, "the screen of " + std::to_string(graph.fb.width) + " x " +
                                          std::to_string(graph.fb.height) +
                                          " pixels is larger than 16-bit coordinates reach");
    display.reset();
    error = grInitFailed;
  }
  if (display && !ScreenFits(graph.fb.width, graph.fb.height)) {
    SetGraphErrorDetail(grScreenTooSmall, "the screen of " + std::to_string(graph.fb.width) + " x " +
                                              std::to_string(graph.fb.height) + " pixels is too small for the drawing");
    display.reset();
    error = grScreenTooSmall;
  }
  if (!display) {
    graph.fb.Resize(0, 0);
    graph.result = error == grOk ? grInitFailed : error;
    return;
  }
  graph.display = std::move(display);
  graph.log.reserve(128);  // room for a whole picture's calls
  graph.result = grOk;
  mode = 0;
}

int16_t GraphResult() {
  const int16_t r = graph.result;
  graph.result = grOk;
  return r;
}

std::string GraphErrorMsg(int16_t code) {
  if (code == graph.detailCode && !graph.detail.empty()) return "Graphics error: " + graph.detail;
  switch (code) {
    case grOk: return "Graphics: no error";
    case grNotDetected: return "Graphics error: no display found (no window system, and standard output is not a terminal)";
    case grInvalidDriver: return "Graphics error: no such graphics driver";
    case grScreenTooSmall: return "Graphics error: the screen is too small for the drawing";
    case grInitFailed: return "Graphics error: the display could not be started";
    default: return "Graphics error: code " + std::to_string(code);
  }
}

int16_t GetMaxX() { return static_cast<int16_t>(graph.fb.width > 0 ? graph.fb.width - 1 : 0); }
int16_t GetMaxY() { return static_cast<int16_t>(graph.fb.height > 0 ? graph.fb.height - 1 : 0); }

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  graph.log.push_back(DrawCall{DrawCall::LineCall, x1, y1, x2, y2, {}});
  // Step t = 0..major along the major axis; the minor coordinate at step t
  // is round(t * minor / major), halves rounded towards the far end:
  // floor((2 t minor + major) / (2 major)). Only the steps whose major
  // coordinate lies on the screen are visited, so a line with far-off ends
  // costs no more than one across the screen.
  const int64_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int a0 = xMajor ? x1 : y1, b0 = xMajor ? y1 : x1;
  const int sa = xMajor ? sx : sy, sb = xMajor ? sy : sx;
  const int64_t limit = (xMajor ? graph.fb.width : graph.fb.height) - 1;
  if (limit < 0) return;
  // Steps with 0 <= a0 + sa t <= limit.
  int64_t t0 = sa > 0 ? -a0 : a0 - limit;
  int64_t t1 = sa > 0 ? limit - a0 : a0;
  if (t0 < 0) t0 = 0;
  if (t1 > major) t1 = major;
  if (t0 > t1) return;
  if (major == 0) {
    Plot(x1, y1);
    return;
  }
  const int64_t den = 2 * major;
  int64_t num = 2 * t0 * minor + major;
  int64_t q = num / den, r = num % den;
  // q never falls as t grows, so the minor coordinates of the first and the
  // last visited step bound all the others: when both are on the screen, no
  // step needs a check, and each one is a fixed stride through the pixels.
  const int64_t qLast = (2 * t1 * minor + major) / den;
  const int64_t limitB = (xMajor ? graph.fb.height : graph.fb.width) - 1;
  const int64_t bFirst = b0 + sb * q, bLast = b0 + sb * qLast;
  if (bFirst >= 0 && bFirst <= limitB && bLast >= 0 && bLast <= limitB) {
    const ptrdiff_t width = graph.fb.width;
    const ptrdiff_t strideA = xMajor ? sa : sa * width, strideB = xMajor ? sb * width : sb;
    const int64_t aFirst = a0 + sa * t0;
    ptrdiff_t at = xMajor ? static_cast<ptrdiff_t>(bFirst * width + aFirst) : static_cast<ptrdiff_t>(aFirst * width + bFirst);
    uint8_t* const px = graph.fb.pixels.data();
    const ptrdiff_t count = static_cast<ptrdiff_t>(t1 - t0) + 1;
    // Horizontal lines, a good part of every picture, are a run of bytes.
    if (minor == 0 && xMajor) {
      std::memset(px + (sa > 0 ? at : at - (count - 1)), 1, static_cast<size_t>(count));
      return;
    }
    const int64_t step = 2 * minor;
    for (int64_t n = t1 - t0; n >= 0; --n) {
      px[at] = 1;
      at += strideA;
      r += step;
      if (r >= den) {
        r -= den;
        at += strideB;
      }
    }
    return;
  }
  for (int64_t t = t0; t <= t1; ++t) {
    const int a = a0 + sa * static_cast<int>(t);
    const int b = b0 + sb * static_cast<int>(q);
    if (xMajor)
      Plot(a, b);
    else
      Plot(b, a);
    r += 2 * minor;
    if (r >= den) {
      r -= den;
      ++q;
    }
  }
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  graph.log.push_back(DrawCall{DrawCall::TextCall, x, y, 0, 0, std::string(text)});
  int left = x;
  for (char c : text) {
    const uint8_t* rows = GlyphRows(static_cast<unsigned char>(c));
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (rows[row] & (0x80 >> col)) Plot(left + col, y + row);
    left += 8;
  }
}

void CloseGraph() {
  graph.display.reset();
  graph.fb.Resize(0, 0);
  graph.log.clear();
  graph.detailCode = grOk;
  graph.detail.clear();
}

void SelectMemoryDisplay(int width, int height) {
  graph.memoryWidth = width;
  graph.memoryHeight = height;
}

int GetPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= graph.fb.width || y >= graph.fb.height) return 0;
  return graph.fb.At(x, y);
}

const std::vector<DrawCall>& DrawLog() { return graph.log; }

bool GraphWaitKey(WaitEnd& end) {
  if (!graph.display) return false;
  end = graph.display->WaitKey(graph.fb);
  return true;
}
