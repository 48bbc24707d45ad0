// The window systems that the environment names, and the bounded call that
// starts a window system's library.
#include "platform/display/window_system.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The valid rows include hosts with a slash and with colons of their own; the others break one
// rule each, such as a sign, an empty number, a second dot, a trailing space or no colon.
TEST(XServerName, DigitsAfterTheLastColonAndAnOptionalScreen) {
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    int display, screen;
  } cases[] = {
      {":0", true, "", 0, 0},
      {":12.3", true, "", 12, 3},
      {"unix:1", true, "unix", 1, 0},
      {"localhost:10.0", true, "localhost", 10, 0},
      {"tcp/example.org:2", true, "tcp/example.org", 2, 0},
      {"[::1]:0", true, "[::1]", 0, 0},
      {":0.-1", false, "", 0, 0},
      {":-1", false, "", 0, 0},
      {":+1", false, "", 0, 0},
      {":0.", false, "", 0, 0},
      {":0.1.2", false, "", 0, 0},
      {":", false, "", 0, 0},
      {"0", false, "", 0, 0},
      {":a", false, "", 0, 0},
      {":0 ", false, "", 0, 0},
      {":99999999999", false, "", 0, 0},
      {"wayland-0", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    XServerName name;
    // A value no row expects, so that the screen of 0 for ":0" must come from the parser and not
    // from what was there before.
    name.display = name.screen = -7;
    EXPECT_EQ(c.valid, ParseXServerName(c.text, name)) << c.text;
    // The host and numbers in refused rows are only fillers.
    if (!c.valid) continue;
    EXPECT_EQ(c.host, name.host) << c.text;
    EXPECT_EQ(c.display, name.display) << c.text;
    EXPECT_EQ(c.screen, name.screen) << c.text;
  }
}

// Gives each test an environment with none of the three variables set and an empty temporary
// folder, then puts the variables back, so results do not depend on the desktop the tests run on.
class Environment : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
      const char* value = std::getenv(name);
      // The flag keeps a variable that was set but empty apart from one that was not set, which
      // the saved string alone cannot do.
      saved_.push_back({name, value ? std::string(value) : std::string(), value != nullptr});
      ::unsetenv(name);
    }
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char dir[] = "/tmp/window-system-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(dir));
    dir_ = dir;
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      if (s.set)
        ::setenv(s.name, s.value.c_str(), 1);
      else
        ::unsetenv(s.name);
    }
    // The socket's file has to go before the folder, as rmdir removes only an empty one. In tests
    // that made no socket, the unlink simply finds nothing.
    if (socket_ >= 0) ::close(socket_);
    ::unlink((dir_ + "/wayland-9").c_str());
    ::rmdir(dir_.c_str());
  }
  // A socket listening at `path`, as a compositor's would.
  void Listen(const std::string& path) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that at least one zero byte of the cleared address remains after the path
    // to end it.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(0, ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(socket_, 1));
  }
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
  std::string dir_;
  int socket_ = -1;
};

// The refused value is quoted whole in the message; the accepted one must also leave its display
// and screen in `name`.
TEST_F(Environment, DisplayProblemsInTheProgramsWords) {
  XServerName name;
  EXPECT_EQ("no X display is named (DISPLAY is not set)", XDisplayProblem(name));
  ::setenv("DISPLAY", ":0.-1", 1);
  EXPECT_EQ("DISPLAY=:0.-1 names no X display (a display is named like :0 or :0.0)", XDisplayProblem(name));
  ::setenv("DISPLAY", "host:4.1", 1);
  EXPECT_EQ("", XDisplayProblem(name));
  EXPECT_EQ(4, name.display);
  EXPECT_EQ(1, name.screen);
}

// Goes through the checks in their order, mending one cause at a time: no name, no runtime folder,
// no socket, then a socket that is there.
TEST_F(Environment, AWaylandCompositorCountsOnlyWhereItsSocketIs) {
  EXPECT_EQ("no Wayland compositor is named (WAYLAND_DISPLAY is not set)", WaylandProblem());
  ::setenv("WAYLAND_DISPLAY", "wayland-9", 1);
  EXPECT_EQ("WAYLAND_DISPLAY=wayland-9 names a socket in XDG_RUNTIME_DIR, which is not set", WaylandProblem());
  ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  EXPECT_EQ("no Wayland compositor could be reached (WAYLAND_DISPLAY=wayland-9; no socket at " + dir_ + "/wayland-9)",
            WaylandProblem());
  Listen(dir_ + "/wayland-9");
  EXPECT_EQ("", WaylandProblem());
  // An absolute name needs no runtime folder.
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("WAYLAND_DISPLAY", (dir_ + "/wayland-9").c_str(), 1);
  EXPECT_EQ("", WaylandProblem());
}

TEST(CallWithin, AFinishedCallGivesWhatItWroteOnStandardErrorAndLeavesItAsItWas) {
  // Device and inode together identify the open file, so equal values before and after show that
  // descriptor 2 leads to the same place again.
  struct stat before, after;
  ASSERT_EQ(0, ::fstat(STDERR_FILENO, &before));
  // Shared with the work by value, since the work could outlive the call if the limit passed.
  auto result = std::make_shared<int>(0);
  const BoundedCall call = CallWithin(5000, [result] {
    // Written straight to the descriptor, past any stream's buffer; 22 is the length of the text
    // with its newline.
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, "No protocol specified\n", 22);
    *result = 42;
  });
  EXPECT_TRUE(call.finished);
  EXPECT_EQ(42, *result);
  EXPECT_EQ("No protocol specified\n", call.errorText);
  ASSERT_EQ(0, ::fstat(STDERR_FILENO, &after));
  EXPECT_EQ(before.st_dev, after.st_dev);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// The upper bound of 2000 ms lies below the 3 seconds of sleep, so a call that waited for its
// thread would fail here, while a slow machine still has room. The work captures nothing, so it
// can go on sleeping after the test has returned.
TEST(CallWithin, ACallThatHangsIsGivenUpAtTheLimit) {
  struct stat before, after;
  ASSERT_EQ(0, ::fstat(STDERR_FILENO, &before));
  const auto start = std::chrono::steady_clock::now();
  const BoundedCall call = CallWithin(200, [] { std::this_thread::sleep_for(std::chrono::seconds(3)); });
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(call.finished);
  EXPECT_GE(took, std::chrono::milliseconds(200));
  EXPECT_LT(took, std::chrono::milliseconds(2000));
  ASSERT_EQ(0, ::fstat(STDERR_FILENO, &after));
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// Codes 11 and 3 are in the table of names; 150 is past its end and must appear as a number.
TEST(XRefusalWords, NamesTheErrorAndTheRequest) {
  EXPECT_EQ("the window system refused a request (BadAlloc, request 53)", XRefusalWords(11, 53));
  EXPECT_EQ("the window system refused a request (BadWindow, request 72)", XRefusalWords(3, 72));
  EXPECT_EQ("the window system refused a request (error 150, request 130)", XRefusalWords(150, 130));
}

}  // namespace
