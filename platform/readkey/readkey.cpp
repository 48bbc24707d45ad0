#include "platform/readkey/readkey.h"

#include "platform/graph/graph.h"
#include "platform/terminal/input.h"
#include "platform/terminal/keys.h"

char ReadKey() {
  WaitResult result;
  if (GraphWait(result)) return 0;
  const int c = ReadKeyByte();
  return c < 0 ? 0 : static_cast<char>(c);
}

WaitResult WaitForKey() {
  WaitResult result;
  if (GraphWait(result)) return result;
  const int c = ReadKeyByte();
  if (c < 0) return EndResult(WaitEnd::EndOfInput);
  return KeyResult(KeyOfByte(static_cast<unsigned char>(c)));
}
