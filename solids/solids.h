// Solids read from OFF, OBJ and STL files, and the shelf of solids that come
// with the program.
//
// Reading is pure: bytes in, a Polyhedron (faces/polyhedron.h) or a fault
// out. Nothing here prints, opens a file or exits. The caller opens the file
// and hands its bytes over through a ByteSource, a chunk at a time, so that
// a file is never held whole in memory; it prints the fault in the words
// given here. In the program:
//
//   const std::optional<SolidFormat> format = SolidFormatOfName(path);
//   if (!format) say "projections: PATH: " + UnknownFormatReason, exit 1
//   std::FILE* file = std::fopen(path, "rb");
//   if (!file) say "projections: PATH: " + the system's reason, exit 1
//   StdioSource source(file);              // or a source of the caller's own
//   Polyhedron solid;
//   SolidFault fault;
//   const bool read = ReadSolid(*format, source, {up}, solid, fault);
//   std::fclose(file);
//   if (!read) say "projections: " + FaultLine(path, fault), exit 1
//
// and a bundled solid, for `--solid NAME` (a bare word, see NamesAFile):
//
//   const ShelfSolid* bundled = FindShelfSolid(name);
//   if (!bundled) usage error "no solid named 'NAME' (try --list-solids)"
//   ReadShelfSolid(*bundled, {up}, solid, fault);   // true for every one
//
// `--list-solids` prints ShelfListing(). `--solid block` is meant to draw
// the built-in tables of model/, as without --solid; its file here is the
// same solid for users to copy, and for tests to hold against the model.
// No state is kept between calls: every function may be called at any time.
//
// Coordinates are the file's own numbers as model units, in the program's
// axes: x to the right, y up, z towards the viewer of the XY view, as the
// built-in block has them. Vertices and faces are numbered from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "faces/polyhedron.h"

// --- Limits ---------------------------------------------------------------

// The most triangles a solid may have, counting a face of k vertices as
// k - 2 triangles, as the file gives them (before faces of zero area are
// dropped).
inline constexpr uint64_t SolidTriangleLimit = 10'000'000;
// The largest size of a coordinate that is read, in the file's units.
inline constexpr double SolidCoordinateLimit = 1e12;
// The longest line of a text format, in bytes, without its line end.
inline constexpr size_t SolidLineLimit = 64 * 1024;
// A face is dropped as one of zero area when all its corners lie within
// this fraction of the solid's size (the largest side of the bounding box of
// the vertices that faces use) of one line.
inline constexpr double SolidCollinearTolerance = 1e-9;

// --- Formats --------------------------------------------------------------

enum class SolidFormat : uint8_t { Off, Obj, Stl };

// The format that a file name's extension names: ".off", ".obj" or ".stl"
// in any case, after the last "/" of the name and not its first character
// (".off" alone is a hidden file without an extension). nullopt otherwise.
std::optional<SolidFormat> SolidFormatOfName(std::string_view name);

// What the program says of a name with no such extension, after
// "projections: NAME: ".
inline constexpr std::string_view UnknownFormatReason = "cannot tell the format from the name: use .off, .obj or .stl";

// Whether an argument of --solid names a file rather than a bundled solid:
// it has a "/" or a "." in it ("cube.off", "./cube"). A bare word is a name.
bool NamesAFile(std::string_view argument);

// --- Faults ---------------------------------------------------------------

