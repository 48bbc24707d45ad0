/*
 * Runs programs under test against a private Xvfb server and turns what their windows show into
 * pictures that can be compared with a reference. Spawn, WaitExit and CleanEnvironment carry the
 * process work for the screen, for the xdotool key presses and for the reference pictures, which
 * come as PBM text from a helper program. VirtualScreen must have started before its window calls,
 * since they share its one X connection; a typical path is FindWindow, Type, then GrabWhenShowing.
 * FakeXServer plays the opposite part, a display that accepts connections but stays silent or
 * turns each client away.
 */
#include "tests/window_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cctype>
#include <cstddef>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/graph/graph.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Parses a plain PBM (P1): 1 is black ink in PBM, which the dump uses for
// the drawing colour, so it maps straight to our 1.
bool ParsePbm(const std::string& text, Picture& picture) {
  std::istringstream in(text);
  std::string magic;
  in >> magic >> picture.width >> picture.height;
  // A failed parse can leave the size already filled in, so a caller must drop the picture when
  // this returns false.
  if (magic != "P1" || !in || picture.width <= 0 || picture.height <= 0) return false;
  picture.pixels.clear();
  picture.pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  // Read by character, not by number: plain PBM may write its pixels without blanks between them,
  // so "0110" is four pixels.
  char c;
  while (picture.pixels.size() < picture.pixels.capacity() && in.get(c))
    if (c == '0' || c == '1') picture.pixels.push_back(static_cast<uint8_t>(c - '0'));
  return picture.pixels.size() == static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
}

// Reads all of `fd` until its writer closes it.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal during the read is no end of input; any other error ends the loop and what came so
    // far is returned.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// A program named without a folder is looked for along PATH, as a shell
// would; the child cannot search after the fork.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

// Xlib's default handler prints the error and exits the process. With this one a failed request
// only shows in the return value of the call that made it.
int ErrorHandler(::Display*, XErrorEvent*) { return 0; }

}  // namespace

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Difference::Describe() const {
  if (count == 0) return "the pictures agree";
  return std::to_string(count) + " pixels differ, the first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

Difference Compare(const Picture& expected, const Picture& actual) {
  Difference d;
  // Pictures of different sizes get one more than the expected picture's pixel count. That is
  // above any count the loop below can reach, and never 0, even for an empty expected picture.
  if (expected.width != actual.width || expected.height != actual.height) {
    d.count = static_cast<long>(expected.pixels.size()) + 1;
    return d;
  }
  // The count rises with every differing pixel, but x and y are taken only while it was still 0,
  // so they name the first one in row order.
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      if (expected.At(x, y) != actual.At(x, y) && d.count++ == 0) {
        d.x = x;
        d.y = y;
      }
  return d;
}

// An empty variable counts as unset here and in WindowDriverUnderTest. Both must read it alike, or
// the arguments and the expected driver would disagree.
std::vector<std::string> DisplayArguments() {
  const char* name = std::getenv("WINDOW_TEST_DISPLAY");
  if (!name || !*name) return {};
  return {"--display", name};
}

int16_t WindowDriverUnderTest() {
  const char* name = std::getenv("WINDOW_TEST_DISPLAY");
  return name && *name ? DriverNumber(name) : WindowDriver;
}

Picture MemoryPicture(const std::string& answers, int width, int height) {
  int pipeFds[2];
  Picture picture;
  if (::pipe(pipeFds) != 0) return picture;
  // The helper takes its answers as one argument with each line end spelled as a backslash and an
  // n, so an answer of 1 and Enter is passed as three characters.
  std::string escaped;
  for (char c : answers) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  const pid_t pid = Spawn({PICTURE_DUMP_BINARY, std::to_string(width), std::to_string(height), escaped},
                          CleanEnvironment({}), -1, pipeFds[1]);
  ::close(pipeFds[1]);
  // The parent's copy of the write end is closed by now, otherwise this read would never see the
  // end. Reading comes before waiting: a picture larger than the pipe's buffer would block the
  // child, and WaitExit would run out its time.
  const std::string text = ReadAll(pipeFds[0]);
  ::close(pipeFds[0]);
  if (WaitExit(pid, 30000) != 0 || !ParsePbm(text, picture)) picture = Picture{};
  return picture;
}

// Starts argv[0] with exactly the environment given and returns its process id, or -1 if the fork
// failed. A negative `in`, `out` or `err` means /dev/null, except that SameAsOutput sends errors
// wherever output goes. A program that cannot be executed shows only later, as exit code 127.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int in, int out,
            bool controllingTty, int fd3, int err) {
  const std::string program = FindProgram(argv[0]);
  // Everything that allocates is done before the fork, because another thread could hold the
  // heap's lock at that moment and the child would wait for it forever. The pointers borrow from
  // `argv`, `env` and `program`, which outlive the exec.
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args[0] = const_cast<char*>(program.c_str());
  args.push_back(nullptr);
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  vars.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // In the child: only async-signal-safe calls until exec.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before the prctl took effect, no death signal will come, so the changed
  // parent id is the only sign of it.
  if (::getppid() != parent) ::_exit(127);
  // Only a session leader without a terminal can take one, hence setsid first. `in` must then be
  // the terminal's descriptor.
  if (controllingTty) {
    ::setsid();
    ::ioctl(in, TIOCSCTTY, 0);
  }
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(in >= 0 ? in : null, 0);
  ::dup2(out >= 0 ? out : null, 1);
  ::dup2(err == SameAsOutput ? (out >= 0 ? out : null) : err >= 0 ? err : null, 2);
  // Descriptor 3 is the one extra channel a child can get; the closing loop below then starts at 4
  // to spare it.
  if (fd3 >= 0) ::dup2(fd3, 3);
  // Nothing else of ours, pipe ends above all, may stay open in the child.
  for (int fd = fd3 >= 0 ? 4 : 3; fd < 1024; ++fd) ::close(fd);
  ::signal(SIGPIPE, SIG_DFL);
  ::execve(args[0], args.data(), vars.data());
  ::_exit(127);
}

