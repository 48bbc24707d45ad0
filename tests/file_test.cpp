// The file display, through InitGraph(DriverNumber("file")): each picture
// of the program, and small drawings made for the edges, written as PNG,
// SVG and PDF, then read back by programs that share nothing with ours:
// libpng's reader for PNG, rsvg-convert for SVG, pdftoppm for PDF. The PNG
// must give back the very pixels; SVG and PDF, drawn at the picture's size,
// must match them within the width of a line, and exactly where the drawing
// is only horizontal and vertical lines and text.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/program.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/support/picture_readers.h"
#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;

// What was drawn: the pixels (0 or 1) and the calls, as the graphics layer
// holds them.
struct Drawn {
  int width = 0, height = 0;
  std::vector<int> pixels;
  std::vector<DrawCall> calls;
};

// Runs `command`; true when it exits 0 and says nothing on standard error.
bool RunTool(const std::string& command, const std::string& errors, std::string& said) {
  const int status = std::system((command + " 2>'" + errors + "'").c_str());
  said = Read(errors);
  return status == 0 && said.empty();
}

// The file drawn by an independent reader, at its own size times `scale`.
bool Render(const std::string& format, const std::string& file, Raster& r, std::string& said, int scale = 1) {
  const std::string out = file + ".render";
  if (format == "png") {
    said = "libpng cannot read it";
    return ReadPng(file, r);
  }
  if (format == "svg")
    return RunTool(std::string(RSVG_CONVERT) + " -z " + std::to_string(scale) + " -f png -o '" + out + ".png' '" + file +
                       "'",
                   out + ".err", said) &&
           ReadPng(out + ".png", r);
  return RunTool(std::string(PDFTOPPM) + " -r " + std::to_string(72 * scale) + " -gray -singlefile '" + file + "' '" +
                     out + "'",
                 out + ".err", said) &&
         ReadPgm(out + ".pgm", r);
}

// How much of the drawing colour a pixel of the rendering shows, 0 to 1.
double Ink(const Raster& r, int x, int y, bool invert) {
  const int g = r.grey[static_cast<size_t>(y * r.width + x)];
  return (invert ? 255 - g : g) / 255.0;
}

bool Near(int width, int height, int x, int y, const std::function<bool(int, int)>& hit) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (x + dx >= 0 && y + dy >= 0 && x + dx < width && y + dy < height && hit(x + dx, y + dy)) return true;
  return false;
}

// Where the rendering (at `scale` times the picture's size) and the pixels
// disagree, as "(x, y)" up to a few. Exactly: every pixel of the rendering
// at least half inked where its pixel is drawn, less than half elsewhere
// (a smoothing reader may bleed a little into the neighbours of a filled
// cell). Within a line's width (at scale 1): every drawn pixel with a pixel at
// least half inked next to it, and every pixel at least half inked with a
// drawn one next to it.
std::string Mismatches(const Drawn& d, const Raster& r, bool invert, bool exactly, int scale = 1) {
  std::string where;
  int count = 0;
  auto drawn = [&](int x, int y) { return d.pixels[static_cast<size_t>(y / scale * d.width + x / scale)] != 0; };
  auto inked = [&](int x, int y) { return Ink(r, x, y, invert) >= 0.5; };
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const bool bad = exactly ? drawn(x, y) != inked(x, y)
                               : (drawn(x, y) && !Near(d.width, d.height, x, y, inked)) ||
                                     (inked(x, y) && !Near(d.width, d.height, x, y, drawn));
      if (bad && ++count <= 8) where += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    }
  }
  return count ? std::to_string(count) + " pixels, such as " + where : "";
}

Drawn Screen(std::vector<DrawCall> calls) {
  Drawn d;
  d.width = GetMaxX() + 1;
  d.height = GetMaxY() + 1;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) d.pixels.push_back(GetPixel(x, y));
  d.calls = std::move(calls);
  return d;
}

