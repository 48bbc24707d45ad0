/*
 * Sets up the output transcript first, then the input script.
 */
#include "platform/terminal/terminal_testing.h"

void TerminalUseScript(std::string_view input) {
  OutputUseTranscript();
  InputUseScript(input);
}
