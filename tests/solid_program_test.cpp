// The real program with --solid: a solid that cannot be read ends it with
// one line on standard error and exit code 1 before the menu, any display or
// any file; a name of no bundled solid is a usage error; the built-in block
// is the same picture, byte for byte, with or without --solid block.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/picture_readers.h"
#include "tests/support/pty.h"

namespace {

namespace fs = std::filesystem;

const std::string Try = "Try 'projections --help'.\n";

class SolidProgram : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/projections-solid-files-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(name));
    dir = name;
  }
  void TearDown() override {
    ::chmod((dir + "/locked.off").c_str(), 0644);
    fs::remove_all(dir);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs the program with `args` and no input; its exit code, -1 if it did
  // not end.
  int Run(Child& c, const std::vector<std::string>& args) {
    std::vector<std::string> line = {PROJECTIONS_BINARY};
    line.insert(line.end(), args.begin(), args.end());
    PipeStart start;
    start.errorsApart = true;
    EXPECT_TRUE(StartOnPipes(c, line, "", start));
    EXPECT_TRUE(WaitEnd(c, 20000));
    return WIFEXITED(c.status) ? WEXITSTATUS(c.status) : -1;
  }

  std::string dir;
};

TEST_F(SolidProgram, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--solid", "cub"}, "projections: no solid named 'cub' (try --list-solids)\n" + Try},
      {{"--solid", "Cube", "--view", "1"}, "projections: no solid named 'Cube' (try --list-solids)\n" + Try},
      {{"--solid"}, "projections: option '--solid' needs a value\n" + Try},
      {{"--up", "x", "--solid", "cube"}, "projections: invalid up axis 'x': y or z\n" + Try},
      // A centre that draws the block but not the house, whose gable at
      // z = 80 goes to infinity from Z = -80: refused once the house is read.
      {{"--solid", "house", "--centre", "0,0,-80", "-o", dir + "/house.png"},
       "projections: invalid centre '0,0,-80': From this centre a corner of the solid would be projected to "
       "infinity.\n" +
           Try},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    Child child;
    EXPECT_EQ(2, Run(child, c.args));
    EXPECT_EQ(c.error, child.err);
    EXPECT_EQ("", child.shown);
  }
  EXPECT_FALSE(fs::exists(dir + "/house.png"));
  // The block draws from that centre, and the house from the block's
  // infinity, Z = -60.
  Child block, house;
  EXPECT_EQ(0, Run(block, {"--centre", "0,0,-80", "-o", dir + "/block.png"}));
  EXPECT_EQ(0, Run(house, {"--solid", "house", "--centre", "0,0,-60", "-o", dir + "/house.png"}));
  EXPECT_EQ("", house.err);
}

// One line a solid, the names padded to two past the longest
// ("truncated-pyramid", 17), the descriptions the first comments of the
// shelf's files.
TEST_F(SolidProgram, ListsTheBundledSolids) {
  const std::string listing =
      "block              the L-shaped block, the program's own solid\n"
      "cube               a cube of side 60\n"
      "pyramid            a square pyramid: base 60 by 60, height 60\n"
      "truncated-pyramid  a square pyramid cut parallel to its base: 60 below, 30 on top, 40 high\n"
      "tetrahedron        a tetrahedron: the corner cut off a cube of side 60\n"
      "triangular-prism   a triangular prism: a triangle 60 wide and 40 high, 80 long\n"
      "house              a house: a pentagonal prism, walls 40 high, the ridge at 60\n"
      "hexagonal-prism    a regular hexagonal prism: side 40, height 60\n"
      "steps              a block of three steps, each 30 long and 20 high\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list-solids"}, {"--list-solids", "--bogus"}, {"--solid", "cub", "--list"}}) {
    Child c;
    const int code = Run(c, args);
    if (args[0] == "--solid") {
      EXPECT_EQ(2, code) << "the name is wrong before the listing is asked for";
      continue;
    }
    EXPECT_EQ(0, code);
    EXPECT_EQ(listing, c.shown);
    EXPECT_EQ("", c.err);
  }
}

