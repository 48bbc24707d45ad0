// The file display, through InitGraph(DriverNumber("file")): each picture
// of the program, and small drawings made for the edges, written as PNG,
// SVG and PDF, then read back by programs that share nothing with ours:
// libpng's reader for PNG, rsvg-convert and libxml2's parser for SVG,
// pdftoppm, pdftocairo, pdftotext and pdfinfo for PDF. The PNG must give
// back the very pixels that the graphics layer draws; in SVG and PDF, drawn
// at the picture's size, the lines must match them within the width of a
// line, and exactly where the drawing is only horizontal and vertical
// lines, while the letters are text: found by the XML reader and by
// pdftotext at their cells, and drawn by the renderers inside them.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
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

// What was drawn: the calls, and as the graphics layer draws them on a
// screen of the picture's size, their pixels (0 or 1) and those of their
// lines alone.
struct Drawn {
  int width = 0, height = 0;
  std::vector<DrawCall> calls;
  std::vector<int> pixels, lines;
};

void Replay(const std::vector<DrawCall>& calls, bool texts) {
  for (const DrawCall& c : calls) {
    if (c.kind == DrawCall::LineCall) {
      SetLineStyle(c.pattern, c.weight);
      LinePart(c.x1, c.y1, c.x2, c.y2, c.from, c.to);
    } else if (c.kind == DrawCall::CircleCall) {
      SetLineStyle(LinePattern::Solid, c.weight);
      Circle(c.x1, c.y1, c.radius);
    } else if (texts) {
      OutTextXY(c.x1, c.y1, c.text);
    }
  }
}

// The pixels of `calls` (without the texts unless `texts`) on the
// in-memory screen of width x height.
std::vector<int> Pixels(const std::vector<DrawCall>& calls, int width, int height, bool texts) {
  EXPECT_EQ(grOk, StartMemoryScreen(width, height));
  Replay(calls, texts);
  std::vector<int> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(x, y));
  EndMemoryScreen();
  return pixels;
}

Drawn Draw(std::vector<DrawCall> calls, int width, int height) {
  Drawn d;
  d.width = width;
  d.height = height;
  d.pixels = Pixels(calls, width, height, true);
  d.lines = Pixels(calls, width, height, false);
  d.calls = std::move(calls);
  return d;
}

// Runs `command`; true when it exits 0 and says nothing on standard error.
bool RunTool(const std::string& command, const std::string& errors, std::string& said) {
  const int status = std::system((command + " 2>'" + errors + "'").c_str());
  said = Read(errors);
  return status == 0 && said.empty();
}

