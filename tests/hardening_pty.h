// Runs a program as a user would and ends it in every way a user can: on a
// pseudo-terminal of its own (keys typed, Ctrl-C, Ctrl-D, the terminal
// resized or hung up) or on pipes. Every read has a deadline, so a program
// that hangs fails the test instead of blocking it, and a child still
// running when its Child goes is killed and reaped.
//
// The terminal plays a plain VT220: it answers the primary device
// attributes query (without sixel) and nothing else.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

struct Child {
  pid_t pid = -1;
  int master = -1;  // the terminal's master side; -1 on pipes
  int input = -1;   // the child's standard input when it is a pipe
  int output = -1;  // its standard output when it is a pipe
  std::string shown;   // everything written to the terminal or the output pipe
  size_t answered = 0;  // how far `shown` has been searched for queries
  bool reaped = false;
  int status = 0;       // the wait status once reaped
  termios startModes{};  // the terminal's modes before the child ran

  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();
};

// The environment every child gets: this one without a window system,
// with TERM=xterm.
std::vector<std::string> PlainEnvironment();

// Starts `argv` on a new terminal of `columns` x `rows` cells. With
// `pipedInput`, standard input is a pipe that gives that text and then the
// end of input, while standard output and error stay on the terminal.
bool StartOnTerminal(Child& c, const std::vector<std::string>& argv, int columns, int rows,
                     const std::string* pipedInput = nullptr);

// Starts `argv` with `input` on a pipe as its standard input, then the end
// of input, and its standard output and error on one pipe.
bool StartOnPipes(Child& c, const std::vector<std::string>& argv, std::string_view input);

// Reads what comes for `ms` milliseconds, answering the terminal's queries.
void Pump(Child& c, int ms);

// Reads until `text` has been shown after position `from`; false when it
// did not come within `timeoutMs`.
bool WaitForText(Child& c, std::string_view text, size_t from, int timeoutMs);

// Reads until nothing has come for `quietMs`; false when the child kept
// writing for all of `timeoutMs`.
bool WaitQuiet(Child& c, int quietMs, int timeoutMs);

void Type(Child& c, std::string_view keys);
void Resize(Child& c, int columns, int rows);
// The terminal goes away, as when its window is closed.
void HangUp(Child& c);

// Whether the child has ended (reaping it if so), without waiting.
bool Ended(Child& c);

// Reads to the end and reaps the child; false, with the child killed, when
// it has not ended within `timeoutMs`.
bool WaitEnd(Child& c, int timeoutMs);

// The terminal's modes now.
bool TerminalModes(const Child& c, termios& modes);
bool SameModes(const termios& a, const termios& b);
// Whether the terminal edits lines (canonical mode) just now.
bool LineMode(const Child& c);

// The exit code, 128 + the signal for a child a signal killed, -1 if not
// reaped.
int ExitCode(const Child& c);
std::string DescribeEnd(const Child& c);
// `text` with control characters written out, for messages.
std::string Visible(std::string_view text);