// Why a solid was not read, and where.
struct SolidFault {
  enum class Place : uint8_t {
    File,  // the whole file: "projections: FILE: reason"
    Line,  // a line of a text format, from 1: "projections: FILE:LINE: reason"
    Byte,  // a byte of a binary STL, from 0: "projections: FILE: byte N: reason"
  };
  enum class Cause : uint8_t {
    Content,  // the bytes themselves: the file is at fault
    Source,   // ByteSource::Read failed; `reason` is the words it gave
    Memory,   // storage ran out; `reason` is "not enough memory for N vertices"
  };
  Place place = Place::File;
  // The line or the byte, by `place`; 0 for a fault of the whole file.
  uint64_t position = 0;
  // One line in lower case without a full stop, such as "'x' is not a
  // number". Text of the file quoted in it is cut to 40 bytes and has every
  // byte that is not printable ASCII written as \xNN, so that the line is
  // safe on a terminal.
  std::string reason;
  Cause cause = Cause::Content;
  // For Cause::Memory: the number of vertices that did not fit (the file's
  // count for OFF, else those read so far).
  uint64_t vertices = 0;
};

// The fault as the program writes it after "projections: ", without a line
// end: "FILE:LINE: reason", "FILE: byte N: reason" or "FILE: reason".
std::string FaultLine(std::string_view file, const SolidFault& fault);

// --- Sources of bytes -----------------------------------------------------

// The bytes of one input, in order, a chunk at a time.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Puts up to `room` (at least 1) bytes into `buffer` and returns how many;
  // 0 at the end of the input. A failure returns 0 with `failure` set to
  // what went wrong in the program's words (for a file, the system's reason
  // such as "Input/output error"), which becomes the fault.
  virtual size_t Read(char* buffer, size_t room, std::string& failure) = 0;
  // The input's size in bytes, when known before it is read (a regular
  // file's, or bytes in memory); nullopt otherwise. With the size known, a
  // binary STL that begins with "solid" is told from an ASCII one by its
  // size alone, and a count that does not fit the size is said before any
  // triangle is read. Without it the reading works too, and a binary STL is
  // known by its header.
  virtual std::optional<uint64_t> Size() const { return std::nullopt; }
};

// Bytes already in memory (the web page's file, a bundled solid, tests).
// They must outlive the source.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  size_t Read(char* buffer, size_t room, std::string& failure) override;
  std::optional<uint64_t> Size() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

// An open C stream, read from where it stands; the caller opens and closes
// it. Its size is known when the stream can seek (a regular file).
class StdioSource : public ByteSource {
 public:
  explicit StdioSource(std::FILE* file);
  size_t Read(char* buffer, size_t room, std::string& failure) override;
  std::optional<uint64_t> Size() const override { return size_; }

 private:
  std::FILE* file_;
  std::optional<uint64_t> size_;
};

// --- Reading --------------------------------------------------------------

struct ReadOptions {
  // false: a file's y is up (the program's own axes). true, for `--up z`:
  // a file's (x, y, z) is read as (x, z, -y), so that a z-up file's top is
  // up in every view.
  bool zUp = false;
};

