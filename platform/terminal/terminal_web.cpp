// The process's terminal in a web page: the page's terminal (web/page.js)
// edits and echoes a line itself, so the modes are the page's to keep, and
// the break request (Ctrl-C) comes from the page instead of a signal. The
// module's `terminal` has, beside write and read (io_web.cpp):
//   mode(keys)   Keys mode when true: each key goes to the program at once,
//                without echo; Lines mode when false
//   size()       [columns, rows]
#include "platform/terminal/terminal.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

#include "platform/terminal/system.h"

namespace {

InputMode currentMode = InputMode::Lines;
char restoreText[256];
size_t restoreLength = 0;

EM_JS(void, PageInputMode, (bool keys), { Module.terminal.mode(keys); });

EM_JS(int, PageTerminalSize, (int* columns, int* rows), {
  const [c, r] = Module.terminal.size();
  HEAP32[columns >> 2] = c;
  HEAP32[rows >> 2] = r;
  return c > 0 && r > 0;
});

}  // namespace

// What the page calls on Ctrl-C, while the program waits for input: the
// break request, as a signal handler would take it.
extern "C" EMSCRIPTEN_KEEPALIVE void TerminalBreak() { BreakStop(); }

void TerminalOpen() {}

InputMode SetInputMode(InputMode mode) {
  const InputMode before = currentMode;
  currentMode = mode;
  PageInputMode(mode == InputMode::Keys);
  return before;
}

bool InputIsTerminal() { return true; }

// The page starts the program with every stream of its own, and has no file
// to write a picture to: the graphics layer says so.
bool StandardStreamClosed(int) { return false; }
bool PathIsTerminal(const std::string&) { return false; }

// The page hands over what was typed as it is asked for, and no shell reads
// what the program leaves.
bool ReadsOneByteAtATime() { return false; }

bool TerminalSize(int& columns, int& rows, int& pixelWidth, int& pixelHeight) {
  if (!PageTerminalSize(&columns, &rows)) return false;
  pixelWidth = pixelHeight = 0;
  return true;
}

void SetTerminalRestoreText(std::string_view text) {
  restoreLength = text.size() < sizeof restoreText ? text.size() : sizeof restoreText;
  std::memcpy(restoreText, text.data(), restoreLength);
}

void RestoreTerminal() {
  SetInputMode(InputMode::Lines);
  const size_t length = restoreLength;
  restoreLength = 0;
  WriteAll(StandardOutput, restoreText, length);
}

[[noreturn]] void BreakStop() {
  RestoreTerminal();
  std::_Exit(255);
}

// A page writes no files, so none is left behind to remove.
bool SetTerminalCleanupPath(std::string_view path) { return path.size() < 4096; }

// Nothing changes under the picture that the program would have to redraw.
int TerminalChanges() { return -1; }
void DrainTerminalChanges() {}

// No signals: nothing to block.
TerminalSignalsBlocked::TerminalSignalsBlocked() { sigemptyset(&old_); }
TerminalSignalsBlocked::~TerminalSignalsBlocked() {}
