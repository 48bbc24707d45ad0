// The size of a window and of the picture in it, the same for every window
// driver: the picture asked for, cut down to the usable part of the screen
// when that is smaller (the views are then fitted to the smaller screen, as
// at any size), shown at a whole scale chosen from the screen's density.
#pragma once

// The density at which one picture pixel is one screen pixel.
inline constexpr float BaseDpi = 96.0f;

// 1 at ordinary densities (and for a density that is unknown, 0, or
// absurd); on dense screens the multiple of BaseDpi, a density a quarter
// step short of the next multiple counting as it.
int DensityScale(float dpi);

struct WindowSize {
  int pictureWidth = 0;  // the framebuffer
  int pictureHeight = 0;
  int scale = 1;  // the window is the picture times this
  bool operator==(const WindowSize&) const = default;
};

// The window for a picture of `width` x `height` asked for, on a screen of
// `dpi` whose usable part is usableWidth x usableHeight (either 0 when it
// is not known): the scale of the density, less while the usable part
// cannot hold the window, never below 1.
WindowSize PlanWindow(int width, int height, float dpi, int usableWidth, int usableHeight);
