// The process's terminal: the bottom layer of the platform, which includes
// nothing else of the program's.
//
// It owns what the whole process shares: the modes of the terminal on
// standard input (every change goes through SetInputMode), the signals on
// which that terminal has to be given back, the text a display needs
// written on every way out (a cursor to show, colours to reset), and the
// one output routine through which everything shown on standard output and
// standard error goes. Standard input itself is read through input.h.
//
// On a standard input that is not a terminal, the modes are left alone and
// every mode call does nothing.
#pragma once

#include <csignal>
#include <string>
#include <string_view>

// Call once, before anything else of the platform. Gives closed standard
// streams /dev/null, so that no file the program opens later takes their
// place (StandardStreamClosed still tells them); remembers the terminal's
// modes; installs the break request
// (SIGINT: BreakStop) and the handlers that give the terminal back on
// SIGQUIT (Ctrl-\), SIGTERM, SIGHUP and every other signal that ends a
// process by default and comes from outside it (SIGUSR1, SIGALRM, SIGXCPU,
// ...) before those signals end the process as they would anyway, and on
// Ctrl-Z for as long as the process is stopped. A signal that was ignored
// when the program started stays ignored, and one that already has a
// handler keeps it. SIGPIPE is ignored: writes to a broken output fail
// quietly.
void TerminalOpen();

// Whether standard stream `fd` (0, 1 or 2) was closed when the program
// started, before TerminalOpen gave it /dev/null: what is written there
// reaches no one, and a picture written there is an error.
bool StandardStreamClosed(int fd);

// The descriptor that `path` names as one of the process's own: /dev/stdin,
// /dev/stdout and /dev/stderr (0, 1, 2), /dev/fd/N, and /proc/self/fd/N,
// /proc/thread-self/fd/N and /proc/PID/fd/N of this process's PID (N in
// decimal digits without a leading zero, as the system spells them); -1 for
// any other path. Only the text is looked at, not the file system.
int DescriptorNamed(std::string_view path);

// Whether `path` as the picture's file ("-" standard output, a name of a
// descriptor, or a path whose links end at a device) is a terminal. A
// device is opened to be asked, without waiting and without becoming the
// controlling terminal; a FIFO or a file that cannot be reached is none.
bool PathIsTerminal(const std::string& path);

// How the terminal on standard input treats what is typed.
//   Lines: as the program found it (on an ordinary terminal: echo, and
//          line editing until Enter).
//   Keys:  without echo and without line editing: each byte is readable as
//          soon as it is typed; and without XON/XOFF flow control, so that
//          Ctrl-S is a key like any other instead of stopping the output
//          (and the program with it) until Ctrl-Q.
// After a stop and continue (Ctrl-Z, fg) the mode last set comes back, as
// it does after a Ctrl-Z that stops nothing (no shell to stop for).
enum class InputMode { Lines, Keys };

// Sets the mode and returns the one it replaces.
InputMode SetInputMode(InputMode mode);

// Whether standard input is a terminal whose modes the layer holds (from
// TerminalOpen on), and whether standard output is a terminal.
bool InputIsTerminal();
bool OutputIsTerminal();

// The size of the terminal on standard output: character cells, and the
// text area in pixels where the terminal tells it (else 0). False when
// standard output is no terminal or tells no size.
bool TerminalSize(int& columns, int& rows, int& pixelWidth, int& pixelHeight);

// The one output routine: writes `bytes` to standard output (or standard
// error) whole, waiting for room where the output is non-blocking; on a
// closed or broken output it gives up quietly.
void WriteOutput(std::string_view bytes);
void WriteErrorOutput(std::string_view bytes);

// What may take the place of both outputs (a test's transcript): the one
// output routine hands it what it is given, with `error` true for what goes
// to standard error. Null, the default, writes to the outputs themselves.
using OutputStandIn = void (*)(bool error, std::string_view bytes);
void SetOutputStandIn(OutputStandIn target);
// Whether a stand-in takes the outputs' place; it plays a terminal.
bool OutputStandsIn();

// Who an error line speaks for, which its words follow: the program
// itself, its command line (the same, and a pointer to --help after it),
// or its graphics, drivers included.
enum class ErrorSource { Program, CommandLine, Graphics };

// The text of an error line, without its line end:
//   Program      "projections: WORDS"
//   CommandLine  "projections: WORDS", a line end, "Try 'projections --help'."
//   Graphics     "Graphics error: WORDS"
std::string ErrorText(ErrorSource source, std::string_view words);

// The one way an error line reaches the user: ErrorText and its line end,
// on standard error in one write.
void WriteErrorLine(ErrorSource source, std::string_view words);

// A text that has to be written when the process ends on any path, after
// the terminal's modes are restored. Kept in a fixed buffer of 255 bytes so
// that a signal handler can write it; a longer text is cut.
void SetTerminalRestoreText(std::string_view text);

// Restores the terminal's modes where they were changed and writes the
// restore text, once: a second call writes it only if it was set again.
// Safe in a signal handler.
void RestoreTerminal();

// The break request itself: restores the terminal and ends with code 255.
[[noreturn]] void BreakStop();

// A file that must not outlive the process if a signal ends it: the
// temporary file of a picture being written. While a path is set, the break
// request and the fatal-signal handlers above remove that file before the
// process ends; nothing else does, so whoever set it removes or renames the
// file itself on every other way out and then clears it (an empty path).
// Kept in a fixed buffer, so that a handler can use it: a path of 4096
// bytes or more (longer than the system opens anyway) is not kept, and the
// call returns false. Set it with the handled signals blocked
// (TerminalSignalsBlocked below) between making the file and naming it here.
bool SetTerminalCleanupPath(std::string_view path);

// A descriptor that becomes readable when the terminal changes under the
// picture: its size (SIGWINCH), or the process continued after a stop.
// Watched from the first call on; DrainTerminalChanges empties it. -1 when
// no pipe could be made.
int TerminalChanges();
void DrainTerminalChanges();

// While one of these lives, the signals that the terminal layer handles
// are blocked in the calling thread, so that any thread started meanwhile
// (by a library, or our own) inherits the block and never takes them: the
// handlers then always run on the main thread.
class TerminalSignalsBlocked {
 public:
  TerminalSignalsBlocked();
  ~TerminalSignalsBlocked();
  TerminalSignalsBlocked(const TerminalSignalsBlocked&) = delete;
  TerminalSignalsBlocked& operator=(const TerminalSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};
