// Start-up, exploring, waiting, memory and bytes sent of the window,
// against the floors of this stack and the usual SDL2 program.
//
//   window_probe PROJECTIONS FLOOR_XDRAW FLOOR_XLIB MINIMAL_SDL RUNS WAIT_SECONDS
//
// On the X server that DISPLAY names, runs in turn, RUNS times each after
// one unrecorded warm-up of each:
//   program  PROJECTIONS as it chooses its window (the direct X11 one)
//   floor    FLOOR_XDRAW, the fair floor: C on libX11 alone, drawing the
//            same lines and letters' pixels with drawing requests
//            (bench/floor_xdraw.c)
//   image    FLOOR_XLIB, C on libX11 alone that puts a 24-bit image of
//            its white frame (bench/floor_xlib.c), an older yardstick
//   sdl      PROJECTIONS --display sdl
//   minimal  MINIMAL_SDL, written the usual way with a renderer
// and prints, for each:
//   - the time: for PROJECTIONS from writing the Enter of the menu answer
//     "1" on its standard input to its window showing the complete picture;
//     for the floor likewise, from writing the Enter that its prompt asks
//     for (both have started, and their linked libraries are loaded); for
//     the others from just before they are started to their window showing
//     its complete white frame;
//   - VmHWM, the peak resident size, read from /proc when the picture is
//     complete (the figure to compare: a child's ru_maxrss, also printed,
//     counts what the parent had when it forked);
//   - the number of distinct shared objects mapped then;
// then, exploring the central view from (150, 150, 120) onwards by the
// right arrow key (10 along x each), the time from the key written on
// standard input to the moved picture complete: PROJECTIONS on either
// window and the floor (which draws its next picture), RUNS rounds of one
// session of each, 5 moves a session, the median of the moves; then the
// bytes that PROJECTIONS and the floors send to the X server, counted by a
// proxy on the X socket (every byte from the client to the server from the
// connection on): up to the first picture, and for each of 2 x RUNS moves;
// then, in one more run of PROJECTIONS, the CPU time it uses while it waits
// for the key, over WAIT_SECONDS, and its VmHWM before it ends.
// The output is lines of "name value" for bench/run.sh: medians over the
// runs, and the ratios of the medians to the floor's. PROBE_DEBUG=1 in the
// environment also prints every change and check, and the times of the
// moves in order, on standard error.
//
// A window's picture counts as shown when the window's contents, read back
// from the server, equal the expected pixels exactly. The time taken is the
// moment this client received the damage event of the change that
// completed the picture, so the cost of reading the window back is never
// part of a figure: it runs on a second connection, in a thread of its own,
// while the first connection only receives and stamps events.

// The program's headers before Xlib's, whose macros (None, Bool, Status)
// would otherwise rewrite names in them.
#include "bench/whole_picture.h"
#include "platform/graph/graph.h"
#include "tests/support/testing.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr double StartLimitSeconds = 20.0;
// How long a user takes at the least to answer a prompt once it shows: a
// tenth of a second, well under any person's reaction time. The program
// may use it (it loads its window's library meanwhile); the floors are
// given the same.
constexpr int ThinkMicroseconds = 100000;
constexpr int SessionMoves = 5;  // moves in each timed session while exploring

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "window_probe: %s\n", why.c_str());
  std::exit(1);
}

// Windows come and go between the checks; their errors are expected.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// One byte a pixel, 1 for white, as the window should show it.
using Pixels = std::vector<uint8_t>;

// A picture as the window should show it, and as the fair floor draws it:
// its lines as segments, its letters as the pixels of their glyphs.
struct Drawn {
  Pixels pixels;
  std::vector<int16_t> segments;  // x1, y1, x2, y2 of each line, as Line was called
  std::vector<int16_t> points;    // x, y of each lit pixel of the letters on the screen
  std::string title;              // as the program names it
};

Drawn ProgramPicture(const PictureCase& c, const std::string& title) {
  if (!StartPicture(Width, Height)) Die("the in-memory screen did not start");
  DrawWholePicture(c);
  Drawn d;
  d.title = title;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) d.pixels.push_back(static_cast<uint8_t>(GetPixel(x, y)));
  for (const DrawCall& call : DrawLog()) {
    if (call.kind == DrawCall::LineCall) {
      d.segments.insert(d.segments.end(), {call.x1, call.y1, call.x2, call.y2});
      continue;
    }
    for (size_t i = 0; i < call.text.size(); ++i) {
      const uint8_t* rows = GlyphRows(static_cast<unsigned char>(call.text[i]));
      for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
          const int x = call.x1 + static_cast<int>(8 * i) + col, y = call.y1 + row;
          if ((rows[row] & (0x80 >> col)) && x >= 0 && y >= 0 && x < Width && y < Height)
            d.points.insert(d.points.end(), {static_cast<int16_t>(x), static_cast<int16_t>(y)});
        }
    }
  }
  EndPicture();
  return d;
}

