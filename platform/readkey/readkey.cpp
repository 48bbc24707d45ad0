/*
 * Lets GraphWait handle the wait first, and reads standard input only when it returns false.
 */
#include "platform/readkey/readkey.h"

#include "platform/graph/graph.h"
#include "platform/terminal/input.h"

char ReadKey() {
  WaitResult result;
  if (GraphWait(result)) return 0;
  const int c = ReadKeyByte();
  return c < 0 ? 0 : static_cast<char>(c);
}

WaitResult WaitForKeys(bool (*last)(int key)) {
  SetKeyBatch(last);
  const WaitResult result = WaitForKey();
  // Cleared again so that a later wait for one key does not take a batch.
  SetKeyBatch(nullptr);
  return result;
}

WaitResult WaitForKey() {
  WaitResult result;
  if (GraphWait(result)) return result;
  for (;;) {
    const int key = ReadKeyCode();
    if (key < 0) return EndResult(WaitEnd::EndOfInput);
    if (key != KeyNone) return KeyResult(key);
  }
}
