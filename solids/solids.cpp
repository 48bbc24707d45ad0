// The readers' entry points: the format of a name, the line of a fault, the
// two byte sources, and ReadSolid, which hands a source to its format's
// reader. The readers share their machinery in read.cpp.
#include <cerrno>
#include <cstring>
#include <string>

#include "solids/reading.h"
#include "solids/solids.h"

// --- The interface ------------------------------------------------------------

using namespace solids;

namespace {

// Changes only A to Z, whatever the locale; other bytes pass through as they are.
std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::optional<SolidFormat> SolidFormatOfName(std::string_view name) {
  const size_t slash = name.rfind('/');
  // The directories go first, so that a dot in one of them is not taken for an extension:
  // "a.off/cube" has none.
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string extension = LowerText(name.substr(dot + 1));
  if (extension == "off") return SolidFormat::Off;
  if (extension == "obj") return SolidFormat::Obj;
  if (extension == "stl") return SolidFormat::Stl;
  return std::nullopt;
}

bool NamesAFile(std::string_view argument) { return argument.find_first_of("/.") != std::string_view::npos; }

std::string FaultLine(std::string_view file, const SolidFault& fault) {
  std::string line(file);
  switch (fault.place) {
    case SolidFault::Place::Line: line += ":" + std::to_string(fault.position) + ": "; break;
    case SolidFault::Place::Byte: line += ": byte " + std::to_string(fault.position) + ": "; break;
    case SolidFault::Place::File: line += ": "; break;
  }
  return line + fault.reason;
}

size_t MemorySource::Read(char* buffer, size_t room, std::string&) {
  // Once the bytes are used up n is 0, which is how a source says that the input has ended.
  const size_t n = std::min(room, bytes_.size());
  std::memcpy(buffer, bytes_.data(), n);
  // This also shrinks what Size() returns, so it is the whole input's size only before the first
  // Read.
  bytes_.remove_prefix(n);
  return n;
}

StdioSource::StdioSource(std::FILE* file) : file_(file) {
  // Only a stream that can seek has a size; it is put back where it was.
  const long here = std::ftell(file);
  // A stream that cannot seek, such as a pipe, leaves here with size_ unset, and reading goes on
  // without a size.
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0) return;
  // Counts from where the stream stands: at byte 100 of 684, the size is 584.
  if (end >= here) size_ = static_cast<uint64_t>(end - here);
}

size_t StdioSource::Read(char* buffer, size_t room, std::string& failure) {
  const size_t n = std::fread(buffer, 1, room, file_);
  // Bytes that arrive before an error are returned without a failure; it is reported by a call
  // that gets none.
  if (n == 0 && std::ferror(file_)) failure = std::strerror(errno);
  return n;
}

bool ReadSolid(SolidFormat format, ByteSource& source, const ReadOptions& options, Polyhedron& solid,
               SolidFault& fault) {
  solid = Polyhedron{};
  fault = SolidFault{};
  // Declared outside the try so that vertexNeed outlives the unwinding and can be told in the
  // handler. It refers to the caller's fault, which the readers thus fill directly.
  Reading reading{fault};
  bool read = false;
  try {
    Input input(source, reading);
    Builder builder(solid, options, reading);
    // False means an empty input or a failed source; the latter has already put its own words in
    // the fault, which must not be overwritten.
    if (!input.Ensure(1)) {
      if (!input.Failed()) reading.FailWhole("the file is empty");
    } else {
      switch (format) {
        case SolidFormat::Off: read = ReadOff(input, builder, reading); break;
        case SolidFormat::Obj: read = ReadObj(input, builder, reading); break;
        case SolidFormat::Stl: read = ReadStl(input, builder, reading); break;
      }
      // Finish runs only after a successful read, so the reader's fault, with its line or byte, is
      // kept.
      read = read && builder.Finish();
    }
  } catch (const std::bad_alloc&) {
    solid = Polyhedron{};
    reading.FailWhole("not enough memory for " + std::to_string(reading.vertexNeed) + " vertices");
    fault.cause = SolidFault::Cause::Memory;
    fault.vertices = reading.vertexNeed;
    return false;
  }
  // A reader may fail after adding vertices and faces; the caller must not see that partial solid.
  if (!read) solid = Polyhedron{};
  return read;
}