// The pictures for the fair floor, in the form that bench/floor_xdraw.c
// reads.
void WriteFloorPictures(const std::string& path, const std::vector<const Drawn*>& pictures) {
  std::ofstream out(path, std::ios::binary);
  auto put32 = [&out](size_t v) {
    const auto n = static_cast<int32_t>(v);
    out.write(reinterpret_cast<const char*>(&n), sizeof n);
  };
  put32(Width);
  put32(Height);
  put32(pictures.size());
  for (const Drawn* d : pictures) {
    put32(d->title.size());
    put32(d->segments.size() / 4);
    put32(d->points.size() / 2);
    out.write(d->title.data(), static_cast<std::streamsize>(d->title.size()));
    out.write(reinterpret_cast<const char*>(d->segments.data()), static_cast<std::streamsize>(d->segments.size() * 2));
    out.write(reinterpret_cast<const char*>(d->points.data()), static_cast<std::streamsize>(d->points.size() * 2));
  }
  if (!out) Die("could not write " + path);
}

// Whether `window` shows exactly `expected`: white where it is 1, black
// where it is 0, read on the checker's own connection.
// With `all`, counts every pixel that differs (-1: the window cannot be
// read), else stops at the first; the first's place goes to `first`.
long Differing(Display* dpy, Window window, const Pixels& expected, bool all, std::string& first) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, window, &a) || a.map_state != IsViewable || a.width != Width || a.height != Height)
    return -1;
  XImage* image = XGetImage(dpy, window, 0, 0, Width, Height, AllPlanes, ZPixmap);
  if (!image) return -1;
  long differing = 0;
  for (int y = 0; y < Height && (all || differing == 0); ++y)
    for (int x = 0; x < Width && (all || differing == 0); ++x) {
      const unsigned long rgb = XGetPixel(image, x, y) & 0xFFFFFFul;
      const unsigned long want = expected[static_cast<size_t>(y) * Width + static_cast<size_t>(x)] ? 0xFFFFFFul : 0ul;
      if (rgb != want && differing++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
    }
  XDestroyImage(image);
  return differing;
}

bool Shows(Display* dpy, Window window, const Pixels& expected) {
  std::string first;
  return Differing(dpy, window, expected, false, first) == 0;
}

// The two connections: `events` receives and stamps, `reader` reads back.
// A check looks at the windows after every change stamped so far; when it
// finds the picture, the picture counts as complete from the latest change
// stamped when the check ended.
class Watcher {
 public:
  Watcher() {
    events_ = XOpenDisplay(nullptr);
    reader_ = XOpenDisplay(nullptr);
    if (!events_ || !reader_) Die("no X server (is DISPLAY set?)");
    int error = 0;
    if (!XDamageQueryExtension(events_, &damageEvent_, &error)) Die("the X server has no DAMAGE extension");
    root_ = DefaultRootWindow(events_);
    XSelectInput(events_, root_, SubstructureNotifyMask);
    XSync(events_, False);
    checker_ = std::thread([this] { CheckLoop(); });
  }

