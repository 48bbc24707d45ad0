// The parts that the three readers share: buffered input, lines and words,
// numbers, the words of the faults, and the builder that merges vertices and
// collects faces. Internal to solids/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "faces/polyhedron.h"
#include "solids/solids.h"

namespace solids {

// Where a reader's fault goes; every step that fails fills it and returns
// false.
struct Reading {
  SolidFault& fault;
  // The most vertices the reading has needed so far, for a fault of memory.
  uint64_t vertexNeed = 0;

  bool Fail(SolidFault::Place place, uint64_t position, std::string reason);
  bool FailAtLine(uint64_t line, std::string reason) { return Fail(SolidFault::Place::Line, line, std::move(reason)); }
  bool FailAtByte(uint64_t byte, std::string reason) { return Fail(SolidFault::Place::Byte, byte, std::move(reason)); }
  bool FailWhole(std::string reason) { return Fail(SolidFault::Place::File, 0, std::move(reason)); }
};

// The source's bytes through one buffer of fixed size.
class Input {
 public:
  static constexpr size_t Capacity = 256 * 1024;

  Input(ByteSource& source, Reading& reading);

  // Buffers at least n bytes (n <= Capacity) unless the input ends first;
  // whether it has them. A failure of the source is put in the fault, and
  // then Failed() is true.
  bool Ensure(size_t n) { return Available() >= n || EnsureMore(n); }
  // Reads one more chunk; false at the end of the input or on a failure.
  bool Fill();

  const char* Data() const { return buffer_.data() + begin_; }
  size_t Available() const { return end_ - begin_; }
  void Consume(size_t n) {
    begin_ += n;
    offset_ += n;
  }
  // Bytes consumed so far, and all bytes the source has given.
  uint64_t Offset() const { return offset_; }
  uint64_t Total() const { return offset_ + Available(); }
  bool Ended() const { return ended_; }
  bool Failed() const { return failed_; }
  std::optional<uint64_t> Size() const { return size_; }

 private:
  bool EnsureMore(size_t n);

  ByteSource& source_;
  Reading& reading_;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
  uint64_t offset_ = 0;
  bool ended_ = false, failed_ = false;
  std::optional<uint64_t> size_;
};

// The lines of a text format, numbered from 1.
class Lines {
 public:
  Lines(Input& input, Reading& reading) : input_(input), reading_(reading) {}
  enum class Got { Line, End, Fault };
  // The next line without its "\n". A line longer than SolidLineLimit, or a
  // failure of the source, is a fault.
  Got Next(std::string_view& line);
  // The number of the line last returned: at the end, the file's last line.
  uint64_t Number() const { return number_; }

 private:
  Input& input_;
  Reading& reading_;
  uint64_t number_ = 0;
  size_t scanned_ = 0;  // bytes of the current line already searched for "\n"
};

// The words of one line, apart by blanks; with comments on, a "#" ends the
// line.
class Words {
 public:
  Words(std::string_view line, bool comments) : rest_(line), comments_(comments) {}
  bool Next(std::string_view& word);

 private:
  std::string_view rest_;
  bool comments_;
};

// A word as a coordinate: a decimal number with an optional sign, point and
// exponent.
enum class NumberForm { Number, NotNumber, NotFinite, TooLarge };
NumberForm ParseCoordinate(std::string_view word, double& value);
// A word as a whole number with an optional sign; false for any other form.
// A value beyond int64 is held as the nearest one that fits.
bool ParseWhole(std::string_view word, int64_t& value);
// Fault of a word that ParseCoordinate refused, at `line`.
bool RefuseCoordinate(Reading& reading, uint64_t line, std::string_view word, NumberForm form);
// Reads a coordinate word at `line`, or fails with its fault.
bool ReadCoordinate(Reading& reading, uint64_t line, std::string_view word, double& value);

// File text in a fault: quoted, cut to 40 bytes, unprintable bytes as \xNN.
std::string Quoted(std::string_view text);
// A count with its thousands apart by commas: 10,000,000.
std::string Grouped(uint64_t n);
// "more than 10,000,000 triangles, the most a solid may have"
std::string TooManyTriangles();
// "the file ends after 5 of its 8 vertices"
std::string EndsAfter(uint64_t reached, uint64_t counted, std::string_view things);
// The words of a face of fewer than three vertices.
std::string TooFewCorners(uint64_t corners);

// Collects the solid: merges equal vertices through a hash table, and
// appends faces straight into the Polyhedron's flat arrays.
class Builder {
 public:
  Builder(Polyhedron& solid, const ReadOptions& options, Reading& reading);

  // Room for what the file says it has: `likely` vertices in the hash
  // table, which is filled and so takes real memory; up to `most` in the
  // list of vertices, whose untouched part takes none where addresses are
  // plenty (64 bits), so that it never has to move; `faces` and `corners`.
  void Expect(uint64_t likely, uint64_t most, uint64_t faces, uint64_t corners);
  // Says that every vertex comes from a face's corner (STL), so that none
  // is unused until a face is dropped.
  void CornersOnly() { cornersOnly_ = true; }

  // The number of the vertex at the file's (x, y, z), each coordinate
  // finite and within the limit: an earlier one of equal coordinates, or a
  // new one.
  uint32_t Vertex(double x, double y, double z);
  // Asks the memory for the hash table's slot where Vertex(x, y, z) will
  // look first: a reader that knows a few corners ahead lets their cache
  // misses overlap instead of waiting for each in turn.
  void Prefetch(double x, double y, double z) const;
  uint32_t VertexCount() const { return static_cast<uint32_t>(solid_.vertices.size()); }

  // A face is its corners, then EndFace.
  void Corner(uint32_t v) { solid_.faceVertices.push_back(v); }
  // Closes the face of `corners` corners (>= 3); false, with the fault at
  // `line`, when it takes the solid over the triangle limit (`line` is a
  // byte for a binary STL: `place` says which).
  bool EndFace(uint64_t corners, SolidFault::Place place, uint64_t position);

  // Drops faces of zero area and vertices that no face uses, and checks
  // that a solid is left: false with a fault of the whole file.
  bool Finish();

 private:
  void Grow();
  void Insert(uint32_t v, uint64_t hash);
  // The coordinates as the solid keeps them: turned for --up z, and -0 as
  // +0, so that the two are one coordinate and hash alike.
  void Keep(double& x, double& y, double& z) const;

  Polyhedron& solid_;
  Reading& reading_;
  bool zUp_;
  std::vector<uint32_t> slots_;  // vertex numbers, or Empty
  uint64_t mask_ = 0;
  uint64_t triangles_ = 0;
  bool cornersOnly_ = false;
};

// The three readers, after ReadSolid has checked that the input is not
// empty.
bool ReadOff(Input& input, Builder& builder, Reading& reading);
bool ReadObj(Input& input, Builder& builder, Reading& reading);
bool ReadStl(Input& input, Builder& builder, Reading& reading);

}  // namespace solids
