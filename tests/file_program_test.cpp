// The real program writing its picture with -o: the file holds the pixels
// that the program draws on a screen of that size, nothing is written on
// standard output but the dialogue (or the picture itself, for "-"), and a
// file that cannot be written ends the program with 1, one line on standard
// error and the folder as it was.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/program.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/support/picture_readers.h"
#include "tests/support/pty.h"
#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;

const std::string Menu = "Choose one from items:\nIzometrical 1\nKavale      2\nKabine      3\nCentral     4\n";

// The pixels, as grey values of the picture file, that the whole program
// draws for `answers` on an in-memory screen of width x height.
std::vector<int> Expected(const std::string& answers, int width, int height, bool invert) {
  HeapReset(DefaultHeapSize);
  ConsoleUseScript(answers + "k");
  SelectMemoryDisplay(width, height);
  EXPECT_EQ(0, RunProgram());
  std::vector<int> grey;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grey.push_back((GetPixel(x, y) != 0) != invert ? 255 : 0);
  CloseGraph();
  SelectMemoryDisplay(0, 0);
  return grey;
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::directory_iterator(dir))
    entries[e.path().filename().string()] = e.is_directory() ? "folder" : Read(e.path());
  return entries;
}

// `path` with `args` behind it, as a command's words.
std::vector<std::string> Argv(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> line = {path};
  line.insert(line.end(), args.begin(), args.end());
  return line;
}

// Starts `path` with `args` on pipes, its standard error apart, no input.
bool StartPiped(Child& c, const std::string& path, const std::vector<std::string>& args) {
  PipeStart start;
  start.errorsApart = true;
  return StartOnPipes(c, Argv(path, args), "", start);
}

class FileProgram : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/projections-output-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(name));
    dir = name;
    std::ofstream(dir + "/old.svg") << "the picture that was there\n";
    fs::create_directory(dir + "/folder.png");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program with `args` (through `sh -c` with `shell` in front, if
  // given); its wait status.
  int Run(Child& s, const std::vector<std::string>& args, const std::string& input, Output how = Output::Pipe,
          const std::string& shell = "") {
    std::vector<std::string> line = args;
    std::string path = PROJECTIONS_BINARY;
    if (!shell.empty()) {
      line.insert(line.begin(), {"-c", shell + "; exec \"$0\" \"$@\"", PROJECTIONS_BINARY});
      path = "/bin/sh";
    }
    line.insert(line.begin(), path);
    PipeStart start;
    start.output = how;
    start.errorsApart = true;
    EXPECT_TRUE(StartOnPipes(s, line, input, start));
    EXPECT_TRUE(WaitEnd(s, 20000));
    return s.status;
  }

  std::string dir;
};

