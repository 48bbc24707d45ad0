/* The floor of a window on this stack: a C program on libX11 alone that
 * opens a 640 x 480 window and puts one fully written 24-bit image (every
 * pixel white) on each Expose, until a key is pressed in it (or SIGTERM).
 * bench/window_probe times it from its start to the complete frame. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { Width = 640, Height = 480 };

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "floor_xlib: no X display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  if (DefaultDepth(display, screen) != 24) {
    fprintf(stderr, "floor_xlib: the screen is not 24 bits deep\n");
    return 1;
  }
  char* data = malloc((size_t)Width * Height * 4);
  if (!data) return 1;
  memset(data, 0xFF, (size_t)Width * Height * 4);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0, data, Width, Height, 32, 0);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, Width, Height, 0,
                                      BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, window, "floor");
  XSelectInput(display, window, ExposureMask | KeyPressMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose && event.xexpose.count == 0)
      XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, Width, Height);
    else if (event.type == KeyPress)
      break;
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
