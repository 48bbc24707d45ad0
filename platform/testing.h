// Every test hook of the platform, for tests only: the program itself
// includes none of these headers.
//   ConsoleUseScript, ConsoleTranscript, ConsoleErrorTranscript
//                         a script that plays keyboard and screen
//   SelectMemoryDisplay   the in-memory screen, picked first by detection
//   GetPixel, DrawLog     what was drawn
#pragma once

#include "platform/console/console_testing.h"
#include "platform/drivers/memory/memory_testing.h"
#include "platform/graph/graph_testing.h"
