/*
 * Checks the display names in the environment before they are used, and puts their problems and X
 * errors into sentences, an empty sentence meaning no problem. The bounded call runs work on a
 * detached thread while the caller polls two pipes, one signalling the end of the work and the
 * other collecting standard error. Descriptor 2 belongs to the whole process, so what other
 * threads write there during the call is collected too.
 */
#include "platform/display/window_system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/numbers/numbers.h"
#include "platform/terminal/environment.h"
#include "platform/terminal/terminal.h"

namespace {

// What the thread and the waiting caller share; the last of them to let
// go closes the pipe.
struct CallState {
  // -1 marks an end that was not opened, so the destructor skips it when the pipe could not be
  // made.
  int done[2] = {-1, -1};
  std::atomic<bool> finished{false};
  ~CallState() {
    for (int fd : done)
      if (fd >= 0) ::close(fd);
  }
};

// Stops at end of file, at an error, or when a non-blocking pipe is empty. The descriptor must be
// non-blocking, or this would wait for as long as a writer is left.
void Drain(int fd, std::string& text) {
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace

bool ParseXServerName(std::string_view text, XServerName& name) {
  // The last colon separates the numbers, since a host may contain colons itself: "[::1]:0" gives
  // host "[::1]" and display 0.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view numbers = text.substr(colon + 1);
  const size_t dot = numbers.find('.');
  // Filled apart from `name`, which therefore keeps its old value when the text is refused.
  XServerName parsed;
  parsed.host = std::string(text.substr(0, colon));
  if (!ParseDigits(numbers.substr(0, dot), 9, parsed.display)) return false;
  if (dot != std::string_view::npos && !ParseDigits(numbers.substr(dot + 1), 9, parsed.screen)) return false;
  name = parsed;
  return true;
}

std::string XDisplayProblem(XServerName& name) {
  const std::string_view display = EnvironmentValue("DISPLAY");
  if (display.empty()) return "no X display is named (DISPLAY is not set)";
  if (!ParseXServerName(display, name))
    return "DISPLAY=" + std::string(display) + " names no X display (a display is named like :0 or :0.0)";
  return "";
}

std::string WaylandProblem() {
  const std::string_view display = EnvironmentValue("WAYLAND_DISPLAY");
  if (display.empty()) return "no Wayland compositor is named (WAYLAND_DISPLAY is not set)";
  std::string path(display);
  const std::string named = "WAYLAND_DISPLAY=" + path;
  if (path[0] != '/') {
    const std::string_view dir = EnvironmentValue("XDG_RUNTIME_DIR");
    if (dir.empty()) return named + " names a socket in XDG_RUNTIME_DIR, which is not set";
    path = std::string(dir) + "/" + path;
  }
  struct stat info;
  // Only the file's type is looked at; no connection is tried.
  if (::stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
    return "no Wayland compositor could be reached (" + named + "; no socket at " + path + ")";
  return "";
}

std::string XRefusalWords(int errorCode, int requestCode) {
  static const char* const names[] = {"",          "BadRequest", "BadValue",    "BadWindow",   "BadPixmap",
                                      "BadAtom",   "BadCursor",  "BadFont",     "BadMatch",    "BadDrawable",
                                      "BadAccess", "BadAlloc",   "BadColormap", "BadGContext", "BadIDChoice",
                                      "BadName",   "BadLength",  "BadImplementation"};
  // Code 0 and codes past the table are shown as numbers: 11 becomes BadAlloc, 150 becomes "error
  // 150".
  const bool named = errorCode > 0 && errorCode < static_cast<int>(sizeof names / sizeof names[0]);
  return "the window system refused a request (" +
         (named ? std::string(names[errorCode]) : "error " + std::to_string(errorCode)) + ", request " +
         std::to_string(requestCode) + ")";
}

BoundedCall CallWithin(int limitMs, std::function<void()> work) {
  BoundedCall result;
  auto state = std::make_shared<CallState>();
  int capture[2];
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0 || ::pipe2(state->done, O_CLOEXEC) != 0 || ::pipe2(capture, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (saved >= 0) ::close(saved);
    // Without the descriptors, the work runs on the caller's own thread, with no time limit and
    // nothing captured.
    work();
    result.finished = true;
    return result;
  }
  ::dup2(capture[1], STDERR_FILENO);
  ::close(capture[1]);
  try {
    // A new thread inherits its creator's signal mask, so this guard must be alive when the thread
    // is made.
    const TerminalSignalsBlocked blocked;
    std::thread([state, work = std::move(work)] {
      work();
      // The flag is set before the byte is written, so a caller woken by the byte finds it set.
      state->finished.store(true, std::memory_order_release);
      const char c = 1;
      [[maybe_unused]] const ssize_t n = ::write(state->done[1], &c, 1);
    }).detach();
  } catch (const std::system_error&) {
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(capture[0]);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!state->finished.load(std::memory_order_acquire)) {
    // Rounded up, so that 0.4 ms left polls for 1 ms instead of counting as expired.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    struct pollfd fds[2] = {{state->done[0], POLLIN, 0}, {capture[0], POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    // Emptied while waiting, because a full non-blocking pipe would refuse further writes and lose
    // their text.
    if (fds[1].revents & POLLIN) Drain(capture[0], result.errorText);
  }
  // Standard error is given back first, so that the pipe's last writer is
  // gone and what is left in it can be read to the end.
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  Drain(capture[0], result.errorText);
  ::close(capture[0]);
  // Read again, since the work may have ended after the loop gave up.
  result.finished = state->finished.load(std::memory_order_acquire);
  return result;
}
