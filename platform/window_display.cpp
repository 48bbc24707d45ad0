// The window driver: an SDL2 window whose own surface shows the framebuffer.
//
// No renderer and no GL. The window surface is a plain pixel buffer that the
// X server shares with us; a two-colour picture needs nothing more, and
// loading a GL stack would cost several times the start-up time and memory
// of everything else together. The picture is scaled here, nearest
// neighbour, into that surface.
//
// The wait for the key blocks in SDL_WaitEvent on the window system's
// connection. A key typed in the terminal is read on a thread of its own,
// which wakes the wait with an event of ours.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>
// Xlib's Display would clash with ours; only its error event is needed.
#define Display XlibDisplay
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#undef Display

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/graph.h"

namespace {

constexpr int PictureWidth = LargestScreenWidth;
constexpr int PictureHeight = LargestScreenHeight;
// The density at which one picture pixel is one screen pixel.
constexpr float BaseDpi = 96.0f;

// What the window and the terminal's reader thread share. The thread may
// still be blocked in its read when the display is gone, so it holds its own
// reference and touches SDL only while `open`.
struct TerminalKeys {
  std::mutex lock;
  bool open = true;      // false once the display has let go of SDL
  bool reading = false;  // a reader thread is inside ConsoleReadKeyByte
  Uint32 eventType = 0;  // our event: a key came from the terminal
};

void ReadTerminalKey(std::shared_ptr<TerminalKeys> keys) {
  const int c = ConsoleReadKeyByte();
  std::lock_guard<std::mutex> guard(keys->lock);
  keys->reading = false;
  // At the end of input the terminal has nothing more to say; the window
  // goes on waiting.
  if (!keys->open || c < 0) return;
  SDL_Event event;
  SDL_zero(event);
  event.type = keys->eventType;
  SDL_PushEvent(&event);
}

// The picture's rectangle in a surface of w x h pixels: the largest integer
// scale that fits, centred; a surface too small for even one pixel a pixel
// gets the picture shrunk to fit, its aspect kept.
SDL_Rect PlacePicture(int w, int h, int pictureW, int pictureH) {
  const int scale = std::min(w / pictureW, h / pictureH);
  int pw, ph;
  if (scale >= 1) {
    pw = pictureW * scale;
    ph = pictureH * scale;
  } else if (static_cast<long>(w) * pictureH <= static_cast<long>(h) * pictureW) {
    pw = w;
    ph = static_cast<int>(static_cast<long>(w) * pictureH / pictureW);
  } else {
    ph = h;
    pw = static_cast<int>(static_cast<long>(h) * pictureW / pictureH);
  }
  pw = std::max(pw, 1);
  ph = std::max(ph, 1);
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// The source pixels [begin, end) that each of `screen` pixels covers, for a
// picture `source` pixels long. When enlarging, each range is one pixel;
// when shrinking, the ranges share the source out, so that a thin line
// still lights the screen pixel it passes through.
struct Ranges {
  std::vector<int> begin, end;
};

Ranges SourceRanges(int screen, int source) {
  Ranges r;
  r.begin.resize(static_cast<size_t>(screen));
  r.end.resize(static_cast<size_t>(screen));
  for (int d = 0; d < screen; ++d) {
    const int b = static_cast<int>(static_cast<long>(d) * source / screen);
    const int e = static_cast<int>(static_cast<long>(d + 1) * source / screen);
    r.begin[static_cast<size_t>(d)] = b;
    r.end[static_cast<size_t>(d)] = std::max(e, b + 1);
  }
  return r;
}

void PutPixel(uint8_t* row, int x, int bytesPerPixel, Uint32 value) {
  uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(bytesPerPixel);
  switch (bytesPerPixel) {
    case 1: *p = static_cast<uint8_t>(value); break;
    case 2: {
      const Uint16 v = static_cast<Uint16>(value);
      std::memcpy(p, &v, 2);
      break;
    }
    case 3:
      if (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
        p[0] = static_cast<uint8_t>(value >> 16);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value);
      } else {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
      }
      break;
    default: std::memcpy(p, &value, 4); break;
  }
}

// Four bytes a pixel, what nearly every screen has, is one copy of the row.
void PutRow(uint8_t* row, const std::vector<Uint32>& values, int bytesPerPixel) {
  if (bytesPerPixel == 4) {
    std::memcpy(row, values.data(), values.size() * sizeof(Uint32));
    return;
  }
  for (size_t x = 0; x < values.size(); ++x) PutPixel(row, static_cast<int>(x), bytesPerPixel, values[x]);
}

// Draws the framebuffer into the surface, black around the picture.
void Paint(SDL_Surface* surface, const Framebuffer& fb) {
  if (fb.width <= 0 || fb.height <= 0) return;
  const SDL_Rect place = PlacePicture(surface->w, surface->h, fb.width, fb.height);
  const Ranges cols = SourceRanges(place.w, fb.width);
  const Ranges rows = SourceRanges(place.h, fb.height);
  const Uint32 white = SDL_MapRGB(surface->format, 255, 255, 255);
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const int bpp = surface->format->BytesPerPixel;
  const size_t rowBytes = static_cast<size_t>(surface->w) * static_cast<size_t>(bpp);

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  std::vector<uint8_t> lit(static_cast<size_t>(fb.width));
  std::vector<Uint32> values(static_cast<size_t>(surface->w));
  for (int y = 0; y < surface->h; ++y) {
    uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
    const int py = y - place.y;
    if (py < 0 || py >= place.h) {
      std::fill(values.begin(), values.end(), black);
      PutRow(row, values, bpp);
      continue;
    }
    const size_t ry = static_cast<size_t>(py);
    // Enlarged rows repeat the one above them.
    if (py > 0 && rows.begin[ry] == rows.begin[ry - 1]) {
      std::memcpy(row, row - surface->pitch, rowBytes);
      continue;
    }
    std::fill(lit.begin(), lit.end(), 0);
    for (int r = rows.begin[ry]; r < rows.end[ry]; ++r)
      for (int c = 0; c < fb.width; ++c) lit[static_cast<size_t>(c)] |= fb.At(c, r);
    for (int x = 0; x < surface->w; ++x) {
      const int px = x - place.x;
      bool on = false;
      if (px >= 0 && px < place.w)
        for (int c = cols.begin[static_cast<size_t>(px)]; c < cols.end[static_cast<size_t>(px)] && !on; ++c)
          on = lit[static_cast<size_t>(c)] != 0;
      values[static_cast<size_t>(x)] = on ? white : black;
    }
    PutRow(row, values, bpp);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

// One picture pixel per screen pixel at ordinary densities, an integer
// scale on dense screens, never more than the usable part of the display
// can hold.
int ChooseScale() {
  float hdpi = 0, vdpi = 0;
  if (SDL_GetDisplayDPI(0, nullptr, &hdpi, &vdpi) != 0) return 1;
  const float dpi = std::min(hdpi, vdpi);
  if (!(dpi > BaseDpi) || dpi > 100 * BaseDpi) return 1;
  // A density a quarter step short of the next multiple still counts as it.
  int scale = static_cast<int>(std::floor(dpi / BaseDpi + 0.25f));
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    while (scale > 1 && (PictureWidth * scale > usable.w || PictureHeight * scale > usable.h)) --scale;
  return std::max(scale, 1);
}

// Keys that only change other keys; Ctrl has to be pressed before the C of
// a Ctrl-C without ending the wait.
bool IsModifierKey(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) || code == SDL_SCANCODE_CAPSLOCK ||
         code == SDL_SCANCODE_NUMLOCKCLEAR || code == SDL_SCANCODE_SCROLLLOCK || code == SDL_SCANCODE_MODE;
}

bool IsBreak(const SDL_Keysym& key) {
  return (key.mod & KMOD_CTRL) != 0 && (key.sym == SDLK_c || key.sym == SDLK_PAUSE);
}

class WindowDisplay final : public Display {
 public:
  WindowDisplay(SDL_Window* window, Uint32 eventType) : window_(window), keys_(std::make_shared<TerminalKeys>()) {
    keys_->eventType = eventType;
  }

  ~WindowDisplay() override {
    {
      std::lock_guard<std::mutex> guard(keys_->lock);
      keys_->open = false;
      if (keys_->reading) RestoreTerminal();
    }
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  WaitEnd WaitKey(const Framebuffer& fb) override {
    // Shown only now, so that the window appears with the finished picture.
    SDL_ShowWindow(window_);
    Repaint(fb, true);
    StartTerminalReader();
    SDL_Event event;
    for (;;) {
      if (!SDL_WaitEvent(&event)) return Finish(WaitEnd::Closed);
      switch (event.type) {
        case SDL_QUIT: return Finish(WaitEnd::Closed);
        case SDL_WINDOWEVENT:
          switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: return Finish(WaitEnd::Closed);
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED: Repaint(fb, false); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: Repaint(fb, true); break;
            default: break;
          }
          break;
        case SDL_KEYDOWN:
          if (IsBreak(event.key.keysym)) BreakStop();
          if (!IsModifierKey(event.key.keysym.scancode)) return Finish(WaitEnd::Key);
          break;
        default:
          if (event.type == keys_->eventType) return WaitEnd::Key;
          break;
      }
    }
  }

 private:
  void Repaint(const Framebuffer& fb, bool resized) {
    // After a change of size the old surface is gone; this gives the new one.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    // An exposed window needs its pixels sent again, not painted again: the
    // surface still holds them unless the window changed its size.
    if (resized || surface != painted_) {
      Paint(surface, fb);
      painted_ = surface;
    }
    SDL_UpdateWindowSurface(window_);
  }

  void StartTerminalReader() {
    std::lock_guard<std::mutex> guard(keys_->lock);
    if (keys_->reading) return;  // the one from an earlier wait still reads
    keys_->reading = true;
    std::thread(ReadTerminalKey, keys_).detach();
  }

  // The reader may be blocked in its read with the terminal in no-echo
  // mode; the wait ends without it, so the modes are put back here.
  WaitEnd Finish(WaitEnd end) {
    std::lock_guard<std::mutex> guard(keys_->lock);
    if (keys_->reading) RestoreTerminal();
    return end;
  }

  SDL_Window* window_;
  SDL_Surface* painted_ = nullptr;
  std::shared_ptr<TerminalKeys> keys_;
};

using XErrorHandlerFunction = int (*)(XlibDisplay*, XErrorEvent*);
XErrorHandlerFunction previousXErrorHandler = nullptr;

// SDL wakes its own event wait by sending an event to the window over a
// second connection. When the wait has just ended and the window is
// destroyed, that event can reach the server after the window is gone, and
// Xlib's default handler would end the process with code 1 over the
// BadWindow. An event sent to a window that no longer exists harms nothing.
int IgnoreLateSendEvent(XlibDisplay* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousXErrorHandler ? previousXErrorHandler(display, error) : 0;
}

// A window system that drops the connection (its server ended, the window
// killed) leaves nothing to show the picture on. Xlib's own handler would
// call exit(), whose clean-up then works on the dead connection and spins;
// the program ends here instead, with the terminal given back.
int EndOnLostConnection(XlibDisplay*) {
  static const char text[] = "Graphics error: the connection to the window system was lost\n";
  const ssize_t ignored = ::write(STDERR_FILENO, text, sizeof text - 1);
  (void)ignored;
  RestoreTerminal();
  ::_exit(1);
}

// Installed before SDL starts: SDL chains its own handler to the one it
// finds and puts that one back when it quits, just before it closes the
// connection on which the late error arrives. Looked up at run time, so
// that nothing of X is needed where there is no X.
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
  using SetIOHandler = int (*(*)(int (*)(XlibDisplay*)))(XlibDisplay*);
  if (void* io = ::dlsym(x11, "XSetIOErrorHandler")) {
    SetIOHandler setIOHandler;
    std::memcpy(&setIOHandler, &io, sizeof setIOHandler);
    setIOHandler(EndOnLostConnection);
  }
}

std::string WindowSystemName() {
  const char* x = std::getenv("DISPLAY");
  if (x && *x) return std::string("DISPLAY=") + x;
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if (w && *w) return std::string("WAYLAND_DISPLAY=") + w;
  return "no DISPLAY";
}

std::unique_ptr<Display> Fail(int16_t code, int16_t& error, std::string detail) {
  SetGraphErrorDetail(code, std::move(detail));
  SDL_Quit();
  error = code;
  return nullptr;
}

}  // namespace

