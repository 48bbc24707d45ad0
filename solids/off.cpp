// OFF: a header, the counts, one vertex a line, one face a line.
#include <algorithm>
#include <string>
#include <vector>

#include "solids/reading.h"

namespace solids {

namespace {

enum class Next { Words, End, Fault };

// The next line that has a word: its first word, and the words after it.
Next NextWords(Lines& lines, std::string_view& first, Words& words) {
  for (std::string_view line;;) {
    switch (lines.Next(line)) {
      case Lines::Got::End: return Next::End;
      case Lines::Got::Fault: return Next::Fault;
      case Lines::Got::Line: break;
    }
    words = Words(line, true);
    if (words.Next(first)) return Next::Words;
  }
}

// OFF with the prefixes that only add values after a vertex's coordinates:
// ST (texture), C (colour), N (normal), each at most once.
bool PlainHeader(std::string_view word) {
  if (!word.ends_with("OFF")) return false;
  std::string_view prefixes = word.substr(0, word.size() - 3);
  bool st = false, c = false, n = false;
  while (!prefixes.empty()) {
    if (prefixes.starts_with("ST") && !st) {
      st = true;
      prefixes.remove_prefix(2);
    } else if (prefixes[0] == 'C' && !c) {
      c = true;
      prefixes.remove_prefix(1);
    } else if (prefixes[0] == 'N' && !n) {
      n = true;
      prefixes.remove_prefix(1);
    } else {
      return false;
    }
  }
  return true;
}

bool ReadCount(Reading& reading, uint64_t line, std::string_view word, std::string_view of, int64_t& count) {
  if (ParseWhole(word, count) && count >= 0) return true;
  return reading.FailAtLine(line, Quoted(word) + " is not a count of " + std::string(of));
}

}  // namespace

bool ReadOff(Input& input, Builder& builder, Reading& reading) {
  Lines lines(input, reading);
  std::string_view word;
  Words words("", true);

  // The header, and the counts on its line or the next.
  switch (NextWords(lines, word, words)) {
    case Next::Fault: return false;
    case Next::End: return reading.FailAtLine(lines.Number(), "the file ends before its OFF header");
    case Next::Words: break;
  }
  if (!PlainHeader(word)) {
    if (word.ends_with("OFF"))
      return reading.FailAtLine(lines.Number(), Quoted(word) +
                                                    " is a kind of OFF that is not read: only OFF, with the prefixes "
                                                    "ST, C and N");
    return reading.FailAtLine(lines.Number(), Quoted(word) + " is not an OFF header: the file should begin with OFF");
  }
  const std::string header(word);
  if (!words.Next(word)) {
    switch (NextWords(lines, word, words)) {
      case Next::Fault: return false;
      case Next::End:
        return reading.FailAtLine(lines.Number(), "the file ends before its counts of vertices and faces");
      case Next::Words: break;
    }
  } else if (word == "BINARY") {
    return reading.FailAtLine(lines.Number(),
                              Quoted(header + " BINARY") + " is binary OFF, which is not read: only OFF as text");
  }
  const uint64_t countLine = lines.Number();
  int64_t vertexCount = 0, faceCount = 0, edgeCount = 0;
  if (!ReadCount(reading, countLine, word, "vertices", vertexCount)) return false;
  if (!words.Next(word)) return reading.FailAtLine(countLine, "a count of faces should follow the count of vertices");
  if (!ReadCount(reading, countLine, word, "faces", faceCount)) return false;
  // The edge count is often missing, 0 or wrong, and nothing needs it.
  if (words.Next(word) && !ParseWhole(word, edgeCount))
    return reading.FailAtLine(countLine, Quoted(word) + " is not a count of edges");
  if (static_cast<uint64_t>(faceCount) > SolidTriangleLimit) return reading.FailAtLine(countLine, TooManyTriangles());

  // Room as the counts say, as far as the file's size bears them out: a
  // vertex takes at least 6 bytes ("0 0 0\n"), a face 8 ("3 0 1 2\n").
  const uint64_t vertices = static_cast<uint64_t>(vertexCount), faces = static_cast<uint64_t>(faceCount);
  reading.vertexNeed = vertices;
  const uint64_t bytes = input.Size().value_or(0);
  const uint64_t likely = std::min(vertices, bytes / 6);
  builder.Expect(likely, likely, std::min(faces, bytes / 8), std::min(3 * faces, bytes / 2));

  // The file's vertex numbers, as the merged ones.
  std::vector<uint32_t> merged;
  merged.reserve(std::min(vertices, bytes / 6));
  for (uint64_t v = 0; v < vertices; ++v) {
    switch (NextWords(lines, word, words)) {
      case Next::Fault: return false;
      case Next::End: return reading.FailAtLine(lines.Number(), EndsAfter(v, vertices, "vertices"));
      case Next::Words: break;
    }
    double xyz[3];
    int given = 0;
    do {
      if (!ReadCoordinate(reading, lines.Number(), word, xyz[given])) return false;
    } while (++given < 3 && words.Next(word));
    if (given < 3)
      return reading.FailAtLine(lines.Number(), "a vertex has three coordinates, this line has " +
                                                    std::to_string(given));
    merged.push_back(builder.Vertex(xyz[0], xyz[1], xyz[2]));
  }

  const std::string range = vertices == 0 ? std::string(": the file has no vertices")
                                          : ": the file has " + std::to_string(vertices) +
                                                " vertices, numbered from 0 to " + std::to_string(vertices - 1);
  for (uint64_t f = 0; f < faces; ++f) {
    switch (NextWords(lines, word, words)) {
      case Next::Fault: return false;
      case Next::End: return reading.FailAtLine(lines.Number(), EndsAfter(f, faces, "faces"));
      case Next::Words: break;
    }
    const uint64_t line = lines.Number();
    int64_t corners = 0;
    if (!ParseWhole(word, corners) || corners < 0)
      return reading.FailAtLine(line, Quoted(word) + " is not a count of the face's vertices");
    if (corners < 3) return reading.FailAtLine(line, TooFewCorners(static_cast<uint64_t>(corners)));
    for (int64_t i = 0; i < corners; ++i) {
      if (!words.Next(word))
        return reading.FailAtLine(line, "the face gives " + std::to_string(i) + " vertex numbers, its count says " +
                                            std::to_string(corners));
      int64_t v = 0;
      if (!ParseWhole(word, v)) return reading.FailAtLine(line, Quoted(word) + " is not a vertex number");
      if (v < 0 || static_cast<uint64_t>(v) >= vertices)
        return reading.FailAtLine(line, "vertex " + std::to_string(v) + " is out of range" + range);
      builder.Corner(merged[static_cast<size_t>(v)]);
    }
    // Further values (a colour) are the face's own and not read.
    if (!builder.EndFace(static_cast<uint64_t>(corners), SolidFault::Place::Line, line)) return false;
  }
  return true;
}

}  // namespace solids
