// Test hook of the in-memory display.
#pragma once

#include <string>
#include <vector>

#include "platform/display/display.h"

// Makes the in-memory driver present, with a screen of width x height
// pixels (W = width - 1, H = height - 1), so that detection picks it first;
// SelectMemoryDisplay(0, 0) ends the choice.
void SelectMemoryDisplay(int width, int height);

// The driver number of the in-memory display.
int16_t MemoryDriverNumber();

// What the in-memory screen was given since it last started: each picture
// it was asked to show, with its title, and each alert.
struct ShownPicture {
  std::vector<DrawCall> calls;
  std::string title;
};
const std::vector<ShownPicture>& MemoryShownPictures();
const std::vector<std::string>& MemoryAlerts();
