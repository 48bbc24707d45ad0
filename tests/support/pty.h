// Runs a program as a user would and ends it in every way a user can: on a
// pseudo-terminal of its own (keys typed, Ctrl-C, Ctrl-D, Ctrl-Z, the
// terminal resized or hung up) or on pipes (or worse) for its standard
// streams. Every read has a deadline, so a program that hangs fails the
// test instead of blocking it, and a child still running when its Child
// goes is killed and reaped, with every process of its own.
//
// The terminal plays a plain VT220 unless told otherwise: it answers the
// primary device attributes query (without sixel) and nothing else, at once
// or as slowly as a test says; or it answers nothing, or a test's own model
// of a terminal answers (PumpScreen).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The VT220's reply to the device attributes query.
inline constexpr std::string_view AttributesReply = "\x1b[?62;22c";

// One part of the terminal's reply, sent `ms` after the query was read.
struct ReplyPart {
  int ms;
  std::string bytes;
};

// This process's environment without a window system, a terminal
// multiplexer or a terminal size in it, with TERM=xterm; then `extra`,
// whose names replace any of those.
std::vector<std::string> PlainEnvironment(const std::vector<std::string>& extra = {});

// Who leads the session of the terminal that the child runs on.
enum class Leader {
  // The child itself: a stop signal stops nothing there.
  Program,
  // A leader that puts the child in a process group of its own, in the
  // foreground, and does nothing but wait for it to end: a stopped child
  // keeps the terminal, and a continue (SIGCONT to Child::job) finds it in
  // the foreground still.
  Waiter,
  // A stand-in for a job-control shell: it puts the child in a process
  // group of its own in the foreground; when the child stops it takes the
  // terminal back with the modes it had at the start, until Continue; when
  // the child ends it reads for 300 ms what the terminal has for the shell
  // (ShellRead) and ends with the child's exit code.
  Shell,
};

// How a child is started on a terminal of its own.
struct TerminalStart {
  int columns = 200, rows = 80;
  // The text area in pixels, as the terminal tells it (0: it does not).
  int pixelWidth = 0, pixelHeight = 0;
  std::vector<std::string> environment = PlainEnvironment();
  // Standard input a pipe instead of the terminal, which the test writes
  // with Feed and closes with EndInput.
  bool pipedInput = false;
  // Standard input non-blocking (O_NONBLOCK), as a careless parent leaves it.
  bool nonBlockingInput = false;
  Leader leader = Leader::Program;
  // The reply to each attributes query, in parts; none for a terminal that
  // never answers.
  std::vector<ReplyPart> reply = {{0, std::string(AttributesReply)}};
};

// What a child's standard output is when it is not a terminal.
enum class Output {
  Pipe,        // a pipe that the test reads
  BrokenPipe,  // a pipe whose reading end is already closed (EPIPE)
  Closed,      // no file descriptor 1 at all
  Full,        // /dev/full (ENOSPC)
};

// How a child is started on pipes.
struct PipeStart {
  Output output = Output::Pipe;
  // Standard error on a pipe of its own, read into Child::err; else it goes
  // where standard output goes.
  bool errorsApart = false;
  // No standard input at all, instead of a pipe that gives the input.
  bool noInput = false;
  std::vector<std::string> environment = PlainEnvironment();
};

struct Child {
  pid_t pid = -1;
  pid_t job = -1;     // under a leader: the program's process group
  int master = -1;    // the terminal's master side; -1 on pipes
  int input = -1;     // the child's standard input when the test writes it
  int output = -1;    // its standard output when it is a pipe
  int errors = -1;    // its standard error when it is a pipe of its own
  int control = -1;   // to the shell's stand-in
  std::string shown;  // everything written to the terminal or the output pipe
  std::string err;    // everything written to the error pipe
  bool outEnded = false, errEnded = false;
  size_t answered = 0;  // how far `shown` has been searched for queries
  std::vector<ReplyPart> reply;
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> due;  // reply parts to send
  bool reaped = false;
  int status = 0;        // the wait status once reaped
  termios startModes{};  // the terminal's modes before the child ran

  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();
};

// Starts `argv` (a program named without a folder is looked for along
// PATH) on a new terminal.
bool StartOnTerminal(Child& c, const std::vector<std::string>& argv, const TerminalStart& how = {});
// The same on a terminal of `columns` x `rows` cells. With `pipedInput`,
// standard input is a pipe that gives that text and then the end of input,
// while standard output and error stay on the terminal.
bool StartOnTerminal(Child& c, const std::vector<std::string>& argv, int columns, int rows,
                     const std::string* pipedInput = nullptr);

// Starts `argv` with `input` as its whole standard input (then the end of
// input), and its standard output and error as `how` says.
bool StartOnPipes(Child& c, const std::vector<std::string>& argv, std::string_view input, const PipeStart& how = {});

// Writes to the child's piped standard input, and closes it.
void Feed(Child& c, std::string_view text);
void EndInput(Child& c);

// Reads what comes for `ms` milliseconds, answering the terminal's queries.
void Pump(Child& c, int ms);

// Reads what the child writes on its terminal, hands it to `screen`, which
// returns what a terminal answers to it, and types that answer; until
// `done` holds or nothing came for `quietMs`, at most 10 s. False once the
// output has ended.
bool PumpScreen(Child& c, const std::function<std::string(std::string_view)>& screen, int quietMs,
                const std::function<bool()>& done = [] { return false; });

// Reads until `text` has been shown after position `from`; false when it
// did not come within `timeoutMs`.
bool WaitForText(Child& c, std::string_view text, size_t from, int timeoutMs);

// Reads until the child has shown at least `size` bytes in all; false when
// its output ended first or `timeoutMs` passed.
bool ReadAtLeast(Child& c, size_t size, int timeoutMs);

// Reads until nothing has come for `quietMs`; false when the child kept
// writing for all of `timeoutMs`.
bool WaitQuiet(Child& c, int quietMs, int timeoutMs);

// Reads for `ms`; true when nothing came, on any stream.
bool StaysQuiet(Child& c, int ms);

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
// Whether the program still runs: the job under a leader, else the child.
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
// Waits until the terminal's line editing is on (`canonical`) or off.
bool WaitForCanonical(const Child& c, bool canonical, int timeoutMs);
// The local, input and output flags of the terminal's modes, as text.
std::string LocalModes(const Child& c);
// The terminal's foreground process group.
pid_t ForegroundGroup(const Child& c);

// The exit code, 128 + the signal for a child a signal killed, -1 if not
// reaped.
int ExitCode(const Child& c);
// WaitEnd within `timeoutMs`, then ExitCode.
int ExitCodeWithin(Child& c, int timeoutMs);
std::string DescribeEnd(const Child& c);
// `text` with control characters written out, for messages.
std::string Visible(std::string_view text);
