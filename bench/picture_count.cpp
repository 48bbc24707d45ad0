// Draws one whole picture for an instruction count, then checks that it is
// the picture the program itself draws for the same menu answers.
//
//   valgrind --tool=callgrind --toggle-collect='DrawWholePicture*'
//            picture_count CHOICE
//
// Only DrawWholePicture and what it calls is counted: starting the screen,
// reserving the solid and the check afterwards are not. Exit code 0 when the
// two pictures agree, 1 when they differ, 2 on a wrong argument.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/program.h"
#include "bench/whole_picture.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "tests/support/testing.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;

struct Snapshot {
  std::vector<uint8_t> pixels;
  std::vector<DrawCall> calls;
};

Snapshot TakeSnapshot() {
  Snapshot s;
  s.pixels.reserve(static_cast<size_t>(Width) * Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) s.pixels.push_back(static_cast<uint8_t>(GetPixel(x, y)));
  s.calls = DrawLog();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int choice = argc == 2 ? std::atoi(argv[1]) : 0;
  if (choice < 1 || choice > 4) {
    std::fprintf(stderr, "usage: picture_count CHOICE (1 to 4)\n");
    return 2;
  }
  const PictureCase& c = PictureCases[choice - 1];
  if (!StartPicture(Width, Height)) {
    std::fprintf(stderr, "picture_count: the in-memory screen did not start\n");
    return 1;
  }
  DrawWholePicture(c);
  const Snapshot drawn = TakeSnapshot();
  EndPicture();

  ConsoleUseScript(c.answers);
  SelectMemoryDisplay(Width, Height);
  const int code = RunProgram();
  const Snapshot program = TakeSnapshot();
  CloseGraph();
  if (code != 0 || program.calls.empty() || drawn.pixels != program.pixels || drawn.calls != program.calls) {
    std::fprintf(stderr, "picture_count: %s: the counted picture is not the program's (exit code %d)\n", c.name,
                 code);
    return 1;
  }
  return 0;
}
