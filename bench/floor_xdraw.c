/* The fair floor of the window: a C program on libX11 alone that, once it
 * has read its pictures, writes "ready" and waits for a line on standard
 * input, as the program waits for the last answer of its dialogue; then it
 * connects, opens the window the program opens (its size, title, class and
 * close protocol) and draws the same picture the way an X program usually
 * would, with drawing requests and no image: every line in one
 * XDrawSegments, every pixel of the letters in one XDrawPoints, on each
 * Expose. Then it waits as the program does, for a key in the window or on
 * standard input; an arrow key
 * on standard input clears the window and draws the next picture of FILE
 * (exploring's redraw; after the last, the first), any other key ends it,
 * as does SIGTERM.
 *
 *   floor_xdraw FILE
 *
 * FILE, written by bench/window_probe, in this machine's byte order: the
 * window's width and height and the number of pictures (int32 each), then
 * for each picture the length of its title, the number of its segments and
 * of its points (int32 each), the title's bytes, the segments (x1, y1, x2,
 * y2) and the points (x, y), int16 each. The X server's thin lines light
 * the same pixels as the program's own lines on Xvfb (fb's Bresenham rounds
 * halves the same way), so the floor shows the program's picture exactly,
 * which bench/window_probe checks as it does for the program. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef struct {
  char* title;
  XSegment* segments;
  XPoint* points;
  int32_t segmentCount, pointCount;
} Picture;

static int ReadAll(FILE* file, void* to, size_t bytes) { return fread(to, 1, bytes, file) == bytes; }

/* The pictures of FILE, or null. */
static Picture* ReadPictures(const char* path, int32_t* width, int32_t* height, int32_t* count) {
  FILE* file = fopen(path, "rb");
  if (!file) return NULL;
  int32_t header[3];
  Picture* pictures = NULL;
  if (ReadAll(file, header, sizeof header) && header[2] > 0 && header[2] < 1000 &&
      (pictures = calloc((size_t)header[2], sizeof *pictures))) {
    for (int32_t i = 0; i < header[2]; ++i) {
      int32_t sizes[3];
      Picture* p = &pictures[i];
      if (!ReadAll(file, sizes, sizeof sizes) || sizes[0] < 0 || sizes[1] < 0 || sizes[2] < 0 ||
          !(p->title = calloc((size_t)sizes[0] + 1, 1)) ||
          !(p->segments = malloc((size_t)sizes[1] * sizeof *p->segments + 1)) ||
          !(p->points = malloc((size_t)sizes[2] * sizeof *p->points + 1)) ||
          !ReadAll(file, p->title, (size_t)sizes[0]) ||
          !ReadAll(file, p->segments, (size_t)sizes[1] * sizeof *p->segments) ||
          !ReadAll(file, p->points, (size_t)sizes[2] * sizeof *p->points)) {
        fclose(file);
        return NULL;
      }
      p->segmentCount = sizes[1];
      p->pointCount = sizes[2];
    }
    *width = header[0];
    *height = header[1];
    *count = header[2];
  }
  fclose(file);
  return pictures;
}

static void Draw(Display* display, Window window, GC gc, const Picture* p) {
  XDrawSegments(display, window, gc, p->segments, p->segmentCount);
  XDrawPoints(display, window, gc, p->points, p->pointCount, CoordModeOrigin);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor_xdraw FILE\n");
    return 2;
  }
  int32_t width = 0, height = 0, count = 0;
  Picture* pictures = ReadPictures(argv[1], &width, &height, &count);
  if (!pictures) {
    fprintf(stderr, "floor_xdraw: %s: no pictures\n", argv[1]);
    return 2;
  }
  /* As the program waits for the last answer of its dialogue. */
  fputs("ready\n", stdout);
  fflush(stdout);
  char line[64];
  if (!fgets(line, sizeof line, stdin)) return 0;
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "floor_xdraw: no X display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, (unsigned)width, (unsigned)height, 0,
                                      BlackPixel(display, screen), BlackPixel(display, screen));
  XClassHint hint = {"projections", "projections"};
  XSetClassHint(display, window, &hint);
  Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &close, 1);
  XStoreName(display, window, pictures[0].title);
  XSelectInput(display, window, ExposureMask | KeyPressMask);
  GC gc = XCreateGC(display, window, 0, NULL);
  XSetForeground(display, gc, WhitePixel(display, screen));
  XMapWindow(display, window);
  XFlush(display);
  int shown = 0;
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == Expose && event.xexpose.count == 0)
        Draw(display, window, gc, &pictures[shown]);
      else if (event.type == KeyPress)
        goto end;
    }
    XFlush(display);
    struct pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) {
      char keys[16];
      const ssize_t n = read(0, keys, sizeof keys);
      if (n <= 0) goto end;
      /* ESC [ C or ESC [ D: the next picture, in place of the one shown. */
      if (n == 3 && keys[0] == 0x1b && keys[1] == '[' && (keys[2] == 'C' || keys[2] == 'D')) {
        shown = (shown + 1) % count;
        XStoreName(display, window, pictures[shown].title);
        XClearWindow(display, window);
        Draw(display, window, gc, &pictures[shown]);
        XFlush(display);
      } else {
        goto end;
      }
    }
  }
end:
  XCloseDisplay(display);
  return 0;
}
