#include "platform/readkey/readkey.h"

#include "platform/graph/graph.h"
#include "platform/terminal/input.h"

char ReadKey() {
  WaitResult result;
  if (GraphWait(result)) return 0;
  const int c = ReadKeyByte();
  return c < 0 ? 0 : static_cast<char>(c);
}
