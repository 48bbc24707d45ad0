/*
 * Runs a child program on a pseudo-terminal or on pipes and drives it from the test's single
 * thread. The start functions fork, connect the descriptors and record them in a Child, which then
 * owns them and the process. Output is read only while one of the waiting functions runs: each
 * loops over ReadSome, which appends to `shown` and answers terminal queries, so text positions
 * are offsets into that growing string. The wait status is collected once, by Reap, and the exit
 * code can be told only after that.
 */
#include "tests/hardening_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait for ever". Less than a whole
// millisecond counts as none left.
long MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<long>(left) : 0;
}

// What a shell does for a job it starts in the foreground: every signal
// back to its default and none blocked, whatever this process inherited
// (a background job of a script starts with Ctrl-C ignored).
void DefaultSignals() {
  // Ignored signals and the signal mask both survive exec, so they have to be reset before it.
  for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGWINCH, SIGCONT, SIGCHLD})
    std::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Runs in the forked child and never returns. Closing everything from 3 up drops the inherited
// pipe ends and master side; a child that kept the write end of its own input pipe would never see
// the end of input.
[[noreturn]] void Exec(const std::vector<std::string>& argv) {
  std::vector<std::string> env = PlainEnvironment();
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  ::close_range(3, ~0u, 0);
  DefaultSignals();
  ::execvpe(args[0], args.data(), envp.data());
  // Reached only when exec failed. Standard error is already the terminal or pipe, so the message
  // ends up in `shown`.
  std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
  ::_exit(127);
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes all of `text`, for as long as the reader takes it.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

int ReadFd(const Child& c) { return c.master >= 0 ? c.master : c.output; }

void AnswerQueries(Child& c) {
  if (c.master < 0) return;
  for (;;) {
    // A missing query gives npos, the largest size_t, so the minimum is the earlier of the two and
    // is npos only when neither is there.
    const size_t a = c.shown.find("\x1b[c", c.answered);
    const size_t b = c.shown.find("\x1b[0c", c.answered);
    const size_t at = std::min(a, b);
    if (at == std::string::npos) break;
    WriteAll(c.master, "\x1b[?62;22c");
    c.answered = at + 3;
  }
  // A query cut in two by a read is found on the next one.
  if (c.shown.size() > c.answered + 3) c.answered = c.shown.size() - 3;
}

// One poll and read of at most `ms`; false when the output has ended.
bool ReadSome(Child& c, int ms) {
  const int fd = ReadFd(c);
  // With no descriptor left, as after HangUp, the time is still slept away, so that a caller's
  // loop does not spin.
  if (fd < 0) {
    if (ms > 0) ::usleep(static_cast<useconds_t>(ms) * 1000);
    return false;
  }
  struct pollfd p = {fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, ms);
  // A timeout or an interrupted poll is not the end of the output, so callers must watch their own
  // deadline.
  if (ready <= 0) return true;
  char buffer[65536];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;  // EIO on a terminal whose last slave closed
  c.shown.append(buffer, static_cast<size_t>(n));
  AnswerQueries(c);
  return true;
}

// Once reaped, the pid may belong to another process, so it is not waited for again. Without
// `block`, a child that still runs gives false at once.
bool Reap(Child& c, bool block) {
  if (c.reaped || c.pid < 0) return c.reaped;
  int status = 0;
  const pid_t r = ::waitpid(c.pid, &status, block ? 0 : WNOHANG);
  if (r == c.pid) {
    c.reaped = true;
    c.status = status;
  }
  return c.reaped;
}

}  // namespace

Child::~Child() {
  // The child calls setsid, so its pid also names its process group and the negative pid reaches
  // its descendants there. The second kill covers a child that has not got as far as setsid.
  if (pid > 0 && !reaped) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    Reap(*this, true);
  }
  CloseFd(master);
  CloseFd(input);
  CloseFd(output);
}

std::vector<std::string> PlainEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view v = *e;
    // TERM is dropped here and added once below. COLUMNS and LINES would contradict the size given
    // to the new terminal.
    if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") || v.starts_with("TERM=") ||
        v.starts_with("TMUX=") || v.starts_with("STY=") || v.starts_with("COLUMNS=") || v.starts_with("LINES="))
      continue;
    env.emplace_back(v);
  }
  env.emplace_back("TERM=xterm");
  return env;
}

bool StartOnTerminal(Child& c, const std::vector<std::string>& argv, int columns, int rows,
                     const std::string* pipedInput) {
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
  int in[2] = {-1, -1};
  if (pipedInput && ::pipe(in) != 0) return false;
  ::tcgetattr(master, &c.startModes);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  // setsid comes first because only a session leader without a terminal can take one as its
  // controlling terminal; Ctrl-C and the hang-up signal depend on that. The parent closes its
  // slave side so that reading the master fails once the child's side is closed.
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(pipedInput ? in[0] : slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    Exec(argv);
  }
  ::close(slave);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  c.pid = pid;
  c.master = master;
  if (pipedInput) {
    ::close(in[0]);
    // Written after the fork, so the child can drain the pipe while a long text is still going in.
    WriteAll(in[1], *pipedInput);
    ::close(in[1]);
  }
  return true;
}

