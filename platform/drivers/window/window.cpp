#include "platform/drivers/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/drivers/window/key_watch.h"
#include "platform/drivers/window/paint.h"
#include "platform/drivers/window/xlib_errors.h"
#include "platform/terminal/environment.h"
#include "platform/terminal/input.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal.h"

namespace {

// The density at which one picture pixel is one screen pixel.
constexpr float BaseDpi = 96.0f;

// One picture pixel per screen pixel at ordinary densities, an integer
// scale on dense screens, never more than the usable part of the display
// can hold.
int ChooseScale(int width, int height) {
  float hdpi = 0, vdpi = 0;
  if (SDL_GetDisplayDPI(0, nullptr, &hdpi, &vdpi) != 0) return 1;
  const float dpi = std::min(hdpi, vdpi);
  if (!(dpi > BaseDpi) || dpi > 100 * BaseDpi) return 1;
  // A density a quarter step short of the next multiple still counts as it.
  int scale = static_cast<int>(std::floor(dpi / BaseDpi + 0.25f));
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    while (scale > 1 && (width * scale > usable.w || height * scale > usable.h)) --scale;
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

int KeyOf(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyEnter;
    case SDLK_ESCAPE: return KeyEscape;
    case SDLK_UP: return KeyUp;
    case SDLK_DOWN: return KeyDown;
    case SDLK_LEFT: return KeyLeft;
    case SDLK_RIGHT: return KeyRight;
    case SDLK_PAGEUP: return KeyPageUp;
    case SDLK_PAGEDOWN: return KeyPageDown;
    default: break;
  }
  return key.sym >= 0x20 && key.sym < 0x7F ? static_cast<int>(key.sym) : KeyOther;
}

class WindowScreen final : public DisplayScreen {
 public:
  WindowScreen(SDL_Window* window, Uint32 eventType)
      : window_(window), eventType_(eventType), keys_(std::make_unique<TerminalKeyWatch>(eventType)) {}

  ~WindowScreen() override {
    keys_.reset();  // its thread sends SDL events: it goes before SDL does
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void Show(const Drawing& picture) override {
    picture_ = picture;
    SDL_SetWindowTitle(window_, Title().c_str());
    // Shown only now, so that the window appears with the finished picture.
    SDL_ShowWindow(window_);
    Repaint(true);
  }

  WaitResult Wait() override {
    // A key in the terminal counts as soon as it is typed.
    const InputMode before = SetInputMode(InputMode::Keys);
    const WaitResult result = Loop();
    SetInputMode(before);
    return result;
  }

  void Alert(const std::string& words) override { SDL_SetWindowTitle(window_, (Title() + " - " + words).c_str()); }

 private:
  std::string Title() const { return picture_.title.empty() ? "projections" : picture_.title; }

  WaitResult Loop() {
    WaitResult result;
    ReadBufferedKeys(result.keys);
    if (!result.keys.empty()) return result;
    if (!inputEnded_) keys_->Arm();
    SDL_Event event;
    for (;;) {
      if (!SDL_WaitEvent(&event)) return EndResult(WaitEnd::Closed);
      if (Handle(event, result)) return result;
      if (result.keys.empty()) continue;
      // The keys of one batch: whatever else is queued by now.
      while (SDL_PollEvent(&event))
        if (Handle(event, result)) return result;
      return result;
    }
  }

  // One event; true when it ends the wait other than by a key, with
  // `result` saying how. Keys are added to `result`.
  bool Handle(const SDL_Event& event, WaitResult& result) {
    switch (event.type) {
      case SDL_QUIT: result = EndResult(WaitEnd::Closed); return true;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: result = EndResult(WaitEnd::Closed); return true;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED: Repaint(false); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: Repaint(true); break;
          default: break;
        }
        return false;
      case SDL_KEYDOWN:
        if (IsBreak(event.key.keysym)) BreakStop();
        if (!IsModifierKey(event.key.keysym.scancode)) result.keys.push_back(KeyOf(event.key.keysym));
        return false;
      default: break;
    }
    if (event.type != eventType_) return false;
    keys_->Fired();
    const int key = ReadKeyCode();
    if (key > KeyNone) {
      result.keys.push_back(key);
      ReadBufferedKeys(result.keys);
    } else if (key < 0) {
      // At the end of input the terminal has nothing more to say; the
      // window goes on waiting.
      inputEnded_ = true;
    } else {
      keys_->Arm();
    }
    return false;
  }

  void Repaint(bool resized) {
    // After a change of size the old surface is gone; this gives the new one.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !picture_.pixels) return;
    // An exposed window needs its pixels sent again, not painted again: the
    // surface still holds them unless the window changed its size.
    if (resized || surface != painted_) {
      Paint(surface, *picture_.pixels);
      painted_ = surface;
    }
    SDL_UpdateWindowSurface(window_);
  }

  SDL_Window* window_;
  Uint32 eventType_;
  std::unique_ptr<TerminalKeyWatch> keys_;
  bool inputEnded_ = false;
  SDL_Surface* painted_ = nullptr;
  Drawing picture_;
};

std::unique_ptr<DisplayScreen> Fail(StartFailure::Kind kind, std::string words, StartFailure& failure) {
  SDL_Quit();
  failure = StartFailure{kind, std::move(words)};
  return nullptr;
}

bool Present() { return !WindowSystemName().empty(); }

std::unique_ptr<DisplayScreen> Start(const ScreenRequest& request, Framebuffer& fb, StartFailure& failure) {
  // Ctrl-C is the terminal layer's break request, not SDL's quit event, and
  // no thread that SDL starts takes the terminal's signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const TerminalSignalsBlocked blocked;
  // Keeping the screen awake would reach for the session bus, and a still
  // picture gives no reason to.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only real window systems: a console framebuffer driver must not take
  // over the screen when the named display is merely unreachable.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  InstallXErrorHandler();

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const std::string name = WindowSystemName();
    return Fail(StartFailure::NotPresent,
                "no window system could be reached (" + (name.empty() ? std::string("no DISPLAY") : name) + "; " +
                    SDL_GetError() + ")",
                failure);
  }
  // Wayland gives no window surface of its own; SDL makes one through a
  // renderer there.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "wayland") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");

  const Uint32 eventType = SDL_RegisterEvents(1);
  if (eventType == static_cast<Uint32>(-1))
    return Fail(StartFailure::Failed, std::string("the window's events could not be set up (") + SDL_GetError() + ")",
                failure);

  const int scale = ChooseScale(request.width, request.height);
  SDL_Window* window =
      SDL_CreateWindow("projections", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, request.width * scale,
                       request.height * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window)
    return Fail(StartFailure::Failed, std::string("the window could not be opened (") + SDL_GetError() + ")", failure);
  if (!SDL_GetWindowSurface(window)) {
    std::string words = std::string("the window could not be drawn into (") + SDL_GetError() + ")";
    SDL_DestroyWindow(window);
    return Fail(StartFailure::Failed, std::move(words), failure);
  }
  fb.Resize(request.width, request.height);
  return std::make_unique<WindowScreen>(window, eventType);
}

}  // namespace

const DisplayDriver WindowDisplayDriver = {"window", Present, Start};
