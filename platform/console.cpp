#include "platform/console.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/display.h"

namespace {

struct Console {
  bool scripted = false;
  std::string script;  // the scripted input
  size_t scriptPos = 0;
  std::string transcript;
  std::string errorTranscript;
  std::string line;  // the buffered rest of the current input line
  size_t linePos = 0;
  bool endOfInput = false;
  bool failed = false;
};

Console console;

// Restoration state, read by the signal handlers: plain data only.
volatile sig_atomic_t haveSavedModes = 0;
struct termios savedModes;  // as the terminal was when the program started
struct termios keyModes;    // the same without line editing and echo
volatile sig_atomic_t inKeyWait = 0;
char restoreText[256];
volatile sig_atomic_t restoreLength = 0;

// The signals on which the terminal has to be given back.
constexpr int BreakSignal = SIGINT;
constexpr int FatalSignals[] = {SIGQUIT, SIGTERM, SIGHUP};
constexpr int StopSignal = SIGTSTP;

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

bool SameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Puts the starting modes back, only where they were changed: setting them
// from a background process would stop it. Safe in a signal handler.
void RestoreModes() {
  if (!haveSavedModes) return;
  struct termios now;
  if (::tcgetattr(STDIN_FILENO, &now) != 0 || !SameModes(now, savedModes))
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, BreakSignal);
  for (int sig : FatalSignals) sigaddset(&set, sig);
  sigaddset(&set, StopSignal);
  return set;
}

void OnBreakSignal(int) { BreakStop(); }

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

// Quit, terminate, hang-up: the terminal is given back, then the signal
// takes its usual course (a core dump for Ctrl-\, and the signal as the
// cause of death for the parent to see).
void OnFatalSignal(int sig) {
  RestoreTerminal();
  RaiseWithDefaultAction(sig);
  ::_exit(128 + sig);
}

void InstallHandler(int sig, void (*handler)(int)) {
  struct sigaction old;
  // A signal ignored when the program was started (nohup, a background
  // job) stays ignored.
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sa.sa_mask = HandledSignals();
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

// Ctrl-Z in the key wait: the shell gets its terminal back as it was, and
// the key wait gets its own modes again when the program is continued.
void OnStopSignal(int) {
  const int savedErrno = errno;
  RestoreModes();
  // The shell gets its cursor and colours back too; the display takes them
  // again when it is continued.
  if (restoreLength > 0) WriteAll(STDOUT_FILENO, restoreText, static_cast<size_t>(restoreLength));
  RaiseWithDefaultAction(StopSignal);  // returns once the program is continued
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, StopSignal);
  pthread_sigmask(SIG_BLOCK, &only, nullptr);
  InstallHandler(StopSignal, OnStopSignal);
  if (inKeyWait) ::tcsetattr(STDIN_FILENO, TCSANOW, &keyModes);
  errno = savedErrno;
}

void Out(std::string_view text) {
  if (console.scripted)
    console.transcript.append(text);
  else
    WriteAll(STDOUT_FILENO, text.data(), text.size());
}

// Fills the line buffer with the next line (its "\n" included, when it has
// one). False at the end of input.
bool FillLine() {
  console.line.clear();
  console.linePos = 0;
  if (console.endOfInput) return false;
  if (console.scripted) {
    if (console.scriptPos >= console.script.size()) {
      console.endOfInput = true;
      return false;
    }
    const size_t nl = console.script.find('\n', console.scriptPos);
    const size_t end = nl == std::string::npos ? console.script.size() : nl + 1;
    console.line.assign(console.script, console.scriptPos, end - console.scriptPos);
    console.scriptPos = end;
    return true;
  }
  // Byte by byte, so that nothing past the line is taken from the input: a
  // key wait that follows reads the terminal in another mode.
  char c;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    console.line.push_back(c);
    if (c == '\n') break;
  }
  // A read of nothing is the end of input, also after a last line without
  // a line end (on a terminal: Ctrl-D typed twice behind some text).
  if (console.line.empty() || console.line.back() != '\n') console.endOfInput = true;
  return !console.line.empty();
}

// The next byte of input without taking it; -1 at the end of input.
int Peek() {
  if (console.linePos >= console.line.size() && !FillLine()) return -1;
  return static_cast<unsigned char>(console.line[console.linePos]);
}

