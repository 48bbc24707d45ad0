#include "platform/drivers/x11/x11_connection.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/display/window_system.h"
#include "platform/terminal/environment.h"

namespace {

bool Fail(StartFailure::Kind kind, std::string words, StartFailure& failure) {
  failure = StartFailure{kind, std::move(words)};
  return false;
}

// The connection's start waits for the server inside one call, however
// long it takes, and a refusing server's reason goes straight to standard
// error. Both are held here, in this thread: a second thread to wait in
// would keep about 0.2 MB more of the C library resident. From the answer
// limit on, an interval timer's signal shuts
// down every socket that the call has opened since it began, which ends
// any wait on them (the call then fails, and the connection is given up);
// standard error goes into a pipe meanwhile.
struct Connected {
  xcb_connection_t* c = nullptr;
  int screen = 0;
  bool late = false;  // the answer limit passed before the call ended
  std::string said;   // what the call wrote on standard error
};

// Descriptors from the lowest free one when the call begins: the call's
// sockets are among them.
constexpr int WatchedDescriptors = 32;
int firstWatched = 0;
bool freeBefore[WatchedDescriptors];
volatile sig_atomic_t late = 0;
volatile sig_atomic_t alarmFromOutside = 0;

void OnAlarm(int, siginfo_t* info, void*) {
  // Sent by another process: given on to the program's own handling once
  // the call has ended.
  if (info->si_code != SI_KERNEL) {
    alarmFromOutside = 1;
    return;
  }
  late = 1;
  for (int i = 0; i < WatchedDescriptors; ++i) {
    struct stat st;
    const int fd = firstWatched + i;
    if (freeBefore[i] && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) ::shutdown(fd, SHUT_RDWR);
  }
}

void Drain(int fd, std::string& into) {
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) into.append(buffer, static_cast<size_t>(n));
}

Connected ConnectWithin(const XcbCalls& x, int limitMs) {
  Connected result;
  int capture[2] = {-1, -1};
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const bool capturing = saved >= 0 && ::pipe2(capture, O_CLOEXEC | O_NONBLOCK) == 0;
  if (capturing) {
    ::dup2(capture[1], STDERR_FILENO);
    ::close(capture[1]);
  }
  const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (lowest >= 0) ::close(lowest);
  firstWatched = lowest >= 0 ? lowest : 0;
  for (int i = 0; i < WatchedDescriptors; ++i) freeBefore[i] = lowest >= 0 && ::fcntl(firstWatched + i, F_GETFD) < 0;
  late = 0;
  alarmFromOutside = 0;

  struct sigaction on = {}, before = {};
  on.sa_sigaction = OnAlarm;
  on.sa_flags = SA_SIGINFO;  // and no SA_RESTART: a blocked connect() returns
  sigemptyset(&on.sa_mask);
  ::sigaction(SIGALRM, &on, &before);
  sigset_t alarmOnly, mask;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  ::sigprocmask(SIG_UNBLOCK, &alarmOnly, &mask);
  // Again every 0.1 s after the limit, for a call that goes on to another
  // socket.
  struct itimerval timer = {};
  timer.it_value.tv_sec = limitMs / 1000;
  timer.it_value.tv_usec = limitMs % 1000 * 1000;
  timer.it_interval.tv_usec = 100 * 1000;
  ::setitimer(ITIMER_REAL, &timer, nullptr);

  result.c = x.connect(nullptr, &result.screen);

  const struct itimerval off = {};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::sigaction(SIGALRM, &before, nullptr);
  result.late = late != 0;
  if (capturing) {
    // Standard error is given back first, so that the pipe's last writer
    // is gone and what is left in it can be read to the end.
    ::dup2(saved, STDERR_FILENO);
    Drain(capture[0], result.said);
    ::close(capture[0]);
  }
  if (saved >= 0) ::close(saved);
  if (alarmFromOutside) ::raise(SIGALRM);
  return result;
}

