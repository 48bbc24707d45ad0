// Runs a command on a terminal of its own and types into it as a user of
// the program would: each answer once the command has gone quiet, then one
// key once a picture is on the terminal. For running the whole program
// under a checker (valgrind) with the terminal display drawing.
//
//   hardening_pty_run ANSWERS -- COMMAND [ARGUMENT...]
//
// ANSWERS are the lines to type, "\n" for Enter. Exit code: the command's
// own, or 124 when it did not end in time, or 2 for a usage error. What the
// command wrote goes to standard output, with control characters shown.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/pty.h"

namespace {

constexpr int Patience = 120000;  // ms: a checker slows the program down many times
constexpr int Settle = 500;

std::vector<std::string> Lines(const std::string& answers) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < answers.size(); ++i) {
    if (answers.compare(i, 2, "\\n") == 0) {
      lines.push_back(line + "\n");
      line.clear();
      ++i;
    } else {
      line.push_back(answers[i]);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::string(argv[2]) != "--") {
    std::fprintf(stderr, "usage: hardening_pty_run ANSWERS -- COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const std::vector<std::string> command(argv + 3, argv + argc);
  Child c;
  if (!StartOnTerminal(c, command, 200, 80)) {
    std::fprintf(stderr, "hardening_pty_run: cannot start %s\n", command[0].c_str());
    return 2;
  }
  for (const std::string& line : Lines(argv[1])) {
    WaitQuiet(c, Settle, Patience);
    Type(c, line);
  }
  const size_t answered = c.shown.size();
  for (int k = 0; k < Patience / 100 && !HasBraille(c.shown, answered) && !Ended(c); ++k) Pump(c, 100);
  WaitQuiet(c, Settle, Patience);
  Type(c, " ");
  const bool ended = WaitEnd(c, Patience);
  std::printf("%s\n", Visible(c.shown).c_str());
  if (!ended) {
    std::fprintf(stderr, "hardening_pty_run: the command did not end\n");
    return 124;
  }
  std::fprintf(stderr, "hardening_pty_run: %s\n", DescribeEnd(c).c_str());
  return ExitCode(c);
}