// The file drawn by an independent reader, at its own size times `scale`;
// `transparent`: a PDF on no paper at all (pdftocairo), else on white.
bool Render(const std::string& format, const std::string& file, Raster& r, std::string& said, int scale = 1,
            bool transparent = false) {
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
  if (transparent)
    return RunTool(std::string(PDFTOCAIRO) + " -r " + std::to_string(72 * scale) + " -png -transp -singlefile '" +
                       file + "' '" + out + "'",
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

bool IsLetter(char c) { return c > ' ' && c <= '~'; }

// Where a text's letters may stand, in pixels of the picture: its cells,
// and below them the room a font's descenders take (the baseline is the
// cells' bottom), a unit more around.
struct Box {
  int left, top, right, bottom;  // right and bottom not included
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
Box TextBox(const DrawCall& c) {
  return Box{c.x1 - 1, c.y1 - 1, c.x1 + 8 * static_cast<int>(c.text.size()) + 1, c.y1 + 8 + 4};
}

// Where the rendering (at `scale` times the picture's size) and the drawing
// disagree, as "(x, y)" up to a few. A PNG against all the pixels; SVG and
// PDF against the lines' pixels, their letters' boxes left out. Exactly:
// every pixel of the rendering at least half inked where its pixel is
// drawn, less than half elsewhere (a smoothing reader may bleed a little
// into the neighbours of a filled cell). Within a line's width (at scale
// 1): every drawn pixel with a pixel at least half inked next to it, and
// every pixel at least half inked with a drawn one next to it.
std::string Mismatches(const Drawn& d, const std::string& format, const Raster& r, bool invert, bool exactly,
                       int scale = 1) {
  const bool png = format == "png";
  const std::vector<int>& pixels = png ? d.pixels : d.lines;
  std::vector<Box> letters;
  if (!png)
    for (const DrawCall& c : d.calls)
      if (c.kind == DrawCall::TextCall) letters.push_back(TextBox(c));
  std::string where;
  int count = 0;
  auto drawn = [&](int x, int y) { return pixels[static_cast<size_t>(y / scale * d.width + x / scale)] != 0; };
  auto inked = [&](int x, int y) { return Ink(r, x, y, invert) >= 0.5; };
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      bool lettered = false;
      for (const Box& b : letters) lettered = lettered || b.Holds(x / scale, y / scale);
      if (lettered) continue;
      const bool bad = exactly ? drawn(x, y) != inked(x, y)
                               : (drawn(x, y) && !Near(d.width, d.height, x, y, inked)) ||
                                     (inked(x, y) && !Near(d.width, d.height, x, y, drawn));
      if (bad && ++count <= 8) where += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    }
  }
  return count ? std::to_string(count) + " pixels, such as " + where : "";
}

// The letters whose cells lie on the picture and show no ink in the
// rendering, as "'c' at (x, y)". A font's strokes at size 10 are thinner
// than a pixel and seldom fill one: a quarter inked is ink.
std::string LettersNotDrawn(const Drawn& d, const Raster& r, bool invert, int scale = 1) {
  std::string missing;
  for (const DrawCall& c : d.calls) {
    if (c.kind != DrawCall::TextCall) continue;
    for (size_t i = 0; i < c.text.size(); ++i) {
      const int left = c.x1 + 8 * static_cast<int>(i);
      if (!IsLetter(c.text[i]) || left < 0 || c.y1 < 0 || left + 8 > d.width || c.y1 + 8 > d.height) continue;
      bool ink = false;
      for (int y = c.y1 * scale; y < std::min(d.height, c.y1 + 11) * scale; ++y)
        for (int x = left * scale; x < (left + 8) * scale; ++x) ink = ink || Ink(r, x, y, invert) >= 0.25;
      if (!ink)
        missing += "'" + std::string(1, c.text[i]) + "' at (" + std::to_string(left) + ", " + std::to_string(c.y1) +
                   ") ";
    }
  }
  return missing;
}

// The text as the file should hold it: a character outside printable ASCII
// is an empty cell.
std::string Shown(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (!(c >= ' ' && c <= '~')) c = ' ';
  return out;
}

// The SVG's texts, read by libxml2, against the text calls: one <text> for
// each, in order, one x per character at its cell's left edge, the baseline
// at the cells' bottom, in a monospace font of size 10, its spaces kept.
// What differs, or empty.
std::string SvgTextsDiffer(const Drawn& d, const XmlElement& svg, int zoom = 1) {
  std::vector<const DrawCall*> texts;
  for (const DrawCall& c : d.calls)
    if (c.kind == DrawCall::TextCall && !c.text.empty()) texts.push_back(&c);
  const std::vector<const XmlElement*> found = svg.All("text");
  if (found.size() != texts.size())
    return std::to_string(found.size()) + " texts for " + std::to_string(texts.size()) + " text calls";
  std::string differ;
  for (size_t k = 0; k < texts.size(); ++k) {
    const DrawCall& c = *texts[k];
    const XmlElement& t = *found[k];
    std::string xs;
    for (size_t i = 0; i < c.text.size(); ++i)
      xs += (i ? " " : "") + std::to_string((c.x1 + 8 * static_cast<int>(i)) * zoom);
    const std::map<std::string, std::string> expected = {
        {"x", xs}, {"y", std::to_string((c.y1 + 8) * zoom)}, {"font-family", "monospace"},
        {"font-size", std::to_string(10 * zoom)}, {"xml:space", "preserve"}};
    for (const auto& [key, value] : expected)
      if (t.Attribute(key) != value)
        differ += "'" + c.text + "' " + key + "=\"" + t.Attribute(key) + "\", not " + value + "; ";
    if (t.text != Shown(c.text)) differ += "'" + t.text + "' for '" + c.text + "'; ";
  }
  return differ;
}

// The words that pdftotext should find: on each baseline, the runs of
// letters in neighbouring cells, whichever text call drew them; each with
// its first cell's left edge. pdftotext keeps a letter that reaches onto
// the page, Courier's 6 units at the left of its cell.
// Two letters in one cell (the smallest picture's caption runs over the
// letter Z of the vertical axis) make words that no rule foretells: the
// words through such a cell are left out, and their spans, by baseline,
// first and last left edge, are `unforetold`.
struct Span {
  int baseline, first, last;
};
std::map<std::pair<int, int>, std::string> ExpectedWords(const Drawn& d, std::vector<Span>& unforetold) {
  std::vector<std::pair<int, int>> overlaid;
  std::map<int, std::map<int, char>> rows;  // baseline, then left edge
  for (const DrawCall& c : d.calls) {
    if (c.kind != DrawCall::TextCall) continue;
    for (size_t i = 0; i < c.text.size(); ++i) {
      const int left = c.x1 + 8 * static_cast<int>(i);
      if (left + 6 <= 0 || left >= d.width || c.y1 + 8 <= 0 || c.y1 >= d.height) continue;
      const auto [at, fresh] = rows[c.y1 + 8].emplace(left, c.text[i]);
      if (!fresh && IsLetter(at->second) && IsLetter(c.text[i])) overlaid.emplace_back(c.y1 + 8, left);
      if (!fresh && !IsLetter(at->second)) at->second = c.text[i];
    }
  }
  std::map<std::pair<int, int>, std::string> words;
  for (const auto& [baseline, cells] : rows) {
    int start = 0, next = 0;
    bool through = false;  // the word passes an overlaid cell
    std::string word;
    for (const auto& [left, letter] : cells) {
      if (!word.empty() && (left != next || !IsLetter(letter))) {
        if (!through) words[{baseline, start}] = word;
        else unforetold.push_back(Span{baseline, start, next - 8});
        word.clear();
        through = false;
      }
      if (IsLetter(letter)) {
        if (word.empty()) start = left;
        word += letter;
        next = left + 8;
        for (const auto& o : overlaid) through = through || o == std::pair<int, int>(baseline, left);
      }
    }
    if (!word.empty() && !through) words[{baseline, start}] = word;
    if (!word.empty() && through) unforetold.push_back(Span{baseline, start, next - 8});
  }
  return words;
}

// pdftotext's words against the expected ones: each starting at its cell's
// left edge, standing on its baseline. What differs, or empty.
std::string PdfWordsDiffer(const Drawn& d, const std::vector<PdfWord>& words, int zoom = 1) {
  std::vector<Span> unforetold;
  std::map<std::pair<int, int>, std::string> expected = ExpectedWords(d, unforetold);
  std::string differ;
  for (const PdfWord& w : words) {
    bool skipped = false;
    for (const Span& s : unforetold)
      skipped = skipped || (w.yMin < s.baseline * zoom && w.yMax > s.baseline * zoom && w.xMin < (s.last + 8) * zoom &&
                            w.xMax > s.first * zoom);
    if (skipped) continue;
    const int left = static_cast<int>(std::lround(w.xMin / zoom));
    bool matched = false;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      const int baseline = it->first.first * zoom;
      if (it->first.second == left && std::fabs(w.xMin - left * zoom) < 0.01 * zoom && it->second == w.text &&
          w.yMin < baseline && w.yMax > baseline && w.yMin >= baseline - 9 * zoom) {
        expected.erase(it);
        matched = true;
        break;
      }
    }
    if (!matched)
      differ += "found '" + w.text + "' at (" + std::to_string(w.xMin) + ", " + std::to_string(w.yMax) + "); ";
  }
  for (const auto& [at, word] : expected)
    differ += "no '" + word + "' at (" + std::to_string(at.second) + ", " + std::to_string(at.first) + "); ";
  return differ;
}

