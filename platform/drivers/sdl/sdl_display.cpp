#include "platform/drivers/sdl/sdl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/display/paint.h"
#include "platform/display/window_size.h"
#include "platform/display/window_system.h"
#include "platform/drivers/sdl/key_watch.h"
#include "platform/drivers/sdl/sdl_library.h"
#include "platform/drivers/sdl/xlib_errors.h"
#include "platform/terminal/environment.h"
#include "platform/terminal/input.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal.h"

namespace {

// The usable part of the display, where SDL can tell it.
void UsableArea(const SdlCalls& sdl, int& width, int& height) {
  SDL_Rect usable;
  width = height = 0;
  if (sdl.GetDisplayUsableBounds(0, &usable) != 0) return;
  width = usable.w;
  height = usable.h;
}

float Density(const SdlCalls& sdl) {
  float hdpi = 0, vdpi = 0;
  if (sdl.GetDisplayDPI(0, nullptr, &hdpi, &vdpi) != 0) return 0;
  return std::min(hdpi, vdpi);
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

class SdlScreen final : public DisplayScreen {
 public:
  SdlScreen(const SdlCalls& sdl, SDL_Window* window, Uint32 eventType, bool invert)
      : sdl_(sdl), window_(window), eventType_(eventType), invert_(invert),
        keys_(std::make_unique<TerminalKeyWatch>(sdl, eventType)) {}

  ~SdlScreen() override {
    keys_.reset();  // its thread sends SDL events: it goes before SDL does
    WatchXWindow(0);
    sdl_.DestroyWindow(window_);
    sdl_.Quit();
  }

  void Show(const Drawing& picture) override {
    picture_ = picture;
    sdl_.SetWindowTitle(window_, Title().c_str());
    // Shown only now, so that the window appears with the finished picture.
    sdl_.ShowWindow(window_);
    Repaint(true);
  }

  WaitResult Wait() override {
    // A key in the terminal counts as soon as it is typed.
    const InputMode before = SetInputMode(InputMode::Keys);
    const WaitResult result = Loop();
    SetInputMode(before);
    return result;
  }

  void Alert(const std::string& words) override { sdl_.SetWindowTitle(window_, (Title() + " - " + words).c_str()); }

 private:
  std::string Title() const { return picture_.title.empty() ? "projections" : picture_.title; }

  WaitResult Loop() {
    WaitResult result;
    ReadBufferedKeys(result.keys);
    if (!result.keys.empty()) return result;
    if (!inputEnded_) keys_->Arm();
    SDL_Event event;
    for (;;) {
      if (!sdl_.WaitEvent(&event)) return EndResult(WaitEnd::Closed);
      if (Handle(event, result)) return result;
      if (result.keys.empty()) continue;
      // The keys of one batch: whatever else is queued by now.
      while (sdl_.PollEvent(&event))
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
    switch (ReadTerminalKeys(result.keys)) {
      case TerminalInput::Keys: break;
      // At the end of input the terminal has nothing more to say; the
      // window goes on waiting.
      case TerminalInput::Ended: inputEnded_ = true; break;
      case TerminalInput::NoKey: keys_->Arm(); break;
    }
    return false;
  }

  void Paint(SDL_Surface* surface) {
    const Uint32 white = sdl_.MapRGB(surface->format, 255, 255, 255);
    const Uint32 black = sdl_.MapRGB(surface->format, 0, 0, 0);
    PixelFormat format;
    format.bytesPerPixel = surface->format->BytesPerPixel;
    format.mostSignificantFirst = SDL_BYTEORDER == SDL_BIG_ENDIAN;
    format.ink = invert_ ? black : white;
    format.ground = invert_ ? white : black;
    if (SDL_MUSTLOCK(surface) && sdl_.LockSurface(surface) != 0) return;
    PaintWindowRows(*picture_.pixels, surface->w, surface->h, format, 0, surface->h,
                    static_cast<uint8_t*>(surface->pixels), static_cast<size_t>(surface->pitch));
    if (SDL_MUSTLOCK(surface)) sdl_.UnlockSurface(surface);
  }

  void Repaint(bool resized) {
    // After a change of size the old surface is gone; this gives the new one.
    SDL_Surface* surface = sdl_.GetWindowSurface(window_);
    if (!surface || !picture_.pixels) return;
    // An exposed window needs its pixels sent again, not painted again: the
    // surface still holds them unless the window changed its size.
    if (resized || surface != painted_) {
      Paint(surface);
      painted_ = surface;
    }
    sdl_.UpdateWindowSurface(window_);
  }

  const SdlCalls& sdl_;
  SDL_Window* window_;
  Uint32 eventType_;
  bool invert_;
  std::unique_ptr<TerminalKeyWatch> keys_;
  bool inputEnded_ = false;
  SDL_Surface* painted_ = nullptr;
  Drawing picture_;
};

std::unique_ptr<DisplayScreen> Fail(const SdlCalls* sdl, StartFailure::Kind kind, std::string words,
                                    StartFailure& failure) {
  if (sdl) sdl->Quit();
  failure = StartFailure{kind, std::move(words)};
  return nullptr;
}

// SDL's video drivers for the window systems that the environment names
// and that could be there, X11 first; only real window systems, whatever
// SDL_VIDEODRIVER says, so that a console framebuffer or a driver that
// shows nothing never takes the picture. Empty, with the reason in
// `problem`, when there is none.
std::string VideoDrivers(std::string& problem, std::string& named) {
  XServerName x;
  const std::string xProblem = XDisplayProblem(x);
  const std::string waylandProblem = WaylandProblem();
  std::string drivers;
  if (xProblem.empty()) {
    drivers = "x11";
    named = "DISPLAY=" + std::string(EnvironmentValue("DISPLAY"));
  }
  if (waylandProblem.empty()) {
    drivers += drivers.empty() ? "wayland" : ",wayland";
    if (named.empty()) named = "WAYLAND_DISPLAY=" + std::string(EnvironmentValue("WAYLAND_DISPLAY"));
  }
  if (drivers.empty()) {
    const bool xNamed = !EnvironmentValue("DISPLAY").empty(), waylandNamed = !EnvironmentValue("WAYLAND_DISPLAY").empty();
    problem = xNamed || !waylandNamed ? xProblem : waylandProblem;
    if (!xNamed && !waylandNamed) problem = "no window system is named (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  }
  return drivers;
}

// Starts SDL's video on a thread of its own, giving the window system the
// answer limit, and keeping back what its libraries write on standard
// error. False, with the reason in `failure`, when it does not start.
bool StartVideo(const SdlCalls& sdl, const std::string& named, StartFailure& failure) {
  struct Started {
    int code = -1;
    std::string error;
  };
  auto started = std::make_shared<Started>();
  const SdlCalls* calls = &sdl;
  const BoundedCall call = CallWithin(WindowSystemAnswerLimitMs, [started, calls] {
    started->code = calls->Init(SDL_INIT_VIDEO);
    if (started->code != 0) started->error = calls->GetError();
  });
  if (!call.finished) {
    // SDL is left alone from here on: its start may still be under way.
    failure = StartFailure{StartFailure::Failed, "the window system at " + named + " did not answer within " +
                                                     std::to_string(WindowSystemAnswerLimitMs / 1000) + " s"};
    return false;
  }
  if (started->code == 0) return true;
  std::string said = call.errorText;
  std::replace(said.begin(), said.end(), '\n', ' ');
  while (!said.empty() && said.back() == ' ') said.pop_back();
  if (!said.empty())
    Fail(&sdl, StartFailure::Failed, "the window system at " + named + " refused the connection: " + said, failure);
  else
    Fail(&sdl, StartFailure::NotPresent, "no window system could be reached (" + named + "; SDL: " + started->error + ")",
         failure);
  return false;
}

// Why a window's surface cannot be had: on X, a screen depth that SDL does
// not draw on, said as such.
std::string SurfaceProblem(const SdlCalls& sdl, SDL_Window* window, const std::string& named) {
  const std::string error = sdl.GetError();
  SDL_SysWMinfo info;
  std::memset(&info, 0, sizeof info);
  SDL_VERSION(&info.version);
  if (sdl.GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    const int depth = XScreenDepth(info.info.x11.display);
    if (depth > 0 && depth != 16 && depth != 24 && depth != 32)
      return "the X screen at " + named + " is " + std::to_string(depth) + " bits deep, which SDL cannot draw on (" +
             error + ")";
  }
  return "the window could not be drawn into (" + error + ")";
}

// Detection leaves X displays to the X11 driver where the build has it:
// SDL is then for a compositor whose socket is there.
bool Present() {
#if PROJECTIONS_SDL_SERVES_X
  if (!EnvironmentValue("DISPLAY").empty()) return true;
#endif
  return WaylandProblem().empty();
}

std::unique_ptr<DisplayScreen> Start(const ScreenRequest& request, Framebuffer& fb, StartFailure& failure) {
  std::string problem, named;
  const std::string drivers = VideoDrivers(problem, named);
  if (drivers.empty()) return Fail(nullptr, StartFailure::NotPresent, problem, failure);
  std::string why;
  const SdlCalls* sdl = LoadSdl(why);
  if (!sdl) return Fail(nullptr, StartFailure::NotPresent, why, failure);

  // Ctrl-C is the terminal layer's break request, not SDL's quit event, and
  // no thread that SDL starts takes the terminal's signals.
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const TerminalSignalsBlocked blocked;
  // Keeping the screen awake would reach for the session bus, and a still
  // picture gives no reason to.
  sdl->SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  sdl->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  sdl->SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
  if (drivers.rfind("x11", 0) == 0) InstallXErrorHandler();
  if (!StartVideo(*sdl, named, failure)) return nullptr;
  // Wayland gives no window surface of its own; SDL makes one through a
  // renderer there.
  const char* driver = sdl->GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "wayland") == 0) sdl->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");

  const Uint32 eventType = sdl->RegisterEvents(1);
  if (eventType == static_cast<Uint32>(-1))
    return Fail(sdl, StartFailure::Failed, std::string("the window's events could not be set up (") + sdl->GetError() + ")",
                failure);

  int usableWidth, usableHeight;
  UsableArea(*sdl, usableWidth, usableHeight);
  const WindowSize size = PlanWindow(request.width, request.height, Density(*sdl), usableWidth, usableHeight);
  if (!ScreenFits(size.pictureWidth, size.pictureHeight))
    return Fail(sdl, StartFailure::TooSmall,
                "the screen at " + named + " (" + std::to_string(usableWidth) + " x " + std::to_string(usableHeight) +
                    " pixels usable) is too small for the drawing",
                failure);
  SDL_Window* window = sdl->CreateWindow("projections", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                         size.pictureWidth * size.scale, size.pictureHeight * size.scale,
                                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window)
    return Fail(sdl, StartFailure::Failed, std::string("the window could not be opened (") + sdl->GetError() + ")", failure);
  if (!sdl->GetWindowSurface(window)) {
    std::string words = SurfaceProblem(*sdl, window, named);
    sdl->DestroyWindow(window);
    return Fail(sdl, StartFailure::Failed, std::move(words), failure);
  }
  SDL_SysWMinfo info;
  std::memset(&info, 0, sizeof info);
  SDL_VERSION(&info.version);
  if (sdl->GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) WatchXWindow(info.info.x11.window);
  fb.Resize(size.pictureWidth, size.pictureHeight);
  return std::make_unique<SdlScreen>(*sdl, window, eventType, request.invert);
}

// SDL2 takes tens of milliseconds to load: loaded while the user answers,
// the picture does not wait for it. Its video is started only by Start.
void Prepare() {
  std::string why;
  LoadSdl(why);
}

}  // namespace

const DisplayDriver SdlDisplayDriver = {
    .name = "sdl", .helpWords = "sdl", .window = true, .Present = Present, .Start = Start, .Prepare = Prepare};
