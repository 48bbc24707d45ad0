// Exploring in-process on the in-memory screen, one key a wait: after each
// key the picture shown is the one that a fresh run with the new view and
// centre draws, as the closed formulas give it; a refused move leaves the
// picture as it was and says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/expected_picture.h"
#include "tests/support/testing.h"

namespace {

using namespace expected_picture;

struct State {
  int choice;
  double x, y, z;
  std::string caption;  // the centre text, for choice 4
  std::string title;
  double angle = 0, ratio = 0;          // for choice 7, the oblique
  std::vector<DrawCall> construction{};  // drawn over a central picture
};

struct ExploreRun {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::vector<State> pictures;
  size_t alerts;
};

const std::string Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C", Left = "\x1b[D";
const std::string PageUp = "\x1b[5~", PageDown = "\x1b[6~", Escape = "\x1b";

class Exploring : public testing::TestWithParam<ExploreRun> {
 protected:
  void SetUp() override {
    HeapReset(DefaultHeapSize);
    SelectMemoryDisplay(640, 480);
  }
  void TearDown() override {
    CloseGraph();
    SelectMemoryDisplay(0, 0);
  }
};

TEST_P(Exploring, EachKeyGivesThePictureOfTheNewState) {
  const ExploreRun& r = GetParam();
  std::vector<std::string> args = {"projections", "--explore"};
  args.insert(args.end(), r.args.begin(), r.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, error)) << error;
  ConsoleUseScript(r.input);
  ASSERT_EQ(0, RunProgram(line));

  const std::vector<ShownPicture>& shown = MemoryShownPictures();
  ASSERT_EQ(r.pictures.size(), shown.size());
  for (size_t k = 0; k < shown.size(); ++k) {
    const State& s = r.pictures[k];
    SCOPED_TRACE("picture " + std::to_string(k + 1) + ": " + s.title);
    std::vector<DrawCall> expected = ExpectedPicture(s.choice, s.x, s.y, s.z, s.angle, s.ratio);
    expected.insert(expected.begin() + ConstructionAt, s.construction.begin(), s.construction.end());
    for (const DrawCall& c : Caption(s.choice, s.caption)) expected.push_back(c);
    EXPECT_EQ(expected, shown[k].calls);
    EXPECT_EQ(s.title, shown[k].title);
  }
  EXPECT_EQ(r.alerts, MemoryAlerts().size());
  EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
}

const State Start{4, 150, 150, 120, "150 150 120)", "projections: central (150, 150, 120)"};

INSTANTIATE_TEST_SUITE_P(
    Keys, Exploring,
    testing::Values(
        ExploreRun{"EveryMoveAndView",
                   {},
                   "4\n150 150 120\n" + Right + Up + PageUp + "1" + "4" + Left + Down + PageDown + "2" + "3" + "q",
                   {Start,
                    {4, 160, 150, 120, "160 150 120)", "projections: central (160, 150, 120)"},
                    {4, 160, 160, 120, "160 160 120)", "projections: central (160, 160, 120)"},
                    {4, 160, 160, 130, "160 160 130)", "projections: central (160, 160, 130)"},
                    {1, 0, 0, 0, "", "projections: isometric"},
                    {4, 160, 160, 130, "160 160 130)", "projections: central (160, 160, 130)"},
                    {4, 150, 160, 130, "150 160 130)", "projections: central (150, 160, 130)"},
                    {4, 150, 150, 130, "150 150 130)", "projections: central (150, 150, 130)"},
                    Start,
                    {2, 0, 0, 0, "", "projections: cavalier"},
                    {3, 0, 0, 0, "", "projections: cabinet"}},
                   0},
        ExploreRun{"KeyFourWithoutACentreTakesTheDefault",
                   {"--view", "cabinet"},
                   "4" + Down + Escape,
                   {{3, 0, 0, 0, "", "projections: cabinet"},
                    Start,
                    {4, 150, 140, 120, "150 140 120)", "projections: central (150, 140, 120)"}},
                   0},
        ExploreRun{"AMoveFromAnotherViewShowsTheCentralOne",
                   {"--view", "1", "--centre", "10,20,30"},
                   Right + "q",
                   {{1, 0, 0, 0, "", "projections: isometric"},
                    {4, 20, 20, 30, "20 20 30)", "projections: central (20, 20, 30)"}},
                   0},
        // Z = 0 divides by zero and Z = -60 puts a corner at infinity: the
        // picture stays and each refusal is said; the moves that can be
        // made still are.
        ExploreRun{"RefusedMovesAreNotMade",
                   {"--centre", "0,0,10"},
                   PageDown + PageDown + Right + "q",
                   {{4, 0, 0, 10, " 0  0 10)", "projections: central (0, 0, 10)"},
                    {4, 10, 0, 10, "10  0 10)", "projections: central (10, 0, 10)"}},
                   2},
        ExploreRun{"ACornerAtInfinityIsRefused",
                   {"--centre", "0,0,-50"},
                   PageDown + "q",
                   {{4, 0, 0, -50, " 0  0 -50)", "projections: central (0, 0, -50)"}},
                   1},
        // Other keys and sequences are ignored, and so is 6 without an
        // oblique to go back to; the end of input ends.
        ExploreRun{"OtherKeysAreIgnored",
                   {"--view", "2"},
                   "x\n\x1b[1~\x1b[?62;4c76",
                   {{2, 0, 0, 0, "", "projections: cavalier"}},
                   0},
        // The oblique first; 5 the dimetric, 6 the oblique again; c while
        // another view shows changes nothing to see until 4 shows the
        // central view, with its construction; c again takes it away.
        ExploreRun{"TheNewViewsAndTheConstruction",
                   {"--oblique", "30,0.5", "--centre", "150,150,120"},
                   "56c4c2q",
                   {{7, 0, 0, 0, "", "projections: oblique at 30 degrees, ratio 0.5", 30, 0.5},
                    {6, 0, 0, 0, "", "projections: dimetric"},
                    {7, 0, 0, 0, "", "projections: oblique at 30 degrees, ratio 0.5", 30, 0.5},
                    {4, 150, 150, 120, "150 150 120)", "projections: central (150, 150, 120)", 0, 0,
                     ConstructionFrom150_150_120()},
                    Start,
                    {2, 0, 0, 0, "", "projections: cavalier"}},
                   0},
        // The oblique of the cavalier view is the cavalier view, and 6 goes
        // back to it.
        ExploreRun{"TheCavaliersOwnOblique",
                   {"--oblique", "45,1"},
                   "36",
                   {{2, 0, 0, 0, "", "projections: cavalier"},
                    {3, 0, 0, 0, "", "projections: cabinet"},
                    {2, 0, 0, 0, "", "projections: cavalier"}},
                   0},
        // The construction holds whenever the central view shows, and a move
        // keeps it; the menu's answer 4 starts with it.
        ExploreRun{"TheConstructionHolds",
                   {"--construction"},
                   "4\n30 50 100\n" "1" "4" + PageUp + PageDown + "q",
                   {{4, 30, 50, 100, "30 50 100)", "projections: central (30, 50, 100)", 0, 0,
                     ConstructionFrom30_50_100()},
                    {1, 0, 0, 0, "", "projections: isometric"},
                    {4, 30, 50, 100, "30 50 100)", "projections: central (30, 50, 100)", 0, 0,
                     ConstructionFrom30_50_100()},
                    {4, 30, 50, 110, "30 50 110)", "projections: central (30, 50, 110)", 0, 0,
                     ConstructionFrom30_50_110()},
                    {4, 30, 50, 100, "30 50 100)", "projections: central (30, 50, 100)", 0, 0,
                     ConstructionFrom30_50_100()}},
                   0},
        // From a centre level with the solid the construction is left out
        // and said: at the start, again when c asks for it anew and when
        // 4 shows the central view again, but not for a move to another
        // such centre.
        ExploreRun{"LevelCentresLeaveTheConstructionOut",
                   {"--centre", "0,0,-30", "--construction"},
                   "cc" + PageUp + "14" + PageUp + PageUp + PageUp + "q",
                   {{4, 0, 0, -30, " 0  0 -30)", "projections: central (0, 0, -30)"},
                    {4, 0, 0, -30, " 0  0 -30)", "projections: central (0, 0, -30)"},
                    {4, 0, 0, -30, " 0  0 -30)", "projections: central (0, 0, -30)"},
                    {4, 0, 0, -20, " 0  0 -20)", "projections: central (0, 0, -20)"},
                    {1, 0, 0, 0, "", "projections: isometric"},
                    {4, 0, 0, -20, " 0  0 -20)", "projections: central (0, 0, -20)"},
                    {4, 0, 0, -10, " 0  0 -10)", "projections: central (0, 0, -10)"}},
                   5}),
    [](const testing::TestParamInfo<ExploreRun>& info) { return std::string(info.param.name); });

TEST(ExploringAlert, SaysWhichCentreWasRefusedAndWhy) {
  HeapReset(DefaultHeapSize);
  SelectMemoryDisplay(640, 480);
  CommandLine line;
  line.explore = true;
  line.view = 4;
  line.haveCentre = true;
  line.centre = CentrePoint{0, 0, 10};
  ConsoleUseScript(PageDown + "q");
  ASSERT_EQ(0, RunProgram(line));
  ASSERT_EQ(1u, MemoryAlerts().size());
  EXPECT_EQ("not moved to (0, 0, 0): Z must not be 0: the projection would divide by it.", MemoryAlerts()[0]);
  CloseGraph();
  SelectMemoryDisplay(0, 0);
}

// Exploring, the construction left out is said through the display alone.
TEST(ExploringAlert, SaysTheConstructionIsLeftOutThroughTheDisplay) {
  HeapReset(DefaultHeapSize);
  SelectMemoryDisplay(640, 480);
  CommandLine line;
  line.explore = true;
  line.view = 4;
  line.haveCentre = true;
  line.centre = CentrePoint{10, 10, -30};
  line.construction = true;
  ConsoleUseScript("q");
  ASSERT_EQ(0, RunProgram(line));
  ASSERT_EQ(1u, MemoryAlerts().size());
  EXPECT_EQ("the construction is not drawn from a centre level with the solid", MemoryAlerts()[0]);
  EXPECT_EQ("", ConsoleErrorTranscript());
  CloseGraph();
  SelectMemoryDisplay(0, 0);
}

// The pictures that the program shows for `args` and the keys of `input`,
// in-process on the in-memory screen, with its alerts and what it wrote on
// standard error.
struct Shown {
  std::vector<ShownPicture> pictures;
  std::vector<std::string> alerts;
  std::string errors;
};

Shown RunWith(std::vector<std::string> args, const std::string& input) {
  HeapReset(DefaultHeapSize);
  SelectMemoryDisplay(640, 480);
  args.insert(args.begin(), "projections");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  CommandLine line;
  std::string error;
  EXPECT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, error)) << error;
  ConsoleUseScript(input);
  EXPECT_EQ(0, RunProgram(line));
  Shown shown{MemoryShownPictures(), MemoryAlerts(), ConsoleErrorTranscript()};
  CloseGraph();
  SelectMemoryDisplay(0, 0);
  EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
  return shown;
}