  ~Watcher() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      quit_ = true;
    }
    wake_.notify_all();
    checker_.join();
    XCloseDisplay(reader_);
    XCloseDisplay(events_);
  }

  // Forgets the windows and events of the run before.
  void Reset(const Pixels& expected) {
    XSync(events_, True);
    std::lock_guard<std::mutex> guard(lock_);
    expected_ = expected;
    windows_.clear();
    lastChange_ = 0;
    asked_ = false;
    foundAt_ = 0;
  }

  // Waits for `expected` next, in the windows already known: a window
  // that changes its picture.
  void Expect(const Pixels& expected) {
    std::lock_guard<std::mutex> guard(lock_);
    expected_ = expected;
    lastChange_ = 0;
    asked_ = false;
    foundAt_ = 0;
  }

  // Waits until a new top-level window shows the expected picture; its
  // time, or 0 when `child` ended first or the limit passed.
  double WaitForPicture(pid_t child, double limit) {
    const int fd = ConnectionNumber(events_);
    for (;;) {
      while (XPending(events_)) {
        XEvent ev;
        XNextEvent(events_, &ev);
        const double t = Now();
        if (ev.type == CreateNotify && ev.xcreatewindow.parent == root_) {
          // Reported on every change of its contents from now on, each one
          // as it happens: a level that reports only a region becoming
          // non-empty loses a change that comes before the region was
          // emptied again.
          XDamageCreate(events_, ev.xcreatewindow.window, XDamageReportRawRectangles);
          XFlush(events_);
          Track(ev.xcreatewindow.window);
        } else if (ev.type == damageEvent_ + XDamageNotify) {
          Ask(reinterpret_cast<const XDamageNotifyEvent*>(&ev)->drawable, t);
        }
      }
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (foundAt_ > 0) return foundAt_;
      }
      if (Now() > limit) return 0;
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        std::fprintf(stderr, "window_probe: the program ended before its picture was shown\n");
        ended_ = true;
        endStatus_ = status;
        return 0;
      }
      pollfd p = {fd, POLLIN, 0};
      poll(&p, 1, 2);
    }
  }

  bool Ended(int& status) const {
    status = endStatus_;
    return ended_;
  }

  // How each window known differs from the picture expected, in words, for
  // a picture that was not shown.
  std::string Differences() {
    std::lock_guard<std::mutex> guard(lock_);
    std::string words;
    for (Window w : windows_) {
      std::string first;
      const long n = Differing(reader_, w, expected_, true, first);
      char id[32];
      std::snprintf(id, sizeof id, "%lx", w);
      words += std::string("; window ") + id + ": " +
               (n < 0 ? "not readable" : std::to_string(n) + " pixels differ" + (n ? ", the first at " + first : ""));
    }
    return words;
  }

 private:
  void Track(Window w) {
    std::lock_guard<std::mutex> guard(lock_);
    if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) windows_.push_back(w);
  }

  // Only a change of contents starts a check, so that no read-back competes
  // with the program for the server before its picture is there.
  void Ask(Window w, double t) {
    if (std::getenv("PROBE_DEBUG")) std::fprintf(stderr, "damage %lx at %.6f\n", w, t);
    std::lock_guard<std::mutex> guard(lock_);
    if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) windows_.push_back(w);
    lastChange_ = t;
    asked_ = true;
    wake_.notify_all();
  }

  void CheckLoop() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      wake_.wait(guard, [this] { return quit_ || asked_; });
      if (quit_) return;
      asked_ = false;
      const std::vector<Window> windows = windows_;
      const Pixels expected = expected_;
      guard.unlock();
      bool found = false;
      for (Window w : windows) found = found || Shows(reader_, w, expected);
      guard.lock();
      // A change stamped while the window was being read may be the one
      // that completed it: the latest stamp is the safe side.
      if (std::getenv("PROBE_DEBUG")) std::fprintf(stderr, "check %d at %.6f\n", found, Now());
      if (found && foundAt_ == 0) foundAt_ = lastChange_;
    }
  }

  Display* events_ = nullptr;
  Display* reader_ = nullptr;
  Window root_ = 0;
  int damageEvent_ = 0;
  std::thread checker_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool quit_ = false;
  bool asked_ = false;
  std::vector<Window> windows_;
  Pixels expected_;
  double lastChange_ = 0;
  double foundAt_ = 0;
  bool ended_ = false;
  int endStatus_ = 0;
};

// The requests in what a client sends to an X server, read as it passes:
// the connection's setup, then requests of 4-byte units, their length in
// the header (or, when that is 0, in the next 4 bytes, with BIG-REQUESTS).
// Counts the requests to extensions (major opcodes from 128 on): a client
// that makes none uses no shared memory (MIT-SHM), so every byte it sends
// goes through the socket.
class RequestReader {
 public:
  void Take(const uint8_t* p, size_t n) {
    while (n > 0) {
      if (skip_ > 0) {
        const size_t k = std::min(skip_, n);
        skip_ -= k, p += k, n -= k;
        continue;
      }
      head_.push_back(*p++), --n;
      if (!setupDone_) {
        if (head_.size() == 12) {
          big_ = head_[0] == 'B';
          skip_ = Padded(Get16(6)) + Padded(Get16(8));
          setupDone_ = true;
          head_.clear();
        }
        continue;
      }
      if (head_.size() < 4) continue;
      const size_t units = Get16(2);
      if (units == 0 && head_.size() < 8) continue;
      const size_t length = (units != 0 ? units : Get32(4)) * 4;
      if (head_[0] >= 128) ++extensions_;
      skip_ = length - std::min(length, head_.size());
      head_.clear();
    }
  }
  long Extensions() const { return extensions_; }

