// OBJ: "v" and "f" lines; every other line is ignored.
#include <string>
#include <vector>

#include "solids/reading.h"

namespace solids {

namespace {

// Reads an OBJ text in one pass: a vertex line goes to the builder, which returns its merged
// number, and a face line looks its corners up among those numbers, so a face can name only
// vertices on earlier lines. A fault is recorded in the reading and ends the pass with false.
std::string ComeBefore(uint64_t vertices) {
  if (vertices == 0) return "no vertices come before this line";
  return std::to_string(vertices) + (vertices == 1 ? " vertex comes" : " vertices come") + " before this line";
}

}  // namespace

bool ReadObj(Input& input, Builder& builder, Reading& reading) {
  Lines lines(input, reading);
  // The file's vertex numbers, from 0, as the merged ones.
  std::vector<uint32_t> merged;
  for (std::string_view line;;) {
    switch (lines.Next(line)) {
      case Lines::Got::End: return true;
      case Lines::Got::Fault: return false;
      case Lines::Got::Line: break;
    }
    Words words(line, true);
    std::string_view word;
    if (!words.Next(word)) continue;
    const uint64_t at = lines.Number();
    if (word == "v") {
      // x y z, then w or a colour, not read.
      double xyz[3];
      int given = 0;
      while (given < 3 && words.Next(word))
        if (!ReadCoordinate(reading, at, word, xyz[given++])) return false;
      if (given < 3)
        return reading.FailAtLine(at, "a vertex has three coordinates, this line has " + std::to_string(given));
      // Pushed even when the builder returns the number of an equal earlier point, so that
      // positions here keep to the file's own numbering.
      merged.push_back(builder.Vertex(xyz[0], xyz[1], xyz[2]));
    } else if (word == "f") {
      uint64_t corners = 0;
      while (words.Next(word)) {
        // "i", "i/t", "i//n" or "i/t/n": the vertex is i.
        const std::string_view number = word.substr(0, word.find('/'));
        int64_t i = 0;
        if (!ParseWhole(number, i)) return reading.FailAtLine(at, Quoted(word) + " is not a vertex number");
        const int64_t count = static_cast<int64_t>(merged.size());
        if (i == 0) return reading.FailAtLine(at, "vertex 0 does not exist: OBJ numbers vertices from 1");
        if (i > count)
          return reading.FailAtLine(at, "vertex " + std::to_string(i) + " is out of range: " +
                                            ComeBefore(merged.size()));
        if (i < -count)
          return reading.FailAtLine(at, "vertex " + std::to_string(i) + " reaches before the first vertex: " +
                                            ComeBefore(merged.size()));
        // With 5 vertices so far, 5 gives index 4, -1 gives 5 - 1 = 4 as well, and -5 gives 0; the
        // checks above keep the index inside the vector.
        builder.Corner(merged[static_cast<size_t>(i > 0 ? i - 1 : count + i)]);
        ++corners;
      }
      // EndFace adds corners - 2, unsigned, to its triangle count, so a face of 1 corner would
      // wrap there.
      if (corners < 3) return reading.FailAtLine(at, TooFewCorners(corners));
      if (!builder.EndFace(corners, SolidFault::Place::Line, at)) return false;
    }
  }
}

}  // namespace solids