// Returns the exit code, or 128 plus the signal number, so a child ended by SIGKILL gives 137. -1
// means that time ran out or the child could not be waited for; after a timeout it still runs and
// still has to be reaped.
int WaitExit(pid_t pid, int timeoutMs) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    }
    if (r < 0 || MsSince(start) >= timeoutMs) return -1;
    SleepMs(5);
  }
}

std::vector<std::string> CleanEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  // The comparison includes the '=', so an extra "PATH=/x" replaces PATH but leaves a variable
  // such as PATHS alone. Entries of `extra` must have the form NAME=value.
  auto replaced = [&extra](const std::string& var) {
    for (const std::string& e : extra)
      if (var.compare(0, e.find('=') + 1, e, 0, e.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e) {
    const std::string var(*e);
    if (var.rfind("DISPLAY=", 0) == 0 || var.rfind("WAYLAND_DISPLAY=", 0) == 0 || var.rfind("SDL_", 0) == 0 ||
        var.rfind("XAUTHORITY=", 0) == 0 || replaced(var))
      continue;
    env.push_back(var);
  }
  // Added after the filter, so a DISPLAY that the caller passes survives although the inherited
  // one is dropped.
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

long CpuMilliseconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold blanks and parentheses; the fields after it
  // start behind the last ')'. utime and stime are fields 14 and 15.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // Skips the parenthesis and the blank after it, so the first field read is number 3, which is
  // where the loop starts counting.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = -1, stime = -1;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  if (utime < 0 || stime < 0) return -1;
  // Clock ticks to milliseconds: at 100 ticks a second, 12 user and 3 system ticks give 150.
  return (utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK);
}

VirtualScreen::~VirtualScreen() {
  // The connection goes first, while the server still lives; Xlib treats a lost server as fatal
  // and would end the test process.
  if (display_) XCloseDisplay(display_);
  // The check matters beyond tidiness: kill with 0 or -1 would signal a whole group of processes
  // instead of one server.
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    // SIGTERM lets Xvfb remove its lock file and socket; SIGKILL is only for a server that has not
    // gone after five seconds.
    if (WaitExit(server_, 5000) < 0) {
      ::kill(server_, SIGKILL);
      WaitExit(server_, 5000);
    }
  }
}

