// Test hook of the in-memory display.
#pragma once

// Makes the in-memory driver present, with a screen of width x height
// pixels (W = width - 1, H = height - 1), so that detection picks it first;
// SelectMemoryDisplay(0, 0) ends the choice.
void SelectMemoryDisplay(int width, int height);
