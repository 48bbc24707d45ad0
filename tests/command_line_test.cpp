// The real program started with a command line, on pipes and without a
// window system: what it writes on each stream and how it ends.
#include <sys/wait.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pty.h"

namespace {

const std::string Try = "Try 'projections --help'.\n";
const std::string Prompt = "Enter coordinates of the centre of designing: ";
const std::string NoDisplay =
    "projections: no display found (no window system, and standard output is not a terminal)\n";

struct Case {
  std::vector<std::string> args;
  std::string input;
  int code;
  std::string out;  // exactly, or its beginning when `outStarts`
  std::string err;
  bool outStarts = false;
};

void RunCase(const Case& c, Output output = Output::Pipe) {
  std::string joined;
  for (const std::string& a : c.args) joined += a + " ";
  SCOPED_TRACE(joined);
  Child s;
  std::vector<std::string> argv = {PROJECTIONS_BINARY};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  PipeStart how;
  how.errorsApart = true;
  how.output = output;
  ASSERT_TRUE(StartOnPipes(s, argv, c.input, how));
  ASSERT_TRUE(WaitEnd(s, 10000));
  ASSERT_TRUE(WIFEXITED(s.status));
  EXPECT_EQ(c.code, WEXITSTATUS(s.status));
  if (c.outStarts)
    EXPECT_EQ(0u, s.shown.find(c.out)) << s.shown;
  else
    EXPECT_EQ(c.out, s.shown);
  EXPECT_EQ(c.err, s.err);
}

TEST(CommandLineRun, HelpAndVersionGoToStandardOutput) {
  const Case cases[] = {
      {{"--help"}, "", 0, "Usage: projections [OPTION]...\n", "", true},
      {{"-h"}, "", 0, "Usage: projections [OPTION]...\n", "", true},
      {{"--version"}, "", 0, "projections 1.0.0\n", ""},
      {{"-V", "--no-such-option"}, "", 0, "projections 1.0.0\n", ""},
  };
  for (const Case& c : cases) RunCase(c);
}

// The number of characters of a UTF-8 line, as a terminal's columns count them.
size_t Columns(const std::string& line) {
  size_t n = 0;
  for (unsigned char c : line) n += (c & 0xC0) != 0x80;
  return n;
}

// A terminal of 80 columns shows --help without wrapping a line, and its
// last line says where to report bugs, the address the build was given.
TEST(CommandLineRun, HelpFitsEightyColumnsAndEndsWithWhereToReportBugs) {
  Child s;
  PipeStart how;
  how.errorsApart = true;
  ASSERT_TRUE(StartOnPipes(s, {PROJECTIONS_BINARY, "--help"}, "", how));
  ASSERT_TRUE(WaitEnd(s, 10000));
  EXPECT_EQ(0, ExitCode(s));
  ASSERT_TRUE(s.shown.ends_with("\n"));
  std::vector<std::string> lines;
  for (size_t at = 0; at < s.shown.size();) {
    const size_t end = s.shown.find('\n', at);
    lines.push_back(s.shown.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 20u) << s.shown;
  for (const std::string& line : lines) {
    EXPECT_LE(Columns(line), 80u) << line;
    EXPECT_EQ(std::string::npos, line.find('\t')) << line;
  }
  EXPECT_EQ("", lines[lines.size() - 2]);
  EXPECT_EQ("Report bugs to: <" PROJECTIONS_BUG_URL ">", lines.back());
}

// Output that is the whole point of the run and cannot be written is an
// error, in the system's words, and the exit code says so.
TEST(CommandLineRun, HelpAndVersionThatCannotBeWrittenEndWith1) {
  for (const char* option : {"--help", "--version"}) {
    RunCase({{option}, "", 1, "", "projections: write error: no space left on device\n"}, Output::Full);
    RunCase({{option}, "", 1, "", "projections: write error: bad file descriptor\n"}, Output::Closed);
    RunCase({{option}, "", 1, "", "projections: write error: broken pipe\n"}, Output::BrokenPipe);
  }
}

TEST(CommandLineRun, CarelessLinesEndWith2AndTwoLinesOnStandardError) {
  const Case cases[] = {
      {{"--frobnicate"}, "1\n", 2, "", "projections: unrecognized option '--frobnicate'\n" + Try},
      {{"extra"}, "1\n", 2, "", "projections: unexpected operand 'extra'\n" + Try},
      {{"--view"}, "", 2, "", "projections: option '--view' needs a value\n" + Try},
      {{"--view", "6"}, "", 2, "",
       "projections: invalid view '6': isometric, cavalier, cabinet, central, dimetric\n" + Try},
      {{"--oblique", "180,1"}, "", 2, "",
       "projections: invalid oblique '180,1': the angle is between -180 and 180, not 0\n" + Try},
      {{"--oblique", "45,"}, "", 2, "", "projections: invalid oblique '45,': two numbers ANGLE,RATIO are needed\n" + Try},
      {{"--oblique", "30,1", "--view", "2"}, "", 2, "",
       "projections: --oblique and --view cannot go together: both name the view\n" + Try},
      {{"--oblique", "30,1", "--construction"}, "", 2, "",
       "projections: --construction goes with the central view, not --oblique\n" + Try},
      {{"--centre", "1,2"}, "", 2, "", "projections: invalid centre '1,2': three numbers X,Y,Z are needed\n" + Try},
      {{"--centre", "0,0,0"}, "", 2, "",
       "projections: invalid centre '0,0,0': Z must not be 0: the projection would divide by it.\n" + Try},
      {{"--size", "100x100"}, "", 2, "", "projections: invalid size '100x100': from 161x161 to 8192x8192\n" + Try},
      {{"-o", "notes.txt"}, "", 2, "",
       "projections: cannot tell the format of 'notes.txt' from its name: use .png, .svg or .pdf, or --format\n" +
           Try},
      {{"--format", "gif", "-o", "a.png"}, "", 2, "", "projections: invalid format 'gif': png, svg or pdf\n" + Try},
      {{"--view", "1", "--centre", "1,2,3"}, "", 2, "",
       "projections: --centre goes with the central view only, not --view isometric\n" + Try},
      {{"-o", "a.png", "--display", "terminal"}, "", 2, "",
       "projections: --output and --display cannot go together: a picture written to a file is not shown\n" + Try},
      {{"-o", "-", "--format", "png"}, "", 2, "",
       "projections: -o - needs --view: without it the dialogue writes to standard output too\n" + Try},
      {{"--display", "printer"}, "", 2, "", "projections: invalid display 'printer': window, x11, sdl or terminal\n" + Try},
      {{"--explore", "-o", "a.svg"}, "", 2, "",
       "projections: --explore and --output cannot go together: a picture written to a file takes no keys\n" + Try},
      {{"--view", "1", "--zoom", "2", "--display", "terminal"}, "", 2, "",
       "projections: --zoom goes with --output only\n" + Try},
      {{"--view", "1", "--zoom", "9", "-o", "a.png"}, "", 2, "",
       "projections: invalid zoom '9': a whole number from 1 to 8\n" + Try},
      {{"--view", "1", "--scale", "1:2", "-o", "a.png"}, "", 2, "",
       "projections: --scale goes with SVG and PDF only: a PNG's pixels have no size on paper\n" + Try},
      {{"--view", "1", "--scale", "20:1", "-o", "a.svg"}, "", 2, "",
       "projections: --scale 20:1 needs a picture of 3231x3231 mm (12924x12924 units of 0.25 mm), past 8192x8192 "
       "units: the largest scale that fits is 12:1\n" +
           Try},
      {{"--transparent"}, "1\n", 2, "", "projections: --transparent goes with --output only\n" + Try},
      // The centre question and the picture cannot share standard output.
      {{"--view", "central", "-o", "-", "--format", "png"}, "150 150 120\n", 2, "",
       "projections: -o - needs --centre with the central view: without it the centre question writes to standard "
       "output too\n" + Try},
      // Nothing the user typed reaches the terminal as a control character.
      {{"-o", "\x1b[31mred.txt"}, "", 2, "",
       "projections: cannot tell the format of '\\033[31mred.txt' from its name: use .png, .svg or .pdf, or "
       "--format\n" + Try},
      {{"--view", "\x1b]0;X\a"}, "", 2, "",
       "projections: invalid view '\\033]0;X\\007': isometric, cavalier, cabinet, central, dimetric\n" + Try},
      // A number the dialogue would not read (longer than 255 characters).
      {{"--centre", "1" + std::string(300, '0') + ",150,120"}, "", 2, "",
       "projections: invalid centre '1" + std::string(300, '0') +
           ",150,120': each number at most 255 characters, as the dialogue reads them\n" + Try},
      {{"--hidden", "dotted", "-o", "a.png"}, "", 2, "",
       "projections: invalid mode of hidden edges 'dotted': show, dashed or hide\n" + Try},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(CommandLineRun, AViewSkipsTheMenuAndACentreItsQuestion) {
  const Case cases[] = {
      // No window system and no terminal: the picture cannot be shown, but
      // nothing of the dialogue was asked first.
      {{"--view", "cabinet"}, "", 1, "", NoDisplay},
      {{"--centre", "150,150,120"}, "", 1, "", NoDisplay},
      // Central without a centre asks for it, and only for it, with the
      // dialogue's own refusals and stop.
      {{"--view", "central"}, "0 0 0\n", 106, Prompt + "Z must not be 0: the projection would divide by it. Please "
                                                        "enter another centre.\n" + Prompt +
                                                        "Runtime error 106 at 0002:0000.\n", ""},
      {{"--view=4"}, "1 2 3\n", 1, Prompt, NoDisplay},
      // Without a view the dialogue runs as it always has.
      {{"--size", "800x600"}, "9\n", 106,
       "Choose one from items:\nIzometrical 1\nKavale      2\nKabine      3\nCentral     4\n"
       "Choose one from items:\nIzometrical 1\nKavale      2\nKabine      3\nCentral     4\n"
       "Runtime error 106 at 0001:0000.\n", ""},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(CommandLineRun, ANamedDisplayThatCannotStartIsAnErrorNotAFallback) {
  RunCase({{"--display", "terminal", "--view", "1"}, "", 1, "",
           "projections: the terminal display needs standard output to be a terminal\n"});
}

}  // namespace
