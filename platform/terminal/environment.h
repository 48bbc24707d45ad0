// The environment variables that the displays read, each read in one place.
#pragma once

#include <string>
#include <string_view>

// The value of `name`; empty when it is unset or empty.
std::string_view EnvironmentValue(const char* name);

// The window system that the environment names, as the user would set it:
// "DISPLAY=:0", else "WAYLAND_DISPLAY=wayland-0"; empty when none is named.
std::string WindowSystemName();

// TERM=dumb: a terminal that shows nothing but text.
bool TerminalIsDumb();

// Inside tmux or screen (TMUX or STY set, or TERM=screen* or tmux*), whose
// own answers say nothing of the terminal outside.
bool InsideMultiplexer();
