// The script that plays the terminal and the console, and the heap's
// injected faults.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "platform/heap/heap.h"
#include "platform/terminal/input.h"
#include "platform/terminal/terminal.h"
#include "tests/support/console_testing.h"
#include "tests/support/heap_testing.h"
#include "tests/support/terminal_testing.h"

namespace {

struct Script {
  std::string input;
  // Never passes input.size(), so the subtraction in ReadScript cannot wrap.
  size_t read = 0;
  std::string out, err;
};

Script script;

// Hands out the next unread bytes, at most `size`; with "abc" and size 2 it gives "ab", then "c",
// then 0 on every later call.
size_t ReadScript(char* buffer, size_t size) {
  const size_t n = std::min(size, script.input.size() - script.read);
  std::memcpy(buffer, script.input.data() + script.read, n);
  script.read += n;
  return n;
}

void KeepOutput(bool error, std::string_view bytes) { (error ? script.err : script.out).append(bytes); }

uint32_t heapCalls = 0;
uint32_t heapFailAt = 0;

// Counts from 1 and is true for a single call: with heapFailAt 3, calls 1 and 2 give false, 3
// true, 4 false again.
bool RefuseOne() { return ++heapCalls == heapFailAt; }

}  // namespace

// Copies `input` and replaces the whole script, so reading restarts and both transcripts begin
// empty.
void TerminalUseScript(std::string_view input) {
  script = Script{std::string(input), 0, {}, {}};
  SetOutputStandIn(KeepOutput);
  SetInputStandIn(ReadScript);
}

std::string TerminalTranscript() { return script.out; }
std::string TerminalErrorTranscript() { return script.err; }

void ConsoleUseScript(std::string_view input) {
  TerminalUseScript(input);
  ClearInputFailed();
}

std::string ConsoleTranscript() { return TerminalTranscript(); }
std::string ConsoleErrorTranscript() { return TerminalErrorTranscript(); }

// Restarts the count, so `nth` is relative to this call; 0 installs no refusal function.
void HeapFailAt(uint32_t nth) {
  heapCalls = 0;
  heapFailAt = nth;
  SetHeapRefusal(nth == 0 ? nullptr : RefuseOne);
}
