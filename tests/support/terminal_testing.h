// A script that plays the terminal, through the stand-ins of the terminal
// layer (SetInputStandIn, SetOutputStandIn).
//
// While a script plays it, standard input is the script's text (its end is
// the end of input), and what the program writes on standard output and
// standard error is kept in two transcripts instead of being written.
#pragma once

#include <string>
#include <string_view>

// Starts a new script: the input is `input`, the transcripts are empty, and
// nothing read or buffered before is kept.
void TerminalUseScript(std::string_view input);

// What was written since TerminalUseScript.
std::string TerminalTranscript();
std::string TerminalErrorTranscript();
