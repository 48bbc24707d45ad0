// The text console: line output, line input of number tokens, one key.
//
// Output goes to standard output at once, unbuffered, with "\n" line ends.
// Input is read a line at a time from standard input; on a terminal the
// terminal itself echoes and edits the line (Backspace, Enter), and the
// program sees nothing of a line before Enter.
//
// Input errors are sticky: a token of the wrong form, or the end of input
// while a number is awaited, sets InputFailed(). From then on every read and
// line skip does nothing, consumes nothing and returns 0, so the dialogue
// step that asked ends quickly and the caller can stop with RuntimeError.
//
// The break request: Ctrl-C at a prompt or in the key wait ends the process
// at once with exit code 255, with the terminal's modes restored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Tokens longer than this are input errors.
inline constexpr size_t MaxTokenLength = 255;

// Call once, before any other console call. Gives closed standard streams
// /dev/null, so that no file the program opens later takes their place;
// remembers the terminal's modes; installs the break request (SIGINT) and
// the handlers that give the terminal back on SIGQUIT (Ctrl-\), SIGTERM
// and SIGHUP before those signals end the process as they would anyway,
// and on Ctrl-Z for as long as the process is stopped. A signal that was
// ignored when the program started stays ignored. SIGPIPE is ignored:
// writes to a broken output fail quietly.
void ConsoleOpen();

// Clears the screen and puts the cursor at its top-left corner. Writes
// nothing when standard output is not a terminal.
void ClrScr();

// Writes `text`, then a line end.
void WriteLine(std::string_view text);

// Writes `text` and leaves the cursor right behind it.
void Write(std::string_view text);

// Writes `text` and a line end on standard error.
void WriteErrorLine(std::string_view text);

// Skips every character of code 32 or less, across lines, then reads the
// token up to the next such character (which stays unread) and converts it
// with ParseInteger or ParseReal. On an error: 0, and InputFailed().
int32_t ReadInteger();
double ReadReal();

// Discards the rest of the current line, its line end included. At the end
// of input there is nothing to discard and that is no error.
void SkipLine();

// Waits for one key and returns it, without echo; on a terminal the
// terminal is in non-canonical mode for this read only. While graphics run, the
// display shows the finished picture first, and a key in its window counts
// too. Closing the window, or the end of input, ends the wait as a key
// would (returning 0).
char ReadKey();

// True once a read has failed (see above).
bool InputFailed();

// The run-time error stop: writes "Runtime error CCC at SSSS:OOOO." and a
// line end on standard output (the code in three decimal digits, the
// location in upper-case hexadecimal) and returns `code`, the exit code.
int RuntimeError(uint8_t code, uint16_t segment, uint16_t offset);

// Token grammars. ParseInteger: an optional "+" or "-", then decimal digits,
// or "$" and hexadecimal digits of either case; the value must fit a signed
// 32-bit integer. ParseReal: an optional sign; digits with an optional point
// and further digits, or a point with optional digits (a lone point is 0);
// then optionally "E" or "e", an optional sign and at least one digit; a
// value too large for a double is refused, one too small becomes 0 or
// subnormal. Both take the whole token and return false on any other form,
// leaving `value` unchanged.
bool ParseInteger(std::string_view token, int32_t& value);
bool ParseReal(std::string_view token, double& value);

// --- For tests -----------------------------------------------------------

// Reads input from `input` instead of standard input, and keeps output in a
// transcript instead of writing it. Clears InputFailed.
void ConsoleUseScript(std::string_view input);

// What was written since ConsoleUseScript, on standard output and on
// standard error.
std::string ConsoleTranscript();
std::string ConsoleErrorTranscript();

// --- Inside the platform ---------------------------------------------------

// The next input byte for a key wait: from the rest of the current line if
// any is buffered, else straight from the input (on a terminal without
// echo and without waiting for Enter). -1 at the end of input.
int ConsoleReadKeyByte();

// Writes `bytes` to standard output whole, waiting for room where the
// output is non-blocking; on a closed or broken output it gives up quietly.
void WriteToTerminal(std::string_view bytes);

// The break request itself: restores the terminal and ends with code 255.
[[noreturn]] void BreakStop();

// A text a driver needs written when the process ends on any path (a
// cursor to show, colours to reset); written after the terminal's modes are
// restored. Kept in a fixed buffer so that a signal handler can write it.
void SetTerminalRestoreText(std::string_view text);

// Restores the terminal's modes where they were changed and writes the
// restore text, once: a second call writes it only if it was set again.
// Safe in a signal handler.
void RestoreTerminal();
