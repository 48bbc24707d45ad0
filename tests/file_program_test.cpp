// The real program writing its picture with -o: the file holds the pixels
// that the program draws on a screen of that size, nothing is written on
// standard output but the dialogue (or the picture itself, for "-"), and a
// file that cannot be written ends the program with 1, one line on standard
// error and the folder as it was.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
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
