#include "platform/graph/drivers.h"

#include "platform/drivers/memory/memory.h"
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

// The in-memory screen first: a test that selects it wants it whatever
// else is there. Then the windows, the direct X11 one before SDL2, then
// the terminal. The file display is never present, so detection passes it
// by: only its number starts it. In a web page, the page's canvas instead
// of all of them.
constexpr DriverEntry Table[] = {
    {MemoryDriver, &MemoryDisplayDriver, false},
#if PROJECTIONS_HAVE_BROWSER
    {BrowserDriver, &BrowserDisplayDriver, false},
#else
#if PROJECTIONS_HAVE_X11
    {X11Driver, &X11DisplayDriver, true},
#endif
#if PROJECTIONS_HAVE_SDL
    {SdlDriver, &SdlDisplayDriver, true},
#endif
    {TerminalDriver, &TerminalDisplayDriver, false},
    {FileDriver, &FileDisplayDriver, false},
#endif
};

}  // namespace

std::span<const DriverEntry> DisplayDrivers() { return Table; }
