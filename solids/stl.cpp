// STL, binary and ASCII, told apart by their first bytes and the size.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "solids/reading.h"

namespace solids {

namespace {

// The first 80 bytes are free text; the last four, at offset 80, hold the triangle count.
constexpr uint64_t HeaderBytes = 84;
// A 12-byte normal, three corners of 12 bytes each and two more bytes that are skipped: 12 + 36 +
// 2 = 50.
constexpr uint64_t TriangleBytes = 50;

// Joins the bytes by hand, so the result does not depend on the host's byte order or on alignment:
// 02 01 00 00 gives 258. The unsigned view matters, because a plain char of 0x80 or more could be
// extended with its sign.
uint32_t Little32(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Only `word` is folded to lower case, and only its ASCII letters, so `lower` must be given in
// lower case already.
bool SameWord(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// Whether the file is binary, by its first (up to 84) bytes and its size.
bool Binary(std::string_view head, std::optional<uint64_t> size) {
  // A UTF-8 byte order mark and leading blanks do not stop a text file from being recognised.
  size_t i = head.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < head.size() && Blank(head[i])) ++i;
  // Only five characters are compared, so "solidpart" passes as well. An empty or blank head fails
  // here and counts as binary.
  if (!SameWord(head.substr(i, 5), "solid")) return true;
  // A binary header may begin with "solid" too, so a size that matches the count exactly settles
  // it: a count of 2 needs 84 + 2 * 50 = 184 bytes. The head must be whole, since the count is its
  // last four bytes.
  if (head.size() == HeaderBytes && size && *size == HeaderBytes + TriangleBytes * Little32(head.data() + 80))
    return true;
  // With the size unknown or not matching, control characters still give a binary file away; a
  // small count, for example, has zero bytes in it. Bytes from 0x80 up are let through, so a
  // solid's name may be in UTF-8.
  for (char c : head) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && !Blank(c)) || b == 0x7F) return true;
  }
  return false;
}

// --- Binary -------------------------------------------------------------------

std::string CutShort(uint64_t end, uint64_t count) {
  // `end` must be at least HeaderBytes, or the unsigned subtraction wraps. With an end of 209 and
  // a count of 4, 125 bytes hold 2 whole triangles and 25 bytes more, so the message names
  // triangle 3 of the 4.
  const uint64_t whole = (end - HeaderBytes) / TriangleBytes;
  if ((end - HeaderBytes) % TriangleBytes == 0)
    return "the file ends after " + std::to_string(whole) + " of the " + std::to_string(count) +
           " triangles that its count says";
  return "the file ends inside triangle " + std::to_string(whole + 1) + " of the " + std::to_string(count) +
         " that its count says";
}

std::string GoesOn(uint64_t count) {
  return "the file goes on after the " + std::to_string(count) + (count == 1 ? " triangle" : " triangles") +
         " that its count says";
}

// Expects a value that ReadBinary has already turned down: what is neither NaN nor infinite here
// must be past the limit.
bool RefuseFloat(Reading& reading, uint64_t byte, float value) {
  if (std::isnan(value)) return reading.FailAtByte(byte, "a coordinate that is not a number (NaN)");
  if (std::isinf(value)) return reading.FailAtByte(byte, "an infinite coordinate");
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return reading.FailAtByte(byte, "the coordinate " + std::string(text) + " is larger than 1e12 in size");
}

