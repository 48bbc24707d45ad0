#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/terminal/system.h"

namespace {

// What the signal handlers read: plain data only.
volatile sig_atomic_t haveSavedModes = 0;
struct termios savedModes;  // as the terminal was when the program started
struct termios keyModes;    // the same without line editing and echo
volatile sig_atomic_t currentMode = static_cast<sig_atomic_t>(InputMode::Lines);
char restoreText[256];
volatile sig_atomic_t restoreLength = 0;
char cleanupPath[4096];
volatile sig_atomic_t haveCleanupPath = 0;
int closedStreams = 0;  // bit fd set for each standard stream closed at the start
int changes[2] = {-1, -1};  // the self-pipe of TerminalChanges
volatile sig_atomic_t changesWrite = -1;

constexpr int BreakSignal = SIGINT;
// The signals that end a process by default and come from outside it. The
// faults of the program itself (SIGSEGV and the like) keep their default
// and a checker's own handlers; the real-time signals are left to whatever
// library uses them.
constexpr int FatalSignals[] = {
    SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPROF,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int StopSignal = SIGTSTP;
constexpr int ContinueSignal = SIGCONT;
constexpr int ResizeSignal = SIGWINCH;

bool SameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Sets `modes` only where the terminal's differ: setting them from a
// background process would stop it. Safe in a signal handler.
void ApplyModes(const struct termios& modes) {
  struct termios now;
  if (::tcgetattr(STDIN_FILENO, &now) != 0 || !SameModes(now, modes)) ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

void ApplyCurrentMode() {
  if (!haveSavedModes) return;
  ApplyModes(currentMode == static_cast<sig_atomic_t>(InputMode::Keys) ? keyModes : savedModes);
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, BreakSignal);
  for (int sig : FatalSignals) sigaddset(&set, sig);
  sigaddset(&set, StopSignal);
  sigaddset(&set, ContinueSignal);
  sigaddset(&set, ResizeSignal);
  return set;
}

// Lets `sig` do what it does by default, at once, from inside its handler.
void RaiseWithDefaultAction(int sig) {
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
}

void InstallHandler(int sig, void (*handler)(int)) {
  struct sigaction old;
  // A signal ignored when the program was started (nohup, a background
  // job) stays ignored, and one that something else already handles (a
  // profiler's SIGPROF) keeps its handler.
  if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sa.sa_mask = HandledSignals();
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

// unlink() is safe in a signal handler; the path was copied whole before
// the flag was set.
void RemoveCleanupFile() {
  if (haveCleanupPath) ::unlink(cleanupPath);
  haveCleanupPath = 0;
}

void OnBreakSignal(int) { BreakStop(); }

// Quit, terminate, hang-up and the other signals that end a process: the
// terminal is given back, then the signal takes its usual course (a core
// dump for Ctrl-\, and the signal as the cause of death for the parent to
// see).
void OnFatalSignal(int sig) {
  RemoveCleanupFile();
  RestoreTerminal();
  RaiseWithDefaultAction(sig);
  ::_exit(128 + sig);
}

void NoteChange() {
  const char byte = 0;
  // A full pipe already holds a wake-up, so a failed write loses nothing.
  if (changesWrite >= 0) {
    const ssize_t ignored = ::write(changesWrite, &byte, 1);
    (void)ignored;
  }
}

// Continued after any stop: the modes of the step the program is in, but
// only in the foreground, where setting them does not stop it again.
void TakeTerminalBack() {
  if (haveSavedModes && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) ApplyCurrentMode();
  NoteChange();
}

void OnContinueSignal(int) {
  const int savedErrno = errno;
  TakeTerminalBack();
  errno = savedErrno;
}

// Ctrl-Z: the shell gets its terminal back as it was, cursor and colours
// included; the continue handler takes the program's modes back.
void OnStopSignal(int) {
  const int savedErrno = errno;
  if (haveSavedModes) ApplyModes(savedModes);
  if (restoreLength > 0) WriteAll(STDOUT_FILENO, restoreText, static_cast<size_t>(restoreLength));
  RaiseWithDefaultAction(StopSignal);  // returns once the program is continued
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, StopSignal);
  pthread_sigmask(SIG_BLOCK, &only, nullptr);
  InstallHandler(StopSignal, OnStopSignal);
  // Without a continue waiting (blocked in here), the process was never
  // stopped: with no shell to stop for (started straight by a terminal
  // emulator, its process group orphaned) the system drops the stop, and
  // no continue comes to take the terminal back.
  sigset_t pending;
  if (sigpending(&pending) == 0 && !sigismember(&pending, ContinueSignal)) TakeTerminalBack();
  errno = savedErrno;
}

void OnResizeSignal(int) {
  const int savedErrno = errno;
  NoteChange();
  errno = savedErrno;
}

}  // namespace

void TerminalOpen() {
  // A standard stream that was closed would be handed to the next file that
  // any part of the program opens, and the program would read or write it.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    closedStreams |= 1 << fd;
    const int null = ::open("/dev/null", O_RDWR);
    if (null > fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &savedModes) == 0) {
    keyModes = savedModes;
    keyModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keyModes.c_iflag &= static_cast<tcflag_t>(~IXON);
    keyModes.c_cc[VMIN] = 1;
    keyModes.c_cc[VTIME] = 0;
    haveSavedModes = 1;
  }
  InstallHandler(BreakSignal, OnBreakSignal);
  for (int sig : FatalSignals) InstallHandler(sig, OnFatalSignal);
  InstallHandler(StopSignal, OnStopSignal);
  InstallHandler(ContinueSignal, OnContinueSignal);
  // A closed or broken standard output must not kill the program silently
  // in the middle of the dialogue; writes then simply fail.
  std::signal(SIGPIPE, SIG_IGN);
}

