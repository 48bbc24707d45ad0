// Exploring in a terminal: the real program on a pseudo-terminal that
// plays a braille terminal of 200 x 70 cells. After each key the screen
// shows the in-memory picture of the new state, drawn over the old one in
// place; a refused move rings the bell; keys that come together give one
// picture; q and Escape end with 0 and give the terminal back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_terminal.h"
#include "tests/support/terminal_decode.h"

namespace {

using fake_terminal::FakeTerminal;
using fake_terminal::Pump;
using fake_terminal::Reference;
using fake_terminal::StartOnFakeTerminal;
using terminal_decode::FirstDifference;
using terminal_decode::Pixels;

constexpr int Columns = 200, Rows = 70, Width = 398, Height = 276;
const std::string Colours = "\x1b[97;40m";  // what each braille picture starts with

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class TerminalExplore : public testing::Test {
 protected:
  void Start(const std::vector<std::string>& args) {
    ASSERT_TRUE(StartOnFakeTerminal(run_, Columns, Rows, 0, 0, {}, args));
    modes_ = LocalModes(run_);
    ASSERT_TRUE(WaitForPictures(1));
  }

  // Pumps until `n` pictures have been written in all, then a little more.
  bool WaitForPictures(size_t n) {
    Pump(run_, terminal_, 5000, [&] { return Count(run_.shown, Colours) >= n; });
    Pump(run_, terminal_, 200);
    return Count(run_.shown, Colours) >= n;
  }

  Pixels Shown() {
    std::vector<std::u32string> lines;
    for (int r = 0; r < (Height + 3) / 4; ++r) lines.push_back(terminal_.Line(r));
    Pixels shown;
    std::string error;
    EXPECT_TRUE(terminal_decode::PixelsFromBraille(lines, Width, Height, shown, error)) << error;
    return shown;
  }

  void ExpectEndsWith0() {
    Pump(run_, terminal_, 3000);
    EXPECT_EQ(0, ExitCodeWithin(run_, 5000));
    EXPECT_EQ(modes_, LocalModes(run_));
    EXPECT_TRUE(terminal_.cursorShown);
  }

  FakeTerminal terminal_{Columns, Rows, "\x1b[?62;1c", std::nullopt};
  Child run_;
  std::string modes_;
};

TEST_F(TerminalExplore, EachKeyRedrawsThePictureInPlace) {
  Start({"--explore", "--centre", "150,150,120"});
  EXPECT_EQ("", FirstDifference(Reference(Width, Height, "4\\n150 150 120\\n"), Shown()));
  const int scrolls = terminal_.scrolls;
  const struct {
    const char* key;
    const char* answers;  // of the same picture from the dialogue
  } steps[] = {
      {"\x1b[C", "4\\n160 150 120\\n"}, {"\x1b[A", "4\\n160 160 120\\n"}, {"\x1b[6~", "4\\n160 160 110\\n"},
      {"2", "2\\n"},                    {"4", "4\\n160 160 110\\n"},      {"\x1b[D", "4\\n150 160 110\\n"},
  };
  size_t pictures = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.answers);
    Type(run_, step.key);
    ASSERT_TRUE(WaitForPictures(++pictures));
    EXPECT_EQ("", FirstDifference(Reference(Width, Height, step.answers), Shown()));
    EXPECT_EQ(scrolls, terminal_.scrolls) << "a redraw scrolled the screen";
    EXPECT_EQ(Height / 4, terminal_.row);
  }
  Type(run_, "q");
  ExpectEndsWith0();
}

TEST_F(TerminalExplore, KeyHDashesTheHiddenEdgesThenLeavesThemOut) {
  Start({"--explore", "--view", "isometric"});
  size_t pictures = 1;
  for (const char* mode : {"dashed", "hide", "show"}) {
    SCOPED_TRACE(mode);
    Type(run_, "h");
    ASSERT_TRUE(WaitForPictures(++pictures));
    EXPECT_EQ("", FirstDifference(Reference(Width, Height, "", std::string("--view 1 --hidden ") + mode), Shown()));
  }
  Type(run_, "q");
  ExpectEndsWith0();
}

TEST_F(TerminalExplore, ARefusedMoveRingsTheBellAndKeepsThePicture) {
  Start({"--explore", "--centre", "0,0,10"});
  const size_t before = run_.shown.size();
  Type(run_, "\x1b[6~");
  Pump(run_, terminal_, 500);
  const std::string after = run_.shown.substr(before);
  EXPECT_EQ("\a", after) << "only the bell, no new picture";
  EXPECT_EQ("", FirstDifference(Reference(Width, Height, "4\\n0 0 10\\n"), Shown()));
  Type(run_, "\x1b");  // Escape alone ends, once its 50 ms have passed
  ExpectEndsWith0();
}

TEST_F(TerminalExplore, KeysThatComeTogetherGiveOnePicture) {
  Start({"--explore", "--view", "central", "--centre", "100,100,100"});
  Type(run_, "\x1b[C\x1b[C\x1b[C\x1b[5~");
  ASSERT_TRUE(WaitForPictures(2));
  EXPECT_EQ(2u, Count(run_.shown, Colours)) << "one picture for the four keys";
  EXPECT_EQ("", FirstDifference(Reference(Width, Height, "4\\n130 100 110\\n"), Shown()));
  Type(run_, "q");
  ExpectEndsWith0();
}

}  // namespace
