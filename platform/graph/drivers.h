// Inside the graphics layer: the display drivers of this build, in the
// order in which detection tries them.
#pragma once

#include <cstdint>
#include <span>

#include "platform/display/display.h"

struct DriverEntry {
  int16_t number;  // the InitGraph driver number (graph.h)
  const DisplayDriver* driver;
  bool window;  // one of the drivers that WindowDriver stands for
};

std::span<const DriverEntry> DisplayDrivers();
