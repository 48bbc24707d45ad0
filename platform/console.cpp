#include "platform/console.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Restoration state, read by the signal handler: plain data only.
volatile sig_atomic_t haveSavedModes = 0;
struct termios savedModes;
char restoreText[256];
volatile sig_atomic_t restoreLength = 0;

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed or broken output: nothing more can be shown
    data += n;
    size -= static_cast<size_t>(n);
  }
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
  if (console.line.empty()) {
    console.endOfInput = true;
    return false;
  }
  return true;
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

void OnBreakSignal(int) { BreakStop(); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ConsoleOpen() {
  if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = 1;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnBreakSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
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
  const bool raw = haveSavedModes != 0;
  if (raw) {
    struct termios modes = savedModes;
    modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  unsigned char c = 0;
  ssize_t n;
  do n = ::read(STDIN_FILENO, &c, 1);
  while (n < 0 && errno == EINTR);
  if (raw) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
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
  if (haveSavedModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  if (restoreLength > 0) WriteAll(STDOUT_FILENO, restoreText, static_cast<size_t>(restoreLength));
}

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
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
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
