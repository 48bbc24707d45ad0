/*
 * Fills the globals Figure and FigureName from the command line. The built-in block leaves both
 * empty; other solids come from the bundled shelf or from a file, which is looked for among the
 * web page's files before the file system. Each route yields a Polyhedron, which is then prepared
 * as Figure. FigureName is set before reading starts, because the error messages are built from
 * it.
 */
#include "app/solid.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "app/program.h"
#include "platform/terminal/quote.h"
#include "platform/terminal/terminal.h"
#include "projection/projection.h"
#include "solids/solids.h"

namespace {

// The system's words for an error, as a message goes on after a colon.
std::string Reason(const std::string& words) {
  std::string reason = words;
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}

// Returns false in every case, so callers can report and leave in one expression, as in `read ||
// Fail(...)`. Figure is left empty.
bool Fail(const std::string& words) {
  WriteErrorLine(ErrorSource::Program, words);
  Figure = SolidFigure{};
  return false;
}

// A file that the web page holds (PageFileSize, platform/terminal).
class PageSource final : public ByteSource {
 public:
  PageSource(std::string name, uint64_t size) : name_(std::move(name)), size_(size) {}
  size_t Read(char* buffer, size_t room, std::string&) override {
    const size_t n = ReadPageFile(name_, offset_, buffer, room);
    offset_ += n;
    return n;
  }
  std::optional<uint64_t> Size() const override { return size_; }

 private:
  std::string name_;
  uint64_t size_, offset_ = 0;
};

bool ReadFile(const std::string& path, const ReadOptions& options, Polyhedron& solid) {
  const std::optional<SolidFormat> format = SolidFormatOfName(path);
  if (!format) return Fail(FigureName + ": " + std::string(UnknownFormatReason));
  SolidFault fault;
  // A negative size means the page holds no such file; an empty file, size 0, is still read from
  // the page.
  if (const int64_t size = PageFileSize(path); size >= 0) {
    PageSource source(path, static_cast<uint64_t>(size));
    return ReadSolid(*format, source, options, solid, fault) || Fail(FaultLine(FigureName, fault));
  }
  if (!OtherFilesExist()) return Fail(FigureName + ": " + Reason(std::strerror(ENOENT)));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Fail(FigureName + ": " + Reason(std::strerror(errno)));
  StdioSource source(file);
  const bool read = ReadSolid(*format, source, options, solid, fault);
  std::fclose(file);
  // Only a failure of the source itself carries the system's capitalised words; the reader's own
  // reasons stay as they are.
  if (fault.cause == SolidFault::Cause::Source) fault.reason = Reason(fault.reason);
  return read || Fail(FaultLine(FigureName, fault));
}

}  // namespace

bool ReadChosenSolid(const CommandLine& line) {
  Figure = SolidFigure{};
  FigureName.clear();
  if (BuiltInBlock(line)) return true;
  const ReadOptions options{line.zUp};
  Polyhedron solid;
  // No name, yet not the built-in block: the block is then read from the shelf, where the options
  // can turn it.
  const std::string named = line.solid.empty() ? "block" : line.solid;
  FigureName = SafeText(named);
  if (NamesAFile(named)) {
    if (!ReadFile(named, options, solid)) return false;
  } else {
    // The command line took only the names of the shelf.
    SolidFault fault;
    const ShelfSolid* bundled = FindShelfSolid(named);
    if (!bundled || !ReadShelfSolid(*bundled, options, solid, fault)) return Fail(FaultLine(FigureName, fault));
  }
  // Counted before the move below, after which `solid` can no longer be relied on for the message.
  const size_t vertices = solid.vertices.size();
  try {
    PrepareSolidFigure(std::move(solid), Figure);
    if (line.hidden != HiddenMode::Show) PrepareHiddenEdges(Figure);
  } catch (const std::bad_alloc&) {
    Figure = SolidFigure{};
    return Fail(FigureName + ": not enough memory for " + std::to_string(vertices) + " vertices");
  }
  return true;
}

// Counts the vertices of the live Figure, so call it before Figure is emptied, as RunProgram does
// ahead of End.
std::string FigureMemoryWords() {
  return FigureName + ": not enough memory for " + std::to_string(Figure.solid.vertices.size()) + " vertices";
}
