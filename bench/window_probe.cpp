// Start-up, waiting and memory of the window, against the floor of this
// stack and the usual SDL2 program.
//
//   window_probe PROJECTIONS FLOOR MINIMAL_SDL RUNS WAIT_SECONDS
//
// On the X server that DISPLAY names, runs in turn, RUNS times each after
// one unrecorded warm-up of each:
//   program  PROJECTIONS as it chooses its window (the direct X11 one)
//   floor    FLOOR, a C program on libX11 alone (bench/floor_xlib.c)
//   sdl      PROJECTIONS --display sdl
//   minimal  MINIMAL_SDL, written the usual way with a renderer
// and prints, for each:
//   - the time: for PROJECTIONS from writing the Enter of the menu answer
//     "1" on its standard input to its window showing the complete picture;
//     for FLOOR and MINIMAL_SDL from just before they are started to their
//     window showing its complete white frame;
//   - VmHWM, the peak resident size, read from /proc when the picture is
//     complete (the figure to compare: a child's ru_maxrss, also printed,
//     counts what the parent had when it forked);
//   - the number of distinct shared objects mapped then;
// then, exploring with PROJECTIONS on each window, the time from an arrow
// key written on its standard input to the moved picture complete (2 x RUNS
// moves each, the median); then, in one more run of PROJECTIONS, the CPU
// time it uses while it waits for the key, over WAIT_SECONDS, and its VmHWM
// before it ends.
// The output is lines of "name value" for bench/run.sh: medians over the
// runs, and the ratios of the medians to the floor's. PROBE_DEBUG=1 in the
// environment also prints every change and check on standard error.
//
// A window's picture counts as shown when the window's contents, read back
// from the server, equal the expected pixels exactly. The time taken is the
// moment this client received the damage event of the change that
// completed the picture, so the cost of reading the window back is never
// part of a figure: it runs on a second connection, in a thread of its own,
// while the first connection only receives and stamps events.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

#include "bench/whole_picture.h"
#include "platform/graph/graph.h"
#include "tests/support/testing.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr double StartLimitSeconds = 20.0;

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

Pixels ProgramPicture(const PictureCase& c = PictureCases[0]) {
  if (!StartPicture(Width, Height)) Die("the in-memory screen did not start");
  DrawWholePicture(c);
  Pixels p;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) p.push_back(static_cast<uint8_t>(GetPixel(x, y)));
  EndPicture();
  return p;
}

// Whether `window` shows exactly `expected`: white where it is 1, black
// where it is 0, read on the checker's own connection.
bool Shows(Display* dpy, Window window, const Pixels& expected) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, window, &a) || a.map_state != IsViewable || a.width != Width || a.height != Height)
    return false;
  XImage* image = XGetImage(dpy, window, 0, 0, Width, Height, AllPlanes, ZPixmap);
  if (!image) return false;
  bool same = true;
  for (int y = 0; y < Height && same; ++y)
    for (int x = 0; x < Width && same; ++x) {
      const unsigned long rgb = XGetPixel(image, x, y) & 0xFFFFFFul;
      const unsigned long want = expected[static_cast<size_t>(y) * Width + static_cast<size_t>(x)] ? 0xFFFFFFul : 0ul;
      same = rgb == want;
    }
  XDestroyImage(image);
  return same;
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
          // Reported on every change of its contents from now on.
          XDamageCreate(events_, ev.xcreatewindow.window, XDamageReportNonEmpty);
          XFlush(events_);
          Track(ev.xcreatewindow.window);
        } else if (ev.type == damageEvent_ + XDamageNotify) {
          const auto* d = reinterpret_cast<const XDamageNotifyEvent*>(&ev);
          XDamageSubtract(events_, d->damage, None, None);
          Ask(d->drawable, t);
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

struct Child {
  pid_t pid = -1;
  int in = -1;   // the write end of its standard input
  int out = -1;  // the read end of its standard output
};

Child Start(const std::vector<std::string>& argv) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) Die("no pipes");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Child c;
  c.pid = fork();
  if (c.pid < 0) Die("no fork");
  if (c.pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    execv(args[0], args.data());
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
};

Run RunProgram(const std::vector<std::string>& argv, Watcher& watch, const Pixels& expected) {
  watch.Reset(expected);
  Child c = Start(argv);
  AwaitOutput(c, "Central     4\n", Now() + StartLimitSeconds);
  const double begin = [&] {
    if (write(c.in, "1\n", 2) != 2) Die("the answer could not be written");
    return Now();
  }();
  const double shown = watch.WaitForPicture(c.pid, Now() + StartLimitSeconds);
  Run run;
  run.hwmKiB = ReadHwmKiB(c.pid);
  run.objects = SharedObjects(c.pid);
  int code = 0;
  run.maxrssKiB = Finish(c, watch, true, code);
  if (shown == 0) Die("the program's picture was not shown");
  if (code != 0) Die("the program ended with " + std::to_string(code));
  run.ms = (shown - begin) * 1000;
  return run;
}

// A program that shows a white frame as soon as it starts; SIGTERM ends it.
Run RunFrame(const char* program, Watcher& watch, const Pixels& white) {
  watch.Reset(white);
  const double begin = Now();
  Child c = Start({program});
  const double shown = watch.WaitForPicture(c.pid, Now() + StartLimitSeconds);
  Run run;
  run.hwmKiB = ReadHwmKiB(c.pid);
  run.objects = SharedObjects(c.pid);
  int code = 0;
  run.maxrssKiB = Finish(c, watch, false, code);
  if (shown == 0) Die(std::string(program) + ": its frame was not shown");
  if (code != 0 && code != 128 + SIGTERM) Die(std::string(program) + " ended with " + std::to_string(code));
  run.ms = (shown - begin) * 1000;
  return run;
}