// Succeeds only if exactly `count` triangles are there and nothing follows. When the size is
// known, a mismatch is reported before any triangle is read; otherwise the loop or the check after
// it finds it.
bool ReadBinary(Input& input, Builder& builder, Reading& reading) {
  if (!input.Ensure(HeaderBytes)) {
    // Ensure is false both for a failed read and for a file that is too short; Failed tells them
    // apart, so that a read error is not reported as a short file.
    if (input.Failed()) return false;
    return reading.FailAtByte(input.Total(), "the file ends inside the 84-byte header of a binary STL");
  }
  const uint64_t count = Little32(input.Data() + 80);
  // Checked before the count is used to announce sizes to the builder.
  if (count > SolidTriangleLimit)
    return reading.FailAtByte(80, "a count of " + std::to_string(count) + " triangles: " + TooManyTriangles());
  // Cannot overflow: the count comes from 32 bits and the product is taken in 64.
  const uint64_t expected = HeaderBytes + TriangleBytes * count;
  if (const std::optional<uint64_t> size = input.Size()) {
    if (*size < expected) return reading.FailAtByte(*size, CutShort(*size, count));
    if (*size > expected) return reading.FailAtByte(expected, GoesOn(count));
    // A closed surface of n triangles has about n / 2 vertices; triangles
    // that share no corner have 3 n.
    builder.Expect(count / 2 + 2, 3 * count, count, 3 * count);
  }
  builder.CornersOnly();
  // From here on Data() points at the start of a triangle on each turn of the loop.
  input.Consume(HeaderBytes);
  for (uint64_t t = 0; t < count; ++t) {
    if (!input.Ensure(TriangleBytes)) {
      if (input.Failed()) return false;
      return reading.FailAtByte(input.Total(), CutShort(input.Total(), count));
    }
    // The normal (12 bytes) is not read; three corners of 12 bytes follow.
    const char* corner = input.Data() + 12;
    for (int k = 0; k < 3; ++k, corner += 12) {
      float xyz[3];
      for (int c = 0; c < 3; ++c) {
        // Copying the bits turns them into a float without reading the buffer through a float
        // pointer, which could be misaligned.
        const uint32_t bits = Little32(corner + 4 * c);
        std::memcpy(&xyz[c], &bits, sizeof bits);
        // NaN compares false with any limit, so it needs the isfinite test. The offset reported is
        // that of the number itself: z of the first triangle's second corner is at 84 + 12 + 12 +
        // 8 = 116.
        if (!std::isfinite(xyz[c]) || std::fabs(xyz[c]) > SolidCoordinateLimit)
          return RefuseFloat(reading, input.Offset() + static_cast<uint64_t>(corner + 4 * c - input.Data()), xyz[c]);
      }
      builder.Corner(builder.Vertex(xyz[0], xyz[1], xyz[2]));
    }
    // Must come before Consume, while Offset() is still the first byte of this triangle.
    if (!builder.EndFace(3, SolidFault::Place::Byte, input.Offset())) return false;
    input.Consume(TriangleBytes);
  }
  // Finds surplus bytes when the size was not known beforehand. No further byte means either a
  // proper end or a failed read, which the return below separates.
  if (input.Ensure(1)) return reading.FailAtByte(expected, GoesOn(count));
  return !input.Failed();
}

// --- ASCII --------------------------------------------------------------------

// The words of the file, line after line.
class Stream {
 public:
  explicit Stream(Lines& lines) : lines_(lines) {}
  enum class Got { Word, End, Fault };
  // Fetches lines until one has a word, so blank lines vanish and a facet may be spread over lines
  // in any way.
  Got Next(std::string_view& word) {
    while (!words_.Next(word)) {
      std::string_view line;
      switch (lines_.Next(line)) {
        case Lines::Got::End: return Got::End;
        case Lines::Got::Fault: return Got::Fault;
        case Lines::Got::Line: words_ = Words(line, false); break;
      }
    }
    return Got::Word;
  }
  // Drops the words left on the current line; the following Next starts with a new one.
  void SkipLine() { words_ = Words("", false); }
  uint64_t Line() const { return lines_.Number(); }

 private:
  Lines& lines_;
  Words words_{"", false};
};

std::string Expected(std::string_view what, std::string_view found) {
  return "expected " + std::string(what) + ", found " + Quoted(found);
}

// The next word, which must be `keyword` (in any case).
bool Keyword(Stream& stream, Reading& reading, std::string_view keyword) {
  std::string_view word;
  switch (stream.Next(word)) {
    case Stream::Got::Fault: return false;
    case Stream::Got::End: return reading.FailAtLine(stream.Line(), "the file ends inside a facet");
    case Stream::Got::Word: break;
  }
  if (SameWord(word, keyword)) return true;
  return reading.FailAtLine(stream.Line(), Expected("'" + std::string(keyword) + "'", word));
}

