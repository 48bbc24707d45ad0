// The in-memory screen of width x height pixels, started the way the
// program starts its graphics (detection picks the in-memory display
// first), for a test, a benchmark or a fuzzer.
#pragma once

#include <cstdint>

// Ends any graphics, selects the in-memory display at that size and starts
// graphics. The GraphResult, grOk when the screen runs; the driver that
// detection picked in `driverUsed`.
int16_t StartMemoryScreen(int width, int height, int16_t* driverUsed = nullptr);

// Ends graphics and the choice of the in-memory display.
void EndMemoryScreen();

// The same for a scope: started when made, ended when it goes.
class MemoryScreen {
 public:
  MemoryScreen(int width, int height) : result(StartMemoryScreen(width, height)) {}
  ~MemoryScreen() { EndMemoryScreen(); }
  MemoryScreen(const MemoryScreen&) = delete;
  MemoryScreen& operator=(const MemoryScreen&) = delete;

  const int16_t result;  // of the start
};