class FileDisplay : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/projections-file-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(name));
    dir = name;
    HeapReset(DefaultHeapSize);
  }
  void TearDown() override {
    CloseGraph();
    SelectMemoryDisplay(0, 0);
    SetScreenRequest(ScreenRequest{});
    fs::remove_all(dir);
  }

  // Starts the file display; GraphResult's code, grOk when it started.
  int16_t Start(int width, int height, const std::string& format, bool invert, const std::string& path) {
    ScreenRequest request;
    request.width = width;
    request.height = height;
    request.invert = invert;
    request.outputPath = path;
    request.outputFormat = format;
    SetScreenRequest(request);
    int16_t driver = DriverNumber("file"), mode = 0;
    InitGraph(driver, mode, "");
    return GraphResult();
  }

  // Draws `calls` on the file display and writes the file; what was drawn.
  Drawn Write(const std::vector<DrawCall>& calls, int width, int height, const std::string& format, bool invert,
              const std::string& path, WaitResult& result) {
    EXPECT_EQ(grOk, Start(width, height, format, invert, path));
    for (const DrawCall& c : calls) {
      if (c.kind == DrawCall::LineCall) {
        SetLineStyle(c.pattern, c.weight);
        LinePart(c.x1, c.y1, c.x2, c.y2, c.from, c.to);
      } else if (c.kind == DrawCall::CircleCall) {
        SetLineStyle(LinePattern::Solid, c.weight);
        Circle(c.x1, c.y1, c.radius);
      } else {
        OutTextXY(c.x1, c.y1, c.text);
      }
    }
    EXPECT_TRUE(GraphWait(result));
    return Screen(calls);
  }

  std::string dir;
};

struct PictureCase {
  const char* name;
  const char* answers;
  int width, height;
};

const PictureCase Pictures[] = {
    {"isometric", "1\n", 640, 480},          {"cavalier", "2\n", 640, 480},
    {"cabinet", "3\n", 640, 480},            {"central", "4\n150 150 120\n", 640, 480},
    {"smallest_isometric", "1\n", 161, 161}, {"wide_central", "4\n10 20 30\n", 1000, 200},
    {"tall_cavalier", "2\n", 200, 1000},
};

using WholeParam = std::tuple<PictureCase, const char*, bool>;

class WholePictureFile : public FileDisplay, public testing::WithParamInterface<WholeParam> {};

// The program's own picture: drawn on the in-memory screen by the whole
// program, then the same calls drawn again on the file display.
TEST_P(WholePictureFile, ReadsBackAsDrawn) {
  const auto& [picture, format, invert] = GetParam();
  ConsoleUseScript(std::string(picture.answers) + "k");
  SelectMemoryDisplay(picture.width, picture.height);
  ASSERT_EQ(0, RunProgram());
  const Drawn program = Screen(DrawLog());
  CloseGraph();
  SelectMemoryDisplay(0, 0);

  const std::string path = dir + "/picture." + format;
  WaitResult result;
  const Drawn d = Write(program.calls, picture.width, picture.height, format, invert, path, result);
  ASSERT_EQ(WaitEnd::Done, result.end) << result.words;
  ASSERT_EQ(program.pixels, d.pixels);
  Raster r;
  std::string said;
  ASSERT_TRUE(Render(format, path, r, said)) << said;
  ASSERT_EQ(picture.width, r.width);
  ASSERT_EQ(picture.height, r.height);
  const bool png = std::string(format) == "png";
  EXPECT_EQ("", Mismatches(d, r, invert, png));
  const std::string bytes = Read(path);
  if (png) {
    // IHDR: bit depth 1, colour type 0 (greyscale).
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(1, bytes[24]);
    EXPECT_EQ(0, bytes[25]);
    if (picture.width == 640 && picture.height == 480) {
      EXPECT_LT(bytes.size(), 10240u);
    }
  }
  if (std::string(format) == "pdf") {
    std::string info;
    ASSERT_TRUE(RunTool(std::string(PDFINFO) + " '" + path + "' >'" + path + ".info'", path + ".err", said)) << said;
    info = Read(path + ".info");
    EXPECT_NE(std::string::npos, info.find("Pages:           1\n")) << info;
    EXPECT_NE(std::string::npos,
              info.find("Page size:       " + std::to_string(picture.width) + " x " + std::to_string(picture.height) + " pts"))
        << info;
  }
}

