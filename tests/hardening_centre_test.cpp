// The central projection at the ends of its range: on the smallest screen
// and on screens as wide and as tall as 16-bit coordinates reach, from
// centres near and far, and the centres that the fuzzing of the projection
// found wrongly accepted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/program.h"
#include "fit/fit.h"
#include "model/model.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "projection/projection.h"
#include "tests/support/testing.h"

namespace {

const double Inf = std::numeric_limits<double>::infinity();
const double Smallest = std::numeric_limits<double>::min();  // 2^-1022

struct Screen {
  int width, height;
};

struct CentreCase {
  const char* name;
  Screen screen;
  double x, y, z;
};

void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }

// Centres whose every step is exact in binary but the one division of the
// closed formula: powers of two for Z, and an infinite Z, from which the
// projection is the parallel one along z.
const CentreCase Centres[] = {
    {"Near_Smallest", {161, 161}, 0, 0, 64},
    {"Near_Window", {640, 480}, 0, 0, 64},
    {"Near_Widest", {32768, 161}, 0, 0, 64},
    {"Near_Tallest", {161, 32768}, 0, 0, 64},
    {"Near_Largest", {32768, 32768}, 0, 0, 64},
    {"OffAxis_Widest", {32768, 161}, 16, -32, 128},
    {"OffAxis_Tallest", {161, 32768}, 16, -32, 128},
    {"BehindTheFarFace_Widest", {32768, 161}, 0, 0, -32},
    {"BehindTheFarFace_Tallest", {161, 32768}, 8, 8, -32},
    {"Far_Widest", {32768, 161}, 8, 8, 1048576},
    {"AtInfinity_Tallest", {161, 32768}, 3, 5, Inf},
    {"AtMinusInfinity_Window", {640, 480}, 0, 0, -Inf},
};

class CentralOnScreen : public testing::TestWithParam<CentreCase> {
 protected:
  void SetUp() override {
    const CentreCase& c = GetParam();
    HeapReset(DefaultHeapSize);
    ASSERT_EQ(grOk, StartMemoryScreen(c.screen.width, c.screen.height));
    AllocMatrix(model, VertexCount, 4);
    ASSERT_NE(nullptr, model);
    BuildModel(model);
  }
  void TearDown() override {
    if (model) FreeMatrix(model, VertexCount, 4);
    EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
    EndMemoryScreen();
  }
  PointSet model = nullptr;
};

