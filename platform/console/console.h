// The text console of the dialogue: line output, line input of number
// tokens, and the run-time error stop.
//
// Output goes to standard output at once, with "\n" line ends. Input comes
// from the terminal layer's stream (platform/terminal/input.h); on a
// terminal the terminal itself echoes and edits the line (Backspace,
// Enter), and the program sees nothing of a line before Enter.
//
// Input errors are sticky: a token of the wrong form, or the end of input
// while a number is awaited, sets InputFailed(). From then on every read and
// line skip does nothing, consumes nothing and returns 0, so the dialogue
// step that asked ends quickly and the caller can stop with RuntimeError.
//
// The break request: Ctrl-C at a prompt ends the process at once with exit
// code 255, with the terminal's modes restored (the terminal layer's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Tokens longer than this are input errors.
inline constexpr size_t MaxTokenLength = 255;

// Call once, before any other console call: opens the terminal layer
// (TerminalOpen in platform/terminal/terminal.h).
void ConsoleOpen();

// Clears the screen and puts the cursor at its top-left corner. Writes
// nothing when standard output is not a terminal (nor something that stands
// in for one: OutputStandsIn, platform/terminal/terminal.h).
void ClrScr();

// Writes `text`, then a line end.
void WriteLine(std::string_view text);

// Writes `text` and leaves the cursor right behind it.
void Write(std::string_view text);

// Skips every character of code 32 or less, across lines, then reads the
// token up to the next such character (which stays unread) and converts it
// with ParseInteger or ParseReal (platform/numbers/numbers.h). On an error:
// 0, and InputFailed().
int32_t ReadInteger();
double ReadReal();

// Discards the rest of the current line, its line end included. At the end
// of input there is nothing to discard and that is no error.
void SkipLine();

// True once a read has failed (see above).
bool InputFailed();

// Forgets a failed read, so that the next read starts clean: for a host
// that runs the dialogue more than once in one process.
void ClearInputFailed();

// The run-time error stop: writes "Runtime error CCC at SSSS:OOOO." and a
// line end on standard output (the code in three decimal digits, the
// location in upper-case hexadecimal) and returns `code`, the exit code.
int RuntimeError(uint8_t code, uint16_t segment, uint16_t offset);
