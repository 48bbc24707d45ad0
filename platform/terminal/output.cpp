// The one output routine, the error lines, and what may stand in for the
// terminal's outputs.
#include <string>
#include <string_view>

#include "platform/terminal/system.h"
#include "platform/terminal/terminal.h"

namespace {

// Null means the real outputs. Both write routines look at it on each call, so a change holds from
// the next write on.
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

void SetOutputStandIn(OutputStandIn target) { standIn = target; }

bool OutputStandsIn() { return standIn != nullptr; }

std::string ErrorText(ErrorSource source, std::string_view words) {
  switch (source) {
    case ErrorSource::Program: break;
    case ErrorSource::CommandLine: return "projections: " + std::string(words) + "\nTry 'projections --help'.";
    case ErrorSource::Graphics: return "Graphics error: " + std::string(words);
  }
  // Reached by the `break` for Program, the one source without a return of its own in the switch.
  return "projections: " + std::string(words);
}

void WriteErrorLine(ErrorSource source, std::string_view words) { WriteErrorOutput(ErrorText(source, words) + "\n"); }
