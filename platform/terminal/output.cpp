// The one output routine, and the transcript that stands in for the
// terminal while a test script plays it.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_testing.h"
#include "platform/terminal/write.h"

namespace {

struct Transcript {
  bool on = false;
  std::string out, err;
};

Transcript transcript;

}  // namespace

void WriteAll(int fd, const char* data, size_t size) {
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
    return;  // a closed or broken output: nothing more can be shown
  }
}

void WriteOutput(std::string_view bytes) {
  if (transcript.on)
    transcript.out.append(bytes);
  else
    WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void WriteErrorOutput(std::string_view bytes) {
  if (transcript.on)
    transcript.err.append(bytes);
  else
    WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
}

bool OutputIsTerminal() { return ::isatty(STDOUT_FILENO); }

void OutputUseTranscript() { transcript = Transcript{true, {}, {}}; }

std::string TerminalTranscript() { return transcript.out; }
std::string TerminalErrorTranscript() { return transcript.err; }
