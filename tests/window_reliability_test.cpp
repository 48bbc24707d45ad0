// Window systems that are odd, mute or hostile, on whichever window driver
// the suite runs: screens of odd depths and sizes, a server that never
// answers, one that refuses the connection, a display name that names no
// screen, a window destroyed by another program, SDL_VIDEODRIVER naming a
// driver that shows nothing. Every failure is one line in the program's own
// words, with exit code 1, and no library's line beside it.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graph/graph.h"
#include "tests/window_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

bool OnSdl() { return WindowDriverUnderTest() == DriverNumber("sdl"); }

// Reads what is left in `fd` until its writer closes it.
std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Lines that a library prints on its own; none may reach the user.
void ExpectNoLibraryLines(const std::string& err) {
  for (const char* stray : {"X Error", "Xlib", "XDG_RUNTIME_DIR", "No protocol specified", "Major opcode", "xcb"})
    EXPECT_EQ(std::string::npos, err.find(stray)) << "a library's own words: " << err;
}

// The program with `env` and its standard error kept apart; standard
// input a pipe that carries the first answer and then stays open.
class ProgramRun {
 public:
  explicit ProgramRun(const std::vector<std::string>& env, const std::string& answers = "1\n") {
    int in[2], err[2];
    if (::pipe(in) != 0 || ::pipe(err) != 0) return;
    std::vector<std::string> argv = {PROJECTIONS_BINARY};
    const std::vector<std::string> display = DisplayArguments();
    argv.insert(argv.end(), display.begin(), display.end());
    pid_ = Spawn(argv, CleanEnvironment(env), in[0], -1, false, -1, err[1]);
    ::close(in[0]);
    ::close(err[1]);
    input_ = in[1];
    error_ = err[0];
    [[maybe_unused]] const ssize_t n = ::write(input_, answers.data(), answers.size());
  }
  ~ProgramRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      WaitExit(pid_, 5000);
    }
    for (int fd : {input_, error_})
      if (fd >= 0) ::close(fd);
  }
  // The exit code, or -1 while it still runs after `ms`.
  int Exit(int ms) {
    const int code = WaitExit(pid_, ms);
    if (code >= 0) pid_ = -1;
    return code;
  }
  std::string Errors() {
    const std::string text = Drain(error_);
    ::close(error_);
    error_ = -1;
    return text;
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int error_ = -1;
};

// --- Screens of odd depths and sizes ------------------------------------------

struct ScreenCase {
  const char* name;
  int depth, width, height;
  bool sdlDraws;  // SDL's window surfaces have no format for some depths
  int windowWidth, windowHeight;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << " x " << c.height << " x " << c.depth; }

class OddScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(OddScreen, ThePictureFitsTheScreenOrTheRealCauseIsNamed) {
  const ScreenCase& c = GetParam();
  VirtualScreen screen;
  ASSERT_TRUE(screen.Start(c.width, c.height, 96, c.depth)) << screen.Error();
  ProgramRun run({"DISPLAY=" + screen.Name()});
  if (OnSdl() && !c.sdlDraws) {
    EXPECT_EQ(1, run.Exit(10000));
    const std::string err = run.Errors();
    EXPECT_EQ("Graphics error: the X screen at DISPLAY=" + screen.Name() + " is " + std::to_string(c.depth) +
                  " bits deep, which SDL cannot draw on",
              err.substr(0, err.find(" (")))
        << err;
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    return;
  }
  const Window w = screen.FindWindow("projections", 10000);
  ASSERT_NE(0u, w) << run.Errors();
  int width = 0, height = 0;
  ASSERT_TRUE(screen.Size(w, width, height));
  EXPECT_EQ(c.windowWidth, width);
  EXPECT_EQ(c.windowHeight, height);
  // The views are fitted to the smaller screen, not cut from a larger one.
  const Picture expected = MemoryPicture("1\n", c.windowWidth, c.windowHeight);
  ASSERT_EQ(c.windowWidth, expected.width);
  const Picture shown = screen.GrabWhenShowing(w, expected, 5000);
  EXPECT_EQ(0, Compare(expected, shown).count) << Compare(expected, shown).Describe();
  ASSERT_TRUE(screen.Type(w, "space"));
  EXPECT_EQ(0, run.Exit(10000));
  ExpectNoLibraryLines(run.Errors());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, OddScreen,
    testing::Values(ScreenCase{"EightBitsColourMapped", 8, 1024, 768, false, 640, 480},
                    ScreenCase{"FifteenBits", 15, 1024, 768, true, 640, 480},
                    ScreenCase{"SixteenBits", 16, 1024, 768, true, 640, 480},
                    ScreenCase{"ThirtyBits", 30, 1024, 768, false, 640, 480},
                    ScreenCase{"SmallerThanThePicture", 24, 400, 300, true, 400, 300},
                    ScreenCase{"NarrowerThanThePicture", 24, 500, 768, true, 500, 480}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// --- Window systems that cannot be used ---------------------------------------

enum class Server { Absent, Mute, Running, Refusing };

constexpr char AuthorizationReason[] = "Authorization required, but no authorization protocol specified";

struct FailureCase {
  const char* name;
  Server server;
  const char* display;  // appended to the server's name; "" for its own
  std::vector<std::string> env;
  const char* words;  // the line's start, after "Graphics error: "; $ is DISPLAY's value
  int minimumMs;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class UnusableWindowSystem : public testing::TestWithParam<FailureCase> {};

TEST_P(UnusableWindowSystem, OneLineInTheProgramsWordsAndExitCode1) {
  const FailureCase& c = GetParam();
  VirtualScreen screen;
  FakeXServer fake;
  std::string name = ":31999";
  if (c.server == Server::Mute) {
    ASSERT_TRUE(fake.StartMute());
  }
  if (c.server == Server::Refusing) {
    ASSERT_TRUE(fake.StartRefusing(AuthorizationReason));
  }
  if (c.server == Server::Mute || c.server == Server::Refusing) name = fake.Name();
  if (c.server == Server::Running) {
    ASSERT_TRUE(screen.Start(800, 600, 96)) << screen.Error();
    name = screen.Name();
  }
  name += c.display;
  std::vector<std::string> env = c.env;
  env.push_back("DISPLAY=" + name);
  const Clock::time_point start = Clock::now();
  ProgramRun run(env);
  const int code = run.Exit(15000);
  const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  EXPECT_EQ(1, code);
  EXPECT_GE(ms, c.minimumMs);
  EXPECT_LT(ms, c.minimumMs + 3000);
  const std::string err = run.Errors();
  std::string words = c.words;
  if (const size_t at = words.find('$'); at != std::string::npos) words.replace(at, 1, name);
  EXPECT_EQ(0u, err.find("Graphics error: " + words)) << err;
  EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
  ExpectNoLibraryLines(err);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, UnusableWindowSystem,
    testing::Values(
        FailureCase{"MuteGivenUpAfterFiveSeconds", Server::Mute, "", {}, "the window system at DISPLAY=$ did not answer within 5 s", 5000},
        FailureCase{"NegativeScreen", Server::Running, ".-1", {}, "DISPLAY=$ names no X display", 0},
        FailureCase{"RefusedForWantOfACookie", Server::Refusing, "", {},
                    "the window system at DISPLAY=$ refused the connection: Authorization required, but no "
                    "authorization protocol specified\n", 0},
        FailureCase{"UnreachableBesideAWaylandWithoutItsFolder", Server::Absent, "",
                    {"WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR="}, "no window system could be reached (DISPLAY=$", 0}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A mute server under detection: the picture goes to the terminal once the
// window system has had its 5 s.
TEST(MuteWindowSystem, TheTerminalTakesThePictureWhereStandardOutputIsOne) {
  if (!DisplayArguments().empty()) GTEST_SKIP() << "a case of the program's own choice of display";
  FakeXServer mute;
  ASSERT_TRUE(mute.StartMute());
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(0, ::grantpt(master));
  ASSERT_EQ(0, ::unlockpt(master));
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const winsize size{50, 120, 0, 0};
  ASSERT_EQ(0, ::ioctl(master, TIOCSWINSZ, &size));
  const pid_t pid = Spawn({PROJECTIONS_BINARY}, CleanEnvironment({"DISPLAY=" + mute.Name(), "TERM=xterm"}),
                          terminal, terminal, true);
  ::close(terminal);
  ASSERT_EQ(2, ::write(master, "1\n", 2));
  // Braille cells (U+2800 to U+28FF) start with E2 A0 to E2 A3.
  std::string seen;
  const Clock::time_point start = Clock::now();
  bool picture = false;
  while (!picture && Clock::now() - start < std::chrono::seconds(15)) {
    char buffer[4096];
    const int flags = ::fcntl(master, F_GETFL);
    ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) seen.append(buffer, static_cast<size_t>(n));
    for (size_t i = 0; !picture && i + 1 < seen.size(); ++i)
      picture = static_cast<unsigned char>(seen[i]) == 0xE2 && (static_cast<unsigned char>(seen[i + 1]) & 0xFC) == 0xA0;
    if (!picture) SleepMs(20);
  }
  const auto took = Clock::now() - start;
  EXPECT_TRUE(picture) << "no braille picture; the terminal showed:\n" << seen;
  EXPECT_GE(took, std::chrono::seconds(5));
  ASSERT_EQ(1, ::write(master, "q", 1));
  EXPECT_EQ(0, WaitExit(pid, 10000));
  ::kill(pid, SIGKILL);
  WaitExit(pid, 1000);
  ::close(master);
}

// --- Hostile programs and settings --------------------------------------------

TEST(HostileWindowSystem, AWindowDestroyedByAnotherProgramEndsWithItsOwnWords) {
  VirtualScreen screen;
  ASSERT_TRUE(screen.Start(1024, 768, 96)) << screen.Error();
  ProgramRun run({"DISPLAY=" + screen.Name()});
  const Window w = screen.FindWindow("projections", 10000);
  ASSERT_NE(0u, w);
  screen.GrabWhenShowing(w, MemoryPicture("1\n"), 5000);
  screen.Destroy(w);
  EXPECT_EQ(1, run.Exit(10000));
  const std::string err = run.Errors();
  EXPECT_EQ("Graphics error: the window was destroyed by another program\n", err);
}

class VideoDriverSetting : public testing::TestWithParam<const char*> {};

// SDL_VIDEODRIVER names drivers that draw nowhere one can see; the window
// system that DISPLAY names is the one that counts.
TEST_P(VideoDriverSetting, DoesNotHideTheWindow) {
  VirtualScreen screen;
  ASSERT_TRUE(screen.Start(1024, 768, 96)) << screen.Error();
  ProgramRun run({"DISPLAY=" + screen.Name(), std::string("SDL_VIDEODRIVER=") + GetParam()});
  const Window w = screen.FindWindow("projections", 10000);
  ASSERT_NE(0u, w) << run.Errors();
  const Picture expected = MemoryPicture("1\n");
  EXPECT_EQ(0, Compare(expected, screen.GrabWhenShowing(w, expected, 5000)).count);
  ASSERT_TRUE(screen.Type(w, "space"));
  EXPECT_EQ(0, run.Exit(10000));
}

INSTANTIATE_TEST_SUITE_P(Drivers, VideoDriverSetting, testing::Values("dummy", "offscreen", "evdev"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
