// Solids other than the built-in block, drawn by the whole program on a
// 640 x 480 in-memory screen: the lines of each view counted by the
// quadrant they lie in, against edge counts and screen positions worked out
// by hand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/expected_picture.h"
#include "tests/support/testing.h"

namespace {

namespace fs = std::filesystem;

// The frame's lines: two axes and four arrowheads of two lines each, drawn
// after the views.
constexpr size_t FrameLines = 10;

enum Quadrant { XY, ZY, XZ, Pictorial, Across };

// Where a line lies: the quadrant that holds both its ends (the quadrants
// meet at x = 319 and y = 239).
Quadrant QuadrantOf(const DrawCall& c) {
  const bool left = c.x1 < 319 && c.x2 < 319, right = c.x1 > 319 && c.x2 > 319;
  const bool top = c.y1 < 239 && c.y2 < 239, bottom = c.y1 > 239 && c.y2 > 239;
  if (top && left) return XY;
  if (top && right) return ZY;
  if (bottom && left) return XZ;
  if (bottom && right) return Pictorial;
  return Across;
}

class SolidPicture : public testing::Test {
 protected:
  void SetUp() override {
    HeapReset(DefaultHeapSize);
    SelectMemoryDisplay(640, 480);
    char name[] = "/tmp/projections-solids-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(name));
    dir = name;
  }
  void TearDown() override {
    CloseGraph();
    SelectMemoryDisplay(0, 0);
    fs::remove_all(dir);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs the program with `args` and `keys` for the dialogue and the key;
  // its exit code.
  int Run(std::vector<std::string> args, const std::string& keys = "k") {
    args.insert(args.begin(), "projections");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    CommandLine line;
    std::string error;
    EXPECT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line, error)) << error;
    ConsoleUseScript(keys);
    return RunProgram(line);
  }

  // The line calls of the views (all but the frame's), by quadrant.
  static std::array<std::vector<DrawCall>, 5> ViewLines(const std::vector<DrawCall>& log) {
    std::vector<DrawCall> lines;
    for (const DrawCall& c : log)
      if (c.kind == DrawCall::LineCall) lines.push_back(c);
    EXPECT_GE(lines.size(), FrameLines);
    lines.resize(lines.size() - FrameLines);
    std::array<std::vector<DrawCall>, 5> by{};
    for (const DrawCall& c : lines) by[QuadrantOf(c)].push_back(c);
    return by;
  }

  std::string dir;
};

// Each bundled solid's edges, counted on its file by hand: its faces' sides,
// each once (no two of its faces continue each other in one plane, so none
// is flat). Every view draws each edge once, whole and solid.
TEST_F(SolidPicture, EveryBundledSolidDrawsItsEdgesInEachView) {
  const struct {
    const char* name;
    size_t edges;
  } shelf[] = {{"block", 18},      {"cube", 12},           {"pyramid", 8},           {"truncated-pyramid", 12},
               {"tetrahedron", 6}, {"triangular-prism", 9}, {"house", 15},            {"hexagonal-prism", 18},
               {"steps", 24}};
  for (const auto& solid : shelf) {
    SCOPED_TRACE(solid.name);
    for (const char* view : {"isometric", "cavalier", "cabinet"}) {
      SCOPED_TRACE(view);
      ASSERT_EQ(0, Run({"--solid", solid.name, "--view", view}));
      const auto by = ViewLines(DrawLog());
      for (int q : {XY, ZY, XZ, Pictorial}) EXPECT_EQ(solid.edges, by[q].size()) << "quadrant " << q;
      EXPECT_TRUE(by[Across].empty());
      for (int q : {XY, ZY, XZ, Pictorial})
        for (const DrawCall& c : by[q]) {
          EXPECT_EQ(LinePattern::Solid, c.pattern);
          EXPECT_EQ(LineWeight::Wide, c.weight);
          EXPECT_EQ(0.0, c.from);
          EXPECT_EQ(1.0, c.to);
        }
    }
  }
  ASSERT_EQ(0, Run({"--solid", "house", "--centre", "150,150,120"}));
  EXPECT_EQ(15u, ViewLines(DrawLog())[Pictorial].size());
  EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
}

