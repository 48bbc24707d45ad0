/*
 * Runs a program in a child process, on a pseudo-terminal or on pipes, and lets a test play the
 * other side. The start functions fork, connect the descriptors and fill a Child, the state that
 * the later calls share. Output reaches c.shown and c.err only while a call reads it, so a program
 * can block on a full buffer when the test stops reading. ReadSome does most of that reading and
 * also sends the prepared answers to terminal queries. Reap records the end of the process, and
 * the exit code is known only after that.
 */
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down, so less than a whole millisecond left already counts as the deadline reached. The
// result is not negative, because poll takes a negative timeout as no limit.
long MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<long>(left) : 0;
}

Clock::time_point After(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// What a shell does for a job it starts in the foreground: every signal
// back to its default and none blocked, whatever this process inherited
// (a background job of a script starts with Ctrl-C ignored); and no core
// file from a signal that would dump one.
void DefaultSignals() {
  for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGWINCH, SIGCONT, SIGCHLD})
    std::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
}

// Either the program replaces this process or it ends with 127, the code a shell gives for a
// command it cannot run. The pointer arrays borrow the strings of argv and env, and both need the
// closing null. Everything above standard error is closed first, so the program keeps no copy of
// the master or of a pipe end that would hold back an end of file.
[[noreturn]] void Exec(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  ::close_range(3, ~0u, 0);
  DefaultSignals();
  ::execvpe(args[0], args.data(), envp.data());
  std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
  ::_exit(127);
}

// Sets the descriptor to -1, so a second close does nothing and ~Child can follow EndInput or
// HangUp.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes all of `text`, for as long as the reader takes it.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // A write may take only part of the text, so the loop goes on with the rest. A failure other
    // than an interruption ends it without telling the caller.
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// The same to a child that may have stopped reading, which only makes the
// write fail.
void WriteToChild(int fd, std::string_view text) {
  // The disposition belongs to the whole process, so it is put back afterwards. Without the
  // ignore, a child that closed its input would end the tests by SIGPIPE.
  const sighandler_t old = std::signal(SIGPIPE, SIG_IGN);
  WriteAll(fd, text);
  std::signal(SIGPIPE, old);
}

// A child on a terminal is read through the master, one on pipes through its output pipe.
int OutFd(const Child& c) { return c.master >= 0 ? c.master : c.output; }

// Sends the reply parts that are due; the milliseconds to the next one, or
// -1 when none is waiting.
int SendDue(Child& c) {
  // With parts due in 0, 50 and 120 ms, the first is sent and erased, and the result is about 50.
  int next = -1;
  for (auto part = c.due.begin(); part != c.due.end();) {
    const long left = MsLeft(part->first);
    if (left == 0) {
      WriteAll(c.master, part->second);
      part = c.due.erase(part);
      continue;
    }
    if (next < 0 || left < next) next = static_cast<int>(left);
    ++part;
  }
  return next;
}

void AnswerQueries(Child& c) {
  if (c.master < 0) return;
  for (;;) {
    const size_t a = c.shown.find("\x1b[c", c.answered);
    const size_t b = c.shown.find("\x1b[0c", c.answered);
    // npos is the largest size_t, so the minimum is the earlier query, and npos only when neither
    // form is there.
    const size_t at = std::min(a, b);
    if (at == std::string::npos) break;
    // Every query queues the whole reply again, each part timed from the moment the query was seen
    // here, not from the part before it.
    for (const ReplyPart& part : c.reply) c.due.emplace_back(After(part.ms), part.bytes);
    // Three bytes cover the short query and all but the final c of the long one; that c alone
    // matches nothing, so no query is answered twice.
    c.answered = at + 3;
  }
  // A query cut in two by a read is found on the next one.
  if (c.shown.size() > c.answered + 3) c.answered = c.shown.size() - 3;
  SendDue(c);
}