InputMode SetInputMode(InputMode mode) {
  const auto before = static_cast<InputMode>(currentMode);
  // The mode is noted before the terminal changes, so that a signal in
  // between finds the right one to restore or take back.
  currentMode = static_cast<sig_atomic_t>(mode);
  ApplyCurrentMode();
  return before;
}

bool InputIsTerminal() { return haveSavedModes != 0; }

bool StandardStreamClosed(int fd) { return fd >= 0 && fd <= STDERR_FILENO && (closedStreams & (1 << fd)) != 0; }

bool PathIsTerminal(const std::string& path) {
  const int named = path == "-" ? STDOUT_FILENO : DescriptorNamed(path);
  if (named >= 0) return ::isatty(named) == 1;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

bool ReadsOneByteAtATime() {
  return haveSavedModes &&
         (currentMode == static_cast<sig_atomic_t>(InputMode::Keys) || (savedModes.c_lflag & ICANON) == 0);
}

bool TerminalSize(int& columns, int& rows, int& pixelWidth, int& pixelHeight) {
  struct winsize size;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  pixelWidth = size.ws_xpixel;
  pixelHeight = size.ws_ypixel;
  return true;
}

void SetTerminalRestoreText(std::string_view text) {
  const size_t n = text.size() < sizeof restoreText ? text.size() : sizeof restoreText;
  restoreLength = 0;
  std::memcpy(restoreText, text.data(), n);
  restoreLength = static_cast<sig_atomic_t>(n);
}

void RestoreTerminal() {
  const int savedErrno = errno;
  // A signal arriving half-way would otherwise find the text taken and the
  // modes not yet back.
  const sigset_t handled = HandledSignals();
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &handled, &old);
  currentMode = static_cast<sig_atomic_t>(InputMode::Lines);
  ApplyCurrentMode();
  const sig_atomic_t length = restoreLength;
  restoreLength = 0;
  if (length > 0) WriteAll(STDOUT_FILENO, restoreText, static_cast<size_t>(length));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = savedErrno;
}

bool SetTerminalCleanupPath(std::string_view path) {
  haveCleanupPath = 0;
  if (path.empty()) return true;
  if (path.size() >= sizeof cleanupPath) return false;
  std::memcpy(cleanupPath, path.data(), path.size());
  cleanupPath[path.size()] = '\0';
  haveCleanupPath = 1;
  return true;
}

[[noreturn]] void BreakStop() {
  RemoveCleanupFile();
  RestoreTerminal();
  ::_exit(255);
}

int TerminalChanges() {
  if (changes[0] >= 0) return changes[0];
  if (::pipe(changes) != 0) {
    changes[0] = changes[1] = -1;
    return -1;
  }
  for (int fd : changes) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
  }
  changesWrite = changes[1];
  InstallHandler(ResizeSignal, OnResizeSignal);
  return changes[0];
}

void DrainTerminalChanges() {
  char bytes[64];
  while (changes[0] >= 0 && ::read(changes[0], bytes, sizeof bytes) > 0) {
  }
}

TerminalSignalsBlocked::TerminalSignalsBlocked() {
  const sigset_t handled = HandledSignals();
  pthread_sigmask(SIG_BLOCK, &handled, &old_);
}

TerminalSignalsBlocked::~TerminalSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
