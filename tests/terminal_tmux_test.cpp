// The real program in a terminal with no window system: a detached tmux
// window of a fixed size on a private server. The braille picture read
// back from the pane must be the in-memory picture of the same answers and
// size, and must stay on the screen, with the shell's next line below it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/terminal_decode.h"

namespace {

using terminal_decode::FirstDifference;
using terminal_decode::Pixels;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The in-memory picture of the same answers, "\n" written as in the shell.
Pixels Reference(int width, int height, const std::string& answers) {
  Pixels p;
  const std::string pbm = Shell(std::string(PICTURE_DUMP) + " " + std::to_string(width) + " " +
                              std::to_string(height) + " " + Quoted(answers));
  EXPECT_TRUE(terminal_decode::ReadPbm(pbm, p)) << "picture_dump gave no picture";
  return p;
}

bool Eventually(const std::function<bool()>& condition, double seconds = 10) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class TmuxTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    socket_ = "projections-" + std::to_string(::getpid()) + "-" + info->name();
    for (char& c : socket_)
      if (c == '/') c = '-';
    dir_ = std::filesystem::temp_directory_path() / socket_;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override {
    Tmux("kill-server");
    std::filesystem::remove_all(dir_);
  }

  std::string Tmux(const std::string& args) {
    return Shell(std::string(TMUX_PROGRAM) + " -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
  }

  // The program in a shell that notes its exit code and the terminal's
  // modes before and after, then shows a prompt as an interactive shell
  // would and stays.
  void Start(int columns, int rows) {
    const std::string d = dir_.string();
    for (const char* name : {"status", "status.new", "before", "after"}) std::filesystem::remove(dir_ / name);
    std::ofstream script(dir_ / "run.sh");
    // Should this test be killed before its TearDown, the server still goes
    // within two minutes; the watchdog itself goes with the pane.
    script << "(sleep 120; " << TMUX_PROGRAM << " -L " << socket_ << " kill-server) >/dev/null 2>&1 &\n"
           << "unset DISPLAY WAYLAND_DISPLAY\n"
           << "trap : INT\n"
           << "stty -g > " << d << "/before\n"
           << PROJECTIONS_PROGRAM << "\n"
           << "echo $? > " << d << "/status.new\n"
           << "stty -g > " << d << "/after\n"
           << "mv " << d << "/status.new " << d << "/status\n"
           << "printf 'next> '\n"
           << "exec sleep 120\n";
    script.close();
    Tmux("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
         Quoted("sh " + d + "/run.sh"));
    ASSERT_TRUE(Eventually([&] { return Capture().find("Central     4") != std::string::npos; }))
        << "no menu:\n" << Capture();
  }

  std::string Capture() { return Tmux("capture-pane -p -t t"); }

  std::vector<std::u32string> Lines() {
    std::vector<std::u32string> lines;
    std::istringstream in(Capture());
    for (std::string line; std::getline(in, line);) lines.push_back(terminal_decode::Utf8Decode(line));
    return lines;
  }

  // The picture in the pane's first `rows` lines, as pixels.
  bool Picture(int width, int height, size_t rows, Pixels& out, std::string& error) {
    std::vector<std::u32string> lines = Lines();
    if (lines.size() < rows) {
      error = "only " + std::to_string(lines.size()) + " lines";
      return false;
    }
    lines.resize(rows);
    return terminal_decode::PixelsFromBraille(lines, width, height, out, error);
  }

  // Waits until the pane shows `expected`, and says how it differs if not.
  std::string AwaitPicture(const Pixels& expected, size_t rows) {
    std::string difference = "nothing read";
    Eventually([&] {
      Pixels shown;
      std::string error;
      if (!Picture(expected.width, expected.height, rows, shown, error)) {
        difference = error;
        return false;
      }
      difference = FirstDifference(expected, shown);
      return difference.empty();
    });
    return difference;
  }

  void SendKeys(const std::string& keys) { Tmux("send-keys -t t " + keys); }

  bool Ended() { return std::filesystem::exists(dir_ / "status"); }
  std::string Status() { return ReadFile(dir_ / "status"); }
  std::string Cursor() { return Tmux("display -p -t t '#{cursor_x} #{cursor_y} #{cursor_flag}'"); }

  std::string socket_;
  std::filesystem::path dir_;
};

struct ChoiceCase {
  const char* answers;  // as picture_dump takes them
  const char* keys;     // as tmux send-keys takes them
};

const ChoiceCase choices[] = {
    {"1\\n", "1 Enter"},
    {"2\\n", "2 Enter"},
    {"3\\n", "3 Enter"},
    {"4\\n10 20 30\\n", "4 Enter 10 Space 20 Space 30 Enter"},
};

// 200 x 70 cells leave 199 x 69 for the picture, 2 x 4 pixels each.
constexpr int Columns = 200, Rows = 70;
constexpr int Width = 398, Height = 276;

TEST_F(TmuxTerminal, EachChoiceIsTheInMemoryPictureAndStaysAfterTheKey) {
  for (const auto& c : choices) {
    SCOPED_TRACE(c.answers);
    const Pixels expected = Reference(Width, Height, c.answers);
    Start(Columns, Rows);
    SendKeys(c.keys);
    EXPECT_EQ("", AwaitPicture(expected, Rows - 1));
    EXPECT_EQ("0 69 0\n", Cursor()) << "the cursor hidden below the picture while it waits";
    EXPECT_FALSE(Ended()) << "the program ended before a key";

    SendKeys("x");
    ASSERT_TRUE(Eventually([&] { return Ended(); })) << Capture();
    EXPECT_EQ("0\n", Status());
    EXPECT_EQ(ReadFile(dir_ / "before"), ReadFile(dir_ / "after"));
    EXPECT_EQ("", AwaitPicture(expected, Rows - 1)) << "the picture is gone";
    const std::vector<std::u32string> lines = Lines();
    ASSERT_EQ(static_cast<size_t>(Rows), lines.size());
    EXPECT_EQ(U"next>", lines.back().substr(0, 5));
    EXPECT_EQ("6 69 1\n", Cursor()) << "the cursor shown behind the prompt";
    Tmux("kill-server");
  }
}

TEST_F(TmuxTerminal, CtrlCInTheWaitEndsWith255AndRestoresTheTerminal) {
  Start(Columns, Rows);
  SendKeys("1 Enter");
  EXPECT_EQ("", AwaitPicture(Reference(Width, Height, "1\\n"), Rows - 1));
  SendKeys("C-c");
  ASSERT_TRUE(Eventually([&] { return Ended(); })) << Capture();
  EXPECT_EQ("255\n", Status());
  EXPECT_EQ(ReadFile(dir_ / "before"), ReadFile(dir_ / "after"));
  EXPECT_EQ("6 69 1\n", Cursor());
}

TEST_F(TmuxTerminal, TooSmallATerminalSaysTheSizeNeeded) {
  Start(80, 24);
  SendKeys("1 Enter");
  ASSERT_TRUE(Eventually([&] { return Ended(); })) << Capture();
  EXPECT_EQ("1\n", Status());
  EXPECT_NE(std::string::npos, Capture().find("it needs at least 82 x 42")) << Capture();
  EXPECT_EQ(ReadFile(dir_ / "before"), ReadFile(dir_ / "after"));
}

// Smaller, the picture is cut to the cells that hold it without wrapping;
// larger again, it is whole.
TEST_F(TmuxTerminal, WrittenAgainWhenResized) {
  const Pixels expected = Reference(Width, Height, "1\\n");
  Start(Columns, Rows);
  SendKeys("1 Enter");
  EXPECT_EQ("", AwaitPicture(expected, Rows - 1));

  Tmux("resize-window -t t -x 120 -y 50");
  EXPECT_EQ("", AwaitPicture(terminal_decode::Crop(expected, 2 * 119, 4 * 49), 49));
  Tmux("resize-window -t t -x 200 -y 70");
  EXPECT_EQ("", AwaitPicture(expected, Rows - 1));
  EXPECT_FALSE(Ended());

  SendKeys("x");
  ASSERT_TRUE(Eventually([&] { return Ended(); })) << Capture();
  EXPECT_EQ("0\n", Status());
}

}  // namespace