bool StartOnPipes(Child& c, const std::vector<std::string>& argv, std::string_view input) {
  int in[2], out[2];
  if (::pipe(in) != 0) return false;
  if (::pipe(out) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setsid();
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    Exec(argv);
  }
  ::close(in[0]);
  ::close(out[1]);
  // `master` stays -1, which makes Type and Resize do nothing and leaves queries unanswered.
  c.pid = pid;
  c.output = out[0];
  ::fcntl(c.output, F_SETFD, FD_CLOEXEC);
  // The answers are short: the pipe holds them all before the child reads.
  WriteAll(in[1], input);
  ::close(in[1]);
  return true;
}

void Pump(Child& c, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (MsLeft(deadline) > 0)
    if (!ReadSome(c, static_cast<int>(MsLeft(deadline)))) break;
}

bool WaitForText(Child& c, std::string_view text, size_t from, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto found = [&] { return c.shown.size() >= from && c.shown.find(text, from) != std::string::npos; };
  while (!found()) {
    if (MsLeft(deadline) == 0) return false;
    // When the output has ended, the last bytes read still get one look.
    if (!ReadSome(c, static_cast<int>(std::min(MsLeft(deadline), 50L)))) return found();
  }
  return true;
}

// Any output starts a new quiet period: with `quietMs` 150 and a byte after 100 ms, the earliest
// success is at 250 ms. The timeout is looked at only between periods, so the call can last up to
// one period longer.
bool WaitQuiet(Child& c, int quietMs, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const size_t before = c.shown.size();
    const auto quietEnd = Clock::now() + std::chrono::milliseconds(quietMs);
    bool open = true;
    while (open && c.shown.size() == before && MsLeft(quietEnd) > 0)
      open = ReadSome(c, static_cast<int>(MsLeft(quietEnd)));
    // Output that has ended counts as quiet, without waiting out the period.
    if (c.shown.size() == before) return true;
    if (!open || MsLeft(deadline) == 0) return c.shown.size() == before;
  }
}

void Type(Child& c, std::string_view keys) {
  if (c.master >= 0) WriteAll(c.master, keys);
}

// The kernel tells the terminal's foreground process group of a changed size with SIGWINCH.
void Resize(Child& c, int columns, int rows) {
  if (c.master < 0) return;
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(c.master, TIOCSWINSZ, &size);
}

// This is the only copy of the master side, so closing it hangs up the terminal and the kernel
// sends SIGHUP to the child as session leader. Nothing more can be read afterwards.
void HangUp(Child& c) { CloseFd(c.master); }

bool Ended(Child& c) { return Reap(c, false); }

// Goes on reading while it waits, because a child blocked on a full terminal or pipe could not
// end.
bool WaitEnd(Child& c, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool open = true;
  while (!Reap(c, false)) {
    if (MsLeft(deadline) == 0) {
      ::kill(-c.pid, SIGKILL);
      ::kill(c.pid, SIGKILL);
      // Blocking is fine here, as SIGKILL cannot be caught or ignored; ExitCode then gives 137
      // (128 + 9).
      Reap(c, true);
      return false;
    }
    if (open)
      open = ReadSome(c, static_cast<int>(std::min(MsLeft(deadline), 20L)));
    else
      ::usleep(5000);
  }
  // What it wrote last is still in the terminal or the pipe.
  for (int k = 0; open && k < 100; ++k) {
    const size_t before = c.shown.size();
    open = ReadSome(c, 20);
    // 20 ms without new output ends the draining; the count of 100 bounds it if a descendant keeps
    // writing.
    if (c.shown.size() == before) break;
  }
  return true;
}

bool TerminalModes(const Child& c, termios& modes) { return c.master >= 0 && ::tcgetattr(c.master, &modes) == 0; }

bool SameModes(const termios& a, const termios& b) {
  // Compared field by field, since the bytes of the whole structure may include padding. Line
  // discipline and the separate speed fields are left out.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool LineMode(const Child& c) {
  termios modes;
  // Also false without a terminal; the && keeps `modes` from being read unfilled.
  return TerminalModes(c, modes) && (modes.c_lflag & ICANON);
}

int ExitCode(const Child& c) {
  if (!c.reaped) return -1;
  if (WIFEXITED(c.status)) return WEXITSTATUS(c.status);
  if (WIFSIGNALED(c.status)) return 128 + WTERMSIG(c.status);
  return -1;
}

std::string DescribeEnd(const Child& c) {
  if (!c.reaped) return "still running";
  if (WIFEXITED(c.status)) return "exit code " + std::to_string(WEXITSTATUS(c.status));
  if (WIFSIGNALED(c.status)) return std::string("killed by ") + ::strsignal(WTERMSIG(c.status));
  return "wait status " + std::to_string(c.status);
}

std::string Visible(std::string_view text) {
  std::string out;
  // Unsigned, so that bytes from 0x80 up, such as those of UTF-8 braille, pass through unchanged
  // instead of comparing as negative and below 32.
  for (unsigned char ch : text) {
    if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else if (ch == 0x1b) out += "\\e";
    else if (ch < 32 || ch == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", ch);
      out += hex;
    } else out += static_cast<char>(ch);
  }
  return out;
}
