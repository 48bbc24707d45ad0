#include "platform/graph/drivers.h"

#include "platform/drivers/memory/memory.h"
#include "platform/drivers/terminal/terminal_display.h"
#include "platform/graph/graph.h"
#if PROJECTIONS_HAVE_SDL
#include "platform/drivers/window/window.h"
#endif

namespace {

// The in-memory screen first: a test that selects it wants it whatever
// else is there. Then a window, then the terminal.
constexpr DriverEntry Table[] = {
    {MemoryDriver, &MemoryDisplayDriver},
#if PROJECTIONS_HAVE_SDL
    {WindowDriver, &WindowDisplayDriver},
#endif
    {TerminalDriver, &TerminalDisplayDriver},
};

}  // namespace

std::span<const DriverEntry> DisplayDrivers() { return Table; }