 private:
  static size_t Padded(size_t n) { return (n + 3) / 4 * 4; }
  size_t Get16(size_t at) const {
    return big_ ? (head_[at] << 8 | head_[at + 1]) : (head_[at + 1] << 8 | head_[at]);
  }
  size_t Get32(size_t at) const {
    return big_ ? (Get16(at) << 16 | Get16(at + 2)) : (Get16(at + 2) << 16 | Get16(at));
  }

  std::vector<uint8_t> head_;
  size_t skip_ = 0;
  bool setupDone_ = false;
  bool big_ = false;
  long extensions_ = 0;
};

// A proxy on the X socket that counts the bytes its clients send to the
// server, and their requests to extensions: it listens where display :N is
// looked for first (an abstract socket), for an N that no server uses, and
// passes every connection on to the server that DISPLAY names, byte for
// byte both ways.
class ByteProxy {
 public:
  ByteProxy() {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const size_t colon = display.find(':');
    if (colon == std::string::npos) Die("DISPLAY names no local server");
    server_ = std::atoi(display.c_str() + colon + 1);
    for (int number = 46000 + static_cast<int>(getpid() % 1000) * 3; listen_ < 0; ++number) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const auto [address, length] = Address(number);
      if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 8) == 0) {
        listen_ = fd;
        name_ = ":" + std::to_string(number);
      } else {
        close(fd);
      }
    }
    if (pipe2(stop_, O_CLOEXEC) != 0) Die("no pipe");
    relay_ = std::thread([this] { Relay(); });
  }

  ~ByteProxy() {
    [[maybe_unused]] const ssize_t n = write(stop_[1], "x", 1);
    relay_.join();
    for (int fd : {listen_, stop_[0], stop_[1]}) close(fd);
  }

  const std::string& Name() const { return name_; }

  // The requests to extensions so far, on every connection.
  long Extensions() const { return extensions_.load(); }

  // The bytes sent so far once nothing more has been sent for `quietMs`.
  uint64_t Settled(int quietMs = 200) {
    const double limit = Now() + StartLimitSeconds;
    while (Now() - last_.load() < quietMs / 1000.0 && Now() < limit) usleep(10000);
    return sent_.load();
  }

 private:
  static std::pair<sockaddr_un, socklen_t> Address(int number, bool abstract = true) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    path.copy(a.sun_path + (abstract ? 1 : 0), path.size());
    return {a, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size())};
  }

  int ConnectServer() const {
    for (bool abstract : {true, false}) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const auto [address, length] = Address(server_, abstract);
      if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
      close(fd);
    }
    return -1;
  }

  static bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
      const ssize_t w = write(fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }

  void Relay() {
    struct Pair {
      int client, server;
      RequestReader requests;
      long counted = 0;
    };
    std::vector<Pair> pairs;
    std::vector<char> buffer(1 << 16);
    for (;;) {
      std::vector<pollfd> fds = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      for (const Pair& p : pairs) {
        fds.push_back({p.client, POLLIN, 0});
        fds.push_back({p.server, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[1].revents) break;
      std::vector<bool> ended(pairs.size(), false);
      for (size_t i = 0; i < pairs.size(); ++i)
        for (int side = 0; side < 2 && !ended[i]; ++side) {
          if (!fds[2 + 2 * i + static_cast<size_t>(side)].revents) continue;
          const int from = side == 0 ? pairs[i].client : pairs[i].server;
          const int to = side == 0 ? pairs[i].server : pairs[i].client;
          const ssize_t n = read(from, buffer.data(), buffer.size());
          if (n <= 0 || !WriteAll(to, buffer.data(), static_cast<size_t>(n))) {
            ended[i] = true;
          } else if (side == 0) {
            Pair& p = pairs[i];
            p.requests.Take(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(n));
            extensions_ += p.requests.Extensions() - p.counted;
            p.counted = p.requests.Extensions();
            sent_ += static_cast<uint64_t>(n);
            last_ = Now();
          }
        }
      for (size_t i = pairs.size(); i-- > 0;)
        if (ended[i]) {
          close(pairs[i].client);
          close(pairs[i].server);
          pairs.erase(pairs.begin() + static_cast<long>(i));
        }
      if (fds[0].revents & POLLIN) {
        const int client = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = client >= 0 ? ConnectServer() : -1;
        if (server >= 0) {
          pairs.push_back({client, server, {}, 0});
        } else if (client >= 0) {
          close(client);
        }
      }
    }
    for (const Pair& p : pairs) close(p.client), close(p.server);
  }

  int server_ = 0;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  std::string name_;
  std::thread relay_;
  std::atomic<uint64_t> sent_{0};
  std::atomic<long> extensions_{0};
  std::atomic<double> last_{0};
};

struct Child {
  pid_t pid = -1;
  int in = -1;   // the write end of its standard input
  int out = -1;  // the read end of its standard output
};

// Starts `argv` on the display `display` (DISPLAY's own when empty).
Child Start(const std::vector<std::string>& argv, const std::string& display = "") {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) Die("no pipes");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e)
    if (display.empty() || std::strncmp(*e, "DISPLAY=", 8) != 0) variables.push_back(*e);
  if (!display.empty()) variables.push_back("DISPLAY=" + display);
  std::vector<char*> env;
  for (std::string& v : variables) env.push_back(v.data());
  env.push_back(nullptr);
  Child c;
  c.pid = fork();
  if (c.pid < 0) Die("no fork");
  if (c.pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  c.in = in[1];
  c.out = out[0];
  return c;
}