std::string WholeName(const testing::TestParamInfo<WholeParam>& info) {
  const auto& [picture, format, invert] = info.param;
  return std::string(picture.name) + "_" + format + (invert ? "_inverted" : "");
}

INSTANTIATE_TEST_SUITE_P(Pictures, WholePictureFile,
                         testing::Combine(testing::ValuesIn(Pictures), testing::Values("png", "svg", "pdf"),
                                          testing::Bool()),
                         WholeName);

DrawCall L(int x1, int y1, int x2, int y2) {
  return DrawCall{DrawCall::LineCall, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), {}};
}
DrawCall T(int x, int y, std::string text) { return DrawCall{DrawCall::TextCall, int16_t(x), int16_t(y), 0, 0, text}; }
// A part of a line, in a pattern.
DrawCall P(int x1, int y1, int x2, int y2, double from, double to, LinePattern pattern) {
  DrawCall c = L(x1, y1, x2, y2);
  c.from = from;
  c.to = to;
  c.pattern = pattern;
  return c;
}
DrawCall C(int x, int y, int radius) {
  DrawCall c{DrawCall::CircleCall, int16_t(x), int16_t(y), 0, 0, {}};
  c.radius = static_cast<uint16_t>(radius);
  return c;
}

struct EdgeCase {
  const char* name;
  std::vector<DrawCall> calls;
  bool exactly;  // only horizontal and vertical lines, points and text
};

// 171 x 161: not square, so that a swap of x and y shows.
const EdgeCase Edges[] = {
    {"lines_points_and_text",
     {L(0, 0, 170, 0), L(170, 160, 170, 0), L(0, 160, 0, 80), L(-300, 40, 400, 40), L(60, -9000, 60, 9000),
      L(100, 100, 100, 100), L(0, 160, 0, 160), L(171, 50, 171, 50), T(10, 10, "XYZ (1,-2.5)"), T(150, 150, "CUT"),
      T(-4, 60, "edge"), T(20, 120, "a\tb\x7f" "c"), L(20, 20, 20, 20), L(40, 90, 80, 90), L(80, 90, 40, 90)},
     true},
    {"slopes_and_far_ends",
     {L(0, 0, 170, 160), L(170, 0, 0, 160), L(10, 150, 160, 140), L(30, 5, 35, 155), L(-20000, -5000, 20000, 5000),
      L(85, -30000, 86, 30000), L(-50, 170, 200, -10), T(60, 70, "KAVALE")},
     false},
    // An edge cut into visible and hidden pieces, dashes across the picture's
    // edge, a dash too short to break, dotted lines, and a visible line
    // drawn again dashed: the first one drawn is kept. Only level and
    // upright dashes: the raster counts a dash in steps along the long axis
    // and a vector file in units along the line, so on a slope the two
    // drift apart by a dash in a few.
    {"dashed_and_dotted_parts",
     {P(10, 20, 160, 20, 0.0, 0.3, LinePattern::Solid), P(10, 20, 160, 20, 0.3, 0.7, LinePattern::Dashed),
      P(10, 20, 160, 20, 0.7, 1.0, LinePattern::Solid), P(-40, 60, 100, 60, 0.0, 1.0, LinePattern::Dashed),
      P(20, 100, 24, 100, 0.0, 1.0, LinePattern::Dashed), P(150, 30, 150, 149, 0.0, 1.0, LinePattern::Dotted),
      P(30, 140, 130, 140, 0.1, 0.9, LinePattern::Dashed), L(40, 120, 120, 120),
      P(120, 120, 40, 120, 0.0, 1.0, LinePattern::Dashed)},
     false},
    // Circles of every small radius, a large one, one cut by the picture's
    // edge, and one of radius 0 beside a line through it.
    {"circles",
     {C(20, 20, 0), C(40, 20, 1), C(60, 20, 2), C(80, 20, 3), C(110, 25, 6), C(85, 100, 50), C(0, 150, 15),
      C(160, 5, 12), L(10, 60, 30, 60), C(20, 60, 3)},
     false},
};

using EdgeParam = std::tuple<EdgeCase, const char*, bool>;

class EdgeDrawingFile : public FileDisplay, public testing::WithParamInterface<EdgeParam> {};

