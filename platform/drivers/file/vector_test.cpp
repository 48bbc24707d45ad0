// The SVG and PDF texts of the line styles and circles, as written: the
// dash array and caps of a dotted line, and a circle's element or curves,
// with the numbers worked out by hand. (tests/file_test.cpp renders whole
// files with independent readers.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drivers/file/encode.h"

namespace {

DrawCall Part(int x1, int y1, int x2, int y2, double from, double to, LinePattern pattern) {
  DrawCall c{DrawCall::LineCall, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), {}};
  c.from = from;
  c.to = to;
  c.pattern = pattern;
  return c;
}

// A circle has no second end point, so those two coordinates stay 0 and the size travels in radius
// alone.
DrawCall Round(int x, int y, int radius, LineWeight weight = LineWeight::Thin) {
  DrawCall c{DrawCall::CircleCall, int16_t(x), int16_t(y), 0, 0, {}};
  c.radius = static_cast<uint16_t>(radius);
  c.weight = weight;
  return c;
}

class Vector : public testing::Test {
 protected:
  void SetUp() override { fb.Resize(171, 161); }
  // The encoder gets pointers to the fixture's own framebuffer and list, so a test fills calls
  // first; each call here encodes them afresh.
  std::string Svg(bool invert = false, int zoom = 1) {
    return EncodeSvg(Drawing{&fb, &calls, "", "", ""}, Asked(invert, zoom));
  }
  std::string Pdf(bool invert = false, int zoom = 1) {
    return EncodePdf(Drawing{&fb, &calls, "", "", ""}, Asked(invert, zoom));
  }
  static ScreenRequest Asked(bool invert, int zoom) {
    ScreenRequest request;
    request.invert = invert;
    request.zoom = zoom;
    return request;
  }
  Framebuffer fb;
  std::vector<DrawCall> calls;
};

TEST_F(Vector, ADottedPartIsTwoOnTwoOffWithButtCaps) {
  // The second part starts halfway: 10 + 0.5 x 100 = 60 and 30 + 0.5 x 100 = 80, then half a pixel
  // more reaches the centre, 60.5 80.5. Both parts share a style and so one group.
  calls = {Part(10, 20, 100, 20, 0.0, 1.0, LinePattern::Dotted), Part(10, 30, 110, 130, 0.5, 1.0, LinePattern::Dotted)};
  // Butt caps keep the gaps: square caps would add half the width at both ends of a dash, turning
  // 2 on, 2 off into 3 on, 1 off.
  EXPECT_NE(std::string::npos, Svg().find("<g fill=\"none\" stroke=\"#fff\" stroke-width=\"1\" stroke-dasharray=\"2 2\" "
                                          "stroke-linecap=\"butt\">\n"
                                          "<path d=\"M10.5 20.5L100.5 20.5\"/>\n"
                                          "<path d=\"M60.5 80.5L110.5 130.5\"/>\n"
                                          "</g>\n"))
      << Svg();
  // The closing empty dash array makes the line solid again, or later strokes would inherit the
  // dots.
  EXPECT_NE(std::string::npos, Pdf().find("1 G 1 w [2 2] 0 d 0 J\n"
                                          "10.5 20.5 m 100.5 20.5 l\n"
                                          "60.5 80.5 m 110.5 130.5 l\n"
                                          "S\n[] 0 d\n"))
      << Pdf();
}

TEST_F(Vector, ACircleGoesThroughItsPixelCentres) {
  calls = {Round(40, 50, 3), Round(100, 60, 10, LineWeight::Wide)};
  // Inverting makes the ink black: #000 here, and 0 G in the PDF.
  const std::string svg = Svg(true);
  EXPECT_NE(std::string::npos,
            svg.find("<circle cx=\"40.5\" cy=\"50.5\" r=\"3\" fill=\"none\" stroke=\"#000\" stroke-width=\"1\"/>\n"))
      << svg;
  EXPECT_NE(std::string::npos,
            svg.find("<circle cx=\"100.5\" cy=\"60.5\" r=\"10\" fill=\"none\" stroke=\"#000\" stroke-width=\"2\"/>\n"))
      << svg;
  // The control points 0.5523 radii out along the tangents: 3 x 0.5523 is
  // 1.657, and 10 x 0.5523 is 5.523.
  const std::string pdf = Pdf(true);
  // The path starts at 40.5 + 3 = 43.5. Its control points lie 1.657 from the centre lines: 50.5 +
  // 1.657 = 52.157, 40.5 + 1.657 = 42.157 and 40.5 - 1.657 = 38.843. Four quarter curves lead back
  // to the start.
  EXPECT_NE(std::string::npos, pdf.find("0 G 1 w\n"
                                        "43.5 50.5 m\n"
                                        "43.5 52.157 42.157 53.5 40.5 53.5 c\n"
                                        "38.843 53.5 37.5 52.157 37.5 50.5 c\n"
                                        "37.5 48.843 38.843 47.5 40.5 47.5 c\n"
                                        "42.157 47.5 43.5 48.843 43.5 50.5 c\n"
                                        "h\nS\n"))
      << pdf;
  EXPECT_NE(std::string::npos, pdf.find("0 G 2 w\n110.5 60.5 m\n110.5 66.023 106.023 70.5 100.5 70.5 c\n")) << pdf;
}

TEST_F(Vector, AZoomedCircleHasItsCentreRadiusAndWidthTimesTheZoom) {
  // The half pixel is added before scaling: 40.5 x 3 = 121.5, where 40 x 3 + 0.5 would give 120.5.
  calls = {Round(40, 50, 3)};
  // (40.5, 50.5) x 3, radius 9, width 3; in PDF the control points
  // 0.5523 x 9 = 4.971 along the tangents.
  EXPECT_NE(std::string::npos, Svg(false, 3).find("<circle cx=\"121.5\" cy=\"151.5\" r=\"9\" fill=\"none\" "
                                                  "stroke=\"#fff\" stroke-width=\"3\"/>\n"))
      << Svg(false, 3);
  EXPECT_NE(std::string::npos, Pdf(false, 3).find("1 G 3 w\n130.5 151.5 m\n130.5 156.471 126.471 160.5 121.5 160.5 c\n"))
      << Pdf(false, 3);
}

TEST_F(Vector, ACircleOfRadiusZeroIsItsPixel) {
  calls = {Round(40, 50, 0)};
  // SVG does not render a circle of radius 0, so the pixel has to come as a filled unit square,
  // placed by its corner at 40 50 and not by its centre.
  EXPECT_EQ(std::string::npos, Svg().find("<circle"));
  EXPECT_NE(std::string::npos, Svg().find("M40 50h1v1h-1z\n"));
  EXPECT_NE(std::string::npos, Pdf().find("40 50 1 1 re\n"));
}

}  // namespace
