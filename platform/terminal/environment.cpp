/*
 * Answers questions about the display from environment variables, treating an unset variable and
 * an empty one alike. Nothing is cached, so each call sees the current environment.
 */
#include "platform/terminal/environment.h"

#include <cstdlib>

// The view points into the environment's own storage, so copy it if the variable may change.
std::string_view EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

std::string WindowSystemName() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const std::string_view value = EnvironmentValue(name);
    if (!value.empty()) return std::string(name) + "=" + std::string(value);
  }
  return "";
}

bool TerminalIsDumb() {
#ifdef __EMSCRIPTEN__
  // A web page's terminal is the page's own, which understands the escape
  // sequences, and its environment names no TERM.
  return false;
#else
  const std::string_view term = EnvironmentValue("TERM");
  return term.empty() || term == "dumb";
#endif
}

bool LocaleIsUtf8() {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = EnvironmentValue(name);
    // The first non-empty name decides even without a codeset: LC_ALL=C with LANG=en_US.UTF-8
    // gives false.
    if (!locale.empty()) break;
  }
  const size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = locale.substr(dot + 1);
  // Without an "@", find returns npos and substr keeps the whole codeset.
  codeset = codeset.substr(0, codeset.find('@'));
  std::string lower;
  for (char c : codeset) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "utf-8" || lower == "utf8";
}

bool InsideMultiplexer() {
  const std::string_view term = EnvironmentValue("TERM");
  return !EnvironmentValue("TMUX").empty() || !EnvironmentValue("STY").empty() || term.starts_with("screen") ||
         term.starts_with("tmux");
}