TEST_P(EdgeDrawingFile, ReadsBackAsDrawn) {
  const auto& [edge, format, invert] = GetParam();
  const std::string path = dir + "/edge." + format;
  WaitResult result;
  const Drawn d = Write(edge.calls, 171, 161, format, invert, path, result);
  ASSERT_EQ(WaitEnd::Done, result.end) << result.words;
  Raster r;
  std::string said;
  ASSERT_TRUE(Render(format, path, r, said)) << said;
  ASSERT_EQ(171, r.width);
  ASSERT_EQ(161, r.height);
  EXPECT_EQ("", Mismatches(d, r, invert, edge.exactly || std::string(format) == "png"));
  // Twice the size shows where a line lies inside its pixels: its centre
  // and its caps.
  if (edge.exactly && std::string(format) != "png") {
    ASSERT_TRUE(Render(format, path, r, said, 2)) << said;
    ASSERT_EQ(2 * 171, r.width);
    ASSERT_EQ(2 * 161, r.height);
    EXPECT_EQ("", Mismatches(d, r, invert, true, 2));
  }
}

std::string EdgeName(const testing::TestParamInfo<EdgeParam>& info) {
  const auto& [edge, format, invert] = info.param;
  return std::string(edge.name) + "_" + format + (invert ? "_inverted" : "");
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeDrawingFile,
                         testing::Combine(testing::ValuesIn(Edges), testing::Values("png", "svg", "pdf"), testing::Bool()),
                         EdgeName);

TEST_F(FileDisplay, RefusesToStartWithWhatCannotBeWritten) {
  struct Case {
    const char* name;
    int width, height;
    const char* format;
    std::string path;
    int16_t code;
    const char* words;
  } cases[] = {
      {"a format it does not write", 640, 480, "gif", dir + "/p.gif", grInitFailed,
       "Graphics error: no picture format 'gif' (png, svg or pdf)"},
      {"a format in capitals", 640, 480, "PNG", dir + "/p.png", grInitFailed,
       "Graphics error: no picture format 'PNG' (png, svg or pdf)"},
      {"no file", 640, 480, "png", "", grInitFailed, "Graphics error: no file named to write the picture to"},
      {"too narrow", 160, 480, "svg", dir + "/p.svg", grScreenTooSmall,
       "Graphics error: a picture of 160 x 480 pixels is too small for the drawing"},
      {"too wide for 16 bits", 32769, 200, "pdf", dir + "/p.pdf", grInitFailed,
       "Graphics error: a picture of 32769 x 200 pixels is larger than 16-bit coordinates reach"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t code = Start(c.width, c.height, c.format, false, c.path);
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.words, GraphErrorMsg(code));
    EXPECT_EQ(0, GetMaxX());
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(FileDisplay, AFileThatCannotBeWrittenEndsTheWaitWithWhy) {
  const std::string path = dir + "/missing/picture.png";
  WaitResult result;
  Write({L(0, 0, 100, 100)}, 200, 200, "png", false, path, result);
  EXPECT_EQ(WaitEnd::Failed, result.end);
  EXPECT_EQ("cannot write " + path + ": no such file or directory", result.words);
  EXPECT_TRUE(fs::is_empty(dir));
}

// "-": the same bytes as a file gets, on standard output.
TEST_F(FileDisplay, StandardOutputGetsTheSameBytesAsAFile) {
  const std::vector<DrawCall> calls = {L(0, 0, 170, 160), T(20, 30, "CENTRAL (1 2 3)")};
  for (const char* format : {"png", "svg", "pdf"}) {
    SCOPED_TRACE(format);
    const std::string file = dir + "/file." + format, piped = dir + "/piped." + format;
    WaitResult result;
    Write(calls, 171, 161, format, true, file, result);
    ASSERT_EQ(WaitEnd::Done, result.end) << result.words;
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    FILE* out = std::fopen(piped.c_str(), "wb");
    ::dup2(::fileno(out), STDOUT_FILENO);
    Write(calls, 171, 161, format, true, "-", result);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::fclose(out);
    ASSERT_EQ(WaitEnd::Done, result.end) << result.words;
    EXPECT_EQ(Read(file), Read(piped));
    EXPECT_FALSE(Read(file).empty());
  }
}

}  // namespace
