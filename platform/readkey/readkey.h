// The key wait of the program, the one place that sees both the graphics
// layer and the console's input.
#pragma once

#include "platform/graph/graph.h"

// Waits for one key and returns it, without echo. While graphics run, the
// display shows the finished picture first and the key comes from it (a key
// in its window counts, and in the terminal too), and the result is 0: the
// program ignores which key it was. Without graphics the next input byte
// is the key, read with the terminal in Keys mode for this read only.
// Closing the window, or the end of input, ends the wait as a key would
// (returning 0).
char ReadKey();

// The same wait, saying how it ended: which key, a window closed, the end
// of input, or a display that awaits no key done or failed (WaitEnd). From
// a terminal it takes the one key: what was typed after it stays there.
WaitResult WaitForKey();

// The same wait for a batch: the key that ends the wait and every key typed
// by then, in order, up to and including the first for which `last` is
// true; anything typed at a terminal after that stays there
// (SetKeyBatch, platform/terminal/input.h).
WaitResult WaitForKeys(bool (*last)(int key));