// A line as an unordered pair of ends.
using Segment = std::pair<std::pair<int, int>, std::pair<int, int>>;
std::multiset<Segment> Segments(const std::vector<DrawCall>& lines) {
  std::multiset<Segment> set;
  for (const DrawCall& c : lines) {
    std::pair<int, int> a{c.x1, c.y1}, b{c.x2, c.y2};
    if (b < a) std::swap(a, b);
    set.insert({a, b});
  }
  return set;
}

// The block's own file, read and drawn as any file is, through point sets
// of many rows: its views have the built-in block's lines, end for end
// (FindEdges gives the edges in another order and some the other way
// round).
TEST_F(SolidPicture, TheBlocksFileDrawsTheBuiltInBlocksLines) {
  for (const char* view : {"isometric", "cavalier", "cabinet"}) {
    SCOPED_TRACE(view);
    ASSERT_EQ(0, Run({"--view", view}));
    const auto builtIn = ViewLines(DrawLog());
    ASSERT_EQ(0, Run({"--solid", std::string(PROJECTIONS_SOURCE_DIR) + "/solids/shelf/block.off", "--view", view}));
    const auto read = ViewLines(DrawLog());
    for (int q : {XY, ZY, XZ, Pictorial}) EXPECT_EQ(Segments(builtIn[q]), Segments(read[q])) << "quadrant " << q;
  }
  for (const char* centre : {"150,150,120", "0,0,100", "-40,200,75"}) {
    SCOPED_TRACE(centre);
    ASSERT_EQ(0, Run({"--centre", centre}));
    const auto builtIn = ViewLines(DrawLog());
    ASSERT_EQ(0, Run({"--solid", std::string(PROJECTIONS_SOURCE_DIR) + "/solids/shelf/block.off", "--centre", centre}));
    EXPECT_EQ(Segments(builtIn[Pictorial]), Segments(ViewLines(DrawLog())[Pictorial]));
  }
  // The construction too, from centres in front and behind, the principal
  // point inside the quadrant and out: the same dotted lines, the same
  // horizon and circle.
  const auto construction = [](const std::vector<DrawCall>& log) {
    std::vector<DrawCall> dotted, circles;
    for (const DrawCall& c : log) {
      if (c.kind == DrawCall::LineCall && c.pattern == LinePattern::Dotted) dotted.push_back(c);
      if (c.kind == DrawCall::CircleCall) circles.push_back(c);
    }
    return std::pair{Segments(dotted), circles};
  };
  for (const char* centre : {"150,150,120", "30,50,100", "0,0,-120", "100,60,140"}) {
    SCOPED_TRACE(centre);
    ASSERT_EQ(0, Run({"--centre", centre, "--construction"}));
    const auto builtIn = ViewLines(DrawLog());
    const auto builtInConstruction = construction(DrawLog());
    EXPECT_FALSE(builtInConstruction.first.empty());
    ASSERT_EQ(0, Run({"--solid", std::string(PROJECTIONS_SOURCE_DIR) + "/solids/shelf/block.off", "--centre", centre,
                      "--construction"}));
    EXPECT_EQ(Segments(builtIn[Pictorial]), Segments(ViewLines(DrawLog())[Pictorial]));
    EXPECT_EQ(builtInConstruction, construction(DrawLog()));
  }
}

// A binary STL of n triangles, each given by its nine coordinates.
std::string BinaryStl(const std::vector<std::array<float, 9>>& triangles) {
  std::string bytes(80, ' ');
  const auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
  const uint32_t count = static_cast<uint32_t>(triangles.size());
  put(&count, 4);
  for (const auto& t : triangles) {
    const float normal[3] = {0, 0, 0};
    put(normal, sizeof normal);
    put(t.data(), 36);
    bytes += std::string(2, '\0');
  }
  return bytes;
}