bool VirtualScreen::Start(int width, int height, int dpi, int depth, const std::vector<std::string>& extra) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    error_ = "no pipe";
    return false;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  // With -displayfd the server picks a free display number itself and writes it to descriptor 3,
  // so tests running side by side do not collide. -noreset keeps it from resetting when its last
  // client leaves, as happens between two programs under test.
  std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", screen,
                                   "-dpi", std::to_string(dpi)};
  argv.insert(argv.end(), extra.begin(), extra.end());
  server_ = Spawn(argv, CleanEnvironment({}), -1, -1, false, pipeFds[1]);
  ::close(pipeFds[1]);
  std::string number;
  const Clock::time_point start = Clock::now();
  // The number ends with a newline. If Xvfb cannot be executed, the child's exit closes the pipe,
  // the read gives 0 and `number` stays empty, so failure is noticed without waiting the full 15
  // seconds.
  while (MsSince(start) < 15000) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char c;
    if (::read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  ::close(pipeFds[0]);
  if (number.empty()) {
    error_ = "Xvfb did not report its display (is it installed?)";
    return false;
  }
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) {
    error_ = "cannot connect to Xvfb at " + name_;
    return false;
  }
  // A window that goes away between finding and reading it is no error of
  // ours; the calls just fail.
  XSetErrorHandler(ErrorHandler);
  return true;
}

std::string VirtualScreen::Title(Window w) const {
  char* name = nullptr;
  std::string title;
  if (XFetchName(display_, w, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

// Looks only at direct children of the root, so a window that a window manager had put inside a
// frame would not be found. Returns 0 if no visible window has the title in time; even a timeout
// of 0 gives one look.
Window VirtualScreen::FindWindow(const std::string& title, int timeoutMs) const {
  const Clock::time_point start = Clock::now();
  do {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && Title(children[i]) == title)
          found = children[i];
      }
      if (children) XFree(children);
    }
    if (found) return found;
    SleepMs(10);
  } while (MsSince(start) < timeoutMs);
  return 0;
}

bool VirtualScreen::Size(Window w, int& width, int& height) const {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display_, w, &a)) return false;
  width = a.width;
  height = a.height;
  return true;
}

Picture VirtualScreen::Grab(Window w) const {
  Picture picture;
  int width, height;
  if (!Size(w, width, height)) return picture;
  // Fails for a window that is hidden or partly off the screen. The picture is then returned
  // empty, with no size set.
  XImage* image = XGetImage(display_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The screen's own black and white, whatever its depth: pixel values on
  // a colour-mapped screen, colours of more than 8 bits on a deep one.
  const unsigned long white = WhitePixel(display_, DefaultScreen(display_));
  const unsigned long black = BlackPixel(display_, DefaultScreen(display_));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      // 2 stands for any other colour. The reference pictures hold only 0 and 1, so such a pixel
      // always counts as a difference.
      picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          p == white ? 1 : p == black ? 0 : 2;
    }
  XDestroyImage(image);
  return picture;
}

// Returns the last grab even when time runs out, so the caller can compare it again and report
// what differs.
Picture VirtualScreen::GrabWhenShowing(Window w, const Picture& expected, int timeoutMs) const {
  const Clock::time_point start = Clock::now();
  Picture grab;
  do {
    grab = Grab(w);
    if (Compare(expected, grab).count == 0) break;
    SleepMs(20);
  } while (MsSince(start) < timeoutMs);
  return grab;
}

bool VirtualScreen::Type(Window w, const std::string& keys) const {
  // Key names are separated by blanks, so "1 Return" presses two keys. They go to whichever window
  // has the focus, hence the focus change first, with --sync to wait until it has happened.
  std::vector<std::string> argv = {"xdotool", "windowfocus", "--sync", std::to_string(w), "key"};
  std::istringstream names(keys);
  std::string name;
  while (names >> name) argv.push_back(name);
  const pid_t pid = Spawn(argv, CleanEnvironment({"DISPLAY=" + name_}), -1, -1);
  return WaitExit(pid, 10000) == 0;
}

// Asks as a window manager's close button does: the program gets a message and decides itself what
// to do, whereas Destroy removes the window without asking.
void VirtualScreen::RequestClose(Window w) const {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events it selected. XSync then pushes it out of Xlib's buffer.
  XSendEvent(display_, w, False, NoEventMask, &event);
  XSync(display_, False);
}