// A binary STL of the given triangles, nine coordinates each.
std::string BinaryStl(const std::vector<std::vector<float>>& triangles) {
  std::string bytes(80, ' ');
  const uint32_t n = static_cast<uint32_t>(triangles.size());
  bytes.append(reinterpret_cast<const char*>(&n), 4);
  for (const auto& t : triangles) {
    bytes += std::string(12, '\0');
    bytes.append(reinterpret_cast<const char*>(t.data()), 36);
    bytes += std::string(2, '\0');
  }
  return bytes;
}

// Every fault: exit code 1, its one line on standard error, nothing on
// standard output (the menu never came), and no picture file.
TEST_F(SolidProgram, AFileThatCannotBeReadEndsWith1BeforeAnything) {
  const std::string triangle3 = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n";
  const std::string obj3 = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  const std::vector<float> flat = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::string two = BinaryStl({flat, flat});
  fs::create_directory(dir + "/folder.stl");
  struct Case {
    std::string file;  // in dir
    std::string bytes;
    std::string line;  // after "projections: " and the file
  };
  std::vector<Case> cases = {
      {"missing.off", "", ": no such file or directory"},
      {"folder.stl", "", ": is a directory"},
      {"empty.obj", "", ": the file is empty"},
      {"solid.ply", "ply\n", ": cannot tell the format from the name: use .off, .obj or .stl"},
      {"cut.stl", two.substr(0, 84 + 50 + 10), ": byte 144: the file ends inside triangle 2 of the 2 that its count says"},
      {"long.stl", BinaryStl({flat}) + "abc", ": byte 134: the file goes on after the 1 triangle that its count says"},
      {"counts.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n", ":4: the file ends after 2 of its 3 vertices"},
      {"range.off", triangle3 + "3 0 1 3\n", ":6: vertex 3 is out of range: the file has 3 vertices, numbered from 0 to 2"},
      {"two.off", triangle3 + "2 0 1\n", ":6: a face of 2 vertices: a face has at least three"},
      {"zero.obj", obj3 + "f 1 2 0\n", ":4: vertex 0 does not exist: OBJ numbers vertices from 1"},
      {"before.obj", obj3 + "f -1 -2 -4\n",
       ":4: vertex -4 reaches before the first vertex: 3 vertices come before this line"},
      {"word.off", "OFF\n3 1 0\n0 0 abc\n", ":3: 'abc' is not a number"},
      {"nan.obj", "v 0 nan 0\n", ":1: 'nan' is not a finite number"},
      {"inf.stl", "solid t\nfacet normal 0 0 1\nouter loop\nvertex inf 0 0\n", ":4: 'inf' is not a finite number"},
      {"large.obj", "v 0 0 -2e12\n", ":1: the coordinate '-2e12' is larger than 1e12 in size"},
      {"line.off", "OFF\n#" + std::string(65536, 'x') + "\n", ":2: the line is longer than 64 KiB (65,536 bytes)"},
      {"faceless.off", "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n", ": the file has no faces"},
      {"point.off", "OFF\n3 1 0\n1 2 3\n1 2 3\n1 2 3.0\n3 0 1 2\n", ": the solid has no extent: all its vertices are one point"},
      {"many.off", "OFF\n3 10000001 0\n", ":2: more than 10,000,000 triangles, the most a solid may have"},
  };
  if (::geteuid() != 0) cases.push_back({"locked.off", triangle3 + "3 0 1 2\n", ": permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir + "/" + c.file;
    if (!c.bytes.empty() || c.file == "empty.obj") Write(c.file, c.bytes);
    if (c.file == "locked.off") ::chmod(path.c_str(), 0);
    Child child;
    EXPECT_EQ(1, Run(child, {"--solid", path, "-o", dir + "/picture.png"}));
    EXPECT_EQ("projections: " + path + c.line + "\n", child.err);
    EXPECT_EQ("", child.shown);
    EXPECT_FALSE(fs::exists(dir + "/picture.png"));
  }
  // A file's name is said as typed, with what a terminal would act on
  // escaped.
  Child child;
  EXPECT_EQ(1, Run(child, {"--solid", dir + "/bad\x1b[2Jname.obj"}));
  EXPECT_EQ("projections: " + dir + "/bad\\033[2Jname.obj: no such file or directory\n", child.err);
}

// --solid block is the built-in block with its own tables: the same bytes
// in every format.
TEST_F(SolidProgram, BlockIsTheBuiltInBlockByteForByte) {
  const std::vector<std::vector<std::string>> pictures = {
      {"--view", "isometric"},
      {"--view", "cabinet", "--hidden", "dashed"},
      {"--centre", "150,150,120", "--invert"},
      {"--centre", "150,150,120", "--construction"}};
  for (const auto& view : pictures)
    for (const char* format : {"png", "svg", "pdf"}) {
      SCOPED_TRACE(view[1] + " " + format);
      const std::string plain = dir + "/plain." + format, named = dir + "/named." + format;
      std::vector<std::string> a = view, b = view;
      a.insert(a.end(), {"-o", plain});
      b.insert(b.end(), {"--solid", "block", "-o", named});
      Child first, second;
      ASSERT_EQ(0, Run(first, a)) << first.err;
      ASSERT_EQ(0, Run(second, b)) << second.err;
      const std::string bytes = Read(plain);
      EXPECT_FALSE(bytes.empty());
      EXPECT_TRUE(bytes == Read(named));
    }
}

// The construction over a bundled solid's central view, in an SVG: the
// cube's four edges along z carried on, dotted, from (150, 150, 120) (the
// lines worked out by hand in the solid views' unit test: the principal
// point lies right of and above the quadrant, so no circle); the hexagonal
// prism, upright along y, has no edge along z, and from (40, 30, 200) its
// construction is the principal point inside its picture alone, its circle
// and its horizon. From a centre level with the cube, (10, 10, -30), the
// file is the central view's without the construction, and standard error
// says so once.
TEST_F(SolidProgram, TheConstructionOfABundledSolid) {
  const auto drawn = [&](const std::vector<std::string>& args, std::multiset<std::string>& dotted, size_t& circles) {
    std::vector<std::string> line = args;
    line.insert(line.end(), {"--construction", "-o", dir + "/c.svg"});
    Child child;
    ASSERT_EQ(0, Run(child, line)) << child.err;
    EXPECT_EQ("", child.err);
    XmlElement svg;
    ASSERT_TRUE(ReadXml(dir + "/c.svg", svg));
    for (const XmlElement* g : svg.All("g"))
      if (g->Attribute("stroke-dasharray") == "2 2")
        for (const XmlElement* path : g->All("path")) dotted.insert(path->Attribute("d"));
    circles = svg.All("circle").size();
  };
  std::multiset<std::string> dotted;
  size_t circles = 0;
  drawn({"--solid", "cube", "--centre", "150,150,120"}, dotted, circles);
  EXPECT_EQ((std::multiset<std::string>{"M448.5 349.5L557.5 240.5", "M528.5 349.5L593.5 240.5",
                                        "M528.5 269.5L557.5 240.5", "M448.5 269.5L496.5 240.5"}),
            dotted);
  EXPECT_EQ(0u, circles);
  dotted.clear();
  drawn({"--solid", "hexagonal-prism", "--centre", "40,30,200"}, dotted, circles);
  EXPECT_TRUE(dotted.empty());
  EXPECT_EQ(1u, circles);

  for (const char* format : {"png", "svg"}) {
    SCOPED_TRACE(format);
    const std::string with = dir + "/with." + format, without = dir + "/without." + format;
    Child a, b;
    ASSERT_EQ(0, Run(a, {"--solid", "cube", "--centre", "10,10,-30", "--construction", "-o", with}));
    ASSERT_EQ(0, Run(b, {"--solid", "cube", "--centre", "10,10,-30", "-o", without}));
    EXPECT_EQ("projections: the construction is not drawn from a centre level with the solid\n", a.err);
    EXPECT_EQ("", b.err);
    EXPECT_FALSE(Read(with).empty());
    EXPECT_TRUE(Read(with) == Read(without)) << "the files differ";
  }
}

// The words of the picture name the solid: the block as without --solid,
// a bundled solid by its name, a file by its name.
TEST_F(SolidProgram, TheSvgTitleNamesTheSolid) {
  const std::string house = Write("my house.off", "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n");
  const struct {
    std::vector<std::string> args;
    const char* title;
  } cases[] = {
      {{"--view", "isometric"}, "isometric view of the block"},
      {{"--view", "isometric", "--solid", "block"}, "isometric view of the block"},
      {{"--view", "cabinet", "--solid", "truncated-pyramid"}, "cabinet view of the truncated pyramid"},
      {{"--centre", "1,2,3", "--solid", house}, "central view of the solid in my house.off from (1, 2, 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", dir + "/words.svg"});
    Child child;
    ASSERT_EQ(0, Run(child, args)) << child.err;
    XmlElement svg;
    ASSERT_TRUE(ReadXml(dir + "/words.svg", svg));
    const auto titles = svg.All("title");
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(c.title, titles[0]->text);
  }
}

