#include "platform/drivers/sdl/xlib_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <string>

#include "platform/display/library.h"
#include "platform/display/window_system.h"
#include "platform/terminal/terminal.h"

namespace {

using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
void* x11 = nullptr;  // libX11, once SDL has it
unsigned long watchedWindow = 0;

[[noreturn]] void EndWith(const std::string& words) {
  WriteErrorLine(ErrorSource::Graphics, words);
  RestoreTerminal();
  ::_exit(1);
}

// SDL wakes its own event wait by sending an event to the window over a
// second connection. When the wait has just ended and the window is
// destroyed, that event can reach the server after the window is gone; an
// event sent to a window that no longer exists harms nothing. Any other
// error means that the picture cannot be shown as it should.
int EndOnError(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) && watchedWindow != 0 &&
      error->resourceid == watchedWindow)
    EndWith("the window was destroyed by another program");
  EndWith(XRefusalWords(error->error_code, error->request_code));
}

// A window system that drops the connection (its server ended, the window
// killed) leaves nothing to show the picture on. Xlib's own handler would
// call exit(), whose clean-up then works on the dead connection and spins;
// the program ends here instead, with the terminal given back.
int EndOnLostConnection(Display*) { EndWith("the connection to the window system was lost"); }

}  // namespace

void InstallXErrorHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::string why;
  x11 = OpenLibrary("libX11.so.6", "the X library", why);
  if (!x11) return;
  std::string missing;
  using SetHandler = XErrorHandlerFunction (*)(XErrorHandlerFunction);
  SetHandler setHandler = nullptr;
  if (FindCall(x11, "XSetErrorHandler", setHandler, missing)) setHandler(EndOnError);
  using SetIOHandler = int (*(*)(int (*)(Display*)))(Display*);
  SetIOHandler setIOHandler = nullptr;
  if (FindCall(x11, "XSetIOErrorHandler", setIOHandler, missing)) setIOHandler(EndOnLostConnection);
}

void WatchXWindow(unsigned long window) { watchedWindow = window; }

int XScreenDepth(void* display) {
  using ScreenCall = int (*)(Display*);
  using DepthCall = int (*)(Display*, int);
  ScreenCall defaultScreen = nullptr;
  DepthCall defaultDepth = nullptr;
  std::string missing;
  if (!display || !x11 || !FindCall(x11, "XDefaultScreen", defaultScreen, missing) ||
      !FindCall(x11, "XDefaultDepth", defaultDepth, missing))
    return 0;
  auto* d = static_cast<Display*>(display);
  return defaultDepth(d, defaultScreen(d));
}