TEST_F(FileProgram, WritesThePixelsOfTheScreenItWouldShow) {
  struct Case {
    std::string file;
    std::vector<std::string> args;  // besides -o FILE
    const char* input;
    std::string out;      // on standard output
    const char* answers;  // the same picture through the dialogue
    int width, height;
    bool invert;
  } cases[] = {
      {dir + "/iso.png", {"--view", "isometric"}, "", "", "1\n", 640, 480, false},
      {dir + "/Cabinet.PNG", {}, "3\n", Menu, "3\n", 640, 480, false},
      {dir + "/central.png", {"--centre", "150,150,120", "--size", "1000x200", "--invert"}, "", "",
       "4\n150 150 120\n", 1000, 200, true},
      {dir + "/small", {"--view", "2", "--size", "161x161", "--format", "png"}, "", "", "2\n", 161, 161, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", c.file});
    Child s;
    const int status = Run(s, args, c.input);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << s.err;
    EXPECT_EQ(c.out, s.shown);
    EXPECT_EQ("", s.err);
    Raster r;
    ASSERT_TRUE(ReadPng(c.file, r));
    ASSERT_EQ(c.width, r.width);
    ASSERT_EQ(c.height, r.height);
    EXPECT_EQ(Expected(c.answers, c.width, c.height, c.invert), r.grey);
  }
}

// The oblique of 45 degrees and 1 is the cavalier view and that of 45 and
// 0.5 the cabinet view, to the byte in every format.
TEST_F(FileProgram, TheObliquesOf45DegreesAreTheCavalierAndCabinetFiles) {
  const struct {
    const char* oblique;
    const char* view;
    const char* hidden;  // and its eye
  } cases[] = {{"45,1", "cavalier", "show"}, {"45,0.5", "cabinet", "show"}, {"45.0,1e0", "2", "show"},
               {"45,1", "cavalier", "dashed"}, {"45,.5", "cabinet", "dashed"}};
  for (const auto& c : cases) {
    for (const char* format : {"png", "svg", "pdf"}) {
      SCOPED_TRACE(std::string(c.oblique) + " " + c.hidden + " " + format);
      const std::string oblique = dir + "/oblique." + format, named = dir + "/named." + format;
      Child a, b;
      ASSERT_EQ(0, Run(a, {"--oblique", c.oblique, "--hidden", c.hidden, "--invert", "-o", oblique}, ""));
      ASSERT_EQ(0, Run(b, {"--view", c.view, "--hidden", c.hidden, "--invert", "-o", named}, ""));
      EXPECT_EQ("", a.err + b.err);
      EXPECT_FALSE(Read(named).empty());
      EXPECT_TRUE(Read(oblique) == Read(named)) << "the files differ";
    }
  }
}

// --zoom: each pixel of the picture the program would show, as a block;
// --transparent: its ground let through, so that a corner is clear.
TEST_F(FileProgram, ZoomsAndLeavesOutTheGround) {
  struct Case {
    std::vector<std::string> args;
    const char* answers;
    int zoom;
    bool invert, transparent;
  } cases[] = {
      {{"--view", "cavalier", "--zoom", "3"}, "2\n", 3, false, false},
      {{"--centre", "10,20,30", "--zoom", "2", "--invert", "--transparent"}, "4\n10 20 30\n", 2, true, true},
      {{"--view", "1", "--transparent"}, "1\n", 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", dir + "/z.png"});
    Child s;
    const int status = Run(s, args, "");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << s.err;
    Raster r;
    ASSERT_TRUE(ReadPng(dir + "/z.png", r));
    ASSERT_EQ(640 * c.zoom, r.width);
    ASSERT_EQ(480 * c.zoom, r.height);
    const std::vector<int> plain = Expected(c.answers, 640, 480, c.invert);
    const int ground = c.invert ? 255 : 0;
    bool blocks = true;
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) {
        const size_t at = static_cast<size_t>(y * r.width + x);
        const int want = plain[static_cast<size_t>(y / c.zoom * 640 + x / c.zoom)];
        const bool clear = c.transparent && want == ground;
        blocks = blocks && r.alpha[at] == (clear ? 0 : 255) && (clear || r.grey[at] == want);
      }
    EXPECT_TRUE(blocks);
    EXPECT_EQ(c.transparent ? 0 : 255, r.alpha[0]);
  }
}

// The inked columns of the XY view's quarter, 0 to 92 mm across and down,
// free of the axes, their arrowheads and the letters.
std::pair<int, int> InkedColumns(const Raster& r, int pixelsPerMillimetre) {
  int first = r.width, last = -1;
  for (int y = 0; y < 92 * pixelsPerMillimetre; ++y)
    for (int x = 0; x < 92 * pixelsPerMillimetre; ++x)
      if (r.grey[static_cast<size_t>(y * r.width + x)] < 128) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

// --scale 1:1 prints the block at its size: its 80 units along x are 80 mm
// in the XY view, whichever renderer draws it, at 10 pixels a millimetre
// (254 dots an inch). The ink reaches half a wide line (0.25 mm) beyond
// each end's centre.
TEST_F(FileProgram, AScaleOnPaperMeasuresTrue) {
  for (const char* format : {"svg", "pdf"}) {
    SCOPED_TRACE(format);
    const std::string file = dir + "/sheet." + format;
    Child s;
    const int status = Run(s, {"--view", "isometric", "--invert", "--scale", "1:1", "-o", file}, "");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << s.err;
    const std::string out = file + ".png", errors = file + ".err";
    const std::string render =
        std::string(format) == "svg"
            ? std::string(RSVG_CONVERT) + " --dpi-x 254 --dpi-y 254 -f png -o '" + out + "' '" + file + "'"
            : std::string(PDFTOPPM) + " -r 254 -png -gray -singlefile '" + file + "' '" + file + "'";
    ASSERT_EQ(0, std::system((render + " 2>'" + errors + "'").c_str()));
    EXPECT_EQ("", Read(errors));
    Raster r;
    ASSERT_TRUE(ReadPng(out, r));
    // 191 mm either way (764 units: the views' 320 and their margins).
    EXPECT_NEAR(1910, r.width, 1);
    EXPECT_NEAR(1910, r.height, 1);
    const auto [first, last] = InkedColumns(r, 10);
    EXPECT_NEAR(80.0, (last - first + 1) / 10.0 - 0.5, 0.15) << first << " to " << last;
    if (std::string(format) == "svg") {
      XmlElement svg;
      ASSERT_TRUE(ReadXml(file, svg));
      EXPECT_EQ("191mm", svg.Attribute("width"));
      EXPECT_EQ("191mm", svg.Attribute("height"));
      EXPECT_EQ("0 0 764 764", svg.Attribute("viewBox"));
      ASSERT_EQ(1u, svg.All("desc").size());
      EXPECT_NE(std::string::npos, svg.All("desc")[0]->text.find("at the scale 1:1")) << svg.All("desc")[0]->text;
    } else {
      const std::string bytes = Read(file);
      EXPECT_NE(std::string::npos, bytes.find("/ViewerPreferences << /PrintScaling /None >>"));
      ASSERT_EQ(0, std::system((std::string(PDFINFO) + " '" + file + "' >'" + file + ".info'").c_str()));
      const std::string info = Read(file + ".info");
      // 191 mm is 191 / 25.4 x 72 = 541.417 points.
      EXPECT_NE(std::string::npos, info.find("Page size:       541.417 x 541.417 pts")) << info;
      EXPECT_NE(std::string::npos, info.find("at the scale 1:1")) << info;
    }
  }
}

// From a centre level with the solid the file holds the plain central
// picture, and standard error says once why the construction is missing.
TEST_F(FileProgram, TheConstructionLeftOutIsSaidOnceAndTheFileWritten) {
  for (const char* format : {"png", "svg"}) {
    SCOPED_TRACE(format);
    const std::string with = dir + "/with." + format, without = dir + "/without." + format;
    Child a, b;
    ASSERT_EQ(0, Run(a, {"--centre", "10,10,-30", "--construction", "-o", with}, ""));
    ASSERT_EQ(0, Run(b, {"--centre", "10,10,-30", "-o", without}, ""));
    EXPECT_EQ("projections: the construction is not drawn from a centre level with the solid\n", a.err);
    EXPECT_EQ("", b.err);
    EXPECT_TRUE(Read(with) == Read(without)) << "the files differ";
  }
  // Each of the two that cannot be from there says so.
  Child both;
  ASSERT_EQ(0, Run(both, {"--centre", "10,10,-30", "--construction", "--hidden", "dashed", "-o", dir + "/both.svg"}, ""));
  EXPECT_EQ("projections: hidden edges are not shown from a centre level with the solid\n"
            "projections: the construction is not drawn from a centre level with the solid\n",
            both.err);
  // A dotted line is 2 on and 2 off, with butt caps; the principal point a
  // circle.
  Child s;
  ASSERT_EQ(0, Run(s, {"--centre", "30,50,100", "--construction", "-o", dir + "/drawn.svg"}, ""));
  const std::string svg = Read(dir + "/drawn.svg");
  EXPECT_NE(std::string::npos, svg.find("stroke-dasharray=\"2 2\" stroke-linecap=\"butt\">\n<path d=\"M374.5 406.5L416.5 336.5\"/>"))
      << svg;
  EXPECT_NE(std::string::npos, svg.find("<circle cx=\"416.5\" cy=\"336.5\" r=\"3\""));
}

// The edges the block hides, dashed, are thin; the visible ones wide.
TEST_F(FileProgram, HiddenEdgesAreDashedAndThin) {
  const std::string file = dir + "/hidden.svg";
  Child s;
  const int status = Run(s, {"--view", "isometric", "--hidden", "dashed", "-o", file}, "");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << s.err;
  XmlElement svg;
  ASSERT_TRUE(ReadXml(file, svg));
  int dashed = 0, wide = 0;
  for (const XmlElement* g : svg.All("g")) {
    if (g->Attribute("stroke-dasharray").empty()) continue;
    EXPECT_EQ("6 3", g->Attribute("stroke-dasharray"));
    EXPECT_EQ("1", g->Attribute("stroke-width"));
    dashed += static_cast<int>(g->children.size());
  }
  for (const XmlElement* path : svg.All("path"))
    if (path->Attribute("stroke-width") == "2" && path->Attribute("stroke-dasharray").empty()) ++wide;
  EXPECT_GT(dashed, 0);
  EXPECT_EQ(1, wide);  // one path of every visible edge
}

// The files name the picture for whoever cannot see it.
TEST_F(FileProgram, NamesTheViewInTheFile) {
  const struct {
    std::vector<std::string> args;
    const char* name;
  } cases[] = {
      {{"--view", "isometric"}, "isometric view of the block"},
      {{"--view", "cabinet"}, "cabinet view of the block"},
      {{"--centre", "150,150,120"}, "central view of the block from (150, 150, 120)"},
      {{"--centre", "-7.5,0,1e3"}, "central view of the block from (-7.5, 0, 1000)"},
      {{"--view", "dimetric"}, "dimetric view of the block"},
      {{"--oblique", "30,0.5"}, "oblique view of the block at 30 degrees, ratio 0.5"},
      {{"--oblique", "45,1"}, "cavalier view of the block"},
      {{"--centre", "30,50,100", "--construction"}, "central view of the block from (30, 50, 100)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* format : {"svg", "pdf"}) {
      const std::string file = dir + "/named." + format;
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-o", file});
      Child s;
      const int status = Run(s, args, "");
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << s.err;
      if (std::string(format) == "svg") {
        XmlElement svg;
        ASSERT_TRUE(ReadXml(file, svg));
        ASSERT_EQ(1u, svg.All("title").size());
        EXPECT_EQ(c.name, svg.All("title")[0]->text);
        ASSERT_EQ(1u, svg.All("desc").size());
        EXPECT_NE(std::string::npos, svg.All("desc")[0]->text.find("principal views")) << svg.All("desc")[0]->text;
      } else {
        ASSERT_EQ(0, std::system((std::string(PDFINFO) + " '" + file + "' >'" + file + ".info'").c_str()));
        EXPECT_NE(std::string::npos, Read(file + ".info").find(std::string("Title:           ") + c.name + "\n"));
      }
    }
  }
}

TEST_F(FileProgram, WritesThePictureOnStandardOutput) {
  Child s;
  const int status = Run(s, {"--view", "cavalier", "-o", "-", "--format", "png"}, "");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << s.err;
  EXPECT_EQ("", s.err);
  std::ofstream(dir + "/out.png", std::ios::binary) << s.shown;
  Raster r;
  ASSERT_TRUE(ReadPng(dir + "/out.png", r));
  EXPECT_EQ(Expected("2\n", 640, 480, false), r.grey);
}

// The ZY view at 640 x 480: the principal scale is the least of 259 / 80,
// 179 / 80, 179 / 60 and 259 / 60, 2.2375. Edges 15 (vertex 9 to 10) and 17
// (11 to 12), both at y = 40 behind the face x = 0, run from z = 60 to
// z = 0: from x = round(60 * 2.2375 + 349) = round(483.25) = 483 to 349,
// at y = round((80 - 40) * 2.2375 + 30) = round(119.5) = 120. Their dashes
// start at x = 483: on where (483 - x) mod 9 < 6. The ends lie on the
// visible upright lines z = 60 and z = 0.
constexpr int DashY = 120, DashFrom = 483, DashTo = 349;

TEST_F(FileProgram, HiddenEdgesDashedInEachFormat) {
  const auto write = [&](const std::vector<std::string>& options, const std::string& file) {
    std::vector<std::string> args = {"--view", "isometric", "-o", dir + "/" + file};
    args.insert(args.end(), options.begin(), options.end());
    Child s;
    const int status = Run(s, args, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << s.err;
    EXPECT_EQ("", s.err);
    return Read(dir + "/" + file);
  };
  Raster show, dashed, hide;
  write({}, "show.png");
  write({"--hidden", "dashed"}, "dashed.png");
  write({"--hidden=hide"}, "hide.png");
  ASSERT_TRUE(ReadPng(dir + "/show.png", show));
  ASSERT_TRUE(ReadPng(dir + "/dashed.png", dashed));
  ASSERT_TRUE(ReadPng(dir + "/hide.png", hide));
  ASSERT_EQ(640, dashed.width);
  const auto at = [](const Raster& r, int x, int y) { return r.grey[static_cast<size_t>(y * r.width + x)] != 0; };
  for (int x = DashTo + 1; x < DashFrom; ++x) {
    EXPECT_TRUE(at(show, x, DashY)) << x;
    EXPECT_EQ((DashFrom - x) % 9 < 6, at(dashed, x, DashY)) << x;
    EXPECT_FALSE(at(hide, x, DashY)) << x;
    for (const int y : {DashY - 1, DashY + 1}) EXPECT_FALSE(at(dashed, x, y)) << x << ", " << y;
  }
  // The XY view, top left, hides nothing: the same pixels.
  for (int y = 0; y < 239; ++y)
    for (int x = 0; x < 319; ++x) ASSERT_EQ(at(show, x, y), at(dashed, x, y)) << x << ", " << y;

  // SVG: the dashed line once (edge 17 repeats edge 15), among the dashed
  // elements with butt caps; the show picture has no dashes at all.
  const std::string svg = write({"--hidden", "dashed"}, "dashed.svg");
  const size_t group = svg.find("stroke-dasharray=\"6 3\" stroke-linecap=\"butt\">\n");
  ASSERT_NE(std::string::npos, group) << svg;
  const std::string line = "<path d=\"M483.5 120.5L349.5 120.5\"/>\n";
  const size_t first = svg.find(line);
  EXPECT_LT(group, first);
  EXPECT_LT(first, svg.find("</g>", group));
  EXPECT_EQ(std::string::npos, svg.find(line, first + 1));
  EXPECT_EQ(std::string::npos, write({}, "show.svg").find("stroke-dasharray"));

  // PDF: the same line in the stroke of the pattern 6 on, 3 off, butt caps.
  const std::string pdf = write({"--hidden", "dashed"}, "dashed.pdf");
  const size_t style = pdf.find("1 G 1 w [6 3] 0 d 0 J\n");
  ASSERT_NE(std::string::npos, style) << pdf;
  const size_t part = pdf.find("483.5 120.5 m 349.5 120.5 l\n", style);
  EXPECT_NE(std::string::npos, part);
  EXPECT_LT(part, pdf.find("S\n[] 0 d\n", style));
  EXPECT_EQ(std::string::npos, write({}, "show.pdf").find(" d "));
}

TEST_F(FileProgram, ACentreLevelWithTheSolidIsSaidOnce) {
  const std::string said = "projections: hidden edges are not shown from a centre level with the solid\n";
  for (const char* mode : {"show", "dashed", "hide"}) {
    SCOPED_TRACE(mode);
    Child s;
    const int status = Run(s, {"--centre", "10,10,-30", "--hidden", mode, "-o", dir + "/level.png"}, "");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << s.err;
    EXPECT_EQ(std::string(mode) == "show" ? "" : said, s.err);
    Raster r;
    EXPECT_TRUE(ReadPng(dir + "/level.png", r));
  }
}

TEST_F(FileProgram, AFileThatCannotBeWrittenEndsWith1AndLeavesTheFolder) {
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
    std::string shell;  // what the shell does before it starts the program
    Output how = Output::Pipe;
    std::string shown = "";  // how the message names the file, when not as given
  } cases[] = {
      {"no such folder", dir + "/missing/x.png", "no such file or directory", ""},
      {"a folder in its place", dir + "/folder.png", "is a directory", ""},
      {"the file-size limit, its signal ignored", dir + "/old.svg", "file too large", "trap '' XFSZ; ulimit -f 1"},
      {"the file-size limit, its signal not ignored", dir + "/old.svg", "file too large", "ulimit -f 1"},
      {"standard output on a full device", "-", "no space left on device", "", Output::Full},
      {"standard output on a broken pipe", "-", "broken pipe", "", Output::BrokenPipe},
      {"a name with control characters", dir + "/missing/\x1b[31mred\x7f.svg", "no such file or directory", "",
       Output::Pipe, dir + "/missing/\\033[31mred\\177.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Snapshot(dir);
    Child s;
    const int status = Run(s, {"--view", "1", "-o", c.path, "--format", "svg"}, "", c.how, c.shell);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    if (c.how == Output::Pipe) {
      EXPECT_EQ("", s.shown);
    }
    const std::string name = c.path == "-" ? "standard output" : !c.shown.empty() ? c.shown : c.path;
    EXPECT_EQ("projections: cannot write " + name + ": " + c.reason + "\n", s.err);
    EXPECT_EQ(before, Snapshot(dir));
  }
}

TEST_F(FileProgram, StandardOutputClosedIsAWriteError) {
  Child s;
  const int status = Run(s, {"--view", "1", "-o", "-", "--format", "svg"}, "", Output::Closed);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ("projections: write error: bad file descriptor\n", s.err);
}

// A read-only file (0444) as a user who is not root (nobody, when the test
// runs as root): refused as > refuses it, and left as it was.
TEST_F(FileProgram, AReadOnlyFileIsRefusedAndUntouched) {
  const std::string file = dir + "/old.svg";
  ::chmod(dir.c_str(), 0755);
  if (::geteuid() == 0 && ::chown(dir.c_str(), 65534, 65534) != 0) FAIL() << "no folder for nobody";
  if (::geteuid() == 0 && ::chown(file.c_str(), 65534, 65534) != 0) FAIL() << "no file for nobody";
  ::chmod(file.c_str(), 0444);
  const auto before = Snapshot(dir);
  std::vector<std::string> args = {"--view", "1", "-o", file};
  std::string path = PROJECTIONS_BINARY;
  if (::geteuid() == 0) {
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", PROJECTIONS_BINARY});
    path = "/usr/bin/setpriv";
  }
  Child s;
  ASSERT_TRUE(StartPiped(s, path, args));
  ASSERT_TRUE(WaitEnd(s, 20000));
  EXPECT_TRUE(WIFEXITED(s.status) && WEXITSTATUS(s.status) == 1) << s.status << s.err;
  EXPECT_EQ("projections: cannot write " + file + ": permission denied\n", s.err);
  EXPECT_EQ(before, Snapshot(dir));
  struct stat st;
  ASSERT_EQ(0, ::stat(file.c_str(), &st));
  EXPECT_EQ(0444u, st.st_mode & 07777);
}

// The names of standard output are standard output itself, as -o - is:
// between a script's other output the picture keeps its place, after >>
// it follows what the file held (in the same file), into a pipe it is the
// whole picture.
TEST_F(FileProgram, ANameOfStandardOutputIsWrittenThroughIt) {
  Child reference;
  const std::string svg = dir + "/reference.svg";
  ASSERT_EQ(0, Run(reference, {"--view", "2", "-o", svg}, ""));
  const std::string picture = Read(svg);
  ASSERT_EQ(0u, picture.find("<?xml"));
  const std::string out = dir + "/out.txt";
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> args = {"--view", "2", "-o", name, "--format", "svg"};
    {
      Child s;
      std::vector<std::string> line = {"-c", "{ echo a; \"$0\" \"$@\"; echo b; } > " + out, PROJECTIONS_BINARY};
      line.insert(line.end(), args.begin(), args.end());
      ASSERT_TRUE(StartPiped(s, "/bin/sh", line));
      ASSERT_TRUE(WaitEnd(s, 20000));
      EXPECT_EQ("", s.err);
      EXPECT_EQ("a\n" + picture + "b\n", Read(out)) << "between two lines of a script";
    }
    {
      std::ofstream(out) << "before\n";
      struct stat before, after;
      ASSERT_EQ(0, ::stat(out.c_str(), &before));
      Child s;
      std::vector<std::string> line = {"-c", "\"$0\" \"$@\" >> " + out, PROJECTIONS_BINARY};
      line.insert(line.end(), args.begin(), args.end());
      ASSERT_TRUE(StartPiped(s, "/bin/sh", line));
      ASSERT_TRUE(WaitEnd(s, 20000));
      EXPECT_EQ("before\n" + picture, Read(out)) << "after >>";
      ASSERT_EQ(0, ::stat(out.c_str(), &after));
      EXPECT_EQ(before.st_ino, after.st_ino) << "after >>, the file was replaced";
    }
    {
      Child s;
      const int status = Run(s, {"--view", "cavalier", "-o", name, "--format", "png"}, "");
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << s.err;
      std::ofstream(dir + "/piped.png", std::ios::binary) << s.shown;
      Raster r;
      ASSERT_TRUE(ReadPng(dir + "/piped.png", r)) << "into a pipe";
      EXPECT_EQ(Expected("2\n", 640, 480, false), r.grey);
    }
  }
}

// On a terminal a PNG or a PDF would be a screenful of noise: refused
// before anything is asked, exit 2; an SVG, which is text, may go there.
TEST_F(FileProgram, NoPngOrPdfOntoATerminal) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* shown;
  } cases[] = {
      {{"--view", "1", "-o", "-", "--format", "png"}, 2,
       "projections: will not write a PNG to a terminal; name a file with -o\r\n"},
      {{"--view", "1", "-o", "/dev/stdout", "--format", "pdf"}, 2,
       "projections: will not write a PDF to a terminal; name a file with -o\r\n"},
      {{"-o", "/dev/tty", "--format", "png"}, 2,
       "projections: will not write a PNG to a terminal; name a file with -o\r\n"},
      {{"--view", "1", "-o", "-", "--format", "svg"}, 0, "<?xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 3] + " " + c.args.back());
    Child s;
    ASSERT_TRUE(StartOnTerminal(s, Argv(PROJECTIONS_BINARY, c.args)));
    ASSERT_TRUE(WaitEnd(s, 20000));
    EXPECT_TRUE(WIFEXITED(s.status) && WEXITSTATUS(s.status) == c.code) << s.status;
    if (c.code == 2)
      EXPECT_EQ(c.shown, s.shown);
    else
      EXPECT_NE(std::string::npos, s.shown.find(c.shown));
  }
}

// What file of `folder` the process holds open with bytes in it: the new
// picture on its way (/proc names an unnamed one "#inode (deleted)").
std::string FileBeingWritten(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = ::opendir(fds.c_str());
  if (!d) return "";
  std::string found;
  while (const dirent* e = ::readdir(d)) {
    const std::string fd = fds + "/" + e->d_name;
    char to[4096];
    const ssize_t n = ::readlink(fd.c_str(), to, sizeof to);
    struct stat st;
    if (n > 0 && std::string_view(to, static_cast<size_t>(n)).starts_with(folder + "/") &&
        ::stat(fd.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
      found.assign(to, static_cast<size_t>(n));
  }
  ::closedir(d);
  return found;
}

// The names in `folder`.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Where SIGKILL found a run: the process is stopped first (SIGSTOP), so that
// what it holds can be seen, and then killed where it stands.
struct Killed {
  // Before the new file had any name: it was open with bytes in it, unnamed
  // (/proc shows the name it was made with, "#inode (deleted)", for as long
  // as it is open, named or not), no temporary name was in the folder, and
  // the file still held `old`.
  bool unnamed = false;
  std::vector<std::string> renaming;  // temporary names of the folder that held all `size` bytes
};

Killed StopAndKill(Child& s, const std::string& file, const std::string& old, size_t size) {
  const std::string folder = file.substr(0, file.rfind('/'));
  Killed k;
  if (Ended(s)) return k;
  ::kill(s.pid, SIGSTOP);
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(s.pid), &info, WSTOPPED | WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  bool named = false;
  for (const std::string& name : Names(folder)) {
    if (!name.starts_with(".projections-")) continue;
    named = true;
    if (fs::file_size(folder + "/" + name) == size) k.renaming.push_back(name);
  }
  k.unnamed = !named && FileBeingWritten(s.pid, folder).ends_with(" (deleted)") && Read(file) == old;
  ::kill(s.pid, SIGKILL);
  return k;
}

// SIGKILL at any moment of a large picture's run, and in particular while
// its bytes are written: the file is either the old one or the whole new
// picture, and no temporary file is left behind. The new file has a name
// of its own only between the two calls that give it FILE's name; a kill
// that falls there (seen while the run is stopped) may leave that name.
TEST_F(FileProgram, KilledAtAnyMomentLeavesTheOldFileOrTheWholeNewOne) {
  const std::string file = dir + "/big.png";
  const std::vector<std::string> args = {"--centre", "150,150,120", "--size", "8192x8192", "-o", file};
  Child whole;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(0, Run(whole, args, ""));
  const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const std::string picture = Read(file);
  ASSERT_GT(picture.size(), 1000u);
  const std::string old = "the picture that was there\n";
  const std::vector<std::string> others = {"big.png", "folder.png", "old.svg"};
  int killedBeforeNamed = 0;
  // The first runs are stopped while the bytes are written, as soon as the
  // new file has some; that moment is short, so on a busy machine a run
  // may miss it and end first: they go on, up to a limit, until one has
  // been caught there. The last eight are stopped at moments spread over
  // the whole run.
  constexpr int WhileWritten = 8, MostWhileWritten = 48, Spread = 8;
  int written = 0;  // runs stopped while the bytes are written
  const auto moreWhileWritten = [&] {
    return written < WhileWritten || (killedBeforeNamed == 0 && written < MostWhileWritten);
  };
  for (int run = 0; moreWhileWritten() || run < written + Spread; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::ofstream(file) << old;
    Child s;
    ASSERT_TRUE(StartPiped(s, PROJECTIONS_BINARY, args));
    if (run == written && moreWhileWritten()) {
      ++written;
      while (!Ended(s) && FileBeingWritten(s.pid, dir).empty()) {
      }
    } else {
      std::this_thread::sleep_for(runTime * (run - written) / (Spread - 1));
    }
    const Killed k = StopAndKill(s, file, old, picture.size());
    ASSERT_TRUE(WaitEnd(s, 20000));
    const std::string left = Read(file);
    EXPECT_TRUE(left == old || left == picture) << left.size() << " bytes, neither the old file nor the new one";
    if (k.unnamed) {
      ++killedBeforeNamed;
      EXPECT_TRUE(left == old) << "killed before the new file had a name, yet the new picture is in place";
    }
    // Only a kill between the whole new file's naming and its rename may
    // leave the name.
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), k.renaming.begin(), k.renaming.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Names(dir));
    for (const std::string& name : k.renaming) fs::remove(dir + "/" + name);
  }
  RecordProperty("killed_before_named", killedBeforeNamed);
  EXPECT_GT(killedBeforeNamed, 0) << "no run was caught while its bytes were written";
}

}  // namespace
