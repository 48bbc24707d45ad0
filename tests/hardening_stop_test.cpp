// The real program ended at every point of a run: the end of input, Ctrl-C
// and the terminal hung up at each read of the dialogue and in the key
// wait; the terminal resized while the picture is shown; the answers on a
// pipe. Each must end as designed, at once, and leave the terminal in the
// modes it had.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/pty.h"

namespace {

const std::string Program = PROJECTIONS_BINARY;
constexpr int Columns = 200, Rows = 80;  // room for a braille picture of 398 x 316
constexpr int Patience = 20000;           // ms; generous for the sanitizer build
constexpr int Settle = 150;               // ms of quiet that tells the program waits

const std::string MenuEnd = "Central     4";
const std::string Prompt = "Enter coordinates of the centre of designing: ";
const std::string Refusal = "Please enter another centre.";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Waits until the picture is on the terminal and the program waits for the key.
bool WaitForPicture(Child& c, size_t from) { return WaitForPicture(c, from, Settle, Patience); }

// The points of one run at which the program waits: what it must show
// before, and what is typed to go on to the next.
enum class Point { FirstMenu, MenuAgain, CentrePrompt, PromptAgain, AfterOneCoordinate, HalfALine, KeyWait };

struct PointCase {
  const char* name;
  Point point;
  int stopStep;  // the step in the stop line for an end of input: 1 menu, 2 centre, 0 none
};

const PointCase Points[] = {
    {"FirstMenu", Point::FirstMenu, 1},
    {"MenuShownAgain", Point::MenuAgain, 1},
    {"CentrePrompt", Point::CentrePrompt, 2},
    {"PromptAfterARefusedCentre", Point::PromptAgain, 2},
    {"AfterTheFirstCoordinate", Point::AfterOneCoordinate, 2},
    {"HalfWayThroughALine", Point::HalfALine, 2},
    {"KeyWait", Point::KeyWait, 0},
};

// Brings a fresh run to `p` by the answers 0, 4, 0 0 0, 1, 2 3.
void GoTo(Child& c, Point p) {
  ASSERT_TRUE(StartOnTerminal(c, {Program}, Columns, Rows));
  ASSERT_TRUE(WaitForText(c, MenuEnd, 0, Patience)) << Visible(c.shown);
  ASSERT_TRUE(WaitQuiet(c, Settle, Patience));
  if (p == Point::FirstMenu) return;
  Type(c, "0\n");
  for (int k = 0; k < Patience / 50 && Count(c.shown, MenuEnd) < 2; ++k) Pump(c, 50);
  ASSERT_EQ(2u, Count(c.shown, MenuEnd)) << Visible(c.shown);
  ASSERT_TRUE(WaitQuiet(c, Settle, Patience));
  if (p == Point::MenuAgain) return;
  Type(c, "4\n");
  ASSERT_TRUE(WaitForText(c, Prompt, 0, Patience)) << Visible(c.shown);
  ASSERT_TRUE(WaitQuiet(c, Settle, Patience));
  if (p == Point::CentrePrompt) return;
  const size_t first = c.shown.find(Prompt) + Prompt.size();
  Type(c, "0 0 0\n");
  ASSERT_TRUE(WaitForText(c, Refusal, first, Patience)) << Visible(c.shown);
  ASSERT_TRUE(WaitForText(c, Prompt, c.shown.find(Refusal, first), Patience)) << Visible(c.shown);
  ASSERT_TRUE(WaitQuiet(c, Settle, Patience));
  if (p == Point::PromptAgain) return;
  Type(c, "1\n");
  ASSERT_TRUE(WaitForText(c, "1\r\n", first, Patience)) << Visible(c.shown);
  ASSERT_TRUE(WaitQuiet(c, Settle, Patience));
  if (p == Point::AfterOneCoordinate) return;
  Type(c, "2 ");
  ASSERT_TRUE(WaitForText(c, "1\r\n2 ", first, Patience)) << Visible(c.shown);
  ASSERT_TRUE(WaitQuiet(c, Settle, Patience));
  if (p == Point::HalfALine) return;
  const size_t before = c.shown.size();
  Type(c, "3\n");
  ASSERT_TRUE(WaitForPicture(c, before)) << "no picture came; the program showed: " << Visible(c.shown.substr(before));
}

void ExpectModesAsBefore(const Child& c) {
  termios now;
  ASSERT_TRUE(TerminalModes(c, now));
  EXPECT_TRUE(SameModes(c.startModes, now)) << "the terminal's modes were left changed";
}

class EveryPoint : public testing::TestWithParam<PointCase> {};

TEST_P(EveryPoint, EndOfInputStopsTheDialogueWith106AndIsAKeyInTheWait) {
  const PointCase& p = GetParam();
  Child c;
  GoTo(c, p.point);
  if (HasFatalFailure()) return;
  const size_t before = c.shown.size();
  // Ctrl-D hands over half a line as it stands; a second one is the end.
  Type(c, p.point == Point::HalfALine ? "\x04\x04" : "\x04");
  ASSERT_TRUE(WaitEnd(c, Patience)) << "the program went on waiting";
  const std::string tail = c.shown.substr(before);
  if (p.stopStep == 0) {
    EXPECT_EQ(0, ExitCode(c)) << DescribeEnd(c);
    EXPECT_EQ(std::string::npos, tail.find("Runtime error")) << Visible(tail);
  } else {
    EXPECT_EQ(106, ExitCode(c)) << DescribeEnd(c);
    const std::string stop = "Runtime error 106 at 000" + std::to_string(p.stopStep) + ":0000.\r\n";
    EXPECT_NE(std::string::npos, tail.find(stop)) << Visible(tail);
  }
  ExpectModesAsBefore(c);
}

TEST_P(EveryPoint, CtrlCEndsWith255AtOnce) {
  const PointCase& p = GetParam();
  Child c;
  GoTo(c, p.point);
  if (HasFatalFailure()) return;
  const size_t before = c.shown.size();
  Type(c, "\x03");
  ASSERT_TRUE(WaitEnd(c, Patience)) << "the program went on waiting";
  EXPECT_EQ(255, ExitCode(c)) << DescribeEnd(c);
  EXPECT_EQ(std::string::npos, c.shown.find("Runtime error", before)) << Visible(c.shown.substr(before));
  ExpectModesAsBefore(c);
}

TEST_P(EveryPoint, ATerminalThatGoesAwayEndsTheProgramByItsHangUp) {
  const PointCase& p = GetParam();
  Child c;
  GoTo(c, p.point);
  if (HasFatalFailure()) return;
  HangUp(c);
  ASSERT_TRUE(WaitEnd(c, Patience)) << "the program went on without its terminal";
  EXPECT_EQ(128 + SIGHUP, ExitCode(c)) << DescribeEnd(c);
}

INSTANTIATE_TEST_SUITE_P(Run, EveryPoint, testing::ValuesIn(Points),
                         [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

// --- The terminal resized while the picture is shown -------------------------

struct ResizeCase {
  const char* name;
  std::vector<std::pair<int, int>> sizes;  // columns x rows, one after the other
  const char* key;                         // what ends the wait
  int exitCode;
};

const ResizeCase Resizes[] = {
    {"LargerThenBack", {{240, 100}, {Columns, Rows}}, "q", 0},
    {"SmallerThanThePicture", {{60, 20}, {Columns, Rows}}, "q", 0},
    {"DownToOneCell", {{1, 1}, {2, 2}}, "q", 0},
    {"ToNothingAtAll", {{0, 0}}, "q", 0},
    {"ManyTimesThenCtrlC", {{100, 40}, {150, 60}, {30, 10}, {250, 90}, {10, 3}, {Columns, Rows}}, "\x03", 255},
};

class ResizedWhileShown : public testing::TestWithParam<ResizeCase> {};

TEST_P(ResizedWhileShown, ThePictureComesAgainAndTheKeyStillEndsIt) {
  const ResizeCase& r = GetParam();
  Child c;
  ASSERT_TRUE(StartOnTerminal(c, {Program}, Columns, Rows));
  ASSERT_TRUE(WaitForText(c, MenuEnd, 0, Patience));
  size_t before = c.shown.size();
  Type(c, "2\n");
  ASSERT_TRUE(WaitForPicture(c, before)) << Visible(c.shown.substr(before));
  for (const auto& [columns, rows] : r.sizes) {
    before = c.shown.size();
    Resize(c, columns, rows);
    Pump(c, 100);
    ASSERT_TRUE(WaitQuiet(c, Settle, Patience));
    // Written again, cut to what the terminal holds; from 60 x 20 cells on
    // that part holds lines of the top-left view.
    if (columns >= 1 && rows >= 1) {
      EXPECT_LT(before, c.shown.size()) << "nothing written after the resize to " << columns << " x " << rows;
    }
    if (columns >= 60 && rows >= 20) {
      EXPECT_TRUE(HasBraille(c.shown, before)) << "no picture after the resize to " << columns << " x " << rows;
    }
  }
  Type(c, r.key);
  ASSERT_TRUE(WaitEnd(c, Patience)) << "the program went on waiting";
  EXPECT_EQ(r.exitCode, ExitCode(c)) << DescribeEnd(c);
  ExpectModesAsBefore(c);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizedWhileShown, testing::ValuesIn(Resizes),
                         [](const testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

TEST(ResizedWhileShown, AtTheMenuTheDialogueGoesOnUndisturbed) {
  Child c;
  ASSERT_TRUE(StartOnTerminal(c, {Program}, Columns, Rows));
  ASSERT_TRUE(WaitForText(c, MenuEnd, 0, Patience));
  ASSERT_TRUE(WaitQuiet(c, Settle, Patience));
  const size_t before = c.shown.size();
  Resize(c, 120, 50);
  EXPECT_TRUE(WaitQuiet(c, 300, Patience));
  EXPECT_EQ(before, c.shown.size()) << Visible(c.shown.substr(before));
  Type(c, "3\n");
  ASSERT_TRUE(WaitForPicture(c, before));
  Type(c, " ");
  ASSERT_TRUE(WaitEnd(c, Patience));
  EXPECT_EQ(0, ExitCode(c)) << DescribeEnd(c);
  ExpectModesAsBefore(c);
}

// --- The answers on a pipe, the picture on the terminal --------------------------

TEST(PipedAnswers, ThePictureIsShownAndTheEndOfInputEndsTheWait) {
  // As in "echo 1 | projections" typed in a terminal.
  const std::string answers = "1\n";
  Child c;
  ASSERT_TRUE(StartOnTerminal(c, {Program}, Columns, Rows, &answers));
  ASSERT_TRUE(WaitEnd(c, Patience)) << "the program waited for a key that cannot come";
  EXPECT_EQ(0, ExitCode(c)) << DescribeEnd(c);
  EXPECT_TRUE(HasBraille(c.shown, 0)) << Visible(c.shown);
  ExpectModesAsBefore(c);
}

// --- The end of input after every byte of the answers -----------------------------

TEST(EndOfInputAfterEveryByte, EndsAsTheAnswersSoFarSay) {
  // The answers: the menu twice (0 brings it back), the central view, a
  // refused centre and an accepted one. Cut after byte n, the dialogue
  // stops with 106 at the menu until the answer 4 is whole, at the centre
  // until the last coordinate is, and after that reaches graphics, which
  // cannot start on pipes (exit code 1).
  const std::string answers = "0\n4\n0 0 0\n1 2 3\n";
  const size_t choiceWhole = answers.find("4") + 1;
  const size_t centreWhole = answers.rfind("3") + 1;
  for (size_t n = 0; n <= answers.size(); ++n) {
    SCOPED_TRACE("input cut after " + std::to_string(n) + " bytes: \"" + Visible(answers.substr(0, n)) + "\"");
    Child c;
    ASSERT_TRUE(StartOnPipes(c, {Program}, answers.substr(0, n)));
    ASSERT_TRUE(WaitEnd(c, Patience)) << "the program did not end";
    if (n < choiceWhole) {
      EXPECT_EQ(106, ExitCode(c)) << DescribeEnd(c);
      EXPECT_NE(std::string::npos, c.shown.find("Runtime error 106 at 0001:0000.\n")) << Visible(c.shown);
    } else if (n < centreWhole) {
      EXPECT_EQ(106, ExitCode(c)) << DescribeEnd(c);
      EXPECT_NE(std::string::npos, c.shown.find("Runtime error 106 at 0002:0000.\n")) << Visible(c.shown);
    } else {
      EXPECT_EQ(1, ExitCode(c)) << DescribeEnd(c);
      EXPECT_EQ(std::string::npos, c.shown.find("Runtime error")) << Visible(c.shown);
      EXPECT_NE(std::string::npos, c.shown.find("Graphics error")) << Visible(c.shown);
    }
  }
}

}  // namespace
