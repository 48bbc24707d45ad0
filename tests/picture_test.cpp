// The whole picture on a 640 x 480 in-memory screen, for each menu choice:
// every Line and OutTextXY call in order, with the screen positions worked
// out from the closed formulas of each view (tests/expected_picture.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/program.h"
#include "model/model.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/expected_picture.h"
#include "tests/support/testing.h"

namespace {

using namespace expected_picture;

struct PictureRun {
  const char* name;
  const char* answers;
  int choice;
  double cx, cy, cz;
  std::vector<std::string> caption;  // with the positions below
};

class WholePicture : public testing::TestWithParam<PictureRun> {
 protected:
  void SetUp() override { HeapReset(DefaultHeapSize); }
  void TearDown() override {
    CloseGraph();
    SelectMemoryDisplay(0, 0);
  }
};

TEST_P(WholePicture, IsEveryCallInOrder) {
  const PictureRun& r = GetParam();
  ConsoleUseScript(std::string(r.answers) + "k");
  SelectMemoryDisplay(640, 480);
  ASSERT_EQ(0, RunProgram());
  std::vector<DrawCall> expected = ExpectedPicture(r.choice, r.cx, r.cy, r.cz);
  if (r.choice == 1) expected.push_back(T(539, 472, "IZOMETRICAL"));
  if (r.choice == 2) expected.push_back(T(569, 472, "KAVALE"));
  if (r.choice == 3) expected.push_back(T(569, 472, "KABINE"));
  if (r.choice == 4) {
    expected.push_back(T(439, 472, "CENTRAL ("));
    expected.push_back(T(511, 472, r.caption.at(0)));
  }
  const std::vector<DrawCall>& log = DrawLog();
  ASSERT_EQ(expected.size(), log.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(expected[k], log[k]) << "call " << k + 1;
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

}  // namespace