bool ReadToken(std::string& token) {
  int c;
  while ((c = Peek()) >= 0 && c <= 32) ++console.linePos;
  if (c < 0) return false;
  token.clear();
  // A token ends at a blank or a line end, and so within the buffered line.
  while (console.linePos < console.line.size() && static_cast<unsigned char>(console.line[console.linePos]) > 32) {
    if (token.size() == MaxTokenLength) return false;
    token.push_back(console.line[console.linePos++]);
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ConsoleOpen() {
  // A standard stream that was closed would be handed to the next file that
  // any part of the program opens, and the console would read or write it.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDWR);
    if (null > fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &savedModes) == 0) {
    keyModes = savedModes;
    keyModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keyModes.c_cc[VMIN] = 1;
    keyModes.c_cc[VTIME] = 0;
    haveSavedModes = 1;
  }
  InstallHandler(BreakSignal, OnBreakSignal);
  for (int sig : FatalSignals) InstallHandler(sig, OnFatalSignal);
  InstallHandler(StopSignal, OnStopSignal);
  // A closed or broken standard output must not kill the program silently
  // in the middle of the dialogue; writes then simply fail.
  std::signal(SIGPIPE, SIG_IGN);
}

void ClrScr() {
  if (console.scripted || ::isatty(STDOUT_FILENO)) Out("\x1b[H\x1b[2J");
}

void WriteLine(std::string_view text) {
  Out(text);
  Out("\n");
}

void Write(std::string_view text) { Out(text); }

void WriteErrorLine(std::string_view text) {
  if (console.scripted) {
    console.errorTranscript.append(text).append("\n");
    return;
  }
  std::string line(text);
  line.push_back('\n');
  WriteAll(STDERR_FILENO, line.data(), line.size());
}

int32_t ReadInteger() {
  if (console.failed) return 0;
  std::string token;
  int32_t value = 0;
  if (!ReadToken(token) || !ParseInteger(token, value)) {
    console.failed = true;
    return 0;
  }
  return value;
}

double ReadReal() {
  if (console.failed) return 0;
  std::string token;
  double value = 0;
  if (!ReadToken(token) || !ParseReal(token, value)) {
    console.failed = true;
    return 0;
  }
  return value;
}

void SkipLine() {
  if (console.failed) return;
  if (console.linePos >= console.line.size() && !FillLine()) return;
  const size_t nl = console.line.find('\n', console.linePos);
  console.linePos = nl == std::string::npos ? console.line.size() : nl + 1;
}

bool InputFailed() { return console.failed; }

char ReadKey() {
  WaitEnd end = WaitEnd::Key;
  if (GraphWaitKey(end)) return 0;
  const int c = ConsoleReadKeyByte();
  return c < 0 ? 0 : static_cast<char>(c);
}

int ConsoleReadKeyByte() {
  if (console.linePos < console.line.size()) return static_cast<unsigned char>(console.line[console.linePos++]);
  if (console.scripted) {
    if (console.scriptPos >= console.script.size()) return -1;
    return static_cast<unsigned char>(console.script[console.scriptPos++]);
  }
  // The flag goes up before the modes change and down after they are back,
  // so that a signal in between always finds something to restore.
  const bool raw = haveSavedModes != 0;
  if (raw) {
    inKeyWait = 1;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &keyModes);
  }
  unsigned char c = 0;
  ssize_t n;
  do n = ::read(STDIN_FILENO, &c, 1);
  while (n < 0 && errno == EINTR);
  if (raw) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    inKeyWait = 0;
  }
  return n == 1 ? c : -1;
}

int RuntimeError(uint8_t code, uint16_t segment, uint16_t offset) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.", static_cast<unsigned>(code),
                static_cast<unsigned>(segment), static_cast<unsigned>(offset));
  WriteLine(text);
  return code;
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
  inKeyWait = 0;
  RestoreModes();
  const sig_atomic_t length = restoreLength;
  restoreLength = 0;
  if (length > 0) WriteAll(STDOUT_FILENO, restoreText, static_cast<size_t>(length));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = savedErrno;
}

void WriteToTerminal(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

[[noreturn]] void BreakStop() {
  RestoreTerminal();
  ::_exit(255);
}

bool ParseInteger(std::string_view token, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int base = 10;
  if (i < token.size() && token[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == token.size()) return false;
  // The magnitude may reach 2^31 for a negative value.
  const uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  uint64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    int digit;
    if (IsDigit(c))
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
  return true;
}

bool ParseReal(std::string_view token, double& value) {
  size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < token.size() && IsDigit(token[i])) ++i, ++intDigits;
  bool point = false;
  if (i < token.size() && token[i] == '.') {
    point = true;
    ++i;
    while (i < token.size() && IsDigit(token[i])) ++i, ++fracDigits;
  }
  if (intDigits == 0 && !point) return false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < token.size() && IsDigit(token[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != token.size()) return false;
  // The form is checked; strtod converts it, with the digits that a lone
  // point lacks supplied so that it reads 0.
  std::string text(token);
  if (intDigits == 0 && fracDigits == 0) {
    const size_t dot = text.find('.');
    text.insert(dot + 1, "0");
  }
  // The C locale's point, whatever locale another part of the program sets.
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  char* end = nullptr;
  const double v = cLocale ? ::strtod_l(text.c_str(), &end, cLocale) : std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || std::isinf(v)) return false;
  value = v;
  return true;
}

void ConsoleUseScript(std::string_view input) {
  console = Console{};
  console.scripted = true;
  console.script.assign(input);
}

std::string ConsoleTranscript() { return console.transcript; }
std::string ConsoleErrorTranscript() { return console.errorTranscript; }