// What a server said when it refused the connection, as one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// Finds the screen and how the server stores a 1-bit image.
bool InspectScreen(X11Link& link, int number, StartFailure& failure) {
  const XcbCalls& x = *link.x;
  link.setup = x.get_setup(link.c);
  xcb_screen_iterator_t it = x.setup_roots_iterator(link.setup);
  if (number < 0 || number >= it.rem)
    return Fail(StartFailure::Failed,
                "the window system at " + link.named + " has no screen " + std::to_string(number) + " (it has " +
                    std::to_string(it.rem) + ")",
                failure);
  for (int i = 0; i < number; ++i) x.screen_next(&it);
  link.screen = it.data;
  const xcb_setup_t& s = *link.setup;
  link.bitmap = BitmapLayout{s.bitmap_format_scanline_unit, s.bitmap_format_scanline_pad,
                             s.bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST,
                             s.image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST};
  if (!ValidBitmapLayout(link.bitmap))
    return Fail(StartFailure::Failed,
                "the window system at " + link.named + " stores images in " +
                    std::to_string(link.bitmap.unit) + "-bit units padded to " + std::to_string(link.bitmap.pad) +
                    " bits, which the X protocol does not allow",
                failure);
  return true;
}

}  // namespace

bool ConnectX11(X11Link& link, StartFailure& failure, int limitMs) {
  XServerName name;
  std::string problem = XDisplayProblem(name);
  if (!problem.empty()) return Fail(StartFailure::NotPresent, problem, failure);
  link.named = "DISPLAY=" + std::string(EnvironmentValue("DISPLAY"));
  std::string why;
  link.x = LoadXcb(why);
  if (!link.x) return Fail(StartFailure::NotPresent, why, failure);

  const XcbCalls* x = link.x;
  const Connected connected = ConnectWithin(*x, limitMs);
  if (connected.late) {
    if (connected.c) x->disconnect(connected.c);
    return Fail(StartFailure::Failed,
                "the window system at " + link.named + " did not answer within " +
                    std::to_string(limitMs / 1000) + " s",
                failure);
  }
  link.c = connected.c;
  const int error = link.c ? x->connection_has_error(link.c) : XCB_CONN_ERROR;
  if (error != 0) {
    if (link.c) x->disconnect(link.c);
    link.c = nullptr;
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
      return Fail(StartFailure::Failed,
                  "the window system at " + link.named + " has no screen " + std::to_string(name.screen), failure);
    if (error == XCB_CONN_CLOSED_MEM_INSUFFICIENT)
      return Fail(StartFailure::Failed, "memory ran short while connecting to the window system at " + link.named,
                  failure);
    const std::string said = OneLine(connected.said);
    if (!said.empty())
      return Fail(StartFailure::Failed, "the window system at " + link.named + " refused the connection: " + said,
                  failure);
    return Fail(StartFailure::NotPresent, "no window system could be reached (" + link.named + ")", failure);
  }
  if (!InspectScreen(link, connected.screen, failure)) {
    x->disconnect(link.c);
    link.c = nullptr;
    return false;
  }
  return true;
}

void* AwaitReply(const X11Link& link, unsigned sequence, XClock::time_point deadline, std::string& why) {
  const XcbCalls& x = *link.x;
  x.flush(link.c);
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (x.poll_for_reply(link.c, sequence, &reply, &error)) {
      if (reply) return reply;
      if (error) {
        why = XErrorWords(*error);
        std::free(error);
      } else {
        why = "the connection to the window system was lost";
      }
      return nullptr;
    }
    if (x.connection_has_error(link.c)) {
      why = "the connection to the window system was lost";
      return nullptr;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - XClock::now()).count();
    if (left <= 0) {
      why = "the window system at " + link.named + " stopped answering";
      return nullptr;
    }
    struct pollfd p = {x.get_file_descriptor(link.c), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
      why = "the connection to the window system could not be watched";
      return nullptr;
    }
  }
}

std::string XErrorWords(const xcb_generic_error_t& error) { return XRefusalWords(error.error_code, error.major_code); }