// One poll and read of at most `ms`, or less when a reply part falls due;
// false when every output has ended.
bool ReadSome(Child& c, int ms) {
  struct pollfd fds[2];
  nfds_t n = 0;
  const int out = OutFd(c);
  if (out >= 0 && !c.outEnded) fds[n++] = {out, POLLIN, 0};
  if (c.errors >= 0 && !c.errEnded) fds[n++] = {c.errors, POLLIN, 0};
  if (n == 0) {
    // With nothing left to read, the time asked for is still spent before the call returns false.
    if (ms > 0) ::usleep(static_cast<useconds_t>(ms) * 1000);
    return false;
  }
  const int next = c.master >= 0 ? SendDue(c) : -1;
  // The poll is cut short for a reply part: asked for 200 ms with a part due in 30, it waits about
  // 30, sends what is due and returns true although nothing was read.
  const int ready = ::poll(fds, n, next >= 0 && next < ms ? next : ms);
  if (ready <= 0) {
    if (c.master >= 0) SendDue(c);
    return true;
  }
  for (nfds_t i = 0; i < n; ++i) {
    // Poll reports a hang-up without being asked for it, so any event leads to a read, which tells
    // data from the end.
    if (fds[i].revents == 0) continue;
    const bool isOut = fds[i].fd == out;
    char buffer[65536];
    const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // EIO on a terminal whose last slave closed.
      (isOut ? c.outEnded : c.errEnded) = true;
      continue;
    }
    (isOut ? c.shown : c.err).append(buffer, static_cast<size_t>(got));
    if (isOut) AnswerQueries(c);
  }
  return (out >= 0 && !c.outEnded) || (c.errors >= 0 && !c.errEnded);
}

// A leader that only waits for its job: see Leader::Waiter.
[[noreturn]] void Wait(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const pid_t job = ::fork();
  if (job == 0) {
    // The job is still in the background when it takes the terminal, and tcsetpgrp would stop it
    // with SIGTTOU. Blocking the signal lets the call through.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
    Exec(argv, env);
  }
  int status = 0;
  // A stopped job is reported too, but the loop just waits on: unlike PlayShell, this leader
  // neither takes the terminal back nor continues the job.
  while (::waitpid(job, &status, WUNTRACED) >= 0 && !WIFEXITED(status) && !WIFSIGNALED(status)) {
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// The session's leader as a job-control shell would be: see Leader::Shell.
[[noreturn]] void PlayShell(const std::vector<std::string>& argv, const std::vector<std::string>& env, int control) {
  // Job control's signals are for the job, not for the shell.
  for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP}) std::signal(sig, SIG_IGN);
  termios shellModes;
  ::tcgetattr(STDIN_FILENO, &shellModes);
  // The gate holds the job until it is in the foreground. Its read returns only when the leader
  // closes the write end, after setpgid and tcsetpgrp. The job closes its own copy of that end
  // first, or the read would not end.
  int gate[2];
  if (::pipe(gate) != 0) ::_exit(126);
  const pid_t job = ::fork();
  if (job == 0) {
    ::close(gate[1]);
    ::setpgid(0, 0);
    char byte;
    while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
    }
    Exec(argv, env);
  }
  ::close(gate[0]);
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  ::close(gate[1]);
  int status = 0;
  for (;;) {
    // Does not block, because the same loop must also listen for the test's commands; the poll
    // below paces it at 5 ms a round.
    const pid_t r = ::waitpid(job, &status, WUNTRACED | WNOHANG);
    if (r == job && WIFSTOPPED(status)) {
      // The shell's modes first, then the terminal: once it is the
      // shell's, the test may look at the modes.
      ::tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    } else if (r == job || r < 0) {
      break;
    }
    struct pollfd p = {control, POLLIN, 0};
    if (::poll(&p, 1, 5) > 0) {
      char command = 0;
      // The test has closed its end. Poll skips a negative descriptor, so from here on it only
      // serves as the 5 ms pause.
      if (::read(control, &command, 1) != 1) {
        control = -1;
      } else {
        // 'f' gives the job the terminal before it is continued; any other byte continues it in
        // the background. The order matters, since a job that wakes without the terminal is
        // stopped again when it reads from it.
        if (command == 'f') ::tcsetpgrp(STDIN_FILENO, job);
        ::kill(-job, SIGCONT);
      }
    }
  }
  ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  // What the shell would read next: everything in the terminal's input,
  // a line or not. The modes are put back as the job left them.
  termios left;
  ::tcgetattr(STDIN_FILENO, &left);
  // Without line mode a half-typed line can be read as well, and with VMIN and VTIME at 0 the read
  // does not block. TCSANOW changes the modes without discarding input that waits.
  termios raw = left;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  std::string read;
  const auto deadline = After(300);
  // Listens for the full 300 ms even after something came, so input that arrives a little late is
  // reported too.
  while (MsLeft(deadline) > 0) {
    struct pollfd in = {STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(MsLeft(deadline))) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) read.append(buffer, static_cast<size_t>(n));
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &left);
  WriteAll(STDOUT_FILENO, "\r\n[shell read: " + Visible(read) + "]\r\n");
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

