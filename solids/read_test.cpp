/*
 * Tests reading OFF, OBJ and STL solids from bytes into shared vertices and faces, and the wording
 * of the faults given when that fails. The helpers build file contents in memory and put them
 * through ReadSolid, either whole or in small pieces, and hand back the flag, the solid and the
 * fault together. Two tables drive the broad tests: one of good files with their expected vertices
 * and faces, one of faulty files with their expected reason and place. Both are run whole and
 * again in chunks, with and without a known size, so a new entry is covered both ways. Single
 * tests then cover joining, tolerance, limits, failing sources, lack of memory and file names.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "solids/solids.h"

namespace {

using Place = SolidFault::Place;

// Hands its bytes over `chunk` at a time, with or without telling their
// size, and fails after `failAfter` bytes when asked to.
class ChunkSource : public ByteSource {
 public:
  // The view is kept, not copied, so the bytes must outlive the source. With the default failAfter
  // the count of bytes given can never reach the failure point, so the source simply runs to its
  // end.
  ChunkSource(std::string_view bytes, size_t chunk, bool sized, size_t failAfter = SIZE_MAX)
      : bytes_(bytes), chunk_(chunk), sized_(sized), failAfter_(failAfter) {}
  size_t Read(char* buffer, size_t room, std::string& failure) override {
    // A failure and the end of the data both return 0; what tells them apart is the text in
    // `failure`, which is left untouched at the end. The check comes first, so failAfter 0 fails
    // on the very first call.
    if (given_ >= failAfter_) {
      failure = "Input/output error";
      return 0;
    }
    // The smallest bound wins: the caller's room, the chunk, what is left, and what may be given
    // before the failure. Neither subtraction can wrap, because given_ never passes either bound.
    // With room enough, chunk 4 and failAfter 10, the calls give 4, 4 and 2 bytes, and the next
    // one fails.
    const size_t n = std::min({room, chunk_, bytes_.size() - given_, failAfter_ - given_});
    std::memcpy(buffer, bytes_.data() + given_, n);
    given_ += n;
    return n;
  }
  // The size is that of all the bytes, even when the source is set to fail before handing them all
  // over.
  std::optional<uint64_t> Size() const override {
    return sized_ ? std::optional<uint64_t>(bytes_.size()) : std::nullopt;
  }

 private:
  std::string_view bytes_;
  size_t chunk_;
  bool sized_;
  size_t failAfter_;
  // Bytes handed over so far. It only grows and nothing resets it, so a source serves one read.
  size_t given_ = 0;
};

// What one read gave. The tests look at `solid` after a success and at `fault` after a failure,
// except where they check that a failed read leaves the solid empty.
struct Outcome {
  bool read;
  Polyhedron solid;
  SolidFault fault;
};

// Reads from one piece of memory. The braces on `out` clear `read` and give the other members
// their initial values, so nothing is carried over from an earlier read.
Outcome Read(SolidFormat format, std::string_view bytes, bool zUp = false) {
  Outcome out{};
  MemorySource source(bytes);
  out.read = ReadSolid(format, source, ReadOptions{zUp}, out.solid, out.fault);
  return out;
}

// The same read through a ChunkSource that never fails, with default options. Results should equal
// those of Read above, which is what the chunk tests rely on.
Outcome ReadInChunks(SolidFormat format, std::string_view bytes, size_t chunk, bool sized) {
  Outcome out{};
  ChunkSource source(bytes, chunk, sized);
  out.read = ReadSolid(format, source, ReadOptions{}, out.solid, out.fault);
  return out;
}

// Copies each face into a vector of its own, since std::span has no equality operator and
// EXPECT_EQ needs one. The order of the faces, and of the corners within each, is kept, so
// comparisons are strict about both.
std::vector<std::vector<uint32_t>> Faces(const Polyhedron& solid) {
  std::vector<std::vector<uint32_t>> faces;
  for (size_t f = 0; f < solid.FaceCount(); ++f) {
    const std::span<const uint32_t> face = solid.Face(f);
    faces.emplace_back(face.begin(), face.end());
  }
  return faces;
}

// A binary STL: the header (padded with blanks to 80 bytes), the count
// (the number of triangles unless given), the triangles' corners.
using Triangle = std::array<float, 9>;
// The file is 84 + 50n bytes long for n triangles. Counting from 0, coordinate c of triangle t
// begins at byte 84 + 50t + 12 + 4c: for t = 1 and c = 4 that is 84 + 50 + 12 + 16 = 162. The
// fault cases take their byte positions from this layout. A given `count` is written as it is,
// which makes files whose count disagrees with their triangles.
std::string BinaryStl(std::string_view header, const std::vector<Triangle>& triangles,
                      std::optional<uint32_t> count = std::nullopt) {
  std::string bytes(header);
  // Also cuts a header longer than 80 bytes, so the count is at byte 80 whatever text is passed.
  bytes.resize(80, ' ');
  // Lowest byte first, as binary STL wants, whatever the byte order of the machine: 10,000,000 is
  // 0x00989680 and goes out as 80 96 98 00.
  const auto put32 = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(count.value_or(static_cast<uint32_t>(triangles.size())));
  for (const Triangle& t : triangles) {
    for (int i = 0; i < 3; ++i) put32(0);  // the normal, unread
    // The float's bits go out unchanged, so minus zero, NaN and infinity reach the reader just as
    // the test set them.
    for (float c : t) put32(std::bit_cast<uint32_t>(c));
    // The two attribute bytes that end each record and bring it to 12 + 36 + 2 = 50 bytes.
    bytes += std::string(2, '\0');
  }
  return bytes;
}

// The twelve triangles of the unit cube [0, 1]^3, each with its own copies
// of its corners: two for each of the six faces.
std::vector<Triangle> CubeTriangles() {
  return {
      {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0, 0, 1, 0},  // z = 0
      {0, 0, 1, 1, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1, 0, 1, 1},  // z = 1
      {0, 0, 0, 1, 0, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 1, 0, 0, 1},  // y = 0
      {0, 1, 0, 1, 1, 0, 1, 1, 1}, {0, 1, 0, 1, 1, 1, 0, 1, 1},  // y = 1
      {0, 0, 0, 0, 1, 0, 0, 1, 1}, {0, 0, 0, 0, 1, 1, 0, 0, 1},  // x = 0
      {1, 0, 0, 1, 1, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1, 1, 0, 1},  // x = 1
  };
}

// Writes the triangles with std::to_string, which is exact for the cube's zeros and ones but would
// round a coordinate such as 1e-7 down to nothing. Use it only for coordinates that survive that.
std::string AsciiStl(const std::vector<Triangle>& triangles) {
  std::string text = "solid cube\n";
  for (const Triangle& t : triangles) {
    text += "  facet normal 0 0 0\n    outer loop\n";
    // Corner k is at 3k, 3k + 1 and 3k + 2 of the nine floats, so k = 2 takes t[6], t[7] and t[8].
    for (int k = 0; k < 3; ++k)
      text += "      vertex " + std::to_string(t[3 * k]) + " " + std::to_string(t[3 * k + 1]) + " " +
              std::to_string(t[3 * k + 2]) + "\n";
    text += "    endloop\n  endfacet\n";
  }
  return text + "endsolid cube\n";
}

// --- What is read -------------------------------------------------------------

// Each fixture's vertices in order and faces, worked out by hand.
struct Fixture {
  const char* name;
  SolidFormat format;
  // A string that owns its bytes, because some fixtures are joined from parts and the binary ones
  // hold NUL bytes.
  std::string bytes;
  std::vector<Point3> vertices;
  std::vector<std::vector<uint32_t>> faces;
};

// The corners (0,0,0), (2,0,0), (0,2,0) and (0,0,2) as a tetrahedron.
const std::vector<Point3> Tetra = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
// The fixtures that share this list give the four faces in just this order. For STL, which has no
// vertex numbers, the order of the facets also makes the corners first appear in the order of
// Tetra: the first facet brings 0, 1 and 2, the second brings 3.
const std::vector<std::vector<uint32_t>> TetraFaces = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};

// Built on the first call, from within a test. By then the namespace's constants Tetra and
// TetraFaces, which the entries copy, have been set up.
const std::vector<Fixture>& Fixtures() {
  // In the OBJ entry with negative numbers, the first face comes after three vertices, so -3 -2 -1
  // is 0 1 2; after the fourth vertex the same numbers mean 1 2 3. The OFF entry with 100,000 x's
  // ends in a line over the 64 KiB limit, which shows that reading stops at the last counted face.
  // The header "SOLID" with NUL bytes passes its length, 8, since a plain literal would end at the
  // first NUL.
  static const std::vector<Fixture> fixtures = {
      {"plain OFF", SolidFormat::Off,
       "OFF\n4 4 6\n0 0 0\n2 0 0\n0 2 0\n0 0 2\n3 0 1 2\n3 0 1 3\n3 0 2 3\n3 1 2 3\n", Tetra, TetraFaces},
      {"OFF: comments before the header, in a line and right after a number; blank lines; no edge count",
       SolidFormat::Off,
       "# a tetrahedron\n\n  OFF # the header\n# counts next\n4 4\n\n0 0 0#red\n2 0 0 # x\n0 2 0\n\n0 0 2\n"
       "3 0 1 2#one\n3 0 1 3\n# a face between\n3 0 2 3\n3 1 2 3",
       Tetra, TetraFaces},
      {"OFF: the counts on the header's line, a face's colour, lines after the faces not read", SolidFormat::Off,
       "OFF 4 4 0\n0 0 0\n2 0 0\n0 2 0\n0 0 2\n3 0 1 2 255 0 0\n3 0 1 3 0.5 0.5 0.5 1\n3 0 2 3\n3 1 2 3\n"
       "this is not OFF\n" +
           std::string(100000, 'x') + "\n",
       Tetra, TetraFaces},
      {"COFF: a colour after each vertex", SolidFormat::Off,
       "COFF\n4 4 6\n0 0 0 1 0 0 1\n2 0 0 0 1 0 1\n0 2 0 0 0 1 1\n0 0 2 1 1 1 1\n3 0 1 2\n3 0 1 3\n3 0 2 3\n3 1 2 3\n",
       Tetra, TetraFaces},
      {"STCNOFF: texture, colour and normal after each vertex", SolidFormat::Off,
       "STCNOFF\n4 4 6\n0 0 0 0 0 1 0 0 1 0 0\n2 0 0 0 1 0 1 0 0 1 1\n0 2 0 1 0 0 0 1 1 0 0\n0 0 2 0 0 1 1 1 0 1 0\n"
       "3 0 1 2\n3 0 1 3\n3 0 2 3\n3 1 2 3\n",
       Tetra, TetraFaces},
      {"NOFF, Windows line ends, numbers in other forms", SolidFormat::Off,
       "NOFF\r\n4 4 6\r\n0.0 -0 +0 0 0 1\r\n2e0 0 0 1 0 0\r\n.0 2. 0 0 1 0\r\n0 0 0.2E1 0 0 1\r\n3 0 1 2\r\n"
       "3 0 1 3\r\n3 0 2 3\r\n3 1 2 3\r\n",
       Tetra, TetraFaces},
      {"OFF after a byte-order mark, a square face", SolidFormat::Off,
       "\xEF\xBB\xBFOFF\n4 1 4\n0 0 0\n2 0 0\n2 2 0\n0 2 0\n4 0 1 2 3\n", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
       {{0, 1, 2, 3}}},
      {"OBJ: v/vt/vn forms, other lines ignored", SolidFormat::Obj,
       "# made by hand\nmtllib a.mtl\no tetra\nv 0 0 0\nv 2 0 0 1.0\nv 0 2 0 0.5 0.5 0.5\nv 0 0 2\nvt 0 0\nvn 0 0 1\n"
       "g side\nusemtl red\ns off\nf 1 2 3\nf 1/1 2/1 4/1\nf 1//1 3//1 4//1\nf 2/1/1 3/1/1 4/1/1 # last\nl 1 2\n",
       Tetra, TetraFaces},
      {"OBJ: negative numbers count back from the last vertex so far", SolidFormat::Obj,
       "v 0 0 0\nv 2 0 0\nv 0 2 0\nf -3 -2 -1\nv 0 0 2\nf -4 -3 -1\nf 1 -2 4\nf -3/1 -2/1/1 -1//1\n", Tetra,
       TetraFaces},
      {"OBJ: a hexagon and a quad, faces of any size", SolidFormat::Obj,
       "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 2 2 0\nv 0 2 0\nv -1 1 0\nv 0 0 5\nf 1 2 3 4 5 6\nf 1 2 7 7\n",
       {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}, {-1, 1, 0}, {0, 0, 5}}, {{0, 1, 2, 3, 4, 5}, {0, 1, 6}}},
      {"ASCII STL: keywords in any case, names, a second solid, no last endsolid", SolidFormat::Stl,
       "SOLID tetra made by hand\n FACET NORMAL 0 0 -1\n  OUTER LOOP\n   VERTEX 0 0 0\n   VERTEX 2 0 0\n"
       "   VERTEX 0 2 0\n  ENDLOOP\n ENDFACET\n facet normal nan nan nan\n  outer loop\n   vertex 0 0 0\n"
       "   vertex 2 0 0\n   vertex 0 0 2\n  endloop\n endfacet\nEndSolid tetra made by hand\nsolid more\n"
       "facet normal 0 0 0 outer loop vertex 0 0 0 vertex 0 2 0 vertex 0 0 2 endloop endfacet\n"
       "facet normal 0 0 0\nouter loop\nvertex 2 0 0\nvertex 0 2 0\nvertex 0 0 2\nendloop\nendfacet\n",
       Tetra, TetraFaces},
      {"ASCII STL: what follows an endsolid not followed by solid is not read", SolidFormat::Stl,
       "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 2 0\nendloop\nendfacet\nendsolid\n"
       "garbage \x01\x02 written after it\n",
       {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}},
      {"binary STL", SolidFormat::Stl,
       BinaryStl("made by hand", {{0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0, 0, 2, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 2, 0, 0, 0, 2},
                                  {2, 0, 0, 0, 2, 0, 0, 0, 2}}),
       Tetra, TetraFaces},
      {"binary STL whose header begins with solid", SolidFormat::Stl,
       BinaryStl("solid tetra", {{0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0, 0, 2, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 2, 0, 0, 0, 2},
                                 {2, 0, 0, 0, 2, 0, 0, 0, 2}}),
       Tetra, TetraFaces},
      {"binary STL whose header is \"SOLID\" and its NUL bytes", SolidFormat::Stl,
       BinaryStl(std::string("SOLID\0\0\0", 8), {{0, 0, 0, 2, 0, 0, 0, 2, 0}}), {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
       {{0, 1, 2}}},
  };
  return fixtures;
}

// The trace puts the fixture's name into each failure message. A fixture that is not read ends the
// whole test, as comparing its empty solid would only add noise.
TEST(ReadSolid, ReadsEachFormatsFixture) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    const Outcome out = Read(f.format, f.bytes);
    ASSERT_TRUE(out.read) << FaultLine("fixture", out.fault);
    EXPECT_EQ(f.vertices, out.solid.vertices);
    EXPECT_EQ(f.faces, Faces(out.solid));
  }
}

// The result must not depend on where the source happens to cut the bytes, nor on whether the size
// is known. The unsized runs matter most for binary STL whose header begins with "solid", since
// the reader then has to tell it from ASCII without a size to check against the count.
TEST(ReadSolid, ReadsTheSameInAnyChunksWithOrWithoutTheSize) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    // Chunks of 1 cut every number, keyword and line end apart; 7 divides neither the 84-byte
    // header and count's remainder nor the 50-byte records evenly, so the cuts wander; 4096 takes
    // most fixtures in one go.
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{4096}}) {
      for (bool sized : {false, true}) {
        const Outcome out = ReadInChunks(f.format, f.bytes, chunk, sized);
        ASSERT_TRUE(out.read) << FaultLine("fixture", out.fault) << " in chunks of " << chunk;
        EXPECT_EQ(f.vertices, out.solid.vertices);
        EXPECT_EQ(f.faces, Faces(out.solid));
      }
    }
  }
}

// Twelve triangles bring 36 corners, which have to be joined by position into 8 vertices. Both
// forms of STL go against one expected result, so they must also agree with each other.
TEST(ReadSolid, CubeOfTwelveStlTrianglesWithSeparateCornersHasEightVertices) {
  const std::vector<Triangle> cube = CubeTriangles();
  for (const std::string& bytes : {BinaryStl("cube", cube), AsciiStl(cube)}) {
    const Outcome out = Read(SolidFormat::Stl, bytes);
    ASSERT_TRUE(out.read) << out.fault.reason;
    // In the order of first use: the first two triangles bring the four
    // corners of z = 0, the next two those of z = 1.
    const std::vector<Point3> expected = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    EXPECT_EQ(expected, out.solid.vertices);
    // Each corner is replaced by the number of its vertex, its order within the triangle
    // unchanged. The seventh triangle, (0,1,0) (1,1,0) (1,1,1), becomes 3 2 6: it starts at 3
    // because (0,1,0) was the fourth point to be seen.
    const std::vector<std::vector<uint32_t>> faces = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                                      {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4}, {1, 2, 6}, {1, 6, 5}};
    EXPECT_EQ(faces, Faces(out.solid));
  }
}

TEST(ReadSolid, MinusZeroAndZeroAreOneVertexKeptAsPlusZero) {
  // Joining applies to OFF as well, though its faces use numbers: vertex 3 is written with minus
  // zeros, equals vertex 0 and is joined to it, so the face 3 1 2 turns into 0 1 2. The two faces
  // are then alike, and both are kept.
  const Outcome off = Read(SolidFormat::Off, "OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n-0 -0.0 -0e5\n3 0 1 2\n3 3 1 2\n");
  ASSERT_TRUE(off.read) << off.fault.reason;
  EXPECT_EQ(3u, off.solid.vertices.size());
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 2}, {0, 1, 2}}), Faces(off.solid));

  // The first corner ever seen is -0, -0, -0: it is stored as +0.
  const Outcome stl = Read(SolidFormat::Stl, BinaryStl("", {{-0.0f, -0.0f, -0.0f, 1, 0, 0, 0, 1, 0},
                                                            {0, 0, 0, 0, 1, 0, 0, 0, 1}}));
  ASSERT_TRUE(stl.read) << stl.fault.reason;
  // The six corners hold four points. The second triangle starts at plain zero, which has to find
  // the vertex stored from minus zero, and so becomes 0 2 3.
  ASSERT_EQ(4u, stl.solid.vertices.size());
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 2}, {0, 2, 3}}), Faces(stl.solid));
  // Minus zero compares equal to zero, so comparing points would not show the difference; only the
  // sign bit does.
  for (const Point3& p : stl.solid.vertices)
    EXPECT_FALSE(std::signbit(p.x) || std::signbit(p.y) || std::signbit(p.z));
}

TEST(ReadSolid, UpZReadsXYZAsXZMinusY) {
  // The last argument turns on zUp. The point (x, y, z) becomes (x, z, -y), a quarter turn about
  // the x axis and not a mirror image, so 1 2 3 is read as 1 3 -2 and 7 -8 0 as 7 0 8.
  const Outcome out = Read(SolidFormat::Obj, "v 1 2 3\nv 4 0 6\nv 7 -8 0\nf 1 2 3\n", true);
  ASSERT_TRUE(out.read) << out.fault.reason;
  const std::vector<Point3> expected = {{1, 3, -2}, {4, 6, 0}, {7, 0, 8}};
  EXPECT_EQ(expected, out.solid.vertices);
  // -0 from y = 0 is +0.
  EXPECT_FALSE(std::signbit(out.solid.vertices[1].z));
}

TEST(ReadSolid, DropsFacesOfZeroAreaAndTheVerticesNoFaceUses) {
  // Vertex 4 is used by no face; the face 0 5 6 lies on the line x = y = z
  // and goes, and 5 and 6 with it; the face 1 1 2 2 3 1 has its repeats in
  // a row joined into 1 2 3; the face 0 1 0 has two corners once its
  // repeat round the end is joined; the numbers close up.
  const Outcome out = Read(SolidFormat::Off,
                           "OFF\n7 5 0\n0 0 0\n4 0 0\n0 4 0\n0 0 4\n9 9 9\n1 1 1\n3 3 3\n"
                           "3 0 5 6\n3 0 1 2\n6 1 1 2 2 3 1\n3 0 1 0\n3 0 2 3\n");
  ASSERT_TRUE(out.read) << out.fault.reason;
  // Seven vertices shrink to four. The ones that go are the last three in the file, so the numbers
  // of those that stay do not change here; the tolerance test below has a case where one does.
  EXPECT_EQ((std::vector<Point3>{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}}), out.solid.vertices);
  // Three of five faces stay, in file order. In 1 1 2 2 3 1 the neighbours join to give 1 2 3 1,
  // and then the last 1 meets the first round the end, leaving 1 2 3.
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 2}, {1, 2, 3}, {0, 2, 3}}), Faces(out.solid));
}

// The tolerance grows with the solid: here it is 1e-9 x 1000 = 1e-6, which lies between the two
// heights tried, 1e-7 and 1e-5. A fixed tolerance could pass this test and still be wrong for
// solids of other sizes.
TEST(ReadSolid, OnOneLineIsWithinTheToleranceOfTheSolidsSize) {
  // In a solid 1000 across, a sliver 1e-7 high is within 1e-9 x 1000 of its
  // base line and goes; one 1e-5 high stays.
  const Outcome out = Read(SolidFormat::Obj,
                           "v 0 0 0\nv 1000 0 0\nv 0 1000 0\nv 500 1e-7 0\nv 500 1e-5 0\n"
                           "f 1 2 3\nf 1 2 4\nf 1 2 5\n");
  ASSERT_TRUE(out.read) << out.fault.reason;
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 1, 2}, {0, 1, 3}}), Faces(out.solid));
  // The dropped sliver was the only user of the vertex at height 1e-7, so that vertex goes too and
  // the next one moves from number 4 to 3.
  EXPECT_EQ((Point3{500, 1e-5, 0}), out.solid.vertices[3]);
}

TEST(ReadSolid, LimitsHoldAtTheirEdge) {
  // A coordinate of exactly 1e12 is read, and one below the smallest
  // double is 0; a line of exactly 64 KiB is read.
  const Outcome big = Read(SolidFormat::Obj, "v 0 0 0\nv 1e12 0 0\nv 0 -1e12 1e-400\nf 1 2 3\n");
  ASSERT_TRUE(big.read) << big.fault.reason;
  EXPECT_EQ((Point3{0, -1e12, 0}), big.solid.vertices[2]);
  // The `#` and 65,535 x's make 65,536 bytes, and the line end is not counted towards the limit.
  // The fault table has the other side of the edge, a line with one x more.
  const std::string longest = "#" + std::string(65535, 'x') + "\n";
  ASSERT_EQ(65537u, longest.size());
  const Outcome line = Read(SolidFormat::Obj, longest + "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  EXPECT_TRUE(line.read) << line.fault.reason;
}

// --- Faults -------------------------------------------------------------------

struct FaultCase {
  const char* name;
  SolidFormat format;
  std::string bytes;
  Place place;
  // A line number counted from 1, a byte offset counted from 0, or 0 when the fault is of the
  // whole file; `place` says which.
  uint64_t position;
  // Compared in full, so any change to the reader's wording has to be made here as well.
  std::string reason;
};

// These openings are valid as far as they go, so that the text added after them is the one thing
// wrong. Adding or removing a line in one shifts the expected line numbers of each case built on
// it.
const std::string Triangle3 = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n";  // lines 1 to 5, a face to follow
const std::string Obj3 = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";          // lines 1 to 3
const std::string StlStart = "solid t\nfacet normal 0 0 1\nouter loop\n";  // lines 1 to 3
// A triangle with a real area and plain coordinates, so that a case built from it fails only for
// what the case changes.
const Triangle Flat = {0, 0, 0, 1, 0, 0, 0, 1, 0};

std::vector<FaultCase> FaultCases() {
  // Only the second of the two NaN triangles is spoilt, so that its position shows that whole
  // records before it are counted.
  std::vector<Triangle> nan(2, Flat), inf(1, Flat), large(1, Flat);
  nan[1][4] = std::nanf("");  // triangle 2, corner 2, y: 84 + 50 + 12 + 12 + 4
  inf[0][8] = -INFINITY;      // triangle 1, corner 3, z: 84 + 12 + 24 + 8
  // 2e12 has no exact float, yet the expected message shows 2e+12: the reader prints the
  // coordinate in a short form and not with all its digits.
  large[0][0] = 2e12f;        // triangle 1, corner 1, x: 84 + 12
  // 184 bytes, cut at several points below. A cut file's fault is at its length: 84 + 50 + 10 =
  // 144 is ten bytes into triangle 2, while 134 is right after triangle 1 and gets a different
  // message. With bytes to spare, the position is that of the first one too many.
  const std::string two = BinaryStl("", {Flat, Flat});
  return {
      // Of the whole file.
      {"empty OFF", SolidFormat::Off, "", Place::File, 0, "the file is empty"},
      {"empty OBJ", SolidFormat::Obj, "", Place::File, 0, "the file is empty"},
      {"empty STL", SolidFormat::Stl, "", Place::File, 0, "the file is empty"},
      {"OFF without faces", SolidFormat::Off, "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n", Place::File, 0,
       "the file has no faces"},
      {"OBJ without faces", SolidFormat::Obj, Obj3 + "l 1 2 3\n", Place::File, 0, "the file has no faces"},
      {"ASCII STL without facets", SolidFormat::Stl, "solid t\nendsolid t\n", Place::File, 0, "the file has no faces"},
      {"all vertices one point", SolidFormat::Off, "OFF\n3 1 0\n1 2 3\n1 2 3\n1 2 3.0\n3 0 1 2\n", Place::File, 0,
       "the solid has no extent: all its vertices are one point"},
      {"every face on one line", SolidFormat::Obj, "v 0 0 0\nv 1 1 1\nv 2 2 2\nv 5 5 5\nf 1 2 3\nf 1 4 2 3\n",
       Place::File, 0, "every face of the file has zero area: its corners lie on one line"},
      // OFF's header and counts.
      {"a word that is no header", SolidFormat::Off, "appearance {\n", Place::Line, 1,
       "'appearance' is not an OFF header: the file should begin with OFF"},
      {"4OFF after a comment", SolidFormat::Off, "# four dimensions\n4OFF\n", Place::Line, 2,
       "'4OFF' is a kind of OFF that is not read: only OFF, with the prefixes ST, C and N"},
      {"nOFF", SolidFormat::Off, "nOFF\n3\n", Place::Line, 1,
       "'nOFF' is a kind of OFF that is not read: only OFF, with the prefixes ST, C and N"},
      {"a prefix twice", SolidFormat::Off, "CCOFF\n", Place::Line, 1,
       "'CCOFF' is a kind of OFF that is not read: only OFF, with the prefixes ST, C and N"},
      {"binary OFF", SolidFormat::Off, "\nOFF BINARY\n", Place::Line, 2,
       "'OFF BINARY' is binary OFF, which is not read: only OFF as text"},
      {"binary COFF", SolidFormat::Off, "COFF BINARY\n", Place::Line, 1,
       "'COFF BINARY' is binary OFF, which is not read: only OFF as text"},
      {"the header in lower case", SolidFormat::Off, "off\n", Place::Line, 1,
       "'off' is not an OFF header: the file should begin with OFF"},
      {"only comments", SolidFormat::Off, "# nothing\n\n# here\n", Place::Line, 3,
       "the file ends before its OFF header"},
      {"no counts", SolidFormat::Off, "OFF\n# soon\n", Place::Line, 2,
       "the file ends before its counts of vertices and faces"},
      {"no count of faces", SolidFormat::Off, "OFF\n3 # faces?\n", Place::Line, 2,
       "a count of faces should follow the count of vertices"},
      {"a count of vertices that is no number", SolidFormat::Off, "OFF\nx 1 0\n", Place::Line, 2,
       "'x' is not a count of vertices"},
      {"a count of vertices that is not whole", SolidFormat::Off, "OFF\n3.0 1 0\n", Place::Line, 2,
       "'3.0' is not a count of vertices"},
      {"a negative count of faces", SolidFormat::Off, "OFF\n3 -1 0\n", Place::Line, 2, "'-1' is not a count of faces"},
      {"an edge count that is no number", SolidFormat::Off, "OFF 3 1 z\n", Place::Line, 1,
       "'z' is not a count of edges"},
      {"more faces than the triangle limit", SolidFormat::Off, "OFF\n3 10000001 0\n", Place::Line, 2,
       "more than 10,000,000 triangles, the most a solid may have"},
      // OFF's counts that the file does not reach: said at its last line.
      {"fewer vertices than counted", SolidFormat::Off, "OFF\n3 1 0\n0 0 0\n1 0 0\n", Place::Line, 4,
       "the file ends after 2 of its 3 vertices"},
      {"fewer vertices than counted, blank lines and a comment at the end", SolidFormat::Off,
       "OFF\n3 1 0\n0 0 0\n1 0 0\n\n# end\n\n", Place::Line, 7, "the file ends after 2 of its 3 vertices"},
      {"fewer faces than counted, no last line end", SolidFormat::Off, "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2",
       Place::Line, 6, "the file ends after 1 of its 2 faces"},
      {"no face at all of those counted", SolidFormat::Off, Triangle3, Place::Line, 5,
       "the file ends after 0 of its 1 faces"},
      // OFF's vertices and faces.
      {"a vertex of two coordinates", SolidFormat::Off, "OFF\n3 1 0\n0 0\n", Place::Line, 3,
       "a vertex has three coordinates, this line has 2"},
      {"a coordinate that is no number", SolidFormat::Off, "OFF\n3 1 0\n0 0 abc\n", Place::Line, 3,
       "'abc' is not a number"},
      {"a coordinate with a comma", SolidFormat::Off, "OFF\n3 1 0\n0,5 0 0\n", Place::Line, 3, "'0,5' is not a number"},
      {"a coordinate in hexadecimal", SolidFormat::Off, "OFF\n3 1 0\n0x1p3 0 0\n", Place::Line, 3,
       "'0x1p3' is not a number"},
      {"NaN", SolidFormat::Off, "OFF\n3 1 0\n0 nan 0\n", Place::Line, 3, "'nan' is not a finite number"},
      {"an infinity", SolidFormat::Off, "OFF\n3 1 0\n0 0 0\n-Infinity 0 0\n", Place::Line, 4,
       "'-Infinity' is not a finite number"},
      {"a coordinate above 1e12", SolidFormat::Off, "OFF\n3 1 0\n0 0 0\n1.000001e12 0 0\n", Place::Line, 4,
       "the coordinate '1.000001e12' is larger than 1e12 in size"},
      {"a coordinate beyond any double", SolidFormat::Off, "OFF\n3 1 0\n-1e400 0 0\n", Place::Line, 3,
       "the coordinate '-1e400' is larger than 1e12 in size"},
      {"a vertex number past the last", SolidFormat::Off, Triangle3 + "3 0 1 3\n", Place::Line, 6,
       "vertex 3 is out of range: the file has 3 vertices, numbered from 0 to 2"},
      {"a negative vertex number", SolidFormat::Off, Triangle3 + "3 0 -1 2\n", Place::Line, 6,
       "vertex -1 is out of range: the file has 3 vertices, numbered from 0 to 2"},
      {"a vertex number with no vertices", SolidFormat::Off, "OFF\n0 1 0\n3 0 1 2\n", Place::Line, 3,
       "vertex 0 is out of range: the file has no vertices"},
      {"a face of two vertices", SolidFormat::Off, Triangle3 + "2 0 1\n", Place::Line, 6,
       "a face of 2 vertices: a face has at least three"},
      {"a face of no vertices", SolidFormat::Off, Triangle3 + "0\n", Place::Line, 6,
       "a face of 0 vertices: a face has at least three"},
      {"a face short of its count", SolidFormat::Off, Triangle3 + "4 0 1 2 # one more?\n", Place::Line, 6,
       "the face gives 3 vertex numbers, its count says 4"},
      {"a vertex number that is not whole", SolidFormat::Off, Triangle3 + "3 0 1.5 2\n", Place::Line, 6,
       "'1.5' is not a vertex number"},
      {"a face count that is no number", SolidFormat::Off, Triangle3 + "three 0 1 2\n", Place::Line, 6,
       "'three' is not a count of the face's vertices"},
      {"a line longer than 64 KiB", SolidFormat::Off, "OFF\n#" + std::string(65536, 'x') + "\n", Place::Line, 2,
       "the line is longer than 64 KiB (65,536 bytes)"},
      {"a last line longer than 64 KiB", SolidFormat::Off, "OFF\n" + std::string(65537, ' '), Place::Line, 2,
       "the line is longer than 64 KiB (65,536 bytes)"},
      // OBJ.
      {"an OBJ vertex of two coordinates", SolidFormat::Obj, "v 0 0\n", Place::Line, 1,
       "a vertex has three coordinates, this line has 2"},
      {"an OBJ coordinate above 1e12", SolidFormat::Obj, "v 0 0 -2e12\n", Place::Line, 1,
       "the coordinate '-2e12' is larger than 1e12 in size"},
      {"an OBJ coordinate that is no number", SolidFormat::Obj, "v 0 0 1e\n", Place::Line, 1, "'1e' is not a number"},
      {"vertex 0", SolidFormat::Obj, Obj3 + "f 1 2 0\n", Place::Line, 4,
       "vertex 0 does not exist: OBJ numbers vertices from 1"},
      {"vertex 0 with a texture", SolidFormat::Obj, Obj3 + "f 1 2 0/1\n", Place::Line, 4,
       "vertex 0 does not exist: OBJ numbers vertices from 1"},
      {"a number past the vertices so far", SolidFormat::Obj, Obj3 + "f 1 2 4\nv 0 0 1\n", Place::Line, 4,
       "vertex 4 is out of range: 3 vertices come before this line"},
      {"a face before any vertex", SolidFormat::Obj, "f 1 2 3\n" + Obj3, Place::Line, 1,
       "vertex 1 is out of range: no vertices come before this line"},
      {"a negative number before the first vertex", SolidFormat::Obj, Obj3 + "f -1 -2 -4\n", Place::Line, 4,
       "vertex -4 reaches before the first vertex: 3 vertices come before this line"},
      {"a negative number with one vertex", SolidFormat::Obj, "v 0 0 0\nf -1 -1 -2\n", Place::Line, 2,
       "vertex -2 reaches before the first vertex: 1 vertex comes before this line"},
      {"an OBJ face of two vertices", SolidFormat::Obj, Obj3 + "f 1 2\n", Place::Line, 4,
       "a face of 2 vertices: a face has at least three"},
      {"an OBJ face of no vertices", SolidFormat::Obj, Obj3 + "f # none\n", Place::Line, 4,
       "a face of 0 vertices: a face has at least three"},
      {"an OBJ vertex number that is no number", SolidFormat::Obj, Obj3 + "f 1 2 x/1\n", Place::Line, 4,
       "'x/1' is not a vertex number"},
      {"an OBJ vertex number without its number", SolidFormat::Obj, Obj3 + "f 1 2 /1\n", Place::Line, 4,
       "'/1' is not a vertex number"},
      {"an OBJ line longer than 64 KiB", SolidFormat::Obj, Obj3 + "g " + std::string(65536, 'g') + "\n", Place::Line, 4,
       "the line is longer than 64 KiB (65,536 bytes)"},
      // ASCII STL.
      {"a facet of two vertices", SolidFormat::Stl, StlStart + "vertex 0 0 0\nvertex 1 0 0\nendloop\nendfacet\n",
       Place::Line, 6, "a face of 2 vertices: a face has at least three"},
      {"a facet of four vertices", SolidFormat::Stl,
       StlStart + "vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\n", Place::Line, 7,
       "a facet of more than three vertices: STL facets are triangles"},
      {"the file ends inside a facet", SolidFormat::Stl, StlStart + "vertex 0 0 0\n", Place::Line, 4,
       "the file ends inside a facet"},
      {"the file ends inside a vertex", SolidFormat::Stl, StlStart + "vertex 0 0", Place::Line, 4,
       "the file ends inside a facet"},
      {"a misspelt keyword", SolidFormat::Stl, "solid t\nfacet normal 0 0 1\n  outer lop\n", Place::Line, 3,
       "expected 'loop', found 'lop'"},
      {"a facet without its normal", SolidFormat::Stl, "solid t\nfacet\nouter loop\n", Place::Line, 3,
       "expected 'normal', found 'outer'"},
      {"a word for a facet", SolidFormat::Stl, "solid t\n\nfacets normal\n", Place::Line, 3,
       "expected 'facet' or 'endsolid', found 'facets'"},
      {"a word for a vertex", SolidFormat::Stl, StlStart + "vertex 0 0 0\nvertex 1 0 0\nvertexx 0 1 0\n", Place::Line,
       6, "expected 'vertex' or 'endloop', found 'vertexx'"},
      {"no endfacet", SolidFormat::Stl, StlStart + "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nfacet\n",
       Place::Line, 8, "expected 'endfacet', found 'facet'"},
      {"an ASCII STL coordinate that is no number", SolidFormat::Stl, StlStart + "vertex 0 x 0\n", Place::Line, 4,
       "'x' is not a number"},
      {"an ASCII STL coordinate that is NaN", SolidFormat::Stl, StlStart + "vertex 0 0\nNaN\n", Place::Line, 5,
       "'NaN' is not a finite number"},
      // Binary STL.
      {"a binary STL cut short in its header", SolidFormat::Stl, std::string(40, 'h'), Place::Byte, 40,
       "the file ends inside the 84-byte header of a binary STL"},
      {"a binary STL cut short inside a triangle", SolidFormat::Stl, two.substr(0, 84 + 50 + 10), Place::Byte, 144,
       "the file ends inside triangle 2 of the 2 that its count says"},
      {"a binary STL cut short after a triangle", SolidFormat::Stl, two.substr(0, 84 + 50), Place::Byte, 134,
       "the file ends after 1 of the 2 triangles that its count says"},
      {"a binary STL with no triangle of those counted", SolidFormat::Stl, two.substr(0, 84), Place::Byte, 84,
       "the file ends after 0 of the 2 triangles that its count says"},
      {"a binary STL longer than its count says", SolidFormat::Stl, BinaryStl("", {Flat}) + "abc", Place::Byte, 134,
       "the file goes on after the 1 triangle that its count says"},
      {"a binary STL whose count is 0 but has a triangle", SolidFormat::Stl, BinaryStl("", {Flat}, 0), Place::Byte, 84,
       "the file goes on after the 0 triangles that its count says"},
      {"a binary STL of no triangles", SolidFormat::Stl, BinaryStl("", {}), Place::File, 0, "the file has no faces"},
      {"a binary STL counting more than the limit", SolidFormat::Stl, BinaryStl("", {}, 10000001), Place::Byte, 80,
       "a count of 10000001 triangles: more than 10,000,000 triangles, the most a solid may have"},
      {"a binary STL coordinate that is NaN", SolidFormat::Stl, BinaryStl("solid", nan), Place::Byte, 162,
       "a coordinate that is not a number (NaN)"},
      {"a binary STL coordinate that is infinite", SolidFormat::Stl, BinaryStl("", inf), Place::Byte, 128,
       "an infinite coordinate"},
      {"a binary STL coordinate above 1e12", SolidFormat::Stl, BinaryStl("", large), Place::Byte, 96,
       "the coordinate 2e+12 is larger than 1e12 in size"},
  };
}

// Uses EXPECT throughout, so one wrong case does not hide the ones after it.
TEST(ReadSolid, SaysEachFaultAndWhere) {
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.name);
    const Outcome out = Read(c.format, c.bytes);
    EXPECT_FALSE(out.read);
    EXPECT_EQ(c.reason, out.fault.reason);
    EXPECT_EQ(c.place, out.fault.place);
    EXPECT_EQ(c.position, out.fault.position);
    // Content means that the bytes themselves are at fault, as opposed to a source that fails or
    // memory that runs out, which have tests of their own below.
    EXPECT_EQ(SolidFault::Cause::Content, out.fault.cause);
    // Nothing half-read is left.
    EXPECT_TRUE(out.solid.vertices.empty() && out.solid.FaceCount() == 0 && out.solid.faceVertices.empty());
  }
}

TEST(ReadSolid, SaysTheSameFaultInAnyChunksWithOrWithoutTheSize) {
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.name);
    // One byte at a time, the length of a binary STL triangle, and 1 MiB, which is more than any
    // case holds and so gives the whole file at once. Line and byte positions have to be counted
    // from the start of the file, not of a chunk.
    for (size_t chunk : {size_t{1}, size_t{50}, size_t{1 << 20}}) {
      for (bool sized : {false, true}) {
        const Outcome out = ReadInChunks(c.format, c.bytes, chunk, sized);
        EXPECT_FALSE(out.read);
        EXPECT_EQ(c.reason, out.fault.reason) << "in chunks of " << chunk << (sized ? ", sized" : "");
        EXPECT_EQ(c.position, out.fault.position);
      }
    }
  }
}

TEST(ReadSolid, MoreTrianglesThanTheLimitInFaces) {
  // Faces of 30,002 vertices are 30,000 triangles each: the 333rd face
  // brings 9,990,000, the 334th 10,020,000, on line 3 + 334.
  std::string face = "f";
  // A face of n corners counts as n - 2 triangles. Each corner here is vertex 1, so the face would
  // be dropped for zero area; the limit must therefore count the corners as given, before any
  // joining. The line is 1 + 2 x 30,002 = 60,005 bytes, which keeps it under the 64 KiB limit that
  // would otherwise be reported first.
  for (int i = 0; i < 30002; ++i) face += " 1";
  face += "\n";
  std::string bytes = Obj3;
  // 400 faces are more than needed, so the expected line also shows that the reader stops at the
  // first face over the limit and not at the end of the file.
  for (int i = 0; i < 400; ++i) bytes += face;
  const Outcome out = Read(SolidFormat::Obj, bytes);
  EXPECT_FALSE(out.read);
  EXPECT_EQ(Place::Line, out.fault.place);
  EXPECT_EQ(337u, out.fault.position);
  EXPECT_EQ("more than 10,000,000 triangles, the most a solid may have", out.fault.reason);
}

TEST(ReadSolid, AFailingSourceGivesItsOwnWords) {
  const std::string bytes = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  // Failing after 0 bytes must not be taken for an empty file. Ten bytes are exactly "OFF" and the
  // line of counts, so failing there must not be taken for a file that ends before its vertices.
  for (size_t after : {size_t{0}, size_t{10}}) {
    Polyhedron solid;
    SolidFault fault;
    ChunkSource source(bytes, 4, true, after);
    EXPECT_FALSE(ReadSolid(SolidFormat::Off, source, {}, solid, fault));
    EXPECT_EQ(SolidFault::Cause::Source, fault.cause);
    EXPECT_EQ(Place::File, fault.place);
    EXPECT_EQ("Input/output error", fault.reason);
  }
  // A binary STL's too.
  const std::string stl = BinaryStl("", {Flat, Flat});
  Polyhedron solid;
  SolidFault fault;
  // Two chunks of 50 bytes arrive and the third call fails, 16 bytes into the first triangle. The
  // source's own words must win over the message for a file cut short.
  ChunkSource source(stl, 50, false, 100);
  EXPECT_FALSE(ReadSolid(SolidFormat::Stl, source, {}, solid, fault));
  EXPECT_EQ(SolidFault::Cause::Source, fault.cause);
  EXPECT_EQ("Input/output error", fault.reason);
}

// A binary STL's header that counts 10,000,000 triangles, with a size that
// says they follow; nothing does.
class PromisingSource : public ByteSource {
 public:
  // header_ has to be declared before source_: members are set up in the order of their
  // declaration, and source_ is made from header_. The count is the highest allowed, as 10,000,001
  // is refused in the fault table.
  PromisingSource() : header_(BinaryStl("", {}, 10000000)), source_(header_) {}
  size_t Read(char* buffer, size_t room, std::string& failure) override { return source_.Read(buffer, room, failure); }
  // 500,000,084 bytes, just what the header's count calls for, so the size gives the reader no
  // reason to refuse the file before it asks for memory.
  std::optional<uint64_t> Size() const override { return 84 + 50 * uint64_t{10000000}; }

 private:
  std::string header_;
  MemorySource source_;
};

#if defined(__SANITIZE_ADDRESS__)
// GoogleTest skips a test whose name begins with DISABLED_, but still compiles it, so the code
// below is kept in step even in builds with the sanitizer.
#define WITHOUT_SANITIZER(name) DISABLED_##name
#else
#define WITHOUT_SANITIZER(name) name
#endif

// The sanitizer's run-time reserves more address space than any limit
// leaves, so the limit is tried without it.
TEST(ReadSolid, WITHOUT_SANITIZER(RunningOutOfMemoryIsAFaultOfItsOwn)) {
  // The limit holds for a whole process, so it is set in a child; the test program itself goes on
  // without it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for what the process has and 256 MiB more: not for the 720 MB
    // that 30,000,000 vertices would take.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = 0;
    // Reads on until the VmSize line gives its number. If the file cannot be opened or lacks that
    // line, kib stays 0 and the child leaves with 3 below.
    while (status && std::fgets(line, sizeof line, status) && std::sscanf(line, "VmSize: %ld", &kib) != 1) {
    }
    // VmSize is in KiB, so 256 * 1024 adds 256 MiB and the last factor turns the sum into bytes. A
    // process of 20,000 KiB gets (20,000 + 262,144) x 1024 = 288,915,456 bytes.
    const rlim_t limit = static_cast<rlim_t>(kib + 256 * 1024) * 1024;
    const struct rlimit room = {limit, limit};
    // Limiting the address space makes a large allocation fail at once. Without it the system
    // might grant the memory and leave the test with nothing to see.
    if (kib == 0 || setrlimit(RLIMIT_AS, &room) != 0) _exit(3);
    PromisingSource source;
    Polyhedron solid;
    SolidFault fault;
    // The number of vertices expected below follows from Euler's formula for a closed surface
    // without holes, V - E + F = 2. Each triangle has three edges, each shared by two, so E = 3F /
    // 2 and V = F / 2 + 2, which is 5,000,002 for 10,000,000 triangles.
    const bool read = ReadSolid(SolidFormat::Stl, source, {}, solid, fault);
    // A closed surface of 10,000,000 triangles has about 5,000,002 vertices.
    const bool said = !read && fault.cause == SolidFault::Cause::Memory && fault.vertices == 5000002 &&
                      fault.place == Place::File && fault.reason == "not enough memory for 5000002 vertices";
    // _exit leaves without running the exit handlers or writing out buffers copied from the
    // parent, so the child cannot repeat the parent's output. The failure message at the end of
    // the test explains the codes.
    _exit(said ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  // False when a signal ended the child, for example after an exception that nobody caught; the
  // exit code would then mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "3: no limit could be set; 1: not the fault of memory";
}

TEST(ReadSolid, QuotesFileTextSafelyAndShort) {
  // The file's text contains an escape sequence that clears a terminal and a byte that is not
  // ASCII. Both must come out as visible \x codes, so that printing a fault cannot act on the
  // user's screen.
  const Outcome control = Read(SolidFormat::Off, "OFF\n3 1 0\n0 0 \x1b[2J\xff\n");
  EXPECT_EQ("'\\x1b[2J\\xff' is not a number", control.fault.reason);
  // 45 letters are cut to the first 40 and three points, which keeps a message short however long
  // the word in the file is.
  const Outcome longWord = Read(SolidFormat::Off, "OFF\n3 1 0\n0 0 " + std::string(45, 'a') + "\n");
  EXPECT_EQ("'" + std::string(40, 'a') + "...' is not a number", longWord.fault.reason);
}

TEST(StdioSource, ReadsAFileAndKnowsItsSize) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  const std::string stl = BinaryStl("solid", CubeTriangles());
  ASSERT_EQ(stl.size(), std::fwrite(stl.data(), 1, stl.size(), file));
  // The file's position is at its end after writing, and C requires a repositioning between
  // writing and reading, so the read below depends on this.
  std::rewind(file);
  StdioSource source(file);
  // 684 bytes: the header and count, and twelve triangles of 50 bytes.
  EXPECT_EQ(std::optional<uint64_t>(84 + 12 * 50), source.Size());
  Polyhedron solid;
  SolidFault fault;
  EXPECT_TRUE(ReadSolid(SolidFormat::Stl, source, {}, solid, fault)) << fault.reason;
  EXPECT_EQ(8u, solid.vertices.size());
  EXPECT_EQ(12u, solid.FaceCount());
  std::fclose(file);
}

// --- Names and messages ---------------------------------------------------------

TEST(SolidFormatOfName, TakesTheExtensionInAnyCase) {
  EXPECT_EQ(SolidFormat::Off, SolidFormatOfName("cube.off"));
  EXPECT_EQ(SolidFormat::Obj, SolidFormatOfName("parts/Wheel.OBJ"));
  // The point in the directory's name does not count, only the last one in the file's own name.
  EXPECT_EQ(SolidFormat::Stl, SolidFormatOfName("./a.b/print.Stl"));
  // Only the last extension counts, so .off.gz is not OFF. A name with nothing before its point,
  // as .off or dir/.stl, has no extension, and a point in a directory, as in off.d/cube, gives the
  // file none.
  for (const char* name : {"cube", "cube.txt", "cube.off.gz", ".off", "dir/.stl", "off.d/cube", "cube."})
    EXPECT_EQ(std::nullopt, SolidFormatOfName(name)) << name;
  EXPECT_EQ("cannot tell the format from the name: use .off, .obj or .stl", UnknownFormatReason);
}

// The test is on the text of the name alone: one slash or point anywhere is enough, and none of
// these files needs to exist. A hyphen does not make a file.
TEST(NamesAFile, ASlashOrAPointMakesAFile) {
  EXPECT_TRUE(NamesAFile("cube.off"));
  EXPECT_TRUE(NamesAFile("./cube"));
  EXPECT_TRUE(NamesAFile("/tmp/cube"));
  EXPECT_FALSE(NamesAFile("cube"));
  EXPECT_FALSE(NamesAFile("truncated-pyramid"));
}

// One fault is changed step by step, so place and position must be set together. A line is written
// as name:12:, the form compilers use and editors can follow; a byte is spelled out, since a bare
// number would read as a line; a fault of the whole file leaves its position out.
TEST(FaultLine, NamesTheFileAndThePlace) {
  SolidFault fault;
  fault.reason = "why";
  fault.place = Place::Line;
  fault.position = 12;
  EXPECT_EQ("cube.off:12: why", FaultLine("cube.off", fault));
  fault.place = Place::Byte;
  fault.position = 80;
  EXPECT_EQ("a.stl: byte 80: why", FaultLine("a.stl", fault));
  fault.place = Place::File;
  fault.position = 0;
  EXPECT_EQ("a.stl: why", FaultLine("a.stl", fault));
}

}  // namespace
