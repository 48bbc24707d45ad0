// The in-memory display: a framebuffer that nothing shows, for tests and
// for whatever wants the picture without a screen. Present only when a test
// has chosen its size (memory_testing.h). Its wait reads a key from the
// terminal layer's input stream (ReadKeyCode), or the end of input, one
// key a wait, so that a test sees the picture after each key.
#pragma once

#include "platform/display/display.h"

extern const DisplayDriver MemoryDisplayDriver;
