// The real program in a real window, each test on an Xvfb of its own: the
// window's title and size, every way the key wait ends with its exit code,
// the terminal's modes afterwards, the picture pixel for pixel against the
// in-memory one, its scaling, and the CPU that the wait costs.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graph/graph.h"
#include "tests/window_harness.h"

namespace {

// One Xvfb of 1024 x 768 at 96 dpi, and the program started on it.
class WindowRun : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_.Start(screenWidth_, screenHeight_, dpi_)) << screen_.Error(); }

  void TearDown() override {
    if (HasFailure() && output_ >= 0) {
      ::fcntl(output_, F_SETFL, O_NONBLOCK);
      std::string text;
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(output_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
      std::cerr << "The program wrote:\n" << text << "\n";
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      WaitExit(pid_, 5000);
    }
    for (int fd : {input_, terminal_, output_})
      if (fd >= 0) ::close(fd);
  }

  // The program with its standard input a pipe that carries `answers`, then
  // stays open (a terminal that is silent) or is closed (input ends).
  void LaunchWithPipe(const std::string& answers, bool closeInput, const std::vector<std::string>& env = {},
                      const std::vector<std::string>& args = {}) {
    int in[2], out[2];
    ASSERT_EQ(0, ::pipe(in));
    ASSERT_EQ(0, ::pipe(out));
    std::vector<std::string> vars = env;
    vars.push_back("DISPLAY=" + screen_.Name());
    std::vector<std::string> argv = Program();
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = Spawn(argv, CleanEnvironment(vars), in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    ASSERT_EQ(static_cast<ssize_t>(answers.size()), ::write(input_, answers.data(), answers.size()));
    if (closeInput) {
      ::close(input_);
      input_ = -1;
    }
  }

  // The program on a pseudo-terminal, as a user at a terminal runs it. We
  // keep the terminal's side open too, to read its modes after the end.
  void LaunchWithTerminal(const std::string& answers) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, ::grantpt(master));
    ASSERT_EQ(0, ::unlockpt(master));
    terminal_ = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal_, 0);
    input_ = master;
    pid_ = Spawn(Program(), CleanEnvironment({"DISPLAY=" + screen_.Name(), "TERM=xterm"}), terminal_, terminal_, true);
    ASSERT_EQ(static_cast<ssize_t>(answers.size()), ::write(master, answers.data(), answers.size()));
  }

  // The program, on the window driver under test.
  static std::vector<std::string> Program() {
    std::vector<std::string> argv = {PROJECTIONS_BINARY};
    const std::vector<std::string> display = DisplayArguments();
    argv.insert(argv.end(), display.begin(), display.end());
    return argv;
  }

  Window AwaitWindow() { return screen_.FindWindow("projections", 10000); }

  // The exit code, or -1 when the program is still running after the wait.
  int AwaitExit(int timeoutMs = 10000) {
    const int code = WaitExit(pid_, timeoutMs);
    if (code >= 0) pid_ = -1;
    return code;
  }

  bool StillRunning() {
    if (WaitExit(pid_, 0) < 0) return true;
    pid_ = -1;  // reaped: its number may belong to another process by now
    return false;
  }

  // Whether the terminal is in the mode of line input with echo.
  bool TerminalCooked() {
    termios modes{};
    return ::tcgetattr(terminal_, &modes) == 0 && (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
  }

  int screenWidth_ = 1024, screenHeight_ = 768, dpi_ = 96;
  VirtualScreen screen_;
  pid_t pid_ = -1;
  int input_ = -1;     // our end of the program's standard input
  int terminal_ = -1;  // the pseudo-terminal the program runs on
  int output_ = -1;
};

TEST_F(WindowRun, AWindowTitledProjectionsOf640x480AppearsAndAKeyInItEndsWithZero) {
  LaunchWithPipe("1\n", false);
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w) << "no window titled projections appeared";
  EXPECT_EQ("projections", screen_.Title(w));
  int width = 0, height = 0;
  ASSERT_TRUE(screen_.Size(w, width, height));
  EXPECT_EQ(640, width);
  EXPECT_EQ(480, height);
  ASSERT_TRUE(screen_.Type(w, "space"));
  EXPECT_EQ(0, AwaitExit());
}

TEST_F(WindowRun, TheEndOfTerminalInputLeavesTheWindowWaiting) {
  LaunchWithPipe("3\n", true);
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  SleepMs(500);
  EXPECT_TRUE(StillRunning());
  ASSERT_TRUE(screen_.Type(w, "Return"));
  EXPECT_EQ(0, AwaitExit());
}

