#include "platform/display.h"
#include "platform/graph.h"

std::unique_ptr<Display> StartTerminalDisplay(Framebuffer&, int16_t& error) {
  error = grNotDetected;
  return nullptr;
}
