// What the window tests need around the program: an X server of their own,
// child processes that die with the test, the program's window found by its
// title, its pixels read back, and keys and close requests sent to it.
//
// Every process started here gets SIGKILL when the test process ends, so a
// test that fails half-way leaves nothing running.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

// A two-colour picture, row after row: 0 black, 1 white; 2 marks a pixel of
// any other colour on a screen grab.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// How many pixels differ, and where the first one is; sizes must agree.
struct Difference {
  long count = 0;
  int x = -1, y = -1;
  std::string Describe() const;
};
Difference Compare(const Picture& expected, const Picture& actual);

// The picture that the program draws for `answers` (keyboard input, "\n"
// for Enter) on the in-memory screen of width x height.
Picture MemoryPicture(const std::string& answers, int width = 640, int height = 480);

// The window driver that the tests run the program on: the one that
// WINDOW_TEST_DISPLAY names ("sdl", "x11"), the arguments that choose it,
// and its driver number; with none named, the program's own choice.
std::vector<std::string> DisplayArguments();
int16_t WindowDriverUnderTest();

// Starts `argv` with `env` as its whole environment. Standard input comes
// from `in` (or /dev/null when -1), standard output goes to `out` (or
// /dev/null when -1), standard error to `err` (or where standard output
// goes, when SameAsOutput). With `controllingTty` the child starts a
// session and takes `in`, a terminal, as its controlling terminal. `fd3`,
// when not -1, is passed on as descriptor 3; no other descriptor of ours
// is. A program named without a folder is looked for along PATH.
inline constexpr int SameAsOutput = -2;
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int in, int out,
            bool controllingTty = false, int fd3 = -1, int err = SameAsOutput);

// Waits up to `timeoutMs` for `pid` to end. The exit code, 128 + the signal
// for a child killed by one, or -1 when it still runs.
int WaitExit(pid_t pid, int timeoutMs);

// This process's environment without any window system in it, plus `extra`
// (whose names replace any of this process's).
std::vector<std::string> CleanEnvironment(const std::vector<std::string>& extra);

// The CPU time, user and system, that `pid` has used so far, in ms.
long CpuMilliseconds(pid_t pid);

// An Xvfb of our own, on a display number that it picks itself.
class VirtualScreen {
 public:
  VirtualScreen() = default;
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;
  ~VirtualScreen();

  // False, with a reason in Error(), when the server did not come up.
  // `depth` is the screen's depth in bits; `extra` more arguments for Xvfb.
  bool Start(int width, int height, int dpi, int depth = 24, const std::vector<std::string>& extra = {});
  const std::string& Name() const { return name_; }  // ":N"
  ::Display* X() const { return display_; }
  const std::string& Error() const { return error_; }

  // The viewable top-level window titled `title`, or 0 after `timeoutMs`.
  Window FindWindow(const std::string& title, int timeoutMs) const;
  bool Size(Window w, int& width, int& height) const;
  std::string Title(Window w) const;
  // The window's pixels, or an empty picture when it cannot be read: 1
  // where the screen's white pixel is, 0 where its black one is.
  Picture Grab(Window w) const;
  // Grabs until the window shows `expected` or `timeoutMs` has passed, and
  // returns the last grab.
  Picture GrabWhenShowing(Window w, const Picture& expected, int timeoutMs) const;
  // Presses and releases `keys` (xdotool names, e.g. "space", "ctrl+c",
  // several apart by blanks) with the input focus on `w`, as a user typing
  // there would.
  bool Type(Window w, const std::string& keys) const;
  // Asks the window to close, as its close button does.
  void RequestClose(Window w) const;
  // Gives the window a new size, as a user dragging its corner would, and
  // moves it to the screen's top-left corner.
  void Resize(Window w, int width, int height) const;
  // Destroys the window, as another program on the same server can.
  void Destroy(Window w) const;
  // Puts a window of the screen's size over everything and takes it away
  // again, so that every window under it is exposed.
  void CoverAndUncover() const;

 private:
  pid_t server_ = -1;
  ::Display* display_ = nullptr;
  std::string name_;
  std::string error_;
};

// A stand-in for an X server on a socket in the abstract namespace, where
// the X library looks for display :N first: one that accepts connections
// and never answers, or one that answers every connection with a refusal
// and `reason`, as a server that wants a cookie does.
class FakeXServer {
 public:
  FakeXServer() = default;
  FakeXServer(const FakeXServer&) = delete;
  FakeXServer& operator=(const FakeXServer&) = delete;
  ~FakeXServer();
  bool StartMute();
  bool StartRefusing(const std::string& reason);
  const std::string& Name() const { return name_; }  // ":N"

 private:
  bool Listen();
  void Refuse();

  int socket_ = -1;
  int stop_[2] = {-1, -1};
  std::string name_;
  std::string reason_;
  std::thread thread_;
};

void SleepMs(int ms);
