#include "platform/graph/drivers.h"

#include "platform/drivers/memory/memory.h"
#include "platform/graph/graph.h"
#if PROJECTIONS_HAVE_BROWSER
#include "platform/drivers/browser/browser.h"
#else
#include "platform/drivers/file/file_display.h"
#include "platform/drivers/terminal/terminal_display.h"
#endif
#if PROJECTIONS_HAVE_SDL
#include "platform/drivers/window/window.h"
#endif

namespace {

// The in-memory screen first: a test that selects it wants it whatever
// else is there. Then a window, then the terminal. The file display is
// never present, so detection passes it by: only its number starts it. In
// a web page, the page's canvas instead of all three.
constexpr DriverEntry Table[] = {
    {MemoryDriver, &MemoryDisplayDriver},
#if PROJECTIONS_HAVE_BROWSER
    {BrowserDriver, &BrowserDisplayDriver},
#else
#if PROJECTIONS_HAVE_SDL
    {WindowDriver, &WindowDisplayDriver},
#endif
    {TerminalDriver, &TerminalDisplayDriver},
    {FileDriver, &FileDisplayDriver},
#endif
};

}  // namespace

std::span<const DriverEntry> DisplayDrivers() { return Table; }
