#include "app/program.h"
#include "platform/console.h"

int main() {
  ConsoleOpen();
  const int code = RunProgram();
  RestoreTerminal();
  return code;
}
