// The one output routine, the error lines, and what may stand in for the
// terminal's outputs.
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/terminal/system.h"
#include "platform/terminal/terminal.h"

namespace {

OutputStandIn standIn = nullptr;

}  // namespace

void WriteOutput(std::string_view bytes) {
  if (standIn)
    standIn(false, bytes);
  else
    WriteAll(StandardOutput, bytes.data(), bytes.size());
}

void WriteErrorOutput(std::string_view bytes) {
  if (standIn)
    standIn(true, bytes);
  else
    WriteAll(StandardError, bytes.data(), bytes.size());
}

bool WriteWholeOutput(std::string_view bytes, std::string& why) {
  if (standIn) {
    standIn(false, bytes);
    return true;
  }
  // Written to the /dev/null that stands in for a closed output, the text
  // would reach no one: the output is what the system says it was.
  const int error =
      StandardStreamClosed(StandardOutput) ? EBADF : WriteAllOrError(StandardOutput, bytes.data(), bytes.size());
  if (error == 0) return true;
  // The system says "No space left on device"; the program's messages
  // start in lower case.
  why = SystemErrorText(error);
  if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = static_cast<char>(why[0] - 'A' + 'a');
  return false;
}

void SetOutputStandIn(OutputStandIn target) { standIn = target; }

bool OutputStandsIn() { return standIn != nullptr; }

std::string ErrorText(ErrorSource source, std::string_view words) {
  const std::string line = "projections: " + std::string(words);
  return source == ErrorSource::CommandLine ? line + "\nTry 'projections --help'." : line;
}

void WriteErrorLine(ErrorSource source, std::string_view words) { WriteErrorOutput(ErrorText(source, words) + "\n"); }
