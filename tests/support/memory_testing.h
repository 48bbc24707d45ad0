// The in-memory display: a framebuffer that nothing shows, for tests,
// benchmarks and fuzzers. It joins the graphics layer's drivers through
// AddDisplayDriver (platform/graph/graph.h) when it is first selected, and
// is present only while a size is chosen. Its wait reads a key from the
// terminal layer's input stream (ReadKeyCode), or the end of input, one key
// a wait, so that a test sees the picture after each key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/display.h"

// Makes the in-memory driver present, with a screen of width x height
// pixels (W = width - 1, H = height - 1), so that detection picks it first;
// SelectMemoryDisplay(0, 0) ends the choice.
void SelectMemoryDisplay(int width, int height);

// Its driver number, as InitGraph leaves it when detection picked it.
int16_t MemoryDriverNumber();

// What the in-memory screen was given since it last started: each picture
// it was asked to show, with its title, and each alert.
struct ShownPicture {
  std::vector<DrawCall> calls;
  std::string title;
};
const std::vector<ShownPicture>& MemoryShownPictures();
const std::vector<std::string>& MemoryAlerts();