bool Reap(Child& c, bool block) {
  // Once reaped, the process is not waited for again, and the recorded status stays. Calls after
  // the end are therefore harmless and give the same answer.
  if (c.reaped || c.pid < 0) return c.reaped;
  int status = 0;
  const pid_t r = ::waitpid(c.pid, &status, block ? 0 : WNOHANG);
  if (r == c.pid) {
    c.reaped = true;
    c.status = status;
  }
  return c.reaped;
}

// The job has a process group of its own, so killing the leader's group would miss it. The
// foreground group, the leader's group and the leader itself follow, and the blocking Reap leaves
// no zombie.
void Kill(Child& c) {
  if (c.job > 0) ::kill(-c.job, SIGKILL);
  if (c.pid > 0 && !c.reaped) {
    if (c.master >= 0) {
      const pid_t group = ::tcgetpgrp(c.master);
      // The tests' own group is left out, so that they do not kill themselves.
      if (group > 0 && group != ::getpgrp()) ::kill(-group, SIGKILL);
    }
    ::kill(-c.pid, SIGKILL);
    ::kill(c.pid, SIGKILL);
    Reap(c, true);
  }
}

}  // namespace

Child::~Child() {
  // Comes before the closing, because Kill asks the master for the foreground group.
  Kill(*this);
  CloseFd(master);
  CloseFd(input);
  CloseFd(output);
  CloseFd(errors);
  CloseFd(control);
}

std::vector<std::string> PlainEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view v = *e;
    // These describe the terminal or the window system that the tests themselves run in; the
    // program must not take them for its own.
    if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") || v.starts_with("TERM=") ||
        v.starts_with("TMUX=") || v.starts_with("STY=") || v.starts_with("COLUMNS=") || v.starts_with("LINES="))
      continue;
    env.emplace_back(v);
  }
  env.emplace_back("TERM=xterm");
  for (const std::string& e : extra) {
    // The name keeps its '=', so an extra \"LANG=C\" replaces LANG but leaves LANGUAGE alone.
    const std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(env, [&](const std::string& v) { return v.starts_with(name); });
    env.push_back(e);
  }
  return env;
}

bool StartOnTerminal(Child& c, const std::vector<std::string>& argv, int columns, int rows,
                     const std::string* pipedInput) {
  TerminalStart how;
  how.columns = columns;
  how.rows = rows;
  how.pipedInput = pipedInput != nullptr;
  if (!StartOnTerminal(c, argv, how)) return false;
  if (pipedInput) {
    // The text goes in after the start, while the program can already read it, and closing the
    // pipe then gives the program its end of file.
    Feed(c, *pipedInput);
    EndInput(c);
  }
  return true;
}

bool StartOnTerminal(Child& c, const std::vector<std::string>& argv, const TerminalStart& how) {
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(how.columns);
  size.ws_row = static_cast<unsigned short>(how.rows);
  size.ws_xpixel = static_cast<unsigned short>(how.pixelWidth);
  size.ws_ypixel = static_cast<unsigned short>(how.pixelHeight);
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
  int in[2] = {-1, -1}, control[2] = {-1, -1};
  if (how.pipedInput && ::pipe(in) != 0) return false;
  if (how.leader == Leader::Shell && ::pipe(control) != 0) return false;
  ::tcgetattr(master, &c.startModes);
  // The modes were read just above, before the fork, so they are those of the fresh terminal and
  // not something the program has set.
  c.reply = how.reply;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(how.pipedInput ? in[0] : slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    if (how.nonBlockingInput) ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    // The child leads a new session with the slave as its controlling terminal. Wait and PlayShell
    // do not return, so only Leader::Program gets to the Exec below.
    switch (how.leader) {
      case Leader::Program: break;
      case Leader::Waiter: Wait(argv, how.environment);
      case Leader::Shell:
        ::close(control[1]);
        PlayShell(argv, how.environment, control[0]);
    }
    Exec(argv, how.environment);
  }
  ::close(slave);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  // The parent has given up its copy of the slave; while it held one, reading the master could not
  // show that the program's side had closed. From here the Child owns the process and the master,
  // so a failure further down is cleaned up by its destructor.
  c.pid = pid;
  c.master = master;
  if (how.pipedInput) {
    ::close(in[0]);
    c.input = in[1];
    ::fcntl(c.input, F_SETFD, FD_CLOEXEC);
  }
  if (how.leader == Leader::Shell) {
    ::close(control[0]);
    c.control = control[1];
    ::fcntl(c.control, F_SETFD, FD_CLOEXEC);
  }
  if (how.leader != Leader::Program) {
    // The job is known once its leader has put it in the foreground.
    const auto deadline = After(10000);
    // The foreground group is at first none or the leader's own, whose number is pid; any other
    // group is the job's.
    while (MsLeft(deadline) > 0) {
      const pid_t group = ::tcgetpgrp(master);
      if (group > 0 && group != pid) {
        c.job = group;
        break;
      }
      ::usleep(1000);
    }
    if (c.job < 0) return false;
  }
  return true;
}

