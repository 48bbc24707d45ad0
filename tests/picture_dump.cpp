// Runs the whole program in-process on the in-memory screen and writes the
// finished picture as a plain PBM (P1) on standard output, so that tests can
// compare what a real display shows with what was drawn.
//
//   picture_dump WIDTH HEIGHT ANSWERS [OPTION]...
//
// ANSWERS is the keyboard input, with "\n" for Enter, e.g. "4\n10 20 30\n";
// the OPTIONs, such as --view 1 --hidden dashed, are the command line of the
// run. Exit code: the program's own, 2 for options it refuses.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "tests/support/testing.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: picture_dump WIDTH HEIGHT ANSWERS [OPTION]...\n");
    return 2;
  }
  std::vector<char*> options{argv[0]};
  options.insert(options.end(), argv + 4, argv + argc);
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(static_cast<int>(options.size()), options.data(), line, error)) {
    std::fprintf(stderr, "picture_dump: %s\n", error.c_str());
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  std::string answers;
  for (const char* p = argv[3]; *p; ++p) {
    if (p[0] == '\\' && p[1] == 'n') {
      answers.push_back('\n');
      ++p;
    } else {
      answers.push_back(*p);
    }
  }
  ConsoleUseScript(answers);
  SelectMemoryDisplay(width, height);
  const int code = RunProgram(line);
  std::printf("P1\n%d %d\n", width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::putchar(GetPixel(x, y) ? '1' : '0');
    std::putchar('\n');
  }
  return code;
}