// One facet, after its word "facet".
bool Facet(Stream& stream, Builder& builder, Reading& reading) {
  if (!Keyword(stream, reading, "normal")) return false;
  std::string_view word;
  for (int i = 0; i < 3; ++i) {
    // The normal is not read: some programs write NaN there.
    switch (stream.Next(word)) {
      case Stream::Got::Fault: return false;
      case Stream::Got::End: return reading.FailAtLine(stream.Line(), "the file ends inside a facet");
      case Stream::Got::Word: break;
    }
  }
  if (!Keyword(stream, reading, "outer") || !Keyword(stream, reading, "loop")) return false;
  uint64_t corners = 0;
  for (;;) {
    switch (stream.Next(word)) {
      case Stream::Got::Fault: return false;
      case Stream::Got::End: return reading.FailAtLine(stream.Line(), "the file ends inside a facet");
      case Stream::Got::Word: break;
    }
    if (SameWord(word, "endloop")) break;
    if (!SameWord(word, "vertex")) return reading.FailAtLine(stream.Line(), Expected("'vertex' or 'endloop'", word));
    // Tested before the coordinates are read, so a fourth vertex never reaches the builder.
    if (corners == 3)
      return reading.FailAtLine(stream.Line(), "a facet of more than three vertices: STL facets are triangles");
    double xyz[3];
    for (double& c : xyz) {
      switch (stream.Next(word)) {
        case Stream::Got::Fault: return false;
        case Stream::Got::End: return reading.FailAtLine(stream.Line(), "the file ends inside a facet");
        case Stream::Got::Word: break;
      }
      if (!ReadCoordinate(reading, stream.Line(), word, c)) return false;
    }
    builder.Corner(builder.Vertex(xyz[0], xyz[1], xyz[2]));
    ++corners;
  }
  // Kept now because reading "endfacet" may move on to a later line; a face that the builder
  // refuses is reported at its "endloop".
  const uint64_t line = stream.Line();
  if (corners < 3) return reading.FailAtLine(line, TooFewCorners(corners));
  return Keyword(stream, reading, "endfacet") && builder.EndFace(3, SolidFault::Place::Line, line);
}

// The outer loop takes one solid per turn, the inner one facet per turn. The end of the file is
// accepted between facets and after "endsolid", but not inside a facet.
bool ReadAscii(Input& input, Builder& builder, Reading& reading) {
  // A facet takes at least 50 bytes ("facet normal 0 0 0 outer loop vertex
  // 0 0 0" and so on): room for that many, where room costs no memory.
  if (const std::optional<uint64_t> size = input.Size(); size && sizeof(size_t) >= 8)
    builder.Expect(0, *size / 50 * 3, *size / 50, *size / 50 * 3);
  builder.CornersOnly();
  Lines lines(input, reading);
  Stream stream(lines);
  std::string_view word;
  // The first word begins with "solid"; the rest of its line is a name.
  switch (stream.Next(word)) {
    case Stream::Got::Fault: return false;
    case Stream::Got::End: return true;
    case Stream::Got::Word: break;
  }
  for (;;) {
    // Drops the solid's name, which could otherwise be taken for a keyword, as in "solid facet".
    // This serves the first solid and those that follow.
    stream.SkipLine();
    for (;;) {
      switch (stream.Next(word)) {
        case Stream::Got::Fault: return false;
        case Stream::Got::End: return true;  // "endsolid" forgotten
        case Stream::Got::Word: break;
      }
      if (SameWord(word, "endsolid")) break;
      if (!SameWord(word, "facet")) return reading.FailAtLine(stream.Line(), Expected("'facet' or 'endsolid'", word));
      if (!Facet(stream, builder, reading)) return false;
    }
    // Another solid may follow; anything else is not read.
    stream.SkipLine();
    switch (stream.Next(word)) {
      case Stream::Got::Fault: return false;
      case Stream::Got::End: return true;
      case Stream::Got::Word: break;
    }
    if (!SameWord(word, "solid")) return true;
  }
}

}  // namespace

// A file shorter than the header is no error yet, as it may be a small text file; only a failed
// read stops here. Looking at the head consumes nothing, so either reader starts at the first
// byte.
bool ReadStl(Input& input, Builder& builder, Reading& reading) {
  if (!input.Ensure(HeaderBytes) && input.Failed()) return false;
  const std::string_view head(input.Data(), std::min<size_t>(input.Available(), HeaderBytes));
  if (Binary(head, input.Size())) return ReadBinary(input, builder, reading);
  return ReadAscii(input, builder, reading);
}

}  // namespace solids