size_t Count(const std::vector<DrawCall>& calls, LinePattern pattern) {
  size_t n = 0;
  for (const DrawCall& c : calls) n += c.kind == DrawCall::LineCall && c.pattern == pattern;
  return n;
}

TEST(ExploringHiddenEdges, KeyHCyclesShowDashedHide) {
  // Each picture is the one a fresh run with that mode draws. The isometric
  // with show: 54 + 18 edges and 10 lines of the frame, all solid; dashed:
  // ZY and XZ each dash two edges, the isometric 3, 4, 14, 15 whole and a
  // part each of 12 and 18 (12 without its covered part, 18 with its
  // visible one); hide: those dashes gone, 18's visible part kept.
  const Shown explored = RunWith({"--explore", "--view", "isometric"}, "hhhq");
  ASSERT_EQ(4u, explored.pictures.size());
  const char* const modes[] = {"show", "dashed", "hide", "show"};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(modes[k]);
    const Shown fresh = RunWith({"--view", "isometric", "--hidden", modes[k]}, "");
    ASSERT_EQ(1u, fresh.pictures.size());
    EXPECT_EQ(fresh.pictures[0].calls, explored.pictures[k].calls);
    EXPECT_EQ("projections: isometric", explored.pictures[k].title);
  }
  const std::vector<DrawCall>& show = explored.pictures[0].calls;
  const std::vector<DrawCall>& dashed = explored.pictures[1].calls;
  const std::vector<DrawCall>& hide = explored.pictures[2].calls;
  EXPECT_EQ(82u, Count(show, LinePattern::Solid));
  EXPECT_EQ(0u, Count(show, LinePattern::Dashed));
  EXPECT_EQ(10u, Count(dashed, LinePattern::Dashed));
  // Six edges no longer solid whole, but 18's visible part solid.
  EXPECT_EQ(82u - 4 - 6 + 1, Count(dashed, LinePattern::Solid));
  EXPECT_EQ(0u, Count(hide, LinePattern::Dashed));
  EXPECT_EQ(82u - 4 - 6 + 1, Count(hide, LinePattern::Solid));
  EXPECT_EQ(show, explored.pictures[3].calls);
  EXPECT_TRUE(explored.alerts.empty());
}

