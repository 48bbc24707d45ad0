// Everything the tests, benchmarks and fuzzers need inside the program,
// which the program itself never includes or links:
//   ConsoleUseScript, ConsoleTranscript, ConsoleErrorTranscript
//   TerminalUseScript, TerminalTranscript, TerminalErrorTranscript
//                         a script that plays keyboard and screen
//   SelectMemoryDisplay   the in-memory screen, picked first by detection
//   MemoryScreen          that screen started, for a test's scope
//   GetPixel, DrawLog     what was drawn
//   HeapFailAt            the heap's injected faults
#pragma once

#include "tests/support/console_testing.h"
#include "tests/support/graph_testing.h"
#include "tests/support/heap_testing.h"
#include "tests/support/memory_screen.h"
#include "tests/support/memory_testing.h"
#include "tests/support/terminal_testing.h"