// A cube of side 60 as an STL gives it: two triangles for each square, 36
// corners in all. The six diagonals lie between two triangles in one plane
// and are not drawn: each view shows the cube's 12 edges, as the cube of
// squares does.
TEST_F(SolidPicture, CubeOfTrianglesShowsTwelveEdges) {
  const auto c = [](int i) { return std::array<float, 3>{60.0f * (i & 1), 60.0f * ((i >> 1) & 1), 60.0f * ((i >> 2) & 1)}; };
  const int squares[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  std::vector<std::array<float, 9>> triangles;
  for (const auto& q : squares)
    for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
      std::array<float, 9> corners;
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) corners[3 * k + j] = c(t[k])[j];
      triangles.push_back(corners);
    }
  const std::string file = Write("cube.stl", BinaryStl(triangles));
  for (const char* view : {"isometric", "cavalier", "cabinet"}) {
    SCOPED_TRACE(view);
    ASSERT_EQ(0, Run({"--solid", file, "--view", view}));
    const auto triangled = ViewLines(DrawLog());
    ASSERT_EQ(0, Run({"--solid", "cube", "--view", view}));
    const auto squared = ViewLines(DrawLog());
    for (int q : {XY, ZY, XZ, Pictorial}) {
      EXPECT_EQ(12u, triangled[q].size()) << "quadrant " << q;
      EXPECT_EQ(Segments(squared[q]), Segments(triangled[q])) << "quadrant " << q;
    }
  }
}

// A single square of side 60 in the plane z = 0, a solid of no thickness:
// the principal scale is fitted to the extents it has, 179 / 60 (down / dy,
// less than across / dx = 259 / 60), and the views that see it edge on show
// a line: the ZY view along x = 349 (W div 2 + 30) from y = 30 to 209, the
// XZ view along y = 269 (H div 2 + 30) from x = 30 to 209. The cavalier view
// draws the face z = 0 in its true shape at the pictorial scale 179 / 60.
TEST_F(SolidPicture, FlatSquareIsALineSeenEdgeOn) {
  const std::string file = Write("square.off", "OFF\n4 1 0\n0 0 0\n60 0 0\n60 60 0\n0 60 0\n4 0 1 2 3\n");
  ASSERT_EQ(0, Run({"--solid", file, "--view", "cavalier"}));
  const auto by = ViewLines(DrawLog());
  const std::multiset<Segment> square = {{{30, 30}, {209, 30}},
                                         {{209, 30}, {209, 209}},
                                         {{30, 209}, {209, 209}},
                                         {{30, 30}, {30, 209}}};
  EXPECT_EQ(square, Segments(by[XY]));
  ASSERT_EQ(4u, by[ZY].size());
  for (const DrawCall& c : by[ZY]) {
    EXPECT_EQ(349, c.x1);
    EXPECT_EQ(349, c.x2);
    EXPECT_TRUE(c.y1 == 30 || c.y1 == 209) << c.y1;
    EXPECT_TRUE(c.y2 == 30 || c.y2 == 209) << c.y2;
  }
  ASSERT_EQ(4u, by[XZ].size());
  for (const DrawCall& c : by[XZ]) {
    EXPECT_EQ(269, c.y1);
    EXPECT_EQ(269, c.y2);
    EXPECT_TRUE(c.x1 == 30 || c.x1 == 209) << c.x1;
    EXPECT_TRUE(c.x2 == 30 || c.x2 == 209) << c.x2;
  }
  const std::multiset<Segment> shown = {{{349, 269}, {528, 269}},
                                        {{528, 269}, {528, 448}},
                                        {{349, 448}, {528, 448}},
                                        {{349, 269}, {349, 448}}};
  EXPECT_EQ(shown, Segments(by[Pictorial]));
  // The same square upright in the plane x = 0, from an OBJ file: the XY
  // view sees it edge on, a line along x = 30.
  const std::string upright = Write("upright.obj", "v 0 0 0\nv 0 60 0\nv 0 60 60\nv 0 0 60\nf 1 2 3 4\n");
  ASSERT_EQ(0, Run({"--solid", upright, "--view", "isometric"}));
  const auto standing = ViewLines(DrawLog());
  for (const DrawCall& c : standing[XY]) {
    EXPECT_EQ(30, c.x1);
    EXPECT_EQ(30, c.x2);
  }
  EXPECT_EQ(4u, standing[Pictorial].size());
}