// Reads one solid in `format` from `source`: true with `solid` filled, or
// false with `fault` (and `solid` empty). Reads no further than it needs: an
// OFF file's lines after its counted faces are not read. Memory: the
// solid's own arrays, a hash table of 8 to 16 bytes a vertex while reading,
// a buffer of 256 KiB; never the whole file, nothing a face.
//
// The formats:
// - OFF: the first word that is not in a comment is the header, OFF with
//   any of the prefixes ST, C and N (COFF, NOFF, STOFF, STCNOFF, ...), whose
//   extra values after a vertex's three coordinates are ignored; any other
//   word, 4OFF and nOFF among them, and binary OFF ("OFF BINARY") are
//   refused. The counts of vertices and faces follow, on the header's line
//   or the next, with an edge count that may be missing and is ignored.
//   Then one vertex a line (three coordinates, the rest of the line
//   ignored), then one face a line (its number of vertices k, then k vertex
//   numbers from 0, the rest, such as a colour, ignored). Lines after the
//   counted faces are not read.
// - OBJ: "v x y z" lines (further values ignored) and "f" lines of three or
//   more vertex references, each "i", "i/t", "i//n" or "i/t/n", where i is
//   a vertex number from 1 or a negative one counting back from the last
//   vertex so far (-1 is the last); a number must refer to a vertex given
//   before its line. Every other line is ignored.
// - STL, ASCII: "solid NAME", facets of "facet normal a b c", "outer loop",
//   three "vertex x y z", "endloop", "endfacet", then "endsolid NAME"; the
//   keywords in any case, the normal not read; more solids may follow. A
//   missing "endsolid" at the end is forgiven; after an "endsolid" that is
//   not followed by "solid", the rest is not read.
// - STL, binary: an 80-byte header, a 32-bit little-endian count n, then n
//   triangles of 50 bytes (a normal, not read, three corners as 32-bit
//   little-endian floats, and two bytes not read), nothing after. A file is
//   binary unless it begins with "solid" (in any case, after blanks); one
//   that begins so is still binary when its size is 84 + 50 n for the count
//   n at byte 80, or when its first 84 bytes have a control byte that no
//   text has (a count below 2^24 has a zero byte there).
// A text file may begin with a UTF-8 byte-order mark, which is skipped.
// In OFF and OBJ a "#" starts a comment to the end of its line anywhere,
// right after a number too ("0 0#red"); blank lines are skipped. Numbers are
// decimal with an optional sign, point and exponent ("-1.5e3", ".5", "5.").
//
// What `solid` holds on success:
// - vertices: no two equal (equal coordinates are one vertex, -0 and +0
//   alike; +0 is kept), every one used by a face, finite and at most
//   SolidCoordinateLimit in size, not all equal. OFF and OBJ keep the order
//   of the file's vertices, STL the order of first use.
// - faces: at least one, in the file's order, each with its corners in the
//   file's order (which says nothing about its outside): at least three,
//   no two in a row the same (the last and the first neither), not all on
//   one line. A face of the file whose corners become fewer than three once
//   repeats in a row are joined, or that lies on one line (within
//   SolidCollinearTolerance), is dropped as if the file did not have it.
//   Faces need not be planar, convex, closed into a solid, or distinct.
// The extent and the size for the tolerance are those of the vertices that
// the file's faces use, before any face is dropped.
//
// The faults (the reasons are the exact words, with the values of the case):
// of the whole file: "the file is empty", "the file has no faces", "every
// face of the file has zero area: its corners lie on one line", "the solid
// has no extent: all its vertices are one point", the source's own words,
// "not enough memory for N vertices"; at a line: a line longer than
// SolidLineLimit, a word that is not a number, a coordinate that is NaN, an
// infinity or above the limit, more triangles than the limit, an OFF header
// that is refused (naming the word), a count, a face or an STL facet that
// the file does not reach (said at its last line), an OFF vertex number out of range, a
// face of fewer than three vertices, an OBJ number of 0 or one out of range,
// an STL keyword out of place or a facet of other than three vertices; at a
// byte of a binary STL: a file cut short, one longer than its count says, a
// count above the limit, a coordinate as above.
bool ReadSolid(SolidFormat format, ByteSource& source, const ReadOptions& options, Polyhedron& solid,
               SolidFault& fault);

// --- The shelf ------------------------------------------------------------

// A solid that comes with the program: an OFF file of the source tree
// (solids/shelf/NAME.off), built into the program and installed as
// share/projections/solids/NAME.off.
struct ShelfSolid {
  std::string_view name;         // a bare word: "cube"
  std::string_view description;  // a few words, the file's first comment
  std::string_view off;          // the whole file
};

// Every bundled solid, in the order of the listing, `block` first.
std::span<const ShelfSolid> ShelfSolids();

// The bundled solid of that exact name, or nullptr.
const ShelfSolid* FindShelfSolid(std::string_view name);

// One line a solid: its name, blanks to two past the longest name (so that
// the descriptions line up), its description, "\n".
std::string ShelfListing();

// Reads a bundled solid as ReadSolid reads its file.
bool ReadShelfSolid(const ShelfSolid& bundled, const ReadOptions& options, Polyhedron& solid, SolidFault& fault);
