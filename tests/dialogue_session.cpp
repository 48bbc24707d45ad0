/*
 * Runs a program as a child on a pseudo-terminal or on pipes, feeds it input and gathers its
 * output in a Session. A start function sets the process id and the descriptors; after that
 * ReadSome appends what arrives and marks each stream that ends, and the waiting functions call it
 * in a loop up to a deadline. The exit status is collected once, by Finish or by Kill, and
 * `reaped` records that, because the process id must not be used afterwards. Destroying the
 * Session kills a child that is still unreaped and closes the descriptors.
 */
#include "tests/dialogue_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The environment of every child: no window system, a plain terminal type.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    // The old TERM is dropped so that the one added below is the only one. The "=" keeps variables
    // whose names merely begin the same way.
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") || entry.starts_with("TERM=")) continue;
    env.emplace_back(entry);
  }
  env.emplace_back("TERM=xterm");
  return env;
}

// The pointers borrow from `strings`, which must stay alive and unchanged until exec. The null at
// the end is what execve needs to find the end of the list. Callers build these lists before
// forking, so the child has no memory to allocate for them.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// In the child, before exec: what the test process ignores or blocks must
// not carry over, and a signal that dumps core must not leave a core file.
void ResetChild() {
  // An ignored signal stays ignored across exec, unlike one with a handler, so each is set back by
  // hand.
  const int signals[] = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD};
  for (int sig : signals) ::signal(sig, SIG_DFL);
  // The mask of blocked signals survives exec too.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
}

// Never negative, because poll would take a negative time as "wait for ever".
int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// One round of reading whatever is ready within `waitMs`. False when
// nothing more will ever come.
bool ReadSome(Session& s, int waitMs) {
  pollfd fds[2];
  int n = 0;
  int outFd = s.master >= 0 ? s.master : s.output;
  if (outFd >= 0 && !s.outEnded) fds[n++] = {outFd, POLLIN, 0};
  if (s.errors >= 0 && !s.errEnded) fds[n++] = {s.errors, POLLIN, 0};
  if (n == 0) return false;
  const int ready = ::poll(fds, static_cast<nfds_t>(n), waitMs);
  // A timeout or an interrupted poll is not the end of the output; the caller's loop looks at its
  // deadline and tries again.
  if (ready <= 0) return true;
  for (int i = 0; i < n; ++i) {
    // Any event leads to a read, not just POLLIN: a hangup may come alone, and only the read then
    // finds the end and sets the flag.
    if (fds[i].revents == 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    const bool isOut = fds[i].fd == outFd;
    if (got <= 0) {
      // A pseudo-terminal whose other side is closed reads as EIO.
      (isOut ? s.outEnded : s.errEnded) = true;
      continue;
    }
    (isOut ? s.out : s.err).append(buffer, static_cast<size_t>(got));
  }
  return true;
}

// A stream without a descriptor counts as ended, so with an output other than Output::Pipe only
// standard error is waited for.
bool AllEnded(const Session& s) {
  const bool outDone = s.outEnded || (s.master < 0 && s.output < 0);
  const bool errDone = s.errEnded || s.errors < 0;
  return outDone && errDone;
}

// Does nothing without a child or after its status was collected: kill with 0 or a negative id
// would reach whole groups, and a collected id may belong to another process.
void Kill(Session& s) {
  if (s.pid <= 0 || s.reaped) return;
  if (s.master >= 0) {
    // A program started as a job is in a group of its own, which killing s.pid would not reach;
    // the terminal tells which group that is. The tests' own group is spared.
    const pid_t group = ::tcgetpgrp(s.master);
    if (group > 0 && group != ::getpgrp()) ::kill(-group, SIGKILL);
  }
  ::kill(s.pid, SIGKILL);
  ::waitpid(s.pid, &s.status, 0);
  s.reaped = true;
}

}  // namespace

// The kill comes first because it needs the terminal's descriptor to find the foreground group.
Session::~Session() {
  Kill(*this);
  for (int fd : {master, input, output, errors})
    if (fd >= 0) ::close(fd);
}