TEST_F(WindowRun, ModifierKeysAloneDoNotEndTheWait) {
  LaunchWithPipe("2\n", false);
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  ASSERT_TRUE(screen_.Type(w, "ctrl shift alt"));
  SleepMs(300);
  EXPECT_TRUE(StillRunning());
  ASSERT_TRUE(screen_.Type(w, "a"));
  EXPECT_EQ(0, AwaitExit());
}

TEST_F(WindowRun, ClosingTheWindowEndsWithZero) {
  LaunchWithPipe("1\n", false);
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  screen_.RequestClose(w);
  EXPECT_EQ(0, AwaitExit());
}

TEST_F(WindowRun, CtrlCInTheWindowEndsWith255) {
  LaunchWithPipe("4\n10 20 30\n", false);
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  ASSERT_TRUE(screen_.Type(w, "ctrl+c"));
  EXPECT_EQ(255, AwaitExit());
}

TEST_F(WindowRun, AKeyTypedInTheTerminalEndsTheWaitWithoutEnter) {
  LaunchWithTerminal("1\n");
  ASSERT_NE(0u, AwaitWindow());
  SleepMs(200);
  ASSERT_EQ(1, ::write(input_, "x", 1));
  EXPECT_EQ(0, AwaitExit());
  EXPECT_TRUE(TerminalCooked());
}

TEST_F(WindowRun, CtrlCInTheTerminalEndsWith255AndRestoresIt) {
  LaunchWithTerminal("2\n");
  ASSERT_NE(0u, AwaitWindow());
  SleepMs(200);
  ASSERT_EQ(1, ::write(input_, "\x03", 1));
  EXPECT_EQ(255, AwaitExit());
  EXPECT_TRUE(TerminalCooked());
}

// The terminal is read without echo while the window waits; a key in the
// window ends the wait with that read still pending, and the terminal must
// not be left in that mode.
TEST_F(WindowRun, AKeyInTheWindowLeavesTheTerminalInLineModeWithEcho) {
  LaunchWithTerminal("3\n");
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  bool raw = false;
  for (int i = 0; i < 200 && !raw; ++i, SleepMs(10)) raw = !TerminalCooked();
  ASSERT_TRUE(raw) << "the terminal was never read key by key during the wait";
  ASSERT_TRUE(screen_.Type(w, "space"));
  EXPECT_EQ(0, AwaitExit());
  EXPECT_TRUE(TerminalCooked());
}

TEST_F(WindowRun, WaitingForTheKeyUsesNoCpu) {
  LaunchWithPipe("4\n100 -50 20\n", false);
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  const Picture expected = MemoryPicture("4\n100 -50 20\n");
  ASSERT_EQ(0, Compare(expected, screen_.GrabWhenShowing(w, expected, 5000)).count);
  SleepMs(200);
  const long before = CpuMilliseconds(pid_);
  SleepMs(2000);
  const long after = CpuMilliseconds(pid_);
  ASSERT_GE(before, 0);
  EXPECT_LT(after - before, 20) << "CPU ms used over 2 s of waiting";
  ASSERT_TRUE(screen_.Type(w, "space"));
  EXPECT_EQ(0, AwaitExit());
}

// Another window over it and gone again: the exposed window shows its
// picture again, whoever redraws it.
TEST_F(WindowRun, AnExposedWindowShowsThePictureAgain) {
  LaunchWithPipe("2\n", false);
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  const Picture expected = MemoryPicture("2\n");
  ASSERT_EQ(0, Compare(expected, screen_.GrabWhenShowing(w, expected, 5000)).count);
  screen_.CoverAndUncover();
  const Picture shown = screen_.GrabWhenShowing(w, expected, 5000);
  EXPECT_EQ(0, Compare(expected, shown).count) << Compare(expected, shown).Describe();
  ASSERT_TRUE(screen_.Type(w, "space"));
  EXPECT_EQ(0, AwaitExit());
}

TEST_F(WindowRun, InvertedTheWindowShowsDarkLinesOnALightGround) {
  Picture expected = MemoryPicture("4\n10 20 30\n");
  ASSERT_EQ(640, expected.width);
  for (uint8_t& p : expected.pixels) p = p ? 0 : 1;
  LaunchWithPipe("4\n10 20 30\n", false, {}, {"--invert"});
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  const Picture shown = screen_.GrabWhenShowing(w, expected, 5000);
  EXPECT_EQ(0, Compare(expected, shown).count) << Compare(expected, shown).Describe();
  ASSERT_TRUE(screen_.Type(w, "space"));
  EXPECT_EQ(0, AwaitExit());
}

