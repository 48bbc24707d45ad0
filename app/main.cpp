#include <cstdlib>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/command_line.h"
#include "app/program.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/terminal/terminal.h"
#include "solids/solids.h"

#if PROJECTIONS_HAVE_ICON
// Made at build time from the isometric view (packaging/icon.cpp).
#include "app/icon_data.inc"
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Blocks of a megabyte or more are mapped on their own and given back
  // when freed. Left to itself the C library raises that bound after the
  // first such block is freed, and a large solid's later steps (each view's
  // points) would then stay behind in the heap beside the earlier ones
  // (its edges' buckets), adding to the peak.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  ConsoleOpen();
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(argc, argv, line, error)) {
    WriteErrorLine(ErrorSource::CommandLine, error);
    return 2;
  }
  if (line.help || line.version || line.listSolids) {
    // Into a full disk or a closed output, the text is lost: that is an error.
    std::string why;
    if (WriteWholeOutput(line.help ? UsageText() : line.version ? VersionText() : ShelfListing(), why)) return 0;
    WriteErrorLine(ErrorSource::Program, "write error: " + why);
    return 1;
  }
  // A PNG's or a PDF's bytes would only garble a terminal; an SVG is text.
  if (!line.output.empty() && line.format != "svg" && PathIsTerminal(line.output)) {
    WriteErrorOutput("projections: will not write a " + std::string(line.format == "png" ? "PNG" : "PDF") +
                     " to a terminal; name a file with -o\n");
    return 2;
  }
#if PROJECTIONS_HAVE_ICON
  SetDisplayIcons(ProgramIcons);
#endif
  const int code = RunProgram(line);
  // The display lets go before the process ends, not inside exit(); the
  // terminal picture stays where it is.
  CloseGraph();
  RestoreTerminal();
  return code;
}
