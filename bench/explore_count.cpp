// Exploring on the in-memory screen with the real program, for instruction
// counts: the central view from (150, 150, 120), then MOVES arrow keys,
// right and left in turn, then q.
//
//   valgrind --tool=callgrind --toggle-collect='Explore*' explore_count MOVES
//   valgrind --tool=callgrind --toggle-collect='DrawPicture*' explore_count 0
//
// The first counts every move's redraw (and the end), the second the first
// picture alone. Exit code 0 when every move gave its picture, 1 when not,
// 2 on a wrong argument.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "tests/support/testing.h"

int main(int argc, char** argv) {
  const int moves = argc == 2 ? std::atoi(argv[1]) : -1;
  if (moves < 0 || moves > 1000) {
    std::fprintf(stderr, "usage: explore_count MOVES (0 to 1000)\n");
    return 2;
  }
  std::string keys;
  for (int i = 0; i < moves; ++i) keys += i % 2 == 0 ? "\x1b[C" : "\x1b[D";
  keys += "q";
  HeapReset(DefaultHeapSize);
  ConsoleUseScript(keys);
  SelectMemoryDisplay(640, 480);
  CommandLine line;
  line.explore = true;
  line.view = 4;
  line.haveCentre = true;
  line.centre = CentrePoint{150, 150, 120};
  const int code = RunProgram(line);
  const size_t pictures = MemoryShownPictures().size();
  CloseGraph();
  if (code != 0 || pictures != static_cast<size_t>(moves) + 1) {
    std::fprintf(stderr, "explore_count: %zu pictures for %d moves, exit code %d\n", pictures, moves, code);
    return 1;
  }
  return 0;
}