bool StartOnPipes(Child& c, const std::vector<std::string>& argv, std::string_view input, const PipeStart& how) {
  // The pipes close on exec, but the copies that dup2 puts on the standard descriptors stay open.
  // err starts at -1, so c.errors shows that there is no separate pipe when errorsApart is off.
  int in[2], out[2], err[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
  if (how.errorsApart && ::pipe2(err, O_CLOEXEC) != 0) return false;
  const int full = how.output == Output::Full ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
  if (how.output == Output::Full && full < 0) return false;
  // Closed before the fork, so there is no reader left by the time the program first writes.
  if (how.output == Output::BrokenPipe) CloseFd(out[0]);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setsid();
    if (how.noInput)
      ::close(STDIN_FILENO);
    else
      ::dup2(in[0], STDIN_FILENO);
    switch (how.output) {
      case Output::Pipe:
      case Output::BrokenPipe: ::dup2(out[1], STDOUT_FILENO); break;
      case Output::Closed: ::close(STDOUT_FILENO); break;
      case Output::Full: ::dup2(full, STDOUT_FILENO); break;
    }
    // Standard output is settled first, because standard error copies it here, wherever it leads.
    // When output is closed there is nothing to copy, so standard error is closed as well.
    if (how.errorsApart)
      ::dup2(err[1], STDERR_FILENO);
    else if (how.output == Output::Closed)
      ::close(STDERR_FILENO);
    else
      ::dup2(STDOUT_FILENO, STDERR_FILENO);
    Exec(argv, how.environment);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (err[1] >= 0) ::close(err[1]);
  if (full >= 0) ::close(full);
  c.pid = pid;
  // In the other cases nothing can be read, so the read end is not kept; after BrokenPipe it is -1
  // already.
  if (how.output == Output::Pipe)
    c.output = out[0];
  else
    CloseFd(out[0]);
  c.errors = err[0];
  // The input is small enough for the pipe, so it is written whole at once.
  WriteToChild(in[1], input);
  ::close(in[1]);
  return true;
}

void Feed(Child& c, std::string_view text) {
  // Writes to the input pipe of a child started with one; keys for the terminal go through Type.
  if (c.input >= 0) WriteToChild(c.input, text);
}

void EndInput(Child& c) { CloseFd(c.input); }

void Pump(Child& c, int ms) {
  // Reads for the whole time, even through silence, and stops early only when every output has
  // ended.
  const auto deadline = After(ms);
  while (MsLeft(deadline) > 0)
    if (!ReadSome(c, static_cast<int>(MsLeft(deadline)))) break;
}

bool PumpScreen(Child& c, const std::function<std::string(std::string_view)>& screen, int quietMs,
                const std::function<bool()>& done) {
  const auto end = After(10000);
  while (!done() && MsLeft(end) > 0) {
    // Reads the master itself instead of calling ReadSome, so c.reply plays no part and `screen`
    // alone answers the queries. The bytes still go to c.shown for the other calls to search.
    struct pollfd in = {c.master, POLLIN, 0};
    // A quiet spell gives true, just as `done` and the 10 s limit do; a caller that needs to know
    // which must test its condition again.
    if (::poll(&in, 1, quietMs) == 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(c.master, buffer, sizeof buffer);
    if (n <= 0) return false;  // every copy of the other side closed
    const std::string_view bytes(buffer, static_cast<size_t>(n));
    c.shown += bytes;
    const std::string answer = screen(bytes);
    if (!answer.empty()) Type(c, answer);
  }
  return true;
}

bool WaitForText(Child& c, std::string_view text, size_t from, int timeoutMs) {
  const auto deadline = After(timeoutMs);
  auto found = [&] { return c.shown.size() >= from && c.shown.find(text, from) != std::string::npos; };
  while (!found()) {
    if (MsLeft(deadline) == 0) return false;
    // Waits in slices of at most 50 ms and searches again after each one.
    if (!ReadSome(c, static_cast<int>(std::min(MsLeft(deadline), 50L)))) return found();
  }
  return true;
}

bool ReadAtLeast(Child& c, size_t size, int timeoutMs) {
  const auto deadline = After(timeoutMs);
  // Counts all of c.shown, including what came before this call.
  while (c.shown.size() < size) {
    if (MsLeft(deadline) == 0) return false;
    if (!ReadSome(c, static_cast<int>(MsLeft(deadline)))) return c.shown.size() >= size;
  }
  return true;
}

bool WaitQuiet(Child& c, int quietMs, int timeoutMs) {
  const auto deadline = After(timeoutMs);
  for (;;) {
    // Each round waits for c.shown to grow and starts afresh if it does. With quietMs 100 and
    // output after 60 ms, true comes at about 160 ms at the earliest. The deadline is looked at
    // only after a round with output, so a last quiet round may run past it. Standard error does
    // not count here.
    const size_t before = c.shown.size();
    const auto quietEnd = After(quietMs);
    bool open = true;
    while (open && c.shown.size() == before && MsLeft(quietEnd) > 0)
      open = ReadSome(c, static_cast<int>(MsLeft(quietEnd)));
    if (c.shown.size() == before) return true;
    if (!open || MsLeft(deadline) == 0) return c.shown.size() == before;
  }
}

bool StaysQuiet(Child& c, int ms) {
  // Unlike WaitQuiet, this counts standard error too and watches for the full time.
  const size_t before = c.shown.size() + c.err.size();
  const auto deadline = After(ms);
  while (MsLeft(deadline) > 0 && ReadSome(c, static_cast<int>(MsLeft(deadline)))) {
  }
  return c.shown.size() + c.err.size() == before;
}

// Braille patterns, U+2800 to U+28FF, are E2 followed by A0 to A3 and a third byte in UTF-8. The
// mask drops the two low bits of the second byte: A3 & FC = A0. The third byte is not needed, so a
// character cut by a read is already found.
bool HasBraille(const std::string& text, size_t from) {
  for (size_t i = from; i + 1 < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) == 0xE2 && (static_cast<unsigned char>(text[i + 1]) & 0xFC) == 0xA0)
      return true;
  return false;
}

bool WaitForPicture(Child& c, size_t from, int quietMs, int timeoutMs) {
  const auto deadline = After(timeoutMs);
  while (!HasBraille(c.shown, from) && MsLeft(deadline) > 0)
    if (!ReadSome(c, static_cast<int>(std::min(MsLeft(deadline), 50L)))) break;
  // The quiet wait gets a timeout of its own, so the whole call can take longer than timeoutMs.
  return HasBraille(c.shown, from) && WaitQuiet(c, quietMs, timeoutMs);
}

void Type(Child& c, std::string_view keys) {
  // Writing to a terminal whose program has gone fails; that is for the
  // caller's checks on the end to see, not an error here.
  if (c.master >= 0) WriteAll(c.master, keys);
}

void Resize(Child& c, int columns, int rows) {
  if (c.master < 0) return;
  // The pixel size becomes 0, whatever the terminal was started with. The kernel tells the
  // foreground group of a changed size by SIGWINCH.
  struct winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(c.master, TIOCSWINSZ, &size);
}

// The kernel hangs a terminal up when the last copy of its master closes. With c.master at -1,
// Type and Resize do nothing from then on.
void HangUp(Child& c) { CloseFd(c.master); }

bool Ended(Child& c) { return Reap(c, false); }

bool StillRunning(Child& c) {
  // The job is the leader's child, not this process's, so waitpid cannot ask about it and its
  // state is read from /proc.
  if (c.job < 0) return !Ended(c);
  // Gone, or a zombie ('Z' after the name in parentheses), is ended.
  FILE* stat = std::fopen(("/proc/" + std::to_string(c.job) + "/stat").c_str(), "r");
  if (!stat) return false;
  char text[512] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  // The name may itself contain parentheses, so the last one is sought: in \"41 (a) b) S 40\" the
  // state is S. A stopped job counts as running.
  const char* close = std::strrchr(text, ')');
  return n > 0 && close && close[1] == ' ' && close[2] != 'Z';
}

bool WaitStopped(Child& c, int timeoutMs) {
  const auto deadline = After(timeoutMs);
  // The leader's group has the number c.pid, and PlayShell takes the terminal back when the job
  // stops, but also when it ends. Reading meanwhile keeps the job's output from filling the
  // terminal.
  while (::tcgetpgrp(c.master) != c.pid) {
    if (MsLeft(deadline) == 0) return false;
    ReadSome(c, 10);
  }
  return true;
}

void Continue(Child& c, bool foreground) {
  if (c.control >= 0) WriteAll(c.control, foreground ? "f" : "b");
}

std::string ShellRead(const Child& c) {
  const std::string mark = "[shell read: ";
  // Finds the last report, and below the last bracket, so a ']' among the keys read is kept:
  // \"[shell read: a]b]\" gives \"a]b\". The text is in the form that Visible gives it.
  const size_t at = c.shown.rfind(mark);
  if (at == std::string::npos) return "?";
  const size_t end = c.shown.rfind(']');
  return end < at + mark.size() ? "?" : c.shown.substr(at + mark.size(), end - at - mark.size());
}

bool WaitEnd(Child& c, int timeoutMs) {
  const auto deadline = After(timeoutMs);
  bool open = true;
  // Output is read during the wait, because a program blocked on a full terminal or pipe would
  // never get to its end.
  while (!Reap(c, false)) {
    if (MsLeft(deadline) == 0) {
      // Kill also reaps, so after a timeout the status is known; a leader ended by SIGKILL gives
      // ExitCode 128 + 9 = 137.
      Kill(c);
      return false;
    }
    if (open)
      open = ReadSome(c, static_cast<int>(std::min(MsLeft(deadline), 20L)));
    else
      ::usleep(5000);
  }
  // What it wrote last is still in the terminal or the pipes.
  for (int k = 0; open && k < 100; ++k) {
    const size_t before = c.shown.size() + c.err.size();
    open = ReadSome(c, 20);
    // Stops at the first 20 ms without output. The limit of 100 rounds ends the loop even if a
    // process left behind keeps writing.
    if (c.shown.size() + c.err.size() == before) break;
  }
  return true;
}

bool TerminalModes(const Child& c, termios& modes) { return c.master >= 0 && ::tcgetattr(c.master, &modes) == 0; }

// Compares the four flag words and the control characters; the line speeds are left out.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool LineMode(const Child& c) {
  termios modes;
  return TerminalModes(c, modes) && (modes.c_lflag & ICANON);
}

