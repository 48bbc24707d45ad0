// The environment variables that the displays read, each read in one place.
#pragma once

#include <string>
#include <string_view>

// The value of `name`; empty when it is unset or empty.
std::string_view EnvironmentValue(const char* name);

// The window system that the environment names, as the user would set it:
// "DISPLAY=:0", else "WAYLAND_DISPLAY=wayland-0"; empty when none is named.
std::string WindowSystemName();

// TERM unset, empty or "dumb": a terminal that shows nothing but text, and
// takes no escape sequence (no clearing, no cursor moves, no colours).
bool TerminalIsDumb();

// Whether the character set of the locale that the environment names is
// UTF-8, as the C library reads it: the first of LC_ALL, LC_CTYPE and LANG
// that is set and not empty names the locale, and its codeset, after "."
// and before any "@", is "UTF-8" or "utf8" in any case ("C.UTF-8",
// "de_DE.utf8@euro"). No locale named at all is "C", whose set is ASCII,
// and so are "C" and "POSIX" themselves.
bool LocaleIsUtf8();

// Inside tmux or screen (TMUX or STY set, or TERM=screen* or tmux*), whose
// own answers say nothing of the terminal outside.
bool InsideMultiplexer();
