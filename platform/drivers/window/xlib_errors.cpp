#include "platform/drivers/window/xlib_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "platform/terminal/terminal.h"

namespace {

using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
XErrorHandlerFunction previousXErrorHandler = nullptr;

// SDL wakes its own event wait by sending an event to the window over a
// second connection. When the wait has just ended and the window is
// destroyed, that event can reach the server after the window is gone, and
// Xlib's default handler would end the process with code 1 over the
// BadWindow. An event sent to a window that no longer exists harms nothing.
int IgnoreLateSendEvent(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}

// A window system that drops the connection (its server ended, the window
// killed) leaves nothing to show the picture on. Xlib's own handler would
// call exit(), whose clean-up then works on the dead connection and spins;
// the program ends here instead, with the terminal given back.
int EndOnLostConnection(Display*) {
  WriteErrorOutput("Graphics error: the connection to the window system was lost\n");
  RestoreTerminal();
  ::_exit(1);
}

}  // namespace

void InstallXErrorHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!x11) return;
  using SetHandler = XErrorHandlerFunction (*)(XErrorHandlerFunction);
  void* symbol = ::dlsym(x11, "XSetErrorHandler");
  if (!symbol) return;
  SetHandler setHandler;
  std::memcpy(&setHandler, &symbol, sizeof setHandler);
  previousXErrorHandler = setHandler(IgnoreLateSendEvent);
  using SetIOHandler = int (*(*)(int (*)(Display*)))(Display*);
  if (void* io = ::dlsym(x11, "XSetIOErrorHandler")) {
    SetIOHandler setIOHandler;
    std::memcpy(&setIOHandler, &io, sizeof setIOHandler);
    setIOHandler(EndOnLostConnection);
  }
}

