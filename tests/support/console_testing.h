// A script that plays the console's keyboard and screen (see
// terminal_testing.h).
#pragma once

#include <string>
#include <string_view>

// Reads input from `input` instead of standard input, and keeps output in a
// transcript instead of writing it; the screen clearing is written there
// too. Clears InputFailed.
void ConsoleUseScript(std::string_view input);

// What was written since ConsoleUseScript, on standard output and on
// standard error.
std::string ConsoleTranscript();
std::string ConsoleErrorTranscript();
