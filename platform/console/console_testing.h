// Test hooks of the console: a script that plays the keyboard and the
// screen (see platform/terminal/terminal_testing.h).
#pragma once

#include <string>
#include <string_view>

// Reads input from `input` instead of standard input, and keeps output in a
// transcript instead of writing it. Clears InputFailed.
void ConsoleUseScript(std::string_view input);

// What was written since ConsoleUseScript, on standard output and on
// standard error.
std::string ConsoleTranscript();
std::string ConsoleErrorTranscript();