// A z-up file read with --up z: the shelf's pyramid given with its apex up
// the file's z axis, each of the shelf's vertices (x, y, z) written as
// (x, -z, y), in the same order and with the same faces. Read with --up z,
// (x, y, z) of the file as (x, z, -y), it is the shelf's pyramid itself:
// the same picture.
TEST_F(SolidProgram, UpZReadsAZUpFileWithItsTopUp) {
  const std::string zUp = Write("pyramid.off",
                                "OFF\n5 5 8\n0 0 0\n60 0 0\n60 -60 0\n0 -60 0\n30 -30 60\n4 0 1 2 3\n3 0 1 4\n"
                                "3 1 2 4\n3 2 3 4\n3 3 0 4\n");
  Child shelf, file, flat;
  ASSERT_EQ(0, Run(shelf, {"--solid", "pyramid", "--view", "cavalier", "-o", dir + "/shelf.png"}));
  ASSERT_EQ(0, Run(file, {"--solid", zUp, "--up", "z", "--view", "cavalier", "-o", dir + "/file.png"}));
  ASSERT_EQ(0, Run(flat, {"--solid", zUp, "--view", "cavalier", "-o", dir + "/flat.png"}));
  Raster a, b, c;
  ASSERT_TRUE(ReadPng(dir + "/shelf.png", a));
  ASSERT_TRUE(ReadPng(dir + "/file.png", b));
  ASSERT_TRUE(ReadPng(dir + "/flat.png", c));
  EXPECT_EQ(a.grey, b.grey);
  EXPECT_NE(a.grey, c.grey) << "without --up z the apex points along z";
}

// With dashed hidden edges, a centre level with the solid (the house spans
// z = 0 to 80: from Z = -30 its gable at z = 80 is behind the eye) is said
// once on standard error, the picture written and the exit code 0.
TEST_F(SolidProgram, ACentreLevelWithTheSolidIsSaid) {
  Child c;
  EXPECT_EQ(0, Run(c, {"--solid", "house", "--centre", "10,10,-30", "--hidden", "dashed", "-o", dir + "/level.png"}));
  EXPECT_EQ("projections: hidden edges are not shown from a centre level with the solid\n", c.err);
  EXPECT_TRUE(fs::exists(dir + "/level.png"));
}

}  // namespace
