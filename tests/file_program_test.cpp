// The real program writing its picture with -o: the file holds the pixels
// that the program draws on a screen of that size, nothing is written on
// standard output but the dialogue (or the picture itself, for "-"), and a
// file that cannot be written ends the program with 1, one line on standard
// error and the folder as it was.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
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

TEST_F(FileProgram, AFileThatCannotBeWrittenEndsWith1AndLeavesTheFolder) {
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
    std::string shell;  // what the shell does before it starts the program
    Output how = Output::Pipe;
  } cases[] = {
      {"no such folder", dir + "/missing/x.png", "no such file or directory", ""},
      {"a folder in its place", dir + "/folder.png", "is a directory", ""},
      {"the file-size limit, its signal ignored", dir + "/old.svg", "file too large", "trap '' XFSZ; ulimit -f 1"},
      {"the file-size limit, its signal not ignored", dir + "/old.svg", "file too large", "ulimit -f 1"},
      {"standard output on a full device", "-", "no space left on device", "", Output::Full},
      {"standard output on a broken pipe", "-", "broken pipe", "", Output::BrokenPipe},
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
    const std::string name = c.path == "-" ? "standard output" : c.path;
    EXPECT_EQ("projections: cannot write " + name + ": " + c.reason + "\n", s.err);
    EXPECT_EQ(before, Snapshot(dir));
  }
}

}  // namespace