// pdfinfo's lines of the file, "Key: value" by key.
std::map<std::string, std::string> PdfInfo(const std::string& path, std::string& said) {
  std::map<std::string, std::string> info;
  if (!RunTool(std::string(PDFINFO) + " '" + path + "' >'" + path + ".info'", path + ".err", said)) return info;
  std::istringstream lines(Read(path + ".info"));
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const size_t value = line.find_first_not_of(' ', colon + 1);
    info[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return info;
}

ScreenRequest Request(int width, int height, const std::string& format, bool invert, const std::string& path) {
  ScreenRequest request;
  request.width = width;
  request.height = height;
  request.invert = invert;
  request.outputPath = path;
  request.outputFormat = format;
  return request;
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
  int16_t Start(const ScreenRequest& request) {
    SetScreenRequest(request);
    int16_t driver = DriverNumber("file"), mode = 0;
    InitGraph(driver, mode, "");
    return GraphResult();
  }
  int16_t Start(int width, int height, const std::string& format, bool invert, const std::string& path) {
    return Start(Request(width, height, format, invert, path));
  }

  // Draws `calls` on the file display, with `name` and `description` as the
  // picture's words, and writes the file; how the wait ended.
  WaitResult Write(const std::vector<DrawCall>& calls, const ScreenRequest& request, const std::string& name = "",
                   const std::string& description = "") {
    EXPECT_EQ(grOk, Start(request));
    SetPictureWords(name, description);
    Replay(calls, true);
    WaitResult result;
    EXPECT_TRUE(GraphWait(result));
    CloseGraph();
    return result;
  }
  WaitResult Write(const std::vector<DrawCall>& calls, int width, int height, const std::string& format, bool invert,
                   const std::string& path) {
    return Write(calls, Request(width, height, format, invert, path));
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
  const std::vector<DrawCall> calls = DrawLog();
  CloseGraph();
  SelectMemoryDisplay(0, 0);
  const Drawn d = Draw(calls, picture.width, picture.height);

  const std::string path = dir + "/picture." + format;
  const WaitResult result = Write(calls, picture.width, picture.height, format, invert, path);
  ASSERT_EQ(WaitEnd::Done, result.end) << result.words;
  Raster r;
  std::string said;
  ASSERT_TRUE(Render(format, path, r, said)) << said;
  ASSERT_EQ(picture.width, r.width);
  ASSERT_EQ(picture.height, r.height);
  const bool png = std::string(format) == "png";
  EXPECT_EQ("", Mismatches(d, format, r, invert, png));
  const std::string bytes = Read(path);
  if (png) {
    // IHDR: bit depth 1, colour type 0 (greyscale).
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(1, bytes[24]);
    EXPECT_EQ(0, bytes[25]);
    if (picture.width == 640 && picture.height == 480) {
      EXPECT_LT(bytes.size(), 10240u);
    }
    return;
  }
  EXPECT_EQ("", LettersNotDrawn(d, r, invert));
  if (std::string(format) == "svg") {
    XmlElement svg;
    ASSERT_TRUE(ReadXml(path, svg));
    EXPECT_EQ("", SvgTextsDiffer(d, svg));
    return;
  }
  std::vector<PdfWord> words;
  ASSERT_TRUE(ReadPdfWords(path, words, said)) << said;
  EXPECT_EQ("", PdfWordsDiffer(d, words));
  const std::map<std::string, std::string> info = PdfInfo(path, said);
  ASSERT_EQ("", said);
  EXPECT_EQ("1", info.at("Pages"));
  EXPECT_EQ(std::to_string(picture.width) + " x " + std::to_string(picture.height) + " pts", info.at("Page size"));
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
DrawCall W(int x1, int y1, int x2, int y2) {
  DrawCall c = L(x1, y1, x2, y2);
  c.weight = LineWeight::Wide;
  return c;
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
  bool exactly;  // only horizontal and vertical thin lines, points and text
};

// 171 x 161: not square, so that a swap of x and y shows.
const EdgeCase Edges[] = {
    {"lines_points_and_text",
     {L(0, 0, 170, 0), L(170, 160, 170, 0), L(0, 160, 0, 80), L(-300, 40, 400, 40), L(60, -9000, 60, 9000),
      L(100, 100, 100, 100), L(0, 160, 0, 160), L(171, 50, 171, 50), T(10, 10, "XYZ (1,-2.5)"), T(150, 150, "CUT"),
      T(-4, 60, "edge"), T(20, 120, "a\tb\x7f" "c"), T(30, 80, "<&>\"'"), L(20, 20, 20, 20), L(40, 90, 80, 90),
      L(80, 90, 40, 90), T(90, 140, "MID"), T(114, 140, "DLE  TWO")},
     true},
    {"slopes_and_far_ends",
     {L(0, 0, 170, 160), L(170, 0, 0, 160), L(10, 150, 160, 140), L(30, 5, 35, 155), L(-20000, -5000, 20000, 5000),
      L(85, -30000, 86, 30000), L(-50, 170, 200, -10), W(20, 100, 150, 120), T(60, 70, "KAVALE")},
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
  const Drawn d = Draw(edge.calls, 171, 161);
  const WaitResult result = Write(edge.calls, 171, 161, format, invert, path);
  ASSERT_EQ(WaitEnd::Done, result.end) << result.words;
  Raster r;
  std::string said;
  ASSERT_TRUE(Render(format, path, r, said)) << said;
  ASSERT_EQ(171, r.width);
  ASSERT_EQ(161, r.height);
  const bool png = std::string(format) == "png";
  EXPECT_EQ("", Mismatches(d, format, r, invert, edge.exactly || png));
  if (png) return;
  EXPECT_EQ("", LettersNotDrawn(d, r, invert));
  // Twice the size shows where a line lies inside its pixels: its centre
  // and its caps.
  if (edge.exactly) {
    ASSERT_TRUE(Render(format, path, r, said, 2)) << said;
    ASSERT_EQ(2 * 171, r.width);
    ASSERT_EQ(2 * 161, r.height);
    EXPECT_EQ("", Mismatches(d, format, r, invert, true, 2));
  }
  if (std::string(format) == "svg") {
    XmlElement svg;
    ASSERT_TRUE(ReadXml(path, svg));
    EXPECT_EQ("", SvgTextsDiffer(d, svg));
  } else {
    std::vector<PdfWord> words;
    ASSERT_TRUE(ReadPdfWords(path, words, said)) << said;
    EXPECT_EQ("", PdfWordsDiffer(d, words));
  }
}

std::string EdgeName(const testing::TestParamInfo<EdgeParam>& info) {
  const auto& [edge, format, invert] = info.param;
  return std::string(edge.name) + "_" + format + (invert ? "_inverted" : "");
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeDrawingFile,
                         testing::Combine(testing::ValuesIn(Edges), testing::Values("png", "svg", "pdf"), testing::Bool()),
                         EdgeName);

// The numbers in an attribute's value ("-12.5"), and what stands between
// them.
std::vector<std::string> Split(const std::string& value, std::vector<double>& numbers) {
  const auto digit = [&value](size_t i) { return i < value.size() && value[i] >= '0' && value[i] <= '9'; };
  std::vector<std::string> rest(1);
  numbers.clear();
  for (size_t i = 0; i < value.size();) {
    const size_t start = i;
    if (value[i] == '-' && digit(i + 1)) ++i;
    if (!digit(i)) {
      rest.back() += value[start];
      i = start + 1;
      continue;
    }
    while (digit(i)) ++i;
    if (i < value.size() && value[i] == '.' && digit(i + 1))
      for (++i; digit(i);) ++i;
    numbers.push_back(std::stod(value.substr(start, i - start)));
    rest.emplace_back();
  }
  return rest;
}

// Where `zoomed` is not `plain` with every number of every attribute
// (coordinates, sizes, widths, dashes) times `zoom` and all else the same.
std::string NotTimes(const XmlElement& plain, const XmlElement& zoomed, int zoom, const std::string& path = "svg") {
  if (plain.name != zoomed.name) return path + ": <" + zoomed.name + "> for <" + plain.name + ">; ";
  if (plain.text != zoomed.text) return path + ": its text differs; ";
  if (plain.attributes.size() != zoomed.attributes.size() || plain.children.size() != zoomed.children.size())
    return path + ": its attributes or children differ; ";
  std::string differ;
  for (size_t i = 0; i < plain.attributes.size(); ++i) {
    const auto& [key, value] = plain.attributes[i];
    if (zoomed.attributes[i].first != key) differ += path + ": " + zoomed.attributes[i].first + " for " + key + "; ";
    if (key == "xmlns") continue;
    std::vector<double> a, b;
    const bool sameRest = Split(value, a) == Split(zoomed.attributes[i].second, b);
    bool times = sameRest && a.size() == b.size();
    for (size_t k = 0; times && k < a.size(); ++k) times = std::fabs(a[k] * zoom - b[k]) < 0.002 * zoom;
    if (!times) differ += path + " " + key + ": '" + zoomed.attributes[i].second.substr(0, 60) + "'; ";
  }
  for (size_t i = 0; i < plain.children.size(); ++i)
    differ += NotTimes(plain.children[i], zoomed.children[i], zoom, path + "/" + plain.children[i].name);
  return differ;
}

TEST_F(FileDisplay, ZoomMakesEveryPixelABlockAndEveryCoordinateLarger) {
  const EdgeCase& edge = Edges[0];
  const Drawn d = Draw(edge.calls, 171, 161);
  for (const int zoom : {2, 3, 8}) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    for (const char* format : {"png", "svg", "pdf"}) {
      SCOPED_TRACE(format);
      ScreenRequest request = Request(171, 161, format, false, dir + "/plain." + format);
      ASSERT_EQ(WaitEnd::Done, Write(edge.calls, request, "a picture", "of lines").end);
      request.outputPath = dir + "/zoomed." + format;
      request.zoom = zoom;
      ASSERT_EQ(WaitEnd::Done, Write(edge.calls, request, "a picture", "of lines").end);
      Raster plain, zoomed;
      std::string said;
      ASSERT_TRUE(Render(format, dir + "/zoomed." + format, zoomed, said)) << said;
      ASSERT_EQ(171 * zoom, zoomed.width);
      ASSERT_EQ(161 * zoom, zoomed.height);
      // Drawn at its own size it is the plain picture at `zoom` times.
      EXPECT_EQ("", Mismatches(d, format, zoomed, false, true, zoom));
      if (std::string(format) == "png") {
        ASSERT_TRUE(ReadPng(dir + "/plain.png", plain));
        bool blocks = true;
        for (int y = 0; y < zoomed.height; ++y)
          for (int x = 0; x < zoomed.width; ++x)
            blocks = blocks && zoomed.grey[static_cast<size_t>(y * zoomed.width + x)] ==
                                   plain.grey[static_cast<size_t>(y / zoom * plain.width + x / zoom)];
        EXPECT_TRUE(blocks);
      } else if (std::string(format) == "svg") {
        XmlElement a, b;
        ASSERT_TRUE(ReadXml(dir + "/plain.svg", a));
        ASSERT_TRUE(ReadXml(dir + "/zoomed.svg", b));
        EXPECT_EQ("", NotTimes(a, b, zoom));
        EXPECT_EQ("", SvgTextsDiffer(d, b, zoom));
      } else {
        std::vector<PdfWord> words;
        ASSERT_TRUE(ReadPdfWords(dir + "/zoomed.pdf", words, said)) << said;
        EXPECT_EQ("", PdfWordsDiffer(d, words, zoom));
        const auto info = PdfInfo(dir + "/zoomed.pdf", said);
        EXPECT_EQ(std::to_string(171 * zoom) + " x " + std::to_string(161 * zoom) + " pts", info.at("Page size"));
      }
    }
  }
}

// The rows, at `x`, where a rendering is at least half inked, as runs
// "top-bottom".
std::vector<std::pair<int, int>> InkedRuns(const Raster& r, int x, bool invert) {
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < r.height; ++y) {
    if (Ink(r, x, y, invert) < 0.5) continue;
    if (!runs.empty() && runs.back().second == y - 1)
      runs.back().second = y;
    else
      runs.emplace_back(y, y);
  }
  return runs;
}

// The program's isometric picture drawn 4 times larger by the renderers:
// at x = 100 the column crosses the XY view's edges at y = 120 and 209
// (30 + 2.2375 times 40 and 80, rounded), the horizontal axis (y = 239) and
// the XZ view's edges at y = 269 and 403 (269 + 2.2375 times 0 and 60): the
// edges 2 units wide, the axis 1.
TEST_F(FileDisplay, EdgesAreTwiceAsWideAsTheAxes) {
  ConsoleUseScript("1\nk");
  SelectMemoryDisplay(640, 480);
  ASSERT_EQ(0, RunProgram());
  const std::vector<DrawCall> calls = DrawLog();
  CloseGraph();
  SelectMemoryDisplay(0, 0);
  for (const char* format : {"svg", "pdf"}) {
    SCOPED_TRACE(format);
    const std::string path = dir + "/widths." + format;
    ASSERT_EQ(WaitEnd::Done, Write(calls, 640, 480, format, false, path).end);
    Raster r;
    std::string said;
    ASSERT_TRUE(Render(format, path, r, said, 4)) << said;
    // Centres at 4 (y + 0.5): 482, 838, 958, 1078 and 1614; 8 pixels about
    // an edge's, 4 about the axis's.
    const std::vector<std::pair<int, int>> expected = {{478, 485}, {834, 841}, {956, 959}, {1074, 1081}, {1610, 1617}};
    EXPECT_EQ(expected, InkedRuns(r, 4 * 100 + 2, false));
  }
}

// With no ground, laid on the ground's colour a picture is the plain one: a
// corner is fully transparent, a line's pixel opaque in the drawing colour.
TEST_F(FileDisplay, ATransparentGroundLeavesOnlyTheLines) {
  const std::vector<DrawCall> calls = Edges[0].calls;
  for (const bool invert : {false, true}) {
    for (const char* format : {"png", "svg", "pdf"}) {
      SCOPED_TRACE(std::string(format) + (invert ? " inverted" : ""));
      ScreenRequest request = Request(171, 161, format, invert, dir + "/plain." + format);
      ASSERT_EQ(WaitEnd::Done, Write(calls, request).end);
      request.outputPath = dir + "/clear." + format;
      request.transparent = true;
      ASSERT_EQ(WaitEnd::Done, Write(calls, request).end);
      Raster plain, clear;
      std::string said;
      ASSERT_TRUE(Render(format, dir + "/plain." + format, plain, said, 1, true)) << said;
      ASSERT_TRUE(Render(format, dir + "/clear." + format, clear, said, 1, true)) << said;
      ASSERT_EQ(plain.grey.size(), clear.grey.size());
      const int ground = invert ? 255 : 0, ink = 255 - ground;
      EXPECT_EQ(255, plain.alpha[171 * 160 + 1]);  // the bottom row's second pixel: no line
      EXPECT_EQ(ground, plain.grey[171 * 160 + 1]);
      EXPECT_EQ(0, clear.alpha[171 * 160 + 1]);
      EXPECT_EQ(0, clear.alpha[171 * 30 + 170 - 1]);
      // (60, 30) lies on the upright line x = 60.
      EXPECT_EQ(255, clear.alpha[171 * 30 + 60]);
      EXPECT_EQ(ink, clear.grey[171 * 30 + 60]);
      if (std::string(format) != "png") continue;
      bool same = true;
      for (size_t i = 0; i < plain.grey.size(); ++i) {
        const int laid = (clear.grey[i] * clear.alpha[i] + ground * (255 - clear.alpha[i])) / 255;
        same = same && (clear.alpha[i] == 0 || clear.alpha[i] == 255) && laid == plain.grey[i];
      }
      EXPECT_TRUE(same);
    }
  }
}

// The raster is made only for the file that needs it: a PNG's one bit a
// pixel holds the very pixels of the bytes of the in-memory screen; SVG
// and PDF draw from the record of calls alone and have no pixels.
TEST_F(FileDisplay, OnlyThePngHasPixels) {
  for (const EdgeCase& edge : Edges) {
    SCOPED_TRACE(edge.name);
    const Drawn d = Draw(edge.calls, 171, 161);
    for (const char* format : {"png", "svg", "pdf"}) {
      SCOPED_TRACE(format);
      ASSERT_EQ(grOk, Start(171, 161, format, false, "/dev/null"));
      Replay(edge.calls, true);
      EXPECT_EQ(170, GetMaxX());
      EXPECT_EQ(160, GetMaxY());
      EXPECT_EQ(edge.calls, DrawLog());
      std::vector<int> pixels;
      for (int y = 0; y < 161; ++y)
        for (int x = 0; x < 171; ++x) pixels.push_back(GetPixel(x, y));
      if (std::string(format) == "png")
        EXPECT_EQ(d.pixels, pixels);
      else
        EXPECT_EQ(std::vector<int>(pixels.size(), 0), pixels);
      CloseGraph();
    }
  }
}

TEST_F(FileDisplay, DescribesThePictureInItsWords) {
  const std::vector<DrawCall> calls = {L(0, 0, 170, 160), T(20, 30, "Z")};
  const std::string name = "central view of the block from (150, 150, 120)";
  const std::string description = "Lines & letters <as> \"text\", (not) pixels; \xc3\xa9t\xc3\xa9 \xf0\x9f\x93\x90.";
  const std::string svg = dir + "/words.svg", pdf = dir + "/words.pdf";
  ASSERT_EQ(WaitEnd::Done, Write(calls, Request(171, 161, "svg", false, svg), name, description).end);
  ASSERT_EQ(WaitEnd::Done, Write(calls, Request(171, 161, "pdf", false, pdf), name, description).end);
  XmlElement root;
  ASSERT_TRUE(ReadXml(svg, root));
  ASSERT_EQ(1u, root.All("title").size());
  ASSERT_EQ(1u, root.All("desc").size());
  EXPECT_EQ(name, root.All("title")[0]->text);
  EXPECT_EQ(description, root.All("desc")[0]->text);
  std::string said;
  const auto info = PdfInfo(pdf, said);
  ASSERT_EQ("", said);
  EXPECT_EQ(name, info.at("Title"));
  EXPECT_EQ(description, info.at("Subject"));
  // Without words, neither file says any.
  ASSERT_EQ(WaitEnd::Done, Write(calls, Request(171, 161, "svg", false, svg)).end);
  ASSERT_EQ(WaitEnd::Done, Write(calls, Request(171, 161, "pdf", false, pdf)).end);
  ASSERT_TRUE(ReadXml(svg, root));
  EXPECT_TRUE(root.All("title").empty());
  EXPECT_TRUE(root.All("desc").empty());
  EXPECT_EQ(0u, PdfInfo(pdf, said).count("Title"));
}

// `request` with its zoom and its units a millimetre changed.
ScreenRequest With(ScreenRequest request, int zoom, int unitsPerMillimetre) {
  request.zoom = zoom;
  request.unitsPerMillimetre = unitsPerMillimetre;
  return request;
}

TEST_F(FileDisplay, RefusesToStartWithWhatCannotBeWritten) {
  const struct {
    const char* name;
    ScreenRequest request;
    int16_t code;
    const char* words;
  } cases[] = {
      {"a format it does not write", Request(640, 480, "gif", false, dir + "/p.gif"), grInitFailed,
       "projections: no picture format 'gif' (png, svg or pdf)"},
      {"a format in capitals", Request(640, 480, "PNG", false, dir + "/p.png"), grInitFailed,
       "projections: no picture format 'PNG' (png, svg or pdf)"},
      {"no file", Request(640, 480, "png", false, ""), grInitFailed,
       "projections: no file named to write the picture to"},
      {"too narrow", Request(160, 480, "svg", false, dir + "/p.svg"), grScreenTooSmall,
       "projections: a picture of 160 x 480 pixels is too small for the drawing"},
      {"too wide for 16 bits", Request(32769, 200, "pdf", false, dir + "/p.pdf"), grInitFailed,
       "projections: a picture of 32769 x 200 pixels is larger than 16-bit coordinates reach"},
      {"zoomed past 16 bits", With(Request(5000, 200, "png", false, dir + "/p.png"), 7, 0), grInitFailed,
       "projections: a picture of 5000 x 200 pixels cannot be zoomed 7 times"},
      {"zoomed 0 times", With(Request(640, 480, "svg", false, dir + "/p.svg"), 0, 0), grInitFailed,
       "projections: a picture of 640 x 480 pixels cannot be zoomed 0 times"},
      {"a PNG on paper", With(Request(640, 480, "png", false, dir + "/p.png"), 1, 4), grInitFailed,
       "projections: a PNG has no size on paper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t code = Start(c.request);
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.words, GraphErrorMsg(code));
    EXPECT_EQ(0, GetMaxX());
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(FileDisplay, AFileThatCannotBeWrittenEndsTheWaitWithWhy) {
  const std::string path = dir + "/missing/picture.png";
  const WaitResult result = Write({L(0, 0, 100, 100)}, 200, 200, "png", false, path);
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
    WaitResult result = Write(calls, 171, 161, format, true, file);
    ASSERT_EQ(WaitEnd::Done, result.end) << result.words;
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    FILE* out = std::fopen(piped.c_str(), "wb");
    ::dup2(::fileno(out), STDOUT_FILENO);
    result = Write(calls, 171, 161, format, true, "-");
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::fclose(out);
    ASSERT_EQ(WaitEnd::Done, result.end) << result.words;
    EXPECT_EQ(Read(file), Read(piped));
    EXPECT_FALSE(Read(file).empty());
  }
}

}  // namespace
