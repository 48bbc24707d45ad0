#include "platform/terminal/environment.h"

#include <cstdlib>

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

bool TerminalIsDumb() { return EnvironmentValue("TERM") == "dumb"; }

bool InsideMultiplexer() {
  const std::string_view term = EnvironmentValue("TERM");
  return !EnvironmentValue("TMUX").empty() || !EnvironmentValue("STY").empty() || term.starts_with("screen") ||
         term.starts_with("tmux");
}