void VirtualScreen::Destroy(Window w) const {
  XDestroyWindow(display_, w);
  XSync(display_, False);
}

void VirtualScreen::CoverAndUncover() const {
  const int screen = DefaultScreen(display_);
  XSetWindowAttributes a{};
  // Keeps a window manager from placing or framing the cover, which has to fill the screen
  // exactly.
  a.override_redirect = True;
  a.background_pixel = WhitePixel(display_, screen);
  const Window cover =
      XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(DisplayWidth(display_, screen)),
                    static_cast<unsigned>(DisplayHeight(display_, screen)), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(display_, cover);
  XSync(display_, False);
  SleepMs(100);
  // Taking the cover away makes the server send Expose events to the windows under it, which is
  // what makes them repaint.
  XDestroyWindow(display_, cover);
  XSync(display_, False);
}

FakeXServer::~FakeXServer() {
  if (thread_.joinable()) {
    // The thread sleeps in poll without a time limit, and this byte wakes it. The descriptors are
    // closed only after the join, since Refuse uses them until it returns.
    [[maybe_unused]] const ssize_t n = ::write(stop_[1], "q", 1);
    thread_.join();
  }
  for (int fd : {socket_, stop_[0], stop_[1]})
    if (fd >= 0) ::close(fd);
}

bool FakeXServer::Listen() {
  // Display numbers far above any real server's, tried until one is free.
  const int first = 47000 + static_cast<int>(::getpid() % 1000) * 7;
  // Process 12345 starts at 47000 + 345 * 7 = 49415 and tries up to 49464, so tests running
  // together mostly start at different numbers.
  for (int number = first; number < first + 50; ++number) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // A leading NUL makes it an abstract name.
    path.copy(address.sun_path + 1, path.size());
    // An abstract name is compared over its whole given length, so the length must stop right
    // after the path; counting the unused zero bytes would make it another name that no client
    // asks for.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 16) == 0) {
      socket_ = fd;
      name_ = ":" + std::to_string(number);
      return true;
    }
    ::close(fd);
  }
  return false;
}

// Connections wait in the socket's backlog: the client's connect succeeds
// and its setup request is never read.
bool FakeXServer::StartMute() { return Listen(); }

bool FakeXServer::StartRefusing(const std::string& reason) {
  // Set before the thread starts, because Refuse reads it without a lock.
  reason_ = reason;
  if (!Listen() || ::pipe(stop_) != 0) return false;
  thread_ = std::thread(&FakeXServer::Refuse, this);
  return true;
}

void FakeXServer::Refuse() {
  for (;;) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    // Checked before accepting, so a stop wins over clients still waiting.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = ::accept(socket_, nullptr, nullptr);
    if (client < 0) continue;
    // The setup request's first byte says the client's byte order.
    char request[512];
    const ssize_t got = ::read(client, request, sizeof request);
    const bool big = got > 0 && request[0] == 'B';
    // The protocol counts in units of 4 bytes: a reason of 10 characters is padded to 12, which is
    // sent as 3 units.
    const size_t padded = (reason_.size() + 3) / 4 * 4;
    auto put16 = [big](std::string& out, unsigned v) {
      const char lo = static_cast<char>(v & 0xFF), hi = static_cast<char>(v >> 8);
      out += big ? hi : lo;
      out += big ? lo : hi;
    };
    // Failed, the reason's length, protocol 11.0, the length of what follows in 4-byte units.
    std::string reply(1, '\0');
    // The length has a single byte in the reply, so the reason may have at most 255 characters.
    reply += static_cast<char>(reason_.size());
    put16(reply, 11);
    put16(reply, 0);
    put16(reply, static_cast<unsigned>(padded / 4));
    reply += reason_;
    reply.append(padded - reason_.size(), '\0');
    [[maybe_unused]] const ssize_t n = ::write(client, reply.data(), reply.size());
    ::close(client);
  }
}

void VirtualScreen::Resize(Window w, int width, int height) const {
  // Moved to the corner too: only a window wholly on the screen can be read.
  XMoveResizeWindow(display_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Once this returns the server has handled the request, but the program may not have redrawn
  // yet; GrabWhenShowing waits for that.
  XSync(display_, False);
}