// Reads the child's output until it contains `text`.
void AwaitOutput(const Child& c, const std::string& text, double limit) {
  std::string seen;
  while (seen.find(text) == std::string::npos) {
    pollfd p = {c.out, POLLIN, 0};
    const int left = static_cast<int>((limit - Now()) * 1000);
    if (left <= 0 || poll(&p, 1, left) <= 0) Die("the menu did not appear");
    char buffer[512];
    const ssize_t n = read(c.out, buffer, sizeof buffer);
    if (n <= 0) Die("the program ended before its menu");
    seen.append(buffer, static_cast<size_t>(n));
  }
}

// Ends the child and returns its ru_maxrss in KiB, or -1.
long Finish(Child& c, Watcher& watch, bool byKey, int& exitCode) {
  int status = 0;
  rusage usage{};
  if (!watch.Ended(status)) {
    if (byKey) {
      [[maybe_unused]] const ssize_t n = write(c.in, "k", 1);
    } else {
      kill(c.pid, SIGTERM);
    }
    if (wait4(c.pid, &status, 0, &usage) != c.pid) Die("lost a child");
  } else {
    usage.ru_maxrss = -1;
  }
  close(c.in);
  close(c.out);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return usage.ru_maxrss;
}

long ReadHwmKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// The distinct shared objects that `pid` has mapped.
long SharedObjects(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> objects;
  std::string line;
  while (std::getline(maps, line)) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) objects.insert(path);
  }
  return static_cast<long>(objects.size());
}

struct Run {
  double ms = 0;
  long hwmKiB = 0;
  long maxrssKiB = 0;
  long objects = 0;
  uint64_t bytes = 0;     // sent to the server up to the picture, through a proxy
  long extensions = 0;    // and requests to extensions among them
};

// How a program asks for the answer after which it shows its picture:
// the program's menu and its first choice, the floor's prompt and Enter.
struct Dialogue {
  std::string prompt, answer;
};
const Dialogue Menu = {"Central     4\n", "1\n"};
const Dialogue FloorPrompt = {"ready\n", "\n"};

// A program asked for its picture through its dialogue; with a proxy, on
// the proxy's display.
Run RunProgram(const std::vector<std::string>& argv, Watcher& watch, const Pixels& expected,
               ByteProxy* proxy = nullptr, const Dialogue& dialogue = Menu) {
  watch.Reset(expected);
  const uint64_t before = proxy ? proxy->Settled() : 0;
  const long extensionsBefore = proxy ? proxy->Extensions() : 0;
  Child c = Start(argv, proxy ? proxy->Name() : "");
  AwaitOutput(c, dialogue.prompt, Now() + StartLimitSeconds);
  usleep(ThinkMicroseconds);
  const double begin = [&] {
    const auto n = static_cast<ssize_t>(dialogue.answer.size());
    if (write(c.in, dialogue.answer.data(), dialogue.answer.size()) != n) Die("the answer could not be written");
    return Now();
  }();
  const double shown = watch.WaitForPicture(c.pid, Now() + StartLimitSeconds);
  Run run;
  run.hwmKiB = ReadHwmKiB(c.pid);
  run.objects = SharedObjects(c.pid);
  if (proxy && shown > 0) {
    run.bytes = proxy->Settled() - before;
    run.extensions = proxy->Extensions() - extensionsBefore;
  }
  int code = 0;
  run.maxrssKiB = Finish(c, watch, true, code);
  if (shown == 0) Die("the program's picture was not shown");
  if (code != 0) Die("the program ended with " + std::to_string(code));
  run.ms = (shown - begin) * 1000;
  return run;
}

