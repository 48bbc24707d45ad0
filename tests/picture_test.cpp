// The whole picture on a 640 x 480 in-memory screen, for each menu choice:
// every Line and OutTextXY call in order, with the screen positions worked
// out from the closed formulas of each view (tests/expected_picture.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "model/model.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/expected_picture.h"
#include "tests/support/testing.h"

namespace {

using namespace expected_picture;

// The centre stands twice, as text in answers and as numbers in cx, cy and cz, because the test
// does not parse the answers: change one and the other must follow.
struct PictureRun {
  const char* name;
  const char* answers;
  int choice;
  double cx, cy, cz;
  // Read for choice 4 only, where an empty list makes at(0) throw. It holds the text after
  // "CENTRAL (": each coordinate padded to at least two places, so 0 0 -30 reads " 0  0 -30)",
  // -7.5 reads -8 and 1e6 reads 10000.
  std::vector<std::string> caption;  // with the positions below
};

class WholePicture : public testing::TestWithParam<PictureRun> {
 protected:
  // A full heap before each run gives the free total at the end of the test a known value to
  // return to.
  void SetUp() override { HeapReset(DefaultHeapSize); }
  void TearDown() override {
    // This also runs after a failed ASSERT, so a broken run does not leave its display selected
    // for the next test.
    CloseGraph();
    SelectMemoryDisplay(0, 0);
  }
};

TEST_P(WholePicture, IsEveryCallInOrder) {
  const PictureRun& r = GetParam();
  // The trailing k is the key pressed once the dialogue is over: choice 1 is fed "1\nk".
  ConsoleUseScript(std::string(r.answers) + "k");
  SelectMemoryDisplay(640, 480);
  ASSERT_EQ(0, RunProgram());
  // Angle and ratio are left to their defaults, as no menu choice tested here is the general
  // oblique view.
  std::vector<DrawCall> expected = ExpectedPicture(r.choice, r.cx, r.cy, r.cz);
  // Captions are appended last, so the log must end with them.
  if (r.choice == 1) expected.push_back(T(539, 472, "IZOMETRICAL"));
  if (r.choice == 2) expected.push_back(T(569, 472, "KAVALE"));
  if (r.choice == 3) expected.push_back(T(569, 472, "KABINE"));
  if (r.choice == 4) {
    expected.push_back(T(439, 472, "CENTRAL ("));
    // 511 is 439 + 72: the coordinates start 8 pixels on for each of the nine characters of
    // "CENTRAL (".
    expected.push_back(T(511, 472, r.caption.at(0)));
  }
  const std::vector<DrawCall>& log = DrawLog();
  // Stops the test on a different count, so that log[k] below cannot run past the end of the log.
  ASSERT_EQ(expected.size(), log.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(expected[k], log[k]) << "call " << k + 1;
  // Checked before TearDown closes the graph, so the program itself must have given back all it
  // took.
  EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
}

INSTANTIATE_TEST_SUITE_P(Choices, WholePicture,
                         testing::Values(PictureRun{"Isometric", "1\n", 1, 0, 0, 0, {}},
                                         PictureRun{"Cavalier", "2\n", 2, 0, 0, 0, {}},
                                         PictureRun{"Cabinet", "3\n", 3, 0, 0, 0, {}},
                                         PictureRun{"Central", "4\n100 -50 20\n", 4, 100, -50, 20, {"100 -50 20)"}},
                                         PictureRun{"CentralNear", "4\n10 20 30\n", 4, 10, 20, 30, {"10 20 30)"}},
                                         PictureRun{"CentralNegativeZ", "4\n0 0 -30\n", 4, 0, 0, -30, {" 0  0 -30)"}},
                                         PictureRun{"CentralOffAxis", "4\n-7.5 3 -45\n", 4, -7.5, 3, -45, {"-8  3 -45)"}},
                                         PictureRun{"CentralFar", "4\n0 0 1e6\n", 4, 0, 0, 1e6, {" 0  0 10000)"}}),
                         [](const testing::TestParamInfo<PictureRun>& info) { return std::string(info.param.name); });

// Views that only the command line names, and the construction: every call
// in order, the pictorial view's from its closed formula, the construction's
// as worked by hand.
struct LinePicture {
  const char* name;
  std::vector<std::string> args;
  const char* answers;  // for the menu, when no view is given
  // Not always the number typed: --view 5 is compared with choice 6, and --oblique 45,1 with
  // choice 2, the cavalier.
  int choice;           // of ExpectedPicture
  // Angle and ratio count for choice 7; the other rows leave them 0, even where --oblique gave
  // values.
  double cx, cy, cz, angle, ratio;
  // Empty where no construction may appear; the size check then fails on even one extra call.
  std::vector<DrawCall> construction;
  std::vector<DrawCall> caption;
};

class CommandLinePicture : public testing::TestWithParam<LinePicture> {
 protected:
  void SetUp() override { HeapReset(DefaultHeapSize); }
  void TearDown() override {
    CloseGraph();
    SelectMemoryDisplay(0, 0);
  }
};

TEST_P(CommandLinePicture, IsEveryCallInOrder) {
  const LinePicture& r = GetParam();
  std::vector<std::string> args = {"projections"};
  args.insert(args.end(), r.args.begin(), r.args.end());
  // The pointers lead into the strings of args, so args must be complete before this loop and stay
  // unchanged until parsing ends: growing it could move the strings.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, error)) << error;
  // With a view and centre on the command line answers is empty and the script is the key alone;
  // --view central without a centre still asks for one, so its row supplies "150 150 120\n".
  ConsoleUseScript(std::string(r.answers) + "k");
  SelectMemoryDisplay(640, 480);
  ASSERT_EQ(0, RunProgram(line));
  std::vector<DrawCall> expected = ExpectedPicture(r.choice, r.cx, r.cy, r.cz, r.angle, r.ratio);
  // The construction goes in at a fixed index, among the picture's calls and not after them.
  // Inserting before the caption is appended or after gives the same order, but an index past the
  // end of expected would be undefined.
  expected.insert(expected.begin() + ConstructionAt, r.construction.begin(), r.construction.end());
  expected.insert(expected.end(), r.caption.begin(), r.caption.end());
  const std::vector<DrawCall>& log = DrawLog();
  ASSERT_EQ(expected.size(), log.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(expected[k], log[k]) << "call " << k + 1;
  // An option that has no effect, such as --construction with menu choice 1, must be passed over
  // in silence.
  EXPECT_EQ("", ConsoleErrorTranscript());
  EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
}

// The oblique rows show that the parsed values choose the picture and its caption, not their
// spelling: "45.0,.5" gives KABINE. The construction rows vary the order of the options and where
// the centre comes from.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLinePicture,
    testing::Values(
        LinePicture{"Dimetric", {"--view", "dimetric"}, "", 6, 0, 0, 0, 0, 0, {}, {T(539, 472, "DIMETRIC")}},
        LinePicture{"DimetricAs5", {"--view", "5"}, "", 6, 0, 0, 0, 0, 0, {}, {T(539, 472, "DIMETRIC")}},
        LinePicture{"Oblique30", {"--oblique", "30,0.5"}, "", 7, 0, 0, 0, 30, 0.5, {}, {T(569, 472, "OBLIQUE")}},
        LinePicture{"ObliqueBackwards", {"--oblique", "-135,2"}, "", 7, 0, 0, 0, -135, 2, {}, {T(569, 472, "OBLIQUE")}},
        LinePicture{"ObliqueOfTheCavalier", {"--oblique", "45,1"}, "", 2, 0, 0, 0, 0, 0, {}, {T(569, 472, "KAVALE")}},
        LinePicture{"ObliqueOfTheCabinet", {"--oblique", "45.0,.5"}, "", 3, 0, 0, 0, 0, 0, {}, {T(569, 472, "KABINE")}},
        LinePicture{"ConstructionInside",
                    {"--centre", "30,50,100", "--construction"},
                    "",
                    4,
                    30,
                    50,
                    100,
                    0,
                    0,
                    ConstructionFrom30_50_100(),
                    {T(439, 472, "CENTRAL ("), T(511, 472, "30 50 100)")}},
        LinePicture{"ConstructionOutside",
                    {"--construction", "--view", "central"},
                    "150 150 120\n",
                    4,
                    150,
                    150,
                    120,
                    0,
                    0,
                    ConstructionFrom150_150_120(),
                    {T(439, 472, "CENTRAL ("), T(511, 472, "150 150 120)")}},
        // The menu: drawn when the answer is 4, and only then.
        LinePicture{"ConstructionAfterTheMenu",
                    {"--construction"},
                    "4\n30 50 100\n",
                    4,
                    30,
                    50,
                    100,
                    0,
                    0,
                    ConstructionFrom30_50_100(),
                    {T(439, 472, "CENTRAL ("), T(511, 472, "30 50 100)")}},
        LinePicture{"NoConstructionAfterTheMenusOne",
                    {"--construction"},
                    "1\n",
                    1,
                    0,
                    0,
                    0,
                    0,
                    0,
                    {},
                    {T(539, 472, "IZOMETRICAL")}}),
    [](const testing::TestParamInfo<LinePicture>& info) { return std::string(info.param.name); });

// From a centre level with the solid the picture is the plain central one,
// and one line on standard error says why the construction is not there.
using LevelCentre = CommandLinePicture;

// The alias gives this test a suite name of its own with the same set-up. It is a plain TEST_F, so
// GetParam must not be called here.
TEST_F(LevelCentre, LeavesOutTheConstructionAndSaysSoOnce) {
  // The fields are filled in directly, without the parser, so this covers only what RunProgram
  // does with them.
  CommandLine line;
  line.view = 4;
  line.haveCentre = true;
  line.centre = CentrePoint{0, 0, -30};
  line.construction = true;
  // View and centre are both set, so no answers are needed before the key.
  ConsoleUseScript("k");
  SelectMemoryDisplay(640, 480);
  ASSERT_EQ(0, RunProgram(line));
  // Nothing is inserted at ConstructionAt: a single dotted line or circle in the log would make
  // the vectors differ.
  std::vector<DrawCall> expected = ExpectedPicture(4, 0, 0, -30);
  for (const DrawCall& c : Caption(4, " 0  0 -30)")) expected.push_back(c);
  EXPECT_EQ(expected, DrawLog());
  // The whole transcript is compared, so the same message said twice would fail.
  EXPECT_EQ("projections: the construction is not drawn from a centre level with the solid\n",
            ConsoleErrorTranscript());
}

}  // namespace
