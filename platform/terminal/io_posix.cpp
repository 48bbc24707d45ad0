// Standard input and output on a POSIX system.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/terminal/system.h"
#include "platform/terminal/terminal.h"

int WriteAllOrError(int fd, const char* data, size_t size) {
  // Safe in a signal handler: errno is the caller's again on the way out.
  const int savedErrno = errno;
  int error = 0;
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // An output that another process made non-blocking: wait for room
    // rather than lose the text.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd out = {fd, POLLOUT, 0};
      if (::poll(&out, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // A closed, broken or full output: nothing more can be shown.
    error = n < 0 ? errno : EIO;
    break;
  }
  errno = savedErrno;
  return error;
}

void WriteAll(int fd, const char* data, size_t size) { WriteAllOrError(fd, data, size); }

std::string SystemErrorText(int error) { return std::strerror(error); }

size_t ReadStandardInput(char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n > 0) return static_cast<size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    // An input that another process made non-blocking has simply nothing
    // yet: wait for it as on a blocking one.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd in = {STDIN_FILENO, POLLIN, 0};
      if (::poll(&in, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return 0;
  }
}

bool StandardInputReady(int timeoutMs) {
  struct pollfd in = {STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&in, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    return ready != 0;  // an error, too, is something a read reports
  }
}

int StandardInputDescriptor() { return STDIN_FILENO; }

bool OutputIsTerminal() { return ::isatty(STDOUT_FILENO); }

// Only a web page hands files over.
int64_t PageFileSize(std::string_view) { return -1; }
size_t ReadPageFile(std::string_view, uint64_t, char*, size_t) { return 0; }
bool OtherFilesExist() { return true; }
