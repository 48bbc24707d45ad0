#include <string>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
  ConsoleOpen();
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(argc, argv, line, error)) {
    WriteErrorLine(ErrorSource::CommandLine, error);
    return 2;
  }
  if (line.help || line.version) {
    WriteOutput(line.help ? UsageText() : VersionText());
    return 0;
  }
  // A PNG's or a PDF's bytes would only garble a terminal; an SVG is text.
  if (!line.output.empty() && line.format != "svg" && PathIsTerminal(line.output)) {
    WriteErrorOutput("projections: will not write a " + std::string(line.format == "png" ? "PNG" : "PDF") +
                     " to a terminal; name a file with -o\n");
    return 2;
  }
  const int code = RunProgram(line);
  // The display lets go before the process ends, not inside exit(); the
  // terminal picture stays where it is.
  CloseGraph();
  RestoreTerminal();
  return code;
}
