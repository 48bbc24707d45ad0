// The program's flow in-process: scripted keyboard, in-memory screen.
#include "app/program.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/support/testing.h"

namespace {

// Escape sequences that home the cursor and erase the display, as one ClrScr writes them.
const std::string Clear = "\x1b[H\x1b[2J";
// ShowMenu clears before each showing, so the menu carries its own Clear. RunProgram clears once
// more before the first, hence the Clear + Menu that opens the transcripts.
const std::string Menu =
    Clear +
    "Choose one from items:\n"
    "Izometrical 1\n"
    "Kavale      2\n"
    "Kabine      3\n"
    "Central     4\n";
const std::string Prompt = "Enter coordinates of the centre of designing: ";

// Each test gets a full heap and an empty 640 x 480 screen in memory, so free heap and draw calls
// can be compared exactly.
class Program : public testing::Test {
 protected:
  void SetUp() override {
    HeapReset(DefaultHeapSize);
    SelectMemoryDisplay(640, 480);
  }
  // RunProgram returns with graphics still started, so closing them falls to the test, also
  // between runs in a loop.
  void TearDown() override {
    CloseGraph();
    SelectMemoryDisplay(0, 0);
  }
  // The script is the run's whole input: dialogue lines first, then usually a "k" for WaitForKey.
  int Run(const std::string& keys) {
    ConsoleUseScript(keys);
    return RunProgram();
  }
  // Relies on the caption being drawn last. The central view's caption ends in a separate text, so
  // only that tail comes back.
  static std::string Caption() {
    const auto& log = DrawLog();
    return log.empty() || log.back().kind != DrawCall::TextCall ? "" : log.back().text;
  }
  static int Menus(const std::string& out) {
    int n = 0;
    for (size_t at = out.find(Menu); at != std::string::npos; at = out.find(Menu, at + 1)) ++n;
    return n;
  }
};

// The answer is cast to uint8_t before the range check: 257 - 256 = 1, -252 + 256 = 4, and $101 is
// 257 in hexadecimal, so 1. In "3 x" SkipLine drops the rest of the line.
TEST_F(Program, AnswersSelectByTheirLow8Bits) {
  const struct {
    int choice;
    const char* answer;
  } cases[] = {{1, "257"}, {4, "-252"}, {4, "$4"}, {3, "3 x"}, {2, "+2"}, {1, "$101"}, {3, "  \t3"}};
  for (const auto& c : cases) {
    std::string keys = std::string(c.answer) + "\n";
    // Choice 4 goes on to AskCentre, which would otherwise take the final "k" for a coordinate.
    if (c.choice == 4) keys += "1 2 3\n";
    ASSERT_EQ(0, Run(keys + "k")) << c.answer;
    EXPECT_EQ(c.choice, Choice) << c.answer;
    EXPECT_EQ(1, Menus(ConsoleTranscript())) << c.answer;
    CloseGraph();
  }
}

TEST_F(Program, AnswersOutsideTheMenuBringItBack) {
  // 256 becomes 0 in eight bits, so three answers are refused and the fourth, 2, is taken: four
  // menus.
  EXPECT_EQ(0, Run("0\n5\n256\n2\nk"));
  EXPECT_EQ(4, Menus(ConsoleTranscript()));
  EXPECT_EQ(Clear + Menu + Menu + Menu + Menu, ConsoleTranscript());
  EXPECT_EQ("KAVALE", Caption());
}

// Reading the number passes over blank lines as white space, so they do not count as answers and
// the menu is shown once.
TEST_F(Program, EmptyLinesAtTheMenuAreSkipped) {
  EXPECT_EQ(0, Run("\n\n\n3\nk"));
  EXPECT_EQ(Clear + Menu, ConsoleTranscript());
  EXPECT_EQ("KABINE", Caption());
}

TEST_F(Program, MalformedAnswerStopsWithError106) {
  // 2147483648 is one more than an int32_t holds. The valid "1" on the next line must not rescue
  // the run.
  for (const char* answer : {"2.0", "3x", "x", "$", "2147483648", "+"}) {
    EXPECT_EQ(106, Run(std::string(answer) + "\n1\n")) << answer;
    EXPECT_EQ(Clear + Menu + "Runtime error 106 at 0001:0000.\n", ConsoleTranscript()) << answer;
    EXPECT_TRUE(DrawLog().empty());
    EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
  }
}

TEST_F(Program, EndOfInputStopsWithError106) {
  EXPECT_EQ(106, Run(""));
  EXPECT_EQ(Clear + Menu + "Runtime error 106 at 0001:0000.\n", ConsoleTranscript());
  EXPECT_EQ(106, Run("\n \n"));
  // Two coordinates and then the end of input: the stop names step 0002, the centre, instead of
  // 0001.
  EXPECT_EQ(106, Run("4\n1 2"));
  EXPECT_EQ(Clear + Menu + Prompt + "Runtime error 106 at 0002:0000.\n", ConsoleTranscript());
}

TEST_F(Program, CentreReadsThreeNumbersOverLines) {
  const struct {
    double x, y, z;
    // The fourth number in "1 2 3 4" is dropped by SkipLine. A lone "-." reads as zero; the
    // comparison cannot tell -0.0 from 0.0.
    const char* keys;
  } cases[] = {{10, 20, 30, "10\n20 30\n"}, {1, 2, 3, "1 2 3 4\n"}, {1, 2, 3, "\n1\n\n2\n3\n"},
               {0.5, -0.0, 1e3, ".5 -. 1E+3\n"}};
  for (const auto& c : cases) {
    ASSERT_EQ(0, Run(std::string("4\n") + c.keys + "k")) << c.keys;
    EXPECT_EQ(c.x, Centre.X);
    EXPECT_EQ(c.y, Centre.Y);
    EXPECT_EQ(c.z, Centre.Z);
    EXPECT_EQ(Clear + Menu + Prompt, ConsoleTranscript());
    CloseGraph();
  }
}

TEST_F(Program, MalformedFirstCoordinateStopsAtOnce) {
  // Nothing after the bad token is needed: the stop comes without more input.
  EXPECT_EQ(106, Run("4\n1x"));
  EXPECT_EQ(Clear + Menu + Prompt + "Runtime error 106 at 0002:0000.\n", ConsoleTranscript());
  // 1e999 is well formed but beyond the range of a double, and stops the run like a malformed
  // number.
  EXPECT_EQ(106, Run("4\n1 2 1e999\n"));
}

TEST_F(Program, CentresThatCannotBeDrawnAreAskedAgain) {
  EXPECT_EQ(0, Run("4\n0 0 0\n5 5 -60\n0 0 -30\nk"));
  const std::string out = ConsoleTranscript();
  ASSERT_EQ(0u, out.find(Clear + Menu + Prompt));
  // Two refusals, each one line, each followed by the same prompt.
  size_t at = Clear.size() + Menu.size() + Prompt.size();
  // Typed input is not in the transcript, so a refusal line and the next prompt follow directly;
  // `at` moves past both each time.
  for (int k = 0; k < 2; ++k) {
    const size_t nl = out.find('\n', at);
    ASSERT_NE(std::string::npos, nl);
    EXPECT_NE(std::string::npos, out.substr(at, nl - at).find("another centre"));
    EXPECT_EQ(Prompt, out.substr(nl + 1, Prompt.size()));
    at = nl + 1 + Prompt.size();
  }
  // Nothing follows the third prompt: the accepted centre adds no words.
  EXPECT_EQ(out.size(), at);
  EXPECT_EQ(-30.0, Centre.Z);
  EXPECT_EQ(" 0  0 -30)", Caption());
}

TEST_F(Program, ChoicesOneToThreeLeaveTheCentreZero) {
  ASSERT_EQ(0, Run("1\nk"));
  EXPECT_EQ(0.0, Centre.X);
  EXPECT_EQ(0.0, Centre.Y);
  EXPECT_EQ(0.0, Centre.Z);
  EXPECT_EQ("IZOMETRICAL", Caption());
}

TEST_F(Program, MemoryShortForTheSolid) {
  // The solid is allocated before the menu is shown, so only RunProgram's first Clear precedes the
  // message.
  HeapReset(335);
  EXPECT_EQ(1, Run("1\n"));
  EXPECT_EQ(Clear + "Error: No Memery\n", ConsoleTranscript());
}

TEST_F(Program, GraphicsThatCannotStartEndWithALineOnStandardError) {
  // The screen is too small for graphics to start, which shows only at InitGraph, after the menu
  // has been answered.
  SelectMemoryDisplay(100, 100);
  EXPECT_EQ(1, Run("2\n"));
  EXPECT_EQ(Clear + Menu, ConsoleTranscript());
  const std::string err = ConsoleErrorTranscript();
  EXPECT_EQ(0u, err.find("Graphics error: "));
  EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n'));
  EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
}

TEST_F(Program, EveryAllocationFailingInTurn) {
  // A run takes 13 blocks for the solid, 13 for the work copy of the
  // principal views, then each view's transforms: whatever fails, the run
  // ends as designed and the heap is whole again.
  ASSERT_EQ(0, Run("1\nk"));
  // The undisturbed run gives the number of allocations, and so the last one worth failing.
  const uint32_t blocks = HeapAllocations();
  // Each principal view makes 18 draw calls, so a run that loses all three is 54 short, and one
  // that loses a single view 18.
  const size_t fullCalls = DrawLog().size();
  for (uint32_t nth = 1; nth <= blocks; ++nth) {
    HeapReset(DefaultHeapSize);
    HeapFailAt(nth);
    ConsoleUseScript("1\nk");
    const int code = RunProgram();
    if (nth <= 13) {
      EXPECT_EQ(1, code) << nth;
      EXPECT_NE(std::string::npos, ConsoleTranscript().find("Error: No Memery")) << nth;
    } else {
      EXPECT_EQ(0, code) << nth;
      // Without the work copy the three principal views are left out, else
      // the one view whose transform failed; the frame is always drawn.
      EXPECT_EQ(fullCalls - (nth <= 26 ? 54 : 18), DrawLog().size()) << nth;
      EXPECT_EQ("IZOMETRICAL", Caption()) << nth;
    }
    // Holds on both paths, since RunProgram frees the solid in End and a failed allocation must
    // leave no blocks behind.
    EXPECT_EQ(DefaultHeapSize, HeapFreeTotal()) << nth;
    CloseGraph();
  }
}

}  // namespace