bool WindowSystemNamed() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::unique_ptr<Display> StartWindowDisplay(Framebuffer& fb, int16_t& error) {
  // Ctrl-C is the console's break request, not SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Keeping the screen awake would reach for the session bus, and a still
  // picture gives no reason to.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only real window systems: a console framebuffer driver must not take
  // over the screen when the named display is merely unreachable.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  InstallXErrorHandler();

  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return Fail(grNotDetected, error,
                "no window system could be reached (" + WindowSystemName() + "; " + SDL_GetError() + ")");
  // Wayland gives no window surface of its own; SDL makes one through a
  // renderer there.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "wayland") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");

  const Uint32 eventType = SDL_RegisterEvents(1);
  if (eventType == static_cast<Uint32>(-1))
    return Fail(grInitFailed, error, std::string("the window's events could not be set up (") + SDL_GetError() + ")");

  const int scale = ChooseScale();
  SDL_Window* window = SDL_CreateWindow("projections", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        PictureWidth * scale, PictureHeight * scale,
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window) return Fail(grInitFailed, error, std::string("the window could not be opened (") + SDL_GetError() + ")");
  if (!SDL_GetWindowSurface(window)) {
    std::string detail = std::string("the window could not be drawn into (") + SDL_GetError() + ")";
    SDL_DestroyWindow(window);
    return Fail(grInitFailed, error, std::move(detail));
  }
  fb.Resize(PictureWidth, PictureHeight);
  error = grOk;
  return std::make_unique<WindowDisplay>(window, eventType);
}
