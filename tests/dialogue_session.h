// Runs a program as a user would: on a pseudo-terminal of its own, or with
// pipes (or worse) for its standard streams, and reads what it writes with
// deadlines, so that a program that hangs fails a test instead of blocking
// it. Every process started here is killed and reaped when its Session goes.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What a child's standard output is when it is not a terminal.
enum class Output {
  Pipe,        // a pipe that the test reads
  BrokenPipe,  // a pipe whose reading end is already closed (EPIPE)
  Closed,      // no file descriptor 1 at all
  Full,        // /dev/full (ENOSPC)
};

struct Session {
  pid_t pid = -1;
  int master = -1;  // the pseudo-terminal's master side; -1 with pipes
  int input = -1;   // with pipes: the child's standard input
  int output = -1;  // with pipes: its standard output, when Output::Pipe
  int errors = -1;  // with pipes: its standard error
  std::string out;  // everything read so far from the terminal or the output pipe
  std::string err;  // everything read so far from the error pipe
  bool outEnded = false;
  bool errEnded = false;
  bool reaped = false;
  int status = 0;       // the wait status, once reaped
  termios startModes{};  // the terminal's modes before the child ran

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();
};

// Starts `path` on a new pseudo-terminal of 240 x 80 cells, with DISPLAY
// and WAYLAND_DISPLAY removed from its environment and TERM=xterm. With
// `asJob`, the child runs as a shell's foreground job would: in a process
// group of its own under a session leader that waits for it, so that Ctrl-Z
// really stops it. `args` are its arguments.
bool StartOnTerminal(Session& s, const std::string& path, bool asJob = false,
                     const std::vector<std::string>& args = {});

// Starts `path` with `stdinText` as its whole standard input (then the end
// of input; no standard input at all when `closeStdin`), standard output as
// `how`, standard error a pipe; the same environment as above.
bool StartWithPipes(Session& s, const std::string& path, std::string_view stdinText, Output how,
                    bool closeStdin = false, const std::vector<std::string>& args = {});

// Reads until the child has written at least `size` bytes in all, its
// output ends, or `timeout` passes. True when the size was reached.
bool ReadAtLeast(Session& s, size_t size, milliseconds timeout);

// Reads for `period`; true when nothing came.
bool StaysQuiet(Session& s, milliseconds period);

// Whether the child has ended (without reaping it, so its output can still
// be read).
bool HasEnded(const Session& s);

// Types `keys` on the terminal.
void Type(Session& s, std::string_view keys);

// Reads everything up to the end of the child's output and reaps it. False
// (and the child killed) when that takes longer than `timeout`.
bool Finish(Session& s, milliseconds timeout);

// The terminal's modes now; false when they cannot be read.
bool TerminalModes(const Session& s, termios& modes);

// Waits until the terminal's line editing is off (`canonical` false) or on.
bool WaitForCanonical(const Session& s, bool canonical, milliseconds timeout);

// Whether two sets of modes agree in every flag and control character.
bool SameModes(const termios& a, const termios& b);

// The foreground process group of the terminal.
pid_t ForegroundGroup(const Session& s);
