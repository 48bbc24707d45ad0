// The picture's size: what a user may ask for (--size), what a driver
// starts unless asked for another, and what every screen must be to take
// the drawing. In pixels; the largest coordinates are W = width - 1 and
// H = height - 1.
#pragma once

// The screen that a driver starts unless it is asked for another: a
// window's picture, the largest terminal picture.
inline constexpr int DefaultScreenWidth = 640;
inline constexpr int DefaultScreenHeight = 480;

// The smallest room, in pixels, that a drawing may get inside the 30-pixel
// margins of its quadrant: W div 2 - 60 and H div 2 - 60 must both reach it.
inline constexpr int MinRoom = 20;

// Whether a screen of width x height pixels leaves the drawing that room.
// No driver starts a smaller screen.
constexpr bool ScreenFits(int width, int height) {
  return width >= 1 && height >= 1 && (width - 1) / 2 - 60 >= MinRoom && (height - 1) / 2 - 60 >= MinRoom;
}

// The sides a user may ask for (--size), each way: from the smallest that
// fits the drawing up to a picture that every display and file still takes
// whole (a web page's memory included).
inline constexpr int SmallestPictureSide = 2 * (60 + MinRoom) + 1;
inline constexpr int LargestPictureSide = 8192;
static_assert(ScreenFits(SmallestPictureSide, SmallestPictureSide));
static_assert(!ScreenFits(SmallestPictureSide - 1, LargestPictureSide));
static_assert(!ScreenFits(LargestPictureSide, SmallestPictureSide - 1));

// The largest side of any screen: its largest coordinate is a 16-bit value.
inline constexpr int LargestScreenSide = 32768;