// The pyramid (base 60 by 60 on y = 0, corners 0 to 3, apex 4 at
// (30, 60, 30)) in the isometric view with its hidden edges dashed, worked
// by hand. The eye is far along (-1, 1, 1), and base corner 1, (60, 0, 0),
// is the farthest from it.
// - Edge 0-1: the ray from (x, 0, 0) towards the eye meets the plane
//   2x = y of face 3-0-4 at (x / 3, 2x / 3, 2x / 3), strictly inside that
//   face for 0 < x < 60: hidden whole. So is edge 1-2 behind face 2-3-4
//   (from (60, 0, 30) the ray meets it at (40, 20, 50)).
// - Edge 1-4: from its point (60 - 30s, 60s, 30s) the ray meets the planes
//   of faces 3-0-4 and 2-3-4 at one point, (20 + 10s, 40 + 20s, 40 - 10s),
//   on their common side 3-4: it leaves the pyramid through that edge and
//   grazes both faces, so edge 1-4 is visible; it lies on the picture of
//   edge 3-4 (both at u = 60 / sqrt 2), drawn solid.
// The picture: two dashed lines from corner 1's picture to corners 0's and
// 2's, six solid ones.
TEST_F(SolidPicture, PyramidsHiddenEdgesWorkedByHand) {
  ASSERT_EQ(0, Run({"--solid", "pyramid", "--view", "isometric", "--hidden", "dashed"}));
  const double corners[5][3] = {{0, 0, 0}, {60, 0, 0}, {60, 0, 60}, {0, 0, 60}, {30, 60, 30}};
  std::vector<expected_picture::P> plane;
  for (const auto& c : corners)
    plane.push_back({(c[0] + c[2]) / std::sqrt(2.0), (c[0] + 2 * c[1] - c[2]) / std::sqrt(6.0)});
  const auto at = expected_picture::FitPictorial(plane);
  const auto segment = [&](int a, int b) {
    std::pair<int, int> p{at[a].first, at[a].second}, q{at[b].first, at[b].second};
    if (q < p) std::swap(p, q);
    return Segment{p, q};
  };
  std::vector<DrawCall> solid, dashed;
  const auto by = ViewLines(DrawLog());
  for (const DrawCall& c : by[Pictorial]) (c.pattern == LinePattern::Dashed ? dashed : solid).push_back(c);
  EXPECT_EQ((std::multiset<Segment>{segment(2, 3), segment(3, 0), segment(1, 4), segment(0, 4), segment(2, 4),
                                     segment(3, 4)}),
            Segments(solid));
  EXPECT_EQ((std::multiset<Segment>{segment(0, 1), segment(1, 2)}), Segments(dashed));
  for (const DrawCall& c : dashed) {
    EXPECT_EQ(0.0, c.from);
    EXPECT_EQ(1.0, c.to);
    EXPECT_EQ(LineWeight::Thin, c.weight);
  }
  // Hide leaves them out: only the six solid lines.
  ASSERT_EQ(0, Run({"--solid", "pyramid", "--view", "isometric", "--hidden", "hide"}));
  EXPECT_EQ(Segments(solid), Segments(ViewLines(DrawLog())[Pictorial]));
}

// Exploring a solid: key h dashes its hidden edges, and a move to a centre
// from which the solid, not the block, has a corner at infinity (the
// house's back gable at z = 80, from Z = -80) is not made.
TEST_F(SolidPicture, ExploringASolidRefusesWhatItCannotBeDrawnFrom) {
  ASSERT_EQ(0, Run({"--solid", "house", "--explore", "--centre", "0,0,-70"}, std::string("h") + "\x1b[6~" + "q"));
  const std::vector<ShownPicture>& shown = MemoryShownPictures();
  ASSERT_EQ(2u, shown.size());
  // The principal views dash what the house hides; the central view from
  // a centre level with the house draws every edge.
  const auto by = ViewLines(shown[1].calls);
  bool dashed[5] = {};
  for (int q : {XY, ZY, XZ, Pictorial})
    for (const DrawCall& c : by[q]) dashed[q] = dashed[q] || c.pattern == LinePattern::Dashed;
  EXPECT_TRUE(dashed[XZ]);
  EXPECT_FALSE(dashed[Pictorial]);
  const std::vector<std::string>& alerts = MemoryAlerts();
  ASSERT_EQ(2u, alerts.size());
  EXPECT_EQ("hidden edges are not shown from a centre level with the solid", alerts[0]);
  EXPECT_EQ("not moved to (0, 0, -80): From this centre a corner of the solid would be projected to infinity.",
            alerts[1]);
  EXPECT_EQ(DefaultHeapSize, HeapFreeTotal());
}

}  // namespace