// With `asJob` the program runs as a grandchild in its own foreground group, as under a shell with
// job control, and s.pid is the process that waits for it. Otherwise s.pid is the program itself.
bool StartOnTerminal(Session& s, const std::string& path, bool asJob, const std::vector<std::string>& args) {
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> envp = Pointers(env);
  std::vector<std::string> words = {path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = Pointers(words);
  // The child waits at a gate until the parent has read the terminal's
  // modes, so that they are the modes from before it ran.
  int gate[2];
  if (::pipe2(gate, O_CLOEXEC) != 0) return false;
  winsize size = {};
  size.ws_col = 240;
  size.ws_row = 80;
  s.pid = ::forkpty(&s.master, nullptr, nullptr, &size);
  if (s.pid < 0) return false;
  if (s.pid == 0) {
    ::close(gate[1]);
    char c;
    // No byte is ever sent: the read returns 0 once the parent closes its end. The child has to
    // close its own copy of that end first, or it would wait for ever.
    while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
    }
    ResetChild();
    if (asJob) {
      const pid_t job = ::fork();
      if (job == 0) {
        // Taking the terminal from a background group raises SIGTTOU, which would stop the
        // process, so it is blocked for that call and released again before exec.
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, nullptr);
        ::setpgid(0, 0);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
        sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
      }
      // Stops are reported as well and only make the loop wait on. A death by signal becomes an
      // exit code of 128 plus its number, so SIGKILL (9) gives 137.
      int status = 0;
      while (::waitpid(job, &status, WUNTRACED) >= 0 && !WIFEXITED(status) && !WIFSIGNALED(status)) {
      }
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(gate[0]);
  // Must be read before the gate is closed on the next line, which lets the child run.
  const bool haveModes = ::tcgetattr(s.master, &s.startModes) == 0;
  ::close(gate[1]);
  return haveModes;
}

bool StartWithPipes(Session& s, const std::string& path, std::string_view stdinText, Output how, bool closeStdin,
                    const std::vector<std::string>& args) {
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> envp = Pointers(env);
  std::vector<std::string> words = {path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = Pointers(words);
  int in[2], out[2], err[2];
  // Close-on-exec leaves the program just the copies made by dup2. If it inherited the writing end
  // of its own input, it would never see that input end.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return false;
  const int full = how == Output::Full ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
  if (how == Output::Full && full < 0) return false;
  // Closed before the fork, so neither process holds a reading end and the child's first write
  // fails.
  if (how == Output::BrokenPipe) {
    ::close(out[0]);
    out[0] = -1;
  }
  s.pid = ::fork();
  if (s.pid < 0) return false;
  if (s.pid == 0) {
    ResetChild();
    if (closeStdin)
      ::close(STDIN_FILENO);
    else
      ::dup2(in[0], STDIN_FILENO);
    switch (how) {
      case Output::Pipe:
      case Output::BrokenPipe: ::dup2(out[1], STDOUT_FILENO); break;
      case Output::Closed: ::close(STDOUT_FILENO); break;
      case Output::Full: ::dup2(full, STDOUT_FILENO); break;
    }
    ::dup2(err[1], STDERR_FILENO);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (full >= 0) ::close(full);
  // Only Output::Pipe has something to read; in the other cases s.out stays empty and the reading
  // end is closed.
  s.output = how == Output::Pipe ? out[0] : -1;
  if (out[0] >= 0 && how != Output::Pipe) ::close(out[0]);
  s.errors = err[0];
  // The input is small enough for the pipe, so it is written whole at once;
  // a child that is already gone only makes the write fail.
  const sighandler_t old = ::signal(SIGPIPE, SIG_IGN);
  const char* p = stdinText.data();
  size_t left = stdinText.size();
  while (left > 0) {
    const ssize_t n = ::write(in[1], p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::signal(SIGPIPE, old);
  ::close(in[1]);
  return true;
}

// Counts all of standard output since the start, not just new bytes, so it returns at once if
// enough is there already.
bool ReadAtLeast(Session& s, size_t size, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (s.out.size() < size) {
    if (AllEnded(s) || Clock::now() >= deadline) return false;
    ReadSome(s, Remaining(deadline));
  }
  return true;
}

// Watches both streams for the whole period, even after something has arrived. A child that ends
// without writing counts as quiet.
bool StaysQuiet(Session& s, milliseconds period) {
  const size_t before = s.out.size() + s.err.size();
  const auto deadline = Clock::now() + period;
  while (Clock::now() < deadline && !AllEnded(s)) ReadSome(s, Remaining(deadline));
  return s.out.size() + s.err.size() == before;
}

// WNOWAIT leaves the status for Finish or Kill to collect. With WNOHANG the call also returns 0
// when the child is still running, so the cleared si_pid tells the two apart.
bool HasEnded(const Session& s) {
  if (s.reaped) return true;
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  return ::waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == s.pid;
}

void Type(Session& s, std::string_view keys) {
  // Writing to a terminal whose program has gone fails; that is for the
  // caller's checks on the exit to see, not an error here.
  const char* p = keys.data();
  size_t left = keys.size();
  while (left > 0) {
    const ssize_t n = ::write(s.master, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// Reads to the end before waiting, since a child blocked on a full pipe would never exit. One
// deadline covers both steps, and a child that passes it is killed.
bool Finish(Session& s, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!AllEnded(s)) {
    if (Clock::now() >= deadline) {
      Kill(s);
      return false;
    }
    ReadSome(s, Remaining(deadline));
  }
  // A child may close its streams and run on, so the wait does not block.
  while (!s.reaped) {
    const pid_t r = ::waitpid(s.pid, &s.status, WNOHANG);
    if (r == s.pid) {
      s.reaped = true;
      break;
    }
    if (r < 0 && errno != EINTR) return false;
    if (Clock::now() >= deadline) {
      Kill(s);
      return false;
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

bool TerminalModes(const Session& s, termios& modes) { return s.master >= 0 && ::tcgetattr(s.master, &modes) == 0; }

// The child changes the modes in its own time, so they are polled. They are looked at before the
// deadline is, so even a zero timeout gets one look.
bool WaitForCanonical(const Session& s, bool canonical, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    termios modes;
    if (TerminalModes(s, modes) && ((modes.c_lflag & ICANON) != 0) == canonical) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

// Compares member by member, as the structure may contain padding whose bytes mean nothing.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// For a program started as a job this is the program's own process id, not s.pid, as long as it
// holds the foreground.
pid_t ForegroundGroup(const Session& s) { return s.master >= 0 ? ::tcgetpgrp(s.master) : -1; }