// A program that shows its picture (or a white frame) as soon as it
// starts; a key on its standard input ends it, or SIGTERM.
Run RunFrame(const std::vector<std::string>& argv, Watcher& watch, const Pixels& expected, bool byKey,
             ByteProxy* proxy = nullptr) {
  watch.Reset(expected);
  const uint64_t before = proxy ? proxy->Settled() : 0;
  const long extensionsBefore = proxy ? proxy->Extensions() : 0;
  const double begin = Now();
  Child c = Start(argv, proxy ? proxy->Name() : "");
  const double shown = watch.WaitForPicture(c.pid, Now() + StartLimitSeconds);
  Run run;
  run.hwmKiB = ReadHwmKiB(c.pid);
  run.objects = SharedObjects(c.pid);
  if (proxy && shown > 0) {
    run.bytes = proxy->Settled() - before;
    run.extensions = proxy->Extensions() - extensionsBefore;
  }
  int code = 0;
  run.maxrssKiB = Finish(c, watch, byKey, code);
  if (shown == 0) Die(argv[0] + ": its picture was not shown");
  if (code != 0 && code != 128 + SIGTERM) Die(argv[0] + " ended with " + std::to_string(code));
  run.ms = (shown - begin) * 1000;
  return run;
}

// Exploring: a session of `argv`, started showing path[0], then moved on
// to each later picture of `path` by the right arrow key on its standard
// input, as a terminal sends it; the time of each move from the key's
// write to the new picture complete on the server, and with a proxy the
// bytes that each move sent (after those of the first picture, in
// `first`).
struct Moves {
  std::vector<double> ms, bytes;
  double first = 0;
};

void Explore(const std::vector<std::string>& argv, Watcher& watch, const std::vector<Drawn>& path, int moves,
             Moves& into, ByteProxy* proxy = nullptr, const Dialogue* dialogue = nullptr) {
  if (moves >= static_cast<int>(path.size())) Die("more moves than pictures");
  watch.Reset(path[0].pixels);
  uint64_t before = proxy ? proxy->Settled() : 0;
  Child c = Start(argv, proxy ? proxy->Name() : "");
  if (dialogue) {
    AwaitOutput(c, dialogue->prompt, Now() + StartLimitSeconds);
    usleep(ThinkMicroseconds);
    const auto n = static_cast<ssize_t>(dialogue->answer.size());
    if (write(c.in, dialogue->answer.data(), dialogue->answer.size()) != n) Die("the answer could not be written");
  }
  if (watch.WaitForPicture(c.pid, Now() + StartLimitSeconds) == 0)
    Die(argv[0] + ": the explored picture was not shown");
  if (proxy) {
    const uint64_t now = proxy->Settled();
    into.first = static_cast<double>(now - before);
    before = now;
  }
  for (int i = 1; i <= moves; ++i) {
    watch.Expect(path[static_cast<size_t>(i)].pixels);
    const double begin = Now();
    if (write(c.in, "\x1b[C", 3) != 3) Die("the key could not be written");
    const double shown = watch.WaitForPicture(c.pid, Now() + StartLimitSeconds);
    if (shown == 0)
      Die(argv[0] + ": the picture of move " + std::to_string(i) + " was not shown" + watch.Differences());
    into.ms.push_back((shown - begin) * 1000);
    if (proxy) {
      const uint64_t now = proxy->Settled();
      into.bytes.push_back(static_cast<double>(now - before));
      before = now;
    }
  }
  int code = 0;
  if (write(c.in, "q", 1) != 1) Die("the end could not be written");
  Finish(c, watch, true, code);
  if (code != 0) Die(argv[0] + ": exploring ended with " + std::to_string(code));
}

// CPU time of the whole process (every thread), from /proc: utime + stime
// in clock ticks, and the finer sum of the threads' run times.
struct Cpu {
  double statMs = 0;
  double runMs = 0;
};

Cpu ReadCpu(pid_t pid) {
  Cpu cpu;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command's closing parenthesis, from field 3 on.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int k = 3; k <= 15 && rest >> field; ++k) {
    if (k == 14) utime = std::stol(field);
    if (k == 15) stime = std::stol(field);
  }
  cpu.statMs = static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream s(task.path() / "schedstat");
    double ns = 0;
    if (s >> ns) cpu.runMs += ns / 1e6;
  }
  return cpu;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Series {
  const char* name;
  std::vector<double> ms, hwm, maxrss, objects;
  void Add(const Run& r) {
    ms.push_back(r.ms);
    hwm.push_back(static_cast<double>(r.hwmKiB));
    maxrss.push_back(static_cast<double>(r.maxrssKiB));
    objects.push_back(static_cast<double>(r.objects));
  }
};

}  // namespace

