// Runs a program as a user would and ends it in every way a user can: on a
// pseudo-terminal of its own (keys typed, Ctrl-C, Ctrl-D, the terminal
// resized or hung up) or on pipes. Every read has a deadline, so a program
// that hangs fails the test instead of blocking it, and a child still
// running when its Child goes is killed and reaped.
//
// The terminal plays a plain VT220: it answers the primary device
// attributes query (without sixel) and nothing else, at once or as slowly
// as a test says.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// The VT220's reply to the device attributes query.
inline constexpr std::string_view AttributesReply = "\x1b[?62;22c";

// One part of the terminal's reply, sent `ms` after the query was read.
struct ReplyPart {
  int ms;
  std::string bytes;
};

// How a child is started on a terminal of its own.
struct TerminalStart {
  int columns = 200, rows = 80;
  // Standard input a pipe instead of the terminal, which the test writes
  // with Feed and closes with EndInput.
  bool pipedInput = false;
  // Standard input non-blocking (O_NONBLOCK), as a careless parent leaves it.
  bool nonBlockingInput = false;
  // Run as a job under a stand-in for a job-control shell, the session's
  // leader: it puts the child in a process group of its own in the
  // foreground; when the child stops it takes the terminal back with the
  // modes it had at the start, until Continue; when the child ends it reads
  // for 300 ms what the terminal has for the shell (ShellRead) and ends
  // with the child's exit code. Without it the child is itself the session's
  // leader, where a stop signal stops nothing.
  bool asJob = false;
  // The reply to each attributes query, in parts; none for a terminal that
  // never answers.
  std::vector<ReplyPart> reply = {{0, std::string(AttributesReply)}};
};

struct Child {
  pid_t pid = -1;
  pid_t job = -1;   // under the shell's stand-in: the program's process group
  int master = -1;  // the terminal's master side; -1 on pipes
  int input = -1;   // the child's standard input when it is a pipe
  int output = -1;  // its standard output when it is a pipe
  int control = -1;  // to the shell's stand-in
  std::string shown;   // everything written to the terminal or the output pipe
  size_t answered = 0;  // how far `shown` has been searched for queries
  std::vector<ReplyPart> reply = {{0, std::string(AttributesReply)}};
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> due;  // reply parts to send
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
bool StartOnTerminal(Child& c, const std::vector<std::string>& argv, const TerminalStart& how);

// Writes to the child's piped standard input, and closes it.
void Feed(Child& c, std::string_view text);
void EndInput(Child& c);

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

// Whether a braille character was shown from `from` on.
bool HasBraille(const std::string& text, size_t from);
// Reads until a braille picture has been shown after `from` and then
// nothing came for `quietMs`: the program waits for the key.
bool WaitForPicture(Child& c, size_t from, int quietMs, int timeoutMs);

void Type(Child& c, std::string_view keys);
void Resize(Child& c, int columns, int rows);
// The terminal goes away, as when its window is closed.
void HangUp(Child& c);

// Whether the child has ended (reaping it if so), without waiting.
bool Ended(Child& c);
// Whether the program still runs: the job under the shell's stand-in, else
// the child itself.
bool StillRunning(Child& c);

// Under the shell's stand-in: waits until the job has stopped and the
// stand-in has the terminal back; continues it in the foreground (as
// "fg") or the background (as "bg"); what the stand-in read after the job
// ended, with control characters shown ("" for nothing, "?" when it did not
// say).
bool WaitStopped(Child& c, int timeoutMs);
void Continue(Child& c, bool foreground);
std::string ShellRead(const Child& c);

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
