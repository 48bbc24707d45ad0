/*
 * Cuts the terminal layer's input into number tokens and passes text straight on to its output.
 * Both number readers take a token, hand it to the parser and raise one shared flag when either
 * step fails; while it is up, reads and line skips return without touching the input.
 */
#include "platform/console/console.h"

#include <cstdio>
#include <string>

#include "platform/numbers/numbers.h"
#include "platform/terminal/input.h"
#include "platform/terminal/terminal.h"

namespace {

bool failed = false;

bool ReadToken(std::string& token) {
  int c;
  while ((c = PeekInput()) >= 0 && c <= 32) TakeInput();
  if (c < 0) return false;
  token.clear();
  // Looking before taking leaves the terminator in the input for SkipLine or a key read. The -1 at
  // the end of input fails this test too, so a last line without a line end still gives its token.
  while ((c = PeekInput()) > 32) {
    if (token.size() == MaxTokenLength) return false;
    token.push_back(static_cast<char>(c));
    TakeInput();
  }
  return true;
}

}  // namespace

void ConsoleOpen() { TerminalOpen(); }

void ClrScr() {
  if (OutputStandsIn() || OutputIsTerminal()) WriteOutput("\x1b[H\x1b[2J");
}

void WriteLine(std::string_view text) {
  WriteOutput(text);
  WriteOutput("\n");
}

void Write(std::string_view text) { WriteOutput(text); }

int32_t ReadInteger() {
  if (failed) return 0;
  std::string token;
  int32_t value = 0;
  if (!ReadToken(token) || !ParseInteger(token, value)) {
    failed = true;
    return 0;
  }
  return value;
}

double ReadReal() {
  if (failed) return 0;
  std::string token;
  double value = 0;
  if (!ReadToken(token) || !ParseReal(token, value)) {
    failed = true;
    return 0;
  }
  return value;
}

void SkipLine() {
  if (failed) return;
  for (int c; (c = PeekInput()) >= 0;) {
    TakeInput();
    if (c == '\n') return;
  }
}

bool InputFailed() { return failed; }

void ClearInputFailed() { failed = false; }

int RuntimeError(uint8_t code, uint16_t segment, uint16_t offset) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.", static_cast<unsigned>(code),
                static_cast<unsigned>(segment), static_cast<unsigned>(offset));
  WriteLine(text);
  return code;
}
