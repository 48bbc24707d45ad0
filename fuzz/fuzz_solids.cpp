// The solid readers on arbitrary bytes.
//
// Input: one byte that picks the format (its value mod 3: OFF, OBJ, STL),
// --up z (bit 2), whether the chunked reading tells the size (bit 3) and
// the chunk's size (the top four bits, 1 to 16 bytes); the rest is the
// file. It is read whole from memory and again in chunks, and:
// - a solid read holds what the header promises: at least one face, each
//   of three or more vertex numbers in range, none twice in a row, every
//   vertex used, no two equal, each coordinate finite, within the limit and
//   not -0, not all one point, no more triangles than the limit;
// - a fault is one printable line of words, its place as the header says,
//   and leaves the solid empty;
// - the chunked reading gives the same solid or the same fault (for a
//   binary STL read without its size, a fault may be another one, found
//   before the end that tells the size).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "solids/solids.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_solids: %s\n", what);
  std::abort();
}

class ChunkSource : public ByteSource {
 public:
  ChunkSource(std::string_view bytes, size_t chunk, bool sized) : bytes_(bytes), chunk_(chunk), sized_(sized) {}
  size_t Read(char* buffer, size_t room, std::string&) override {
    const size_t n = std::min({room, chunk_, bytes_.size() - given_});
    std::memcpy(buffer, bytes_.data() + given_, n);
    given_ += n;
    return n;
  }
  std::optional<uint64_t> Size() const override {
    return sized_ ? std::optional<uint64_t>(bytes_.size()) : std::nullopt;
  }

 private:
  std::string_view bytes_;
  size_t chunk_, given_ = 0;
  bool sized_;
};

void CheckSolid(const Polyhedron& solid) {
  const std::vector<Point3>& vertices = solid.vertices;
  if (solid.FaceCount() == 0) Fail("a solid without faces");
  if (solid.faceStart.front() != 0 || solid.faceStart.back() != solid.faceVertices.size())
    Fail("the face starts do not span the corners");
  std::vector<bool> used(vertices.size(), false);
  uint64_t triangles = 0;
  for (size_t f = 0; f < solid.FaceCount(); ++f) {
    if (solid.faceStart[f + 1] < solid.faceStart[f] + 3) Fail("a face of fewer than three vertices");
    const std::span<const uint32_t> face = solid.Face(f);
    triangles += face.size() - 2;
    for (size_t i = 0; i < face.size(); ++i) {
      if (face[i] >= vertices.size()) Fail("a vertex number out of range");
      if (face[i] == face[(i + 1) % face.size()]) Fail("a vertex twice in a row");
      used[face[i]] = true;
    }
  }
  if (triangles > SolidTriangleLimit) Fail("more triangles than the limit");
  if (std::find(used.begin(), used.end(), false) != used.end()) Fail("a vertex that no face uses");
  std::vector<Point3> sorted = vertices;
  const auto less = [](const Point3& a, const Point3& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  };
  std::sort(sorted.begin(), sorted.end(), less);
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) Fail("two equal vertices");
  if (sorted.front() == sorted.back()) Fail("a solid of one point");
  for (const Point3& p : vertices)
    for (double c : {p.x, p.y, p.z}) {
      if (!std::isfinite(c) || std::fabs(c) > SolidCoordinateLimit) Fail("a coordinate beyond the limit");
      if (c == 0 && std::signbit(c)) Fail("a coordinate of -0");
    }
}

void CheckFault(const SolidFault& fault, const Polyhedron& solid, size_t size) {
  if (!solid.vertices.empty() || solid.FaceCount() != 0 || !solid.faceVertices.empty())
    Fail("a fault that leaves part of a solid");
  if (fault.reason.empty()) Fail("a fault without words");
  for (char c : fault.reason)
    if (c < 0x20 || c > 0x7E) Fail("a fault's words that are not printable");
  switch (fault.place) {
    case SolidFault::Place::File:
      if (fault.position != 0) Fail("a fault of the whole file with a position");
      break;
    case SolidFault::Place::Line:
      if (fault.position == 0 || fault.position > size + 1) Fail("a line that the file does not have");
      break;
    case SolidFault::Place::Byte:
      if (fault.position > size) Fail("a byte past the file's end");
      break;
  }
  if (fault.cause != SolidFault::Cause::Content) Fail("a fault of the source or of memory from bytes in memory");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const SolidFormat format = static_cast<SolidFormat>(data[0] % 3);
  const ReadOptions options{(data[0] & 4) != 0};
  const bool sized = (data[0] & 8) != 0;
  const size_t chunk = 1 + (data[0] >> 4);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  Polyhedron whole, chunked;
  SolidFault wholeFault, chunkedFault;
  MemorySource memory(bytes);
  const bool read = ReadSolid(format, memory, options, whole, wholeFault);
  ChunkSource source(bytes, chunk, sized);
  const bool readInChunks = ReadSolid(format, source, options, chunked, chunkedFault);

  if (read) CheckSolid(whole);
  else CheckFault(wholeFault, whole, bytes.size());
  if (readInChunks != read) Fail("read in chunks, the file is read or refused otherwise");
  if (read) {
    if (chunked.vertices != whole.vertices || chunked.faceStart != whole.faceStart ||
        chunked.faceVertices != whole.faceVertices)
      Fail("read in chunks, the solid is another");
  } else {
    CheckFault(chunkedFault, chunked, bytes.size());
    const bool mayDiffer = format == SolidFormat::Stl && !sized;
    if (!mayDiffer && (chunkedFault.reason != wholeFault.reason || chunkedFault.place != wholeFault.place ||
                       chunkedFault.position != wholeFault.position))
      Fail("read in chunks, the fault is another");
  }
  return 0;
}