bool WaitForCanonical(const Child& c, bool canonical, int timeoutMs) {
  const auto deadline = After(timeoutMs);
  for (;;) {
    termios modes;
    // The modes are looked at before the deadline, so even a timeout of 0 gets one check. No
    // output is read here.
    if (TerminalModes(c, modes) && ((modes.c_lflag & ICANON) != 0) == canonical) return true;
    if (MsLeft(deadline) == 0) return false;
    ::usleep(5000);
  }
}

std::string LocalModes(const Child& c) {
  // Starts at zero, so a terminal that is gone gives \"0 0 0\".
  termios t{};
  TerminalModes(c, t);
  return std::to_string(t.c_lflag) + " " + std::to_string(t.c_iflag) + " " + std::to_string(t.c_oflag);
}

pid_t ForegroundGroup(const Child& c) { return c.master >= 0 ? ::tcgetpgrp(c.master) : -1; }

int ExitCode(const Child& c) {
  // Only Reap sets this, so a program that has ended but was not yet waited for still gives -1.
  if (!c.reaped) return -1;
  if (WIFEXITED(c.status)) return WEXITSTATUS(c.status);
  if (WIFSIGNALED(c.status)) return 128 + WTERMSIG(c.status);
  return -1;
}

int ExitCodeWithin(Child& c, int timeoutMs) {
  // The result can be dropped: on a timeout the child has been killed and reaped, so the code is
  // known either way.
  WaitEnd(c, timeoutMs);
  return ExitCode(c);
}

std::string DescribeEnd(const Child& c) {
  if (!c.reaped) return "still running";
  if (WIFEXITED(c.status)) return "exit code " + std::to_string(WEXITSTATUS(c.status));
  if (WIFSIGNALED(c.status)) return std::string("killed by ") + ::strsignal(WTERMSIG(c.status));
  return "wait status " + std::to_string(c.status);
}

// Turns control bytes into printable escapes, such as 0x01 into \"\\x01\", and keeps bytes from
// 128 up, so UTF-8 text stays readable. A backslash is not doubled, so a typed \"\\n\" looks the
// same as a newline.
std::string Visible(std::string_view text) {
  std::string out;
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