// The bytes of a series of moves: the largest and the median.
void PrintBytes(const char* name, const Moves& m) {
  std::printf("%s_first %.0f\n%s_move_max %.0f\n%s_move_median %.0f\n", name, m.first, name,
              *std::max_element(m.bytes.begin(), m.bytes.end()), name, Median(m.bytes));
}

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: window_probe PROJECTIONS FLOOR_XDRAW FLOOR_XLIB MINIMAL_SDL RUNS WAIT_SECONDS\n");
    return 2;
  }
  const std::string projections = argv[1], floor = argv[2], imageFloor = argv[3], minimal = argv[4];
  const int runs = std::max(1, std::atoi(argv[5]));
  const int waitSeconds = std::max(1, std::atoi(argv[6]));
  signal(SIGPIPE, SIG_IGN);
  XSetErrorHandler(IgnoreXError);

  // The pictures: the menu's first choice, and exploring's central view
  // from (150, 150, 120) and after each move to the right, 10 along x.
  const Drawn picture = ProgramPicture(PictureCases[0], "projections");
  std::vector<Drawn> path;
  for (int i = 0; i <= std::max(2 * runs, SessionMoves); ++i) {
    const int x = 150 + 10 * i;
    path.push_back(ProgramPicture({"Centre", 4, {static_cast<Real>(x), 150, 120}, ""},
                                  "projections: central (" + std::to_string(x) + ", 150, 120)"));
  }
  const Pixels white(static_cast<size_t>(Width) * Height, 1);
  char folder[] = "/tmp/window_probe.XXXXXX";
  if (!mkdtemp(folder)) Die("no temporary folder");
  const std::string menuFile = std::string(folder) + "/menu", exploreFile = std::string(folder) + "/explore";
  WriteFloorPictures(menuFile, {&picture});
  std::vector<const Drawn*> steps;
  for (const Drawn& d : path) steps.push_back(&d);
  WriteFloorPictures(exploreFile, steps);

  Watcher watch;
  const std::vector<std::string> direct = {projections}, sdl = {projections, "--display", "sdl"};
  const std::vector<std::string> floorMenu = {floor, menuFile}, floorExplore = {floor, exploreFile};
  const std::vector<std::string> image = {imageFloor}, usual = {minimal};
  const std::vector<std::string> explore = {"--explore", "--centre", "150,150,120"};
  std::vector<std::string> directExplore = direct, sdlExplore = sdl;
  directExplore.insert(directExplore.end(), explore.begin(), explore.end());
  sdlExplore.insert(sdlExplore.end(), explore.begin(), explore.end());

  auto all = [&](ByteProxy* proxy = nullptr) {
    return std::vector<Run>{RunProgram(direct, watch, picture.pixels, proxy),
                            RunProgram(floorMenu, watch, picture.pixels, proxy, FloorPrompt),
                            RunFrame(image, watch, white, false, proxy), RunProgram(sdl, watch, picture.pixels, proxy),
                            RunFrame(usual, watch, white, false, proxy)};
  };
  all();
  Series series[5] = {{"program", {}, {}, {}, {}}, {"floor", {}, {}, {}, {}}, {"image_floor", {}, {}, {}, {}},
                      {"sdl", {}, {}, {}, {}}, {"minimal", {}, {}, {}, {}}};
  for (int i = 1; i <= runs; ++i) {
    const std::vector<Run> r = all();
    std::printf("run %d", i);
    for (size_t k = 0; k < r.size(); ++k) {
      series[k].Add(r[k]);
      std::printf(" %s_ms %.2f %s_hwm_kib %ld", series[k].name, r[k].ms, series[k].name, r[k].hwmKiB);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  for (const Series& s : series)
    std::printf("%s_ms %.2f\n%s_hwm_kib %.0f\n%s_maxrss_kib %.0f\n%s_objects %.0f\n", s.name, Median(s.ms), s.name,
                Median(s.hwm), s.name, Median(s.maxrss), s.name, Median(s.objects));
  // Each against the fair floor, and the program against the image floor too.
  const double floorMs = Median(series[1].ms), floorHwm = Median(series[1].hwm);
  for (int k : {0, 2, 3})
    std::printf("%s_ms_ratio %.3f\n%s_hwm_ratio %.3f\n", series[k].name, Median(series[k].ms) / floorMs,
                series[k].name, Median(series[k].hwm) / floorHwm);
  std::printf("program_image_ms_ratio %.3f\nprogram_image_hwm_ratio %.3f\n",
              Median(series[0].ms) / Median(series[2].ms), Median(series[0].hwm) / Median(series[2].hwm));
  // The spread of the peak size from run to run, as a share of its median.
  for (const Series& s : {series[0], series[1]}) {
    const auto [low, high] = std::minmax_element(s.hwm.begin(), s.hwm.end());
    std::printf("%s_hwm_spread %.3f\n", s.name, (*high - *low) / Median(s.hwm));
  }

  // A key to the moved picture while exploring: rounds of one session of
  // each, the program's two windows and the fair floor in turn, the first
  // move of each session apart (the X11 window makes its second pixmap
  // then).
  Moves warm;
  Explore(directExplore, watch, path, 2, warm);
  Explore(floorExplore, watch, path, 2, warm, nullptr, &FloorPrompt);
  Moves program, floorMoves, sdlMoves, firsts;
  for (int i = 0; i < runs; ++i) {
    const std::pair<const std::vector<std::string>*, Moves*> sessions[] = {
        {&directExplore, &program}, {&floorExplore, &floorMoves}, {&sdlExplore, &sdlMoves}};
    for (const auto& [argv, into] : sessions) {
      Moves session;
      Explore(*argv, watch, path, SessionMoves, session, nullptr, argv == &floorExplore ? &FloorPrompt : nullptr);
      if (argv == &directExplore) firsts.ms.push_back(session.ms[0]);
      into->ms.insert(into->ms.end(), session.ms.begin(), session.ms.end());
    }
  }
  if (std::getenv("PROBE_DEBUG"))
    for (const Moves* m : {&program, &floorMoves}) {
      std::vector<double> v = m->ms;
      std::sort(v.begin(), v.end());
      std::fprintf(stderr, "%s's moves (ms):", m == &program ? "the program" : "the floor");
      for (double d : v) std::fprintf(stderr, " %.2f", d);
      std::fprintf(stderr, "\n");
    }
  std::printf("explore_ms %.2f\nexplore_floor_ms %.2f\nexplore_ms_ratio %.3f\n", Median(program.ms),
              Median(floorMoves.ms), Median(program.ms) / Median(floorMoves.ms));
  std::printf("explore_first_ms %.2f\nexplore_sdl_ms %.2f\n", Median(firsts.ms), Median(sdlMoves.ms));

  // The bytes to the server, through the proxy: the first picture from the
  // menu, and exploring's first picture and moves.
  {
    ByteProxy proxy;
    // (Not the SDL2 window: its pixels go through shared memory.)
    const Run r[] = {RunProgram(direct, watch, picture.pixels, &proxy),
                     RunProgram(floorMenu, watch, picture.pixels, &proxy, FloorPrompt),
                     RunFrame(image, watch, white, false, &proxy)};
    std::printf("program_bytes %llu\nprogram_extension_requests %ld\n", static_cast<unsigned long long>(r[0].bytes),
                r[0].extensions);
    std::printf("floor_bytes %llu\nfloor_extension_requests %ld\nimage_floor_bytes %llu\n",
                static_cast<unsigned long long>(r[1].bytes), r[1].extensions,
                static_cast<unsigned long long>(r[2].bytes));
    const long extensionsBefore = proxy.Extensions();
    Moves bytes, floorBytes;
    Explore(directExplore, watch, path, 2 * runs, bytes, &proxy);
    const long exploreExtensions = proxy.Extensions() - extensionsBefore;
    Explore(floorExplore, watch, path, 2 * runs, floorBytes, &proxy, &FloorPrompt);
    PrintBytes("explore_bytes", bytes);
    std::printf("explore_extension_requests %ld\n", exploreExtensions);
    PrintBytes("explore_floor_bytes", floorBytes);
  }
  std::remove(menuFile.c_str());
  std::remove(exploreFile.c_str());
  rmdir(folder);

  // The wait: the picture is up and nothing happens for WAIT_SECONDS.
  watch.Reset(picture.pixels);
  Child c = Start(direct);
  AwaitOutput(c, "Central     4\n", Now() + StartLimitSeconds);
  if (write(c.in, "1\n", 2) != 2) Die("the answer could not be written");
  if (watch.WaitForPicture(c.pid, Now() + StartLimitSeconds) == 0) Die("the program's picture was not shown");
  const Cpu before = ReadCpu(c.pid);
  const double since = Now();
  sleep(static_cast<unsigned>(waitSeconds));
  const Cpu after = ReadCpu(c.pid);
  const double waited = Now() - since;
  const long hwm = ReadHwmKiB(c.pid);
  int code = 0;
  const long peak = Finish(c, watch, true, code);
  if (code != 0) Die("the program ended with " + std::to_string(code));
  std::printf("wait_seconds %.1f\nwait_cpu_ms %.1f\nwait_run_ms %.3f\nwait_hwm_kib %ld\nwait_peak_kib %ld\n", waited,
              after.statMs - before.statMs, after.runMs - before.runMs, hwm, peak);
  return 0;
}
