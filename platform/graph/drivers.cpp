// The one table of display drivers: every display the program knows, in
// the order in which detection tries them. The windows come first, the
// direct X11 one before SDL2, then the terminal. The file display is never
// present, so detection passes it by: only its number starts it. A web page
// has its canvas instead of all of them.
//
// To add a display: its folder under platform/drivers/ with its record
// (platform/display/display.h), a line here, and its folder in
// platform/CMakeLists.txt; the command line, --help and the choice of a
// window read it from here.
#include "platform/graph/graph.h"

#if PROJECTIONS_HAVE_BROWSER
#include "platform/drivers/browser/browser.h"
#else
#include "platform/drivers/file/file_display.h"
#include "platform/drivers/terminal/terminal_display.h"
#endif
#if PROJECTIONS_HAVE_X11
#include "platform/drivers/x11/x11.h"
#endif
#if PROJECTIONS_HAVE_SDL
#include "platform/drivers/sdl/sdl.h"
#endif

namespace {

// A driver that this build leaves out keeps its place, its name and its
// words for --help, with nothing to probe or start: it is never present,
// and starting it by number says that there is no such driver.
constexpr DisplayDriver LeftOut(const char* name, const char* helpWords, bool window) {
  return DisplayDriver{name, helpWords, window, nullptr, nullptr};
}

#if PROJECTIONS_HAVE_BROWSER
constexpr DisplayDriver TerminalDisplayDriver = LeftOut("terminal", "terminal", false);
constexpr DisplayDriver FileDisplayDriver = LeftOut("file", nullptr, false);
#else
constexpr DisplayDriver BrowserDisplayDriver = LeftOut("browser", nullptr, false);
#endif
#if !PROJECTIONS_HAVE_X11
constexpr DisplayDriver X11DisplayDriver = LeftOut("x11", "x11", true);
#endif
#if !PROJECTIONS_HAVE_SDL
constexpr DisplayDriver SdlDisplayDriver = LeftOut("sdl", "sdl", true);
#endif

constexpr const DisplayDriver* Table[] = {
    &X11DisplayDriver, &SdlDisplayDriver, &TerminalDisplayDriver, &FileDisplayDriver, &BrowserDisplayDriver,
};

}  // namespace

std::span<const DisplayDriver* const> KnownDisplays() { return Table; }
