#include <cstdlib>

#include "platform/display.h"
#include "platform/graph.h"

bool WindowSystemNamed() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::unique_ptr<Display> StartWindowDisplay(Framebuffer&, int16_t& error) {
  error = grNotDetected;
  return nullptr;
}
