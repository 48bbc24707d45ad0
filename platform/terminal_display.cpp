// The terminal display: the picture drawn in the terminal itself, as a
// sixel image where the terminal says it can show one, else as braille
// text. It stays on the screen after the program ends: the screen is never
// switched to the alternate one, and the text dialogue is scrolled off into
// the scrollback rather than erased.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/braille.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/graph.h"
#include "platform/sixel.h"

namespace {

constexpr std::string_view HideCursor = "\x1b[?25l";
// What every way out writes: colours back to the terminal's own, the cursor
// shown again.
constexpr std::string_view RestoreText = "\x1b[m\x1b[?25h";
constexpr std::string_view BrailleColours = "\x1b[97;40m";
constexpr int AnswerLimitMs = 1000;

// The write end of the pipe on which the signal handler reports a resize or
// a continue after a stop; -1 while no terminal display runs.
volatile sig_atomic_t wakeFd = -1;

void OnWake(int) {
  const int saved = errno;
  const char byte = 0;
  // A full pipe already holds a wake-up, so a failed write loses nothing.
  const ssize_t ignored = wakeFd >= 0 ? ::write(wakeFd, &byte, 1) : 0;
  (void)ignored;
  errno = saved;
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

bool EnvIs(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// tmux and screen swallow sixel images, and their own answers say nothing
// of the terminal outside.
bool InsideMultiplexer() {
  const char* term = std::getenv("TERM");
  const std::string_view t = term ? term : "";
  return EnvIs("TMUX") || EnvIs("STY") || t.starts_with("screen") || t.starts_with("tmux");
}

// Keys neither echoed nor held back until Enter: a key that comes while
// the picture is up must not spoil it, nor wait for a line end, and the
// terminal's answers must neither show nor wait either.
void SetQuietModes(const termios& modes) {
  termios quiet = modes;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
}

// Sends the queries and reads the replies from standard input (already
// without echo and line editing) until the attributes' reply or the limit.
TerminalAnswer AskTerminal(bool askPixels) {
  WriteToTerminal(std::string(askPixels ? AskPixelSize : "") + std::string(AskAttributes));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerLimitMs);
  std::string bytes;
  for (;;) {
    TerminalAnswer answer = ParseTerminalAnswer(bytes);
    if (answer.complete) return answer;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return answer;
    struct pollfd in = {STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&in, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return answer;
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return answer;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

enum class Form { Braille, Sixel };

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(Form form, int cellWidth, int cellHeight, bool keyWaiting, bool haveModes, const termios& modes)
      : form_(form),
        cellWidth_(cellWidth),
        cellHeight_(cellHeight),
        keyWaiting_(keyWaiting),
        haveModes_(haveModes),
        modes_(modes) {
    if (::pipe(wake_) == 0) {
      for (int fd : wake_) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      ::fcntl(wake_[1], F_SETFL, O_NONBLOCK);
      ::fcntl(wake_[0], F_SETFL, O_NONBLOCK);
      wakeFd = wake_[1];
      struct sigaction sa;
      std::memset(&sa, 0, sizeof sa);
      sa.sa_handler = OnWake;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESTART;
      sigaction(SIGWINCH, &sa, &oldWinch_);
      sigaction(SIGCONT, &sa, &oldCont_);
    } else {
      wake_[0] = wake_[1] = -1;
    }
  }

  ~TerminalDisplay() override {
    if (wake_[0] >= 0) {
      sigaction(SIGWINCH, &oldWinch_, nullptr);
      sigaction(SIGCONT, &oldCont_, nullptr);
      wakeFd = -1;
      ::close(wake_[0]);
      ::close(wake_[1]);
    }
    RestoreTerminal();
  }

  WaitEnd WaitKey(const Framebuffer& fb) override {
    if (!shown_) {
      DrainWakes();  // a resize before the first picture needs no second one
      Show(fb, false);
      shown_ = true;
    }
    if (keyWaiting_) {
      keyWaiting_ = false;
      return WaitEnd::Key;
    }
    for (;;) {
      struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      const int ready = ::poll(fds, wake_[0] >= 0 ? 2 : 1, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return WaitEnd::EndOfInput;
      if (fds[1].revents & POLLIN) {
        DrainWakes();
        // After a stop the shell may have put the terminal back into line
        // mode and written over the picture.
        if (haveModes_) SetQuietModes(modes_);
        Show(fb, true);
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
        return ConsoleReadKeyByte() < 0 ? WaitEnd::EndOfInput : WaitEnd::Key;
    }
  }

 private:
  void DrainWakes() {
    char bytes[64];
    while (wake_[0] >= 0 && ::read(wake_[0], bytes, sizeof bytes) > 0) {
    }
  }

  // The picture, in one write, from the top-left corner; the cursor left
  // at the start of the line below it. Written again after a resize, cut
  // to what the terminal now holds without wrapping or scrolling.
  void Show(const Framebuffer& fb, bool again) {
    int columns = 0, rows = 0, pixelWidth = 0, pixelHeight = 0;
    if (!TerminalSize(columns, rows, pixelWidth, pixelHeight)) return;
    // Shown again after a stop, the cursor that the shell got back is hidden
    // once more.
    std::string out = again ? std::string(HideCursor) + "\x1b[H\x1b[2J" : "\x1b[H";
    if (form_ == Form::Sixel) {
      const int cellWidth = pixelWidth > 0 ? pixelWidth / columns : cellWidth_;
      const int cellHeight = pixelHeight > 0 ? pixelHeight / rows : cellHeight_;
      const int height = std::min(fb.height, (rows - 1) * cellHeight);
      out += EncodeSixel(fb, std::min(fb.width, (columns - 1) * cellWidth), height);
      const int textRows = cellHeight > 0 ? (height + cellHeight - 1) / cellHeight : 0;
      out += "\x1b[" + std::to_string(textRows + 1) + ";1H";
    } else {
      out += BrailleColours;
      out += EncodeBraille(fb, columns - 1, rows - 1);
      out += "\x1b[m\r\n";
    }
    WriteToTerminal(out);
  }

  Form form_;
  int cellWidth_, cellHeight_;  // of the sixel image, when the terminal told its pixel size at the start
  bool keyWaiting_;             // a key came in with the terminal's answers
  bool haveModes_;
  termios modes_;  // standard input's modes before graphics
  bool shown_ = false;
  int wake_[2] = {-1, -1};
  struct sigaction oldWinch_, oldCont_;
};

}  // namespace

std::unique_ptr<Display> StartTerminalDisplay(Framebuffer& fb, int16_t& error) {
  const char* term = std::getenv("TERM");
  if (!::isatty(STDOUT_FILENO)) {
    error = grNotDetected;
    return nullptr;
  }
  if (term && std::string_view(term) == "dumb") {
    SetGraphErrorDetail(grNotDetected, "the terminal (TERM=dumb) cannot show a picture");
    error = grNotDetected;
    return nullptr;
  }
  int columns = 0, rows = 0, pixelWidth = 0, pixelHeight = 0;
  if (!TerminalSize(columns, rows, pixelWidth, pixelHeight)) {
    SetGraphErrorDetail(grInitFailed, "the terminal does not tell its size");
    error = grInitFailed;
    return nullptr;
  }

  termios modes{};
  const bool haveModes = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &modes) == 0;
  int width = 0, height = 0;
  Form form = Form::Braille;
  bool keyWaiting = false;
  if (haveModes) SetQuietModes(modes);
  if (haveModes && !InsideMultiplexer()) {
    const TerminalAnswer answer = AskTerminal(pixelWidth == 0 || pixelHeight == 0);
    // A key typed while the terminal was asked is the key the picture waits
    // for, whether or not the terminal answered.
    keyWaiting = !answer.typed.empty();
    if (answer.complete) {
      if (pixelWidth == 0 || pixelHeight == 0) {
        pixelWidth = answer.pixelWidth;
        pixelHeight = answer.pixelHeight;
      }
      if (answer.sixel && SixelMode(columns, rows, pixelWidth, pixelHeight, width, height)) form = Form::Sixel;
    }
  }
  if (form == Form::Braille) {
    std::string why;
    if (!BrailleMode(columns, rows, width, height, why)) {
      if (haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
      SetGraphErrorDetail(grScreenTooSmall, why);
      error = grScreenTooSmall;
      return nullptr;
    }
  }
  fb.Resize(width, height);
  SetTerminalRestoreText(RestoreText);
  // The dialogue is scrolled up off the screen, into the scrollback, and
  // the picture starts at the top.
  WriteToTerminal(std::string(HideCursor) + "\x1b[" + std::to_string(rows) + ";1H" +
                  std::string(static_cast<size_t>(rows), '\n') + "\x1b[H");
  return std::make_unique<TerminalDisplay>(form, pixelWidth > 0 ? pixelWidth / columns : 0,
                                           pixelHeight > 0 ? pixelHeight / rows : 0, keyWaiting, haveModes, modes);
}