// The views are drawn for the size asked for, not scaled from 640 x 480.
TEST_F(WindowRun, TheSizeAskedForIsTheWindowsSize) {
  const Picture expected = MemoryPicture("1\n", 500, 400);
  ASSERT_EQ(500, expected.width);
  LaunchWithPipe("1\n", false, {}, {"--size", "500x400"});
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  int width = 0, height = 0;
  ASSERT_TRUE(screen_.Size(w, width, height));
  EXPECT_EQ(500, width);
  EXPECT_EQ(400, height);
  const Picture shown = screen_.GrabWhenShowing(w, expected, 5000);
  EXPECT_EQ(0, Compare(expected, shown).count) << Compare(expected, shown).Describe();
  ASSERT_TRUE(screen_.Type(w, "space"));
  EXPECT_EQ(0, AwaitExit());
}

// --- The picture ------------------------------------------------------------

struct PictureCase {
  const char* name;
  const char* answers;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class WindowPicture : public WindowRun, public testing::WithParamInterface<PictureCase> {};

TEST_P(WindowPicture, TheWindowShowsTheInMemoryPicturePixelForPixel) {
  const Picture expected = MemoryPicture(GetParam().answers);
  ASSERT_EQ(640, expected.width) << "picture_dump gave no picture";
  LaunchWithPipe(GetParam().answers, false);
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  const Picture shown = screen_.GrabWhenShowing(w, expected, 5000);
  EXPECT_EQ(0, Compare(expected, shown).count) << Compare(expected, shown).Describe();
  ASSERT_TRUE(screen_.Type(w, "space"));
  EXPECT_EQ(0, AwaitExit());
}

INSTANTIATE_TEST_SUITE_P(EveryChoice, WindowPicture,
                         testing::Values(PictureCase{"Isometric", "1\n"}, PictureCase{"Cavalier", "2\n"},
                                         PictureCase{"Cabinet", "3\n"}, PictureCase{"Central", "4\n10 20 30\n"},
                                         PictureCase{"CentralWithNegativeZ", "4\n0 0 -30\n"}),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// The in-memory picture as a window of width x height should show it: each
// pixel `scale` times in both directions, centred on black.
Picture Enlarged(const Picture& p, int scale, int width, int height) {
  Picture out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0)};
  const int left = (width - p.width * scale) / 2, top = (height - p.height * scale) / 2;
  for (int y = 0; y < p.height * scale; ++y)
    for (int x = 0; x < p.width * scale; ++x)
      out.pixels[static_cast<size_t>(top + y) * static_cast<size_t>(width) + static_cast<size_t>(left + x)] =
          p.At(x / scale, y / scale);
  return out;
}

// At half size each window pixel stands for a 2 x 2 block and is lit when
// any pixel of the block is, so that no 1-pixel line is lost.
Picture Halved(const Picture& p, int width, int height) {
  Picture out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0)};
  const int left = (width - p.width / 2) / 2, top = (height - p.height / 2) / 2;
  for (int y = 0; y < p.height / 2; ++y)
    for (int x = 0; x < p.width / 2; ++x)
      out.pixels[static_cast<size_t>(top + y) * static_cast<size_t>(width) + static_cast<size_t>(left + x)] =
          p.At(2 * x, 2 * y) | p.At(2 * x + 1, 2 * y) | p.At(2 * x, 2 * y + 1) | p.At(2 * x + 1, 2 * y + 1);
  return out;
}

struct ResizeCase {
  const char* name;
  int width, height;
  int scale;  // 0: half size
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.width << " x " << c.height; }

class WindowResize : public WindowRun, public testing::WithParamInterface<ResizeCase> {
 protected:
  void SetUp() override {
    screenWidth_ = 1600;
    screenHeight_ = 1200;
    WindowRun::SetUp();
  }
};