// Exploring: the program started with the picture from one centre, then
// moved to the next and back by the arrow keys on its standard input, as a
// terminal sends them; the time of each from the key's write to the new
// picture complete on the server.
std::vector<double> ExploreRuns(std::vector<std::string> argv, Watcher& watch, int moves) {
  const Pixels from = ProgramPicture({"Centre", 4, {150, 150, 120}, ""});
  const Pixels to = ProgramPicture({"Moved", 4, {160, 150, 120}, ""});
  argv.insert(argv.end(), {"--explore", "--centre", "150,150,120"});
  watch.Reset(from);
  Child c = Start(argv);
  if (watch.WaitForPicture(c.pid, Now() + StartLimitSeconds) == 0) Die("the explored picture was not shown");
  std::vector<double> ms;
  for (int i = 1; i <= moves; ++i) {
    const bool right = i % 2 == 1;
    watch.Expect(right ? to : from);
    const double begin = Now();
    if (write(c.in, right ? "\x1b[C" : "\x1b[D", 3) != 3) Die("the key could not be written");
    const double shown = watch.WaitForPicture(c.pid, Now() + StartLimitSeconds);
    if (shown == 0) Die("the moved picture was not shown");
    ms.push_back((shown - begin) * 1000);
  }
  int code = 0;
  if (write(c.in, "q", 1) != 1) Die("the end could not be written");
  Finish(c, watch, true, code);
  if (code != 0) Die("exploring ended with " + std::to_string(code));
  return ms;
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

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: window_probe PROJECTIONS FLOOR MINIMAL_SDL RUNS WAIT_SECONDS\n");
    return 2;
  }
  const std::string projections = argv[1];
  const char* floor = argv[2];
  const char* minimal = argv[3];
  const int runs = std::max(1, std::atoi(argv[4]));
  const int waitSeconds = std::max(1, std::atoi(argv[5]));
  signal(SIGPIPE, SIG_IGN);
  XSetErrorHandler(IgnoreXError);

  const Pixels picture = ProgramPicture();
  const Pixels white(static_cast<size_t>(Width) * Height, 1);
  Watcher watch;
  const std::vector<std::string> direct = {projections}, sdl = {projections, "--display", "sdl"};

  RunProgram(direct, watch, picture);
  RunFrame(floor, watch, white);
  RunProgram(sdl, watch, picture);
  RunFrame(minimal, watch, white);
  Series series[4] = {{"program", {}, {}, {}, {}}, {"floor", {}, {}, {}, {}}, {"sdl", {}, {}, {}, {}}, {"minimal", {}, {}, {}, {}}};
  for (int i = 1; i <= runs; ++i) {
    const Run r[4] = {RunProgram(direct, watch, picture), RunFrame(floor, watch, white), RunProgram(sdl, watch, picture),
                      RunFrame(minimal, watch, white)};
    std::printf("run %d", i);
    for (int k = 0; k < 4; ++k) {
      series[k].Add(r[k]);
      std::printf(" %s_ms %.2f %s_hwm_kib %ld", series[k].name, r[k].ms, series[k].name, r[k].hwmKiB);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  for (const Series& s : series)
    std::printf("%s_ms %.2f\n%s_hwm_kib %.0f\n%s_maxrss_kib %.0f\n%s_objects %.0f\n", s.name, Median(s.ms), s.name,
                Median(s.hwm), s.name, Median(s.maxrss), s.name, Median(s.objects));
  const double floorMs = Median(series[1].ms), floorHwm = Median(series[1].hwm);
  std::printf("program_ms_ratio %.3f\nprogram_hwm_ratio %.3f\nsdl_ms_ratio %.3f\nsdl_hwm_ratio %.3f\n",
              Median(series[0].ms) / floorMs, Median(series[0].hwm) / floorHwm, Median(series[2].ms) / floorMs,
              Median(series[2].hwm) / floorHwm);
  // The spread of the peak size from run to run, as a share of its median.
  for (const Series& s : {series[0], series[1]}) {
    const auto [low, high] = std::minmax_element(s.hwm.begin(), s.hwm.end());
    std::printf("%s_hwm_spread %.3f\n", s.name, (*high - *low) / Median(s.hwm));
  }

  // The key to the new picture while exploring, on either window.
  std::printf("explore_ms %.2f\nexplore_sdl_ms %.2f\n", Median(ExploreRuns(direct, watch, 2 * runs)),
              Median(ExploreRuns(sdl, watch, 2 * runs)));

  // The wait: the picture is up and nothing happens for WAIT_SECONDS.
  watch.Reset(picture);
  Child c = Start(direct);
  AwaitOutput(c, "Central     4\n", Now() + StartLimitSeconds);
  if (write(c.in, "1\n", 2) != 2) Die("the answer could not be written");
  if (watch.WaitForPicture(c.pid, Now() + StartLimitSeconds) == 0) Die("the program's picture was not shown");
  const Cpu before = ReadCpu(c.pid);
  const double from = Now();
  sleep(static_cast<unsigned>(waitSeconds));
  const Cpu after = ReadCpu(c.pid);
  const double waited = Now() - from;
  const long hwm = ReadHwmKiB(c.pid);
  int code = 0;
  const long peak = Finish(c, watch, true, code);
  if (code != 0) Die("the program ended with " + std::to_string(code));
  std::printf("wait_seconds %.1f\nwait_cpu_ms %.1f\nwait_run_ms %.3f\nwait_hwm_kib %ld\nwait_peak_kib %ld\n", waited,
              after.statMs - before.statMs, after.runMs - before.runMs, hwm, peak);
  return 0;
}