TEST_P(CentralOnScreen, PlacesEveryVertexWhereTheClosedFormulaSays) {
  const CentreCase& c = GetParam();
  ASSERT_EQ("", CentreRefusal(c.x, c.y, c.z));
  CentralView(model, c.x, c.y, c.z);

  // (x Z + z X) / (Z + z), (y Z + z Y) / (Z + z); its limit x, y for an
  // infinite Z. Then mirrored in v, and fitted as fit.h says.
  double u[13], v[13];
  for (int i = 1; i <= 12; ++i) {
    const Vertex p = SolidVertex(i);
    u[i] = std::isinf(c.z) ? p.x : (p.x * c.z + p.z * c.x) / (c.z + p.z);
    v[i] = -(std::isinf(c.z) ? p.y : (p.y * c.z + p.z * c.y) / (c.z + p.z));
  }
  double minU = u[1], maxU = u[1], minV = v[1], maxV = v[1];
  for (int i = 1; i <= 12; ++i) {
    minU = std::fmin(minU, u[i]), maxU = std::fmax(maxU, u[i]);
    minV = std::fmin(minV, v[i]), maxV = std::fmax(maxV, v[i]);
  }
  const int w = c.screen.width - 1, h = c.screen.height - 1;
  const int across = w / 2 - 60, down = h / 2 - 60;
  const int x0 = w / 2 + 30, y0 = h / 2 + 30;
  const double sx = across / (maxU - minU), sy = down / (maxV - minV);
  const double s = sx < sy ? sx : sy;

  const auto& log = DrawLog();
  ASSERT_EQ(18u, log.size());
  for (size_t k = 0; k < 18; ++k) {
    const int ends[2] = {EdgeTable[k].from, EdgeTable[k].to};
    const int16_t got[2][2] = {{log[k].x1, log[k].y1}, {log[k].x2, log[k].y2}};
    for (int e = 0; e < 2; ++e) {
      const int i = ends[e];
      const double ex = std::round((u[i] - minU) * s + x0), ey = std::round((v[i] - minV) * s + y0);
      EXPECT_EQ(ex, got[e][0]) << "vertex " << i;
      EXPECT_EQ(ey, got[e][1]) << "vertex " << i;
      EXPECT_TRUE(got[e][0] >= x0 && got[e][0] <= x0 + across && got[e][1] >= y0 && got[e][1] <= y0 + down)
          << "vertex " << i << " outside the quadrant's room";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Centres, CentralOnScreen, testing::ValuesIn(Centres),
                         [](const testing::TestParamInfo<CentreCase>& info) { return std::string(info.param.name); });

// Found by fuzzing: with Z = 2^-1022, 1 / Z is finite but w' = 1 + 60 / Z
// overflows for the corners at z = 60. The points still came out finite
// (x / inf = 0), so the centre was accepted, and column 4 became inf / inf.
TEST(CentreRefusal, RefusesACentreWhoseDivisorOverflows) {
  for (double z : {Smallest, -Smallest, 1e-307, 5e-308}) {
    SCOPED_TRACE(z);
    const std::string why = CentreRefusal(0, 0, z);
    EXPECT_NE(std::string::npos, why.find("overflows")) << why;
  }
  // A Z just large enough keeps w' finite, and the view is drawn.
  EXPECT_EQ("", CentreRefusal(0, 0, 1e-300));
}

TEST(CentreRefusal, AnOverflowingCentreTypedIsAskedAgain) {
  HeapReset(DefaultHeapSize);
  SelectMemoryDisplay(640, 480);
  ConsoleUseScript("4\n0 0 2.2250738585072014e-308\n0 0 64\nk");
  EXPECT_EQ(0, RunProgram());
  const std::string prompt = "Enter coordinates of the centre of designing: ";
  const std::string out = ConsoleTranscript();
  const size_t first = out.find(prompt);
  ASSERT_NE(std::string::npos, first);
  const size_t line = out.find("overflows. Please enter another centre.\n", first);
  ASSERT_NE(std::string::npos, line) << out;
  EXPECT_EQ(out.size() - prompt.size(), out.rfind(prompt));
  EXPECT_EQ(64.0, Centre.Z);
  CloseGraph();
  SelectMemoryDisplay(0, 0);
}

// A screen wider or taller than 32768 pixels has a largest coordinate that
// no 16-bit value holds: GetMaxX wrapped around (40000 gave -25537) and the
// program drew its picture fitted to a negative room.
TEST(ScreenLimits, GraphicsStartUpTo32768PixelsASideAndNoFurther) {
  const struct {
    bool starts;
    int width, height;
  } cases[] = {{true, 32768, 161}, {true, 161, 32768}, {false, 32769, 161}, {false, 161, 32769},
               {false, 40000, 480}, {false, 65538, 480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    SelectMemoryDisplay(c.width, c.height);
    int16_t driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    const int16_t result = GraphResult();
    if (c.starts) {
      EXPECT_EQ(grOk, result);
      EXPECT_EQ(c.width - 1, GetMaxX());
      EXPECT_EQ(c.height - 1, GetMaxY());
    } else {
      EXPECT_NE(grOk, result);
      EXPECT_EQ(0, GetMaxX());
      EXPECT_NE(std::string::npos, GraphErrorMsg(result).find("16-bit")) << GraphErrorMsg(result);
    }
    CloseGraph();
  }
  SelectMemoryDisplay(0, 0);
}

TEST(ScreenLimits, TheProgramOnTooLargeAScreenSaysSoAndEndsWith1) {
  HeapReset(DefaultHeapSize);
  SelectMemoryDisplay(40000, 480);
  ConsoleUseScript("1\nk");
  EXPECT_EQ(1, RunProgram());
  EXPECT_TRUE(DrawLog().empty());
  EXPECT_EQ(0u, ConsoleErrorTranscript().find("Graphics error: the screen of 40000 x 480 pixels"));
  EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
  SelectMemoryDisplay(0, 0);
}

}  // namespace
