/*
 * Lets terminal input interrupt an SDL event wait by polling on a second thread. One-byte commands
 * on a pipe move that thread from its idle read into the poll, or end it. The armed_ flag is
 * touched by Arm and Fired, not by the thread.
 */
#include "platform/drivers/sdl/key_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal/input.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr char ArmCommand = 'a';
constexpr char QuitCommand = 'q';

// The next command on the control pipe, waiting for it; QuitCommand when
// the pipe fails.
char NextCommand(int fd) {
  char c;
  for (;;) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return QuitCommand;
  }
}

}  // namespace

TerminalKeyWatch::TerminalKeyWatch(const SdlCalls& sdl, Uint32 eventType)
    : sdl_(sdl), eventType_(eventType), input_(InputDescriptor()) {
  if (input_ < 0 || ::pipe(control_) != 0) {
    control_[0] = control_[1] = -1;
    return;
  }
  for (int fd : control_) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // A new thread inherits its creator's signal mask, so the block must come before the thread is
  // made.
  const TerminalSignalsBlocked blocked;
  thread_ = std::thread(&TerminalKeyWatch::Run, this);
}

TerminalKeyWatch::~TerminalKeyWatch() {
  if (!thread_.joinable()) return;
  const ssize_t ignored = ::write(control_[1], &QuitCommand, 1);
  (void)ignored;
  // The thread still uses the pipe until it ends, so joining comes before closing.
  thread_.join();
  ::close(control_[0]);
  ::close(control_[1]);
}

void TerminalKeyWatch::Arm() {
  if (armed_ || !thread_.joinable()) return;
  armed_ = true;
  const ssize_t ignored = ::write(control_[1], &ArmCommand, 1);
  (void)ignored;
}

void TerminalKeyWatch::Run() {
  for (;;) {
    if (NextCommand(control_[0]) == QuitCommand) return;
    for (;;) {
      struct pollfd fds[2] = {{input_, POLLIN, 0}, {control_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents && NextCommand(control_[0]) == QuitCommand) return;
      // The input stays unread and would wake poll again at once, hence the return to idle after
      // one event.
      if (fds[0].revents) break;
    }
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = eventType_;
    sdl_.PushEvent(&event);
  }
}