TEST_P(WindowResize, ThePictureKeepsItsAspectCentredOnBlack) {
  const ResizeCase& c = GetParam();
  const Picture picture = MemoryPicture("1\n");
  ASSERT_EQ(640, picture.width);
  LaunchWithPipe("1\n", false);
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  screen_.GrabWhenShowing(w, picture, 5000);
  screen_.Resize(w, c.width, c.height);
  const Picture expected = c.scale > 0 ? Enlarged(picture, c.scale, c.width, c.height) : Halved(picture, c.width, c.height);
  const Picture shown = screen_.GrabWhenShowing(w, expected, 5000);
  EXPECT_EQ(0, Compare(expected, shown).count) << Compare(expected, shown).Describe();
  ASSERT_TRUE(screen_.Type(w, "space"));
  EXPECT_EQ(0, AwaitExit());
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowResize,
                         testing::Values(ResizeCase{"TwiceWithRoomLeftAndBelow", 1300, 1000, 2},
                                         ResizeCase{"OnceInATallerWindow", 700, 600, 1},
                                         ResizeCase{"OnceJustShortOfTwice", 1279, 959, 1},
                                         ResizeCase{"HalfSize", 320, 240, 0}, ResizeCase{"HalfSizeInATallWindow", 320, 400, 0}),
                         [](const testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

// --- Dense screens ------------------------------------------------------------

struct DensityCase {
  const char* name;
  int dpi, screenWidth, screenHeight;
  int scale;
};

void PrintTo(const DensityCase& c, std::ostream* os) { *os << c.dpi << " dpi"; }

class WindowDensity : public WindowRun, public testing::WithParamInterface<DensityCase> {
 protected:
  void SetUp() override {
    dpi_ = GetParam().dpi;
    screenWidth_ = GetParam().screenWidth;
    screenHeight_ = GetParam().screenHeight;
    WindowRun::SetUp();
  }
};

// SDL tells Xvfb's density only from the screen's size, not through RandR
// (whose outputs on Xvfb have no size), hence SDL_VIDEO_X11_XRANDR=0.
TEST_P(WindowDensity, TheWindowTakesTheLargestIntegerScaleThatTheDisplayHolds) {
  const DensityCase& c = GetParam();
  const Picture picture = MemoryPicture("2\n");
  ASSERT_EQ(640, picture.width);
  LaunchWithPipe("2\n", false, {"SDL_VIDEO_X11_XRANDR=0"});
  const Window w = AwaitWindow();
  ASSERT_NE(0u, w);
  int width = 0, height = 0;
  ASSERT_TRUE(screen_.Size(w, width, height));
  EXPECT_EQ(640 * c.scale, width);
  EXPECT_EQ(480 * c.scale, height);
  const Picture expected = Enlarged(picture, c.scale, 640 * c.scale, 480 * c.scale);
  const Picture shown = screen_.GrabWhenShowing(w, expected, 5000);
  EXPECT_EQ(0, Compare(expected, shown).count) << Compare(expected, shown).Describe();
  ASSERT_TRUE(screen_.Type(w, "space"));
  EXPECT_EQ(0, AwaitExit());
}

INSTANTIATE_TEST_SUITE_P(Densities, WindowDensity,
                         testing::Values(DensityCase{"Ordinary", 96, 1024, 768, 1},
                                         DensityCase{"HalfAgainAsDense", 150, 2600, 2000, 1},
                                         DensityCase{"TwiceAsDense", 192, 2600, 2000, 2},
                                         DensityCase{"ThriceAsDense", 288, 2600, 2000, 3},
                                         DensityCase{"ThriceAsDenseButTooSmallForThrice", 288, 1600, 1200, 2}),
                         [](const testing::TestParamInfo<DensityCase>& info) { return std::string(info.param.name); });

// --- No window system ---------------------------------------------------------

// A display that is named but not there fails at once, with a reason that
// names it, so that the terminal can take over.
TEST(WindowStart, ADisplayThatCannotBeReachedFailsQuicklyAndSaysWhich) {
  ::setenv("DISPLAY", ":31999", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  const auto start = std::chrono::steady_clock::now();
  int16_t driver = WindowDriverUnderTest(), mode = 0;
  InitGraph(driver, mode, "");
  const int16_t result = GraphResult();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(grNotDetected, result);
  EXPECT_EQ(0, GetMaxX());
  EXPECT_LT(elapsed, std::chrono::seconds(2));
  const std::string message = GraphErrorMsg(result);
  EXPECT_EQ(0u, message.find("Graphics error: ")) << message;
  EXPECT_NE(std::string::npos, message.find("DISPLAY=:31999")) << message;
}

// --- Exploring ----------------------------------------------------------------

// Waits until the window's title is `title`; the title it has then.
std::string AwaitTitle(const VirtualScreen& screen, Window w, const std::string& title, int timeoutMs = 5000) {
  std::string now = screen.Title(w);
  for (int waited = 0; now != title && waited < timeoutMs; waited += 20) {
    SleepMs(20);
    now = screen.Title(w);
  }
  return now;
}

// After each key the window shows the in-memory picture of the new view and
// centre, and its title names them.
TEST_F(WindowRun, ExploringEachKeyRedrawsTheWindowAndItsTitleFollows) {
  LaunchWithPipe("", false, {}, {"--explore", "--centre", "150,150,120"});
  const Window w = screen_.FindWindow("projections: central (150, 150, 120)", 10000);
  ASSERT_NE(0u, w) << "no window titled with the view and the centre";
  const struct {
    const char* key;  // xdotool's name
    const char* title;
    const char* answers;  // of the same picture from the dialogue
  } steps[] = {
      {"Right", "projections: central (160, 150, 120)", "4\n160 150 120\n"},
      {"Up", "projections: central (160, 160, 120)", "4\n160 160 120\n"},
      {"Next", "projections: central (160, 160, 110)", "4\n160 160 110\n"},
      {"1", "projections: isometric", "1\n"},
      {"4", "projections: central (160, 160, 110)", "4\n160 160 110\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.title);
    ASSERT_TRUE(screen_.Type(w, step.key));
    EXPECT_EQ(step.title, AwaitTitle(screen_, w, step.title));
    const Picture expected = MemoryPicture(step.answers);
    const Picture shown = screen_.GrabWhenShowing(w, expected, 5000);
    EXPECT_EQ(0, Compare(expected, shown).count) << Compare(expected, shown).Describe();
  }
  ASSERT_TRUE(screen_.Type(w, "q"));
  EXPECT_EQ(0, AwaitExit());
}

// A move to a centre that cannot be drawn from is not made: the picture
// stays, and the title says why; Escape ends.
TEST_F(WindowRun, ExploringARefusedMoveIsSaidInTheTitle) {
  LaunchWithPipe("", false, {}, {"--explore", "--centre", "0,0,10"});
  const Window w = screen_.FindWindow("projections: central (0, 0, 10)", 10000);
  ASSERT_NE(0u, w);
  ASSERT_TRUE(screen_.Type(w, "Next"));
  const std::string refused =
      "projections: central (0, 0, 10) - not moved to (0, 0, 0): Z must not be 0: the projection would divide by it.";
  EXPECT_EQ(refused, AwaitTitle(screen_, w, refused));
  const Picture expected = MemoryPicture("4\n0 0 10\n");
  const Picture shown = screen_.Grab(w);
  EXPECT_EQ(0, Compare(expected, shown).count) << Compare(expected, shown).Describe();
  ASSERT_TRUE(screen_.Type(w, "Escape"));
  EXPECT_EQ(0, AwaitExit());
}

// On a screen twice as dense, each move's picture shows at twice its size,
// the picture before it gone everywhere, whichever way the moves go.
class WindowExploringTwiceAsDense : public WindowRun {
 protected:
  void SetUp() override {
    dpi_ = 192;
    screenWidth_ = 2600;
    screenHeight_ = 2000;
    WindowRun::SetUp();
  }
};

TEST_F(WindowExploringTwiceAsDense, EachKeysPictureShowsAtTheWindowsScale) {
  LaunchWithPipe("", false, {"SDL_VIDEO_X11_XRANDR=0"}, {"--explore", "--centre", "150,150,120"});
  const Window w = screen_.FindWindow("projections: central (150, 150, 120)", 10000);
  ASSERT_NE(0u, w);
  int width = 0, height = 0;
  ASSERT_TRUE(screen_.Size(w, width, height));
  ASSERT_EQ(1280, width);
  const struct {
    const char* key;
    const char* title;
    const char* answers;
  } steps[] = {
      {"Right", "projections: central (160, 150, 120)", "4\n160 150 120\n"},
      {"Right", "projections: central (170, 150, 120)", "4\n170 150 120\n"},
      {"Left", "projections: central (160, 150, 120)", "4\n160 150 120\n"},
      {"Down", "projections: central (160, 140, 120)", "4\n160 140 120\n"},
      {"2", "projections: cavalier", "2\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.title);
    ASSERT_TRUE(screen_.Type(w, step.key));
    EXPECT_EQ(step.title, AwaitTitle(screen_, w, step.title));
    const Picture expected = Enlarged(MemoryPicture(step.answers), 2, 1280, 960);
    const Picture shown = screen_.GrabWhenShowing(w, expected, 5000);
    EXPECT_EQ(0, Compare(expected, shown).count) << Compare(expected, shown).Describe();
  }
  ASSERT_TRUE(screen_.Type(w, "q"));
  EXPECT_EQ(0, AwaitExit());
}

}  // namespace
