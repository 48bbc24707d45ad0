// The window systems that the environment names, checked before a window
// driver loads any library for them: a name that cannot work is refused at
// once, in the program's own words, and no library gets to print its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// An X display name, [host]:display[.screen], its numbers in decimal
// digits; the host may be empty (this machine) or "protocol/host".
struct XServerName {
  std::string host;
  int display = 0;
  int screen = 0;
};
bool ParseXServerName(std::string_view text, XServerName& name);

// Why DISPLAY names no X display that a driver could try, fit to show the
// user ("DISPLAY is not set"); empty when it names one. The display's
// number and screen are left in `name`.
std::string XDisplayProblem(XServerName& name);

// Why WAYLAND_DISPLAY names no compositor that could be there: unset, a
// relative name without XDG_RUNTIME_DIR, no socket at its path. Empty when
// a socket is there.
std::string WaylandProblem();

// An X error in the program's own words: "the window system refused a
// request (BadAlloc, request 53)".
std::string XRefusalWords(int errorCode, int requestCode);


// How long a window system may take to answer before the program gives up
// on it.
inline constexpr int WindowSystemAnswerLimitMs = 5000;

// Runs `work` on a thread of its own (the terminal's signals blocked in it)
// and waits at most `limitMs` for it to end. What is written on standard
// error meanwhile (a library's own reasons for a refusal) is held back
// and returned in `errorText`, not shown. After a timeout `work` is left to
// end or to hang on its own: it must own all it touches, its results
// included (captured by value or through a shared_ptr).
struct BoundedCall {
  bool finished = false;
  std::string errorText;
};
BoundedCall CallWithin(int limitMs, std::function<void()> work);
