// The window's scale and size from the screen's density and usable area.
#include "platform/display/window_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each threshold has a row on either side of it: 167 and 168 around the step to 2, and 9600 and
// 9601 around the cut-off, where 100 * 96 itself is still accepted.
TEST(DensityScale, WholeMultiplesOf96DpiAQuarterStepEarly) {
  struct Case {
    float dpi;
    int scale;
  } cases[] = {
      {0, 1},    {-5, 1},   {std::numeric_limits<float>::quiet_NaN(), 1}, {96, 1},
      {150, 1},  // 1.56 + 0.25 < 2
      {167, 1},  // 1.74 + 0.25 < 2
      {168, 2},  // 1.75 + 0.25 = 2
      {192, 2},  {264, 3},  // 2.75 + 0.25 = 3
      {288, 3},  {9600, 100}, {9601, 1},  // beyond any real screen: not believed
  };
  for (const Case& c : cases) EXPECT_EQ(c.scale, DensityScale(c.dpi)) << c.dpi << " dpi";
}

// The rows pair a limit just met with one just missed: at scale 2 a height of 480 needs 960, so
// 959 usable rows force scale 1 although the width fits. In "smaller and dense" the picture is
// first cut to 600 x 400, and doubling that would need 1200 columns.
TEST(PlanWindow, ThePictureAskedForCutToTheUsableAreaAtTheLargestScaleThatFits) {
  struct Case {
    const char* name;
    int width, height;
    float dpi;
    int usableWidth, usableHeight;
    WindowSize expected;
  } cases[] = {
      {"ordinary", 640, 480, 96, 1024, 768, {640, 480, 1}},
      {"twice as dense", 640, 480, 192, 2600, 2000, {640, 480, 2}},
      {"thrice as dense", 640, 480, 288, 2600, 2000, {640, 480, 3}},
      {"too small for thrice", 640, 480, 288, 1600, 1200, {640, 480, 2}},
      {"exactly twice", 640, 480, 192, 1280, 960, {640, 480, 2}},
      {"one pixel short of twice", 640, 480, 192, 1280, 959, {640, 480, 1}},
      {"a screen smaller than the picture", 640, 480, 96, 400, 300, {400, 300, 1}},
      {"narrower only", 640, 480, 96, 500, 768, {500, 480, 1}},
      {"smaller and dense", 640, 480, 192, 600, 400, {600, 400, 1}},
      {"usable area unknown", 640, 480, 192, 0, 0, {640, 480, 2}},
      {"another size asked for", 300, 200, 192, 1024, 768, {300, 200, 2}},
  };
  // The comparison covers both sides and the scale at once, so the row's name is printed to tell
  // which case failed.
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, PlanWindow(c.width, c.height, c.dpi, c.usableWidth, c.usableHeight)) << c.name;
}

}  // namespace