TEST(ExploringHiddenEdges, ACentreLevelWithTheSolidIsSaidEachTimeItIsReached) {
  // Dashed from (10, 10, -20): said at the start; not again for the move to
  // -30, still level; view 1 and back to 4 reach it anew; h to hide and to
  // show keep silent, h to dashed says it again. Nothing on standard error.
  const Shown explored = RunWith({"--explore", "--hidden", "dashed", "--centre", "10,10,-20"}, PageDown + "14hhhq");
  ASSERT_EQ(7u, explored.pictures.size());
  EXPECT_EQ(std::vector<std::string>(3, "hidden edges are not shown from a centre level with the solid"),
            explored.alerts);
  EXPECT_EQ("", explored.errors);
  // The central view is drawn with every edge; the principal views still
  // dash theirs.
  const Shown fresh = RunWith({"--hidden", "dashed", "--centre", "10,10,-30"}, "");
  EXPECT_EQ(fresh.pictures[0].calls, explored.pictures[1].calls);
  EXPECT_EQ(4u, Count(fresh.pictures[0].calls, LinePattern::Dashed));
  // Show says nothing, until h asks for dashes.
  EXPECT_TRUE(RunWith({"--explore", "--centre", "10,10,-20"}, "q").alerts.empty());
  EXPECT_EQ(1u, RunWith({"--explore", "--centre", "10,10,-20"}, "hq").alerts.size());
}

TEST(HiddenEdges, ACentreLevelWithTheSolidIsSaidOnceOnStandardError) {
  const std::string line = "projections: hidden edges are not shown from a centre level with the solid\n";
  const Shown shown = RunWith({"--hidden", "hide", "--centre", "10,10,-30"}, "");
  EXPECT_EQ(line, shown.errors);
  EXPECT_TRUE(shown.alerts.empty());
  EXPECT_EQ("", RunWith({"--centre", "10,10,-30"}, "").errors);
  EXPECT_EQ("", RunWith({"--hidden", "dashed", "--centre", "150,150,120"}, "").errors);
  // The dialogue's centre, too.
  EXPECT_EQ(line, RunWith({"--hidden", "dashed"}, "4\n10 10 -30\n").errors);
}

}  // namespace
