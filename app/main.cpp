#include "app/program.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/terminal/terminal.h"

int main() {
  ConsoleOpen();
  const int code = RunProgram();
  // The display lets go before the process ends, not inside exit(); the
  // terminal picture stays where it is.
  CloseGraph();
  RestoreTerminal();
  return code;
}
