// The one output routine, and the transcript that stands in for the
// terminal while a test script plays it.
#include <string>
#include <string_view>

#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_testing.h"
#include "platform/terminal/system.h"

namespace {

struct Transcript {
  bool on = false;
  std::string out, err;
};

Transcript transcript;

}  // namespace

void WriteOutput(std::string_view bytes) {
  if (transcript.on)
    transcript.out.append(bytes);
  else
    WriteAll(StandardOutput, bytes.data(), bytes.size());
}

void WriteErrorOutput(std::string_view bytes) {
  if (transcript.on)
    transcript.err.append(bytes);
  else
    WriteAll(StandardError, bytes.data(), bytes.size());
}

std::string ErrorText(ErrorSource source, std::string_view words) {
  switch (source) {
    case ErrorSource::Program: break;
    case ErrorSource::CommandLine: return "projections: " + std::string(words) + "\nTry 'projections --help'.";
    case ErrorSource::Graphics: return "Graphics error: " + std::string(words);
  }
  return "projections: " + std::string(words);
}

void WriteErrorLine(ErrorSource source, std::string_view words) { WriteErrorOutput(ErrorText(source, words) + "\n"); }

void OutputUseTranscript() { transcript = Transcript{true, {}, {}}; }

std::string TerminalTranscript() { return transcript.out; }
std::string TerminalErrorTranscript() { return transcript.err; }
