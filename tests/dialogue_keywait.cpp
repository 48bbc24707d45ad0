// Waits for one key with the console's ReadKey and tells which it was, so
// that the tests can watch the terminal's modes around a key wait, which the
// program itself reaches only once graphics run.
//
// Writes "key? ", waits, writes " got N" (N the key's code, 0 at the end of
// input) and a line end; the restore text is "[restored]", written when the
// process ends on any path. Exit code 0, or what a signal makes of it.
#include <string>

#include "platform/console/console.h"
#include "platform/readkey/readkey.h"
#include "platform/terminal/terminal.h"

int main() {
  ConsoleOpen();
  SetTerminalRestoreText("[restored]");
  Write("key? ");
  const char key = ReadKey();
  WriteLine(" got " + std::to_string(static_cast<unsigned char>(key)));
  RestoreTerminal();
  return 0;
}
