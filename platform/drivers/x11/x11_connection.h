// The connection to the X server that DISPLAY names, in which no wait for
// the server lasts longer than the window system's answer limit and every
// failure is said in the program's own words. The X library writes nothing
// on the terminal; nothing of Xlib is used at all.
#pragma once

#include <chrono>
#include <string>

#include "platform/display/display.h"
#include "platform/display/window_system.h"
#include "platform/drivers/x11/x11_bitmap.h"
#include "platform/drivers/x11/xcb_library.h"

using XClock = std::chrono::steady_clock;

struct X11Link {
  const XcbCalls* x = nullptr;
  xcb_connection_t* c = nullptr;
  const xcb_setup_t* setup = nullptr;
  const xcb_screen_t* screen = nullptr;
  BitmapLayout bitmap;   // how the server stores a 1-bit image
  std::string named;     // "DISPLAY=:0", for the messages
};

// Loads the library, connects and checks the screen: one that is there,
// with a layout of 1-bit images that the protocol defines (the window's
// picture is one, so a screen of any depth will do). False, with the reason in
// `failure`, when any of it fails; the connection is then closed.
// The connection's start waits no longer than `limitMs` (the window
// system's answer limit unless said otherwise).
bool ConnectX11(X11Link& link, StartFailure& failure, int limitMs = WindowSystemAnswerLimitMs);

// The reply to the request numbered `sequence`, waiting for it no longer
// than `deadline`: to be freed with free(). Null when the server refused
// the request, did not answer in time or dropped the connection; `why`
// then says which.
void* AwaitReply(const X11Link& link, unsigned sequence, XClock::time_point deadline, std::string& why);

// An X error in the program's words: "the window system refused a request
// (BadAlloc, request 53)".
std::string XErrorWords(const xcb_generic_error_t& error);
