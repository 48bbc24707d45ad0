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

// The oblique of 45 degrees and 1 is the cavalier view and that of 45 and
// 0.5 the cabinet view, to the byte in every format.
TEST_F(FileProgram, TheObliquesOf45DegreesAreTheCavalierAndCabinetFiles) {
  const struct {
    const char* oblique;
    const char* view;
  } cases[] = {{"45,1", "cavalier"}, {"45,0.5", "cabinet"}, {"45.0,1e0", "2"}};
  for (const auto& c : cases) {
    for (const char* format : {"png", "svg", "pdf"}) {
      SCOPED_TRACE(std::string(c.oblique) + " " + format);
      const std::string oblique = dir + "/oblique." + format, named = dir + "/named." + format;
      Child a, b;
      ASSERT_EQ(0, Run(a, {"--oblique", c.oblique, "--invert", "-o", oblique}, ""));
      ASSERT_EQ(0, Run(b, {"--view", c.view, "--invert", "-o", named}, ""));
      EXPECT_EQ("", a.err + b.err);
      EXPECT_FALSE(Read(named).empty());
      EXPECT_TRUE(Read(oblique) == Read(named)) << "the files differ";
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
  // A dotted line is 2 on and 2 off, with butt caps; the principal point a
  // circle.
  Child s;
  ASSERT_EQ(0, Run(s, {"--centre", "30,50,100", "--construction", "-o", dir + "/drawn.svg"}, ""));
  const std::string svg = Read(dir + "/drawn.svg");
  EXPECT_NE(std::string::npos, svg.find("stroke-dasharray=\"2 2\" stroke-linecap=\"butt\">\n<path d=\"M374.5 406.5L416.5 336.5\"/>"))
      << svg;
  EXPECT_NE(std::string::npos, svg.find("<circle cx=\"416.5\" cy=\"336.5\" r=\"3\""));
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
