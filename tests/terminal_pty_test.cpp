// The real program on a pseudo-terminal whose other side this test plays:
// a terminal that answers the device attributes query as one with sixel
// graphics ("\x1b[?62;4c"), as one without ("\x1b[?62;1c"), or not at all.
// The test keeps the screen the program's output makes, so it sees what a
// terminal would show, where the cursor ends and whether anything leaked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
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

bool HasBraille(const std::string& s) { return s.find("\xe2\xa0") != std::string::npos || s.find("\xe2\xa1") != std::string::npos; }

struct Case {
  const char* name;
  bool sixel;         // expected: a sixel image, else braille
  int width, height;  // of the picture expected
  bool asked;         // the attributes were asked for
  int columns, rows, pixelWidth, pixelHeight;
  std::optional<std::string> attributes, pixelSize;
  std::vector<std::string> env;
};

// 200 x 70 cells of 8 x 16 pixels hold 640 x 480; as braille, 199 x 69
// cells hold 398 x 276. 80 x 24 cells of 8 x 16 leave 79 x 23 cells for a
// sixel image, 632 x 368, where braille would be too small.
const Case cases[] = {
    {"sixel", true, 640, 480, true, 200, 70, 1600, 1120, "\x1b[?62;4c", std::nullopt, {}},
    {"sixel, the pixel size asked", true, 640, 480, true, 200, 70, 0, 0, "\x1b[?62;4c", "\x1b[4;1120;1600t", {}},
    {"sixel in a small terminal", true, 632, 368, true, 80, 24, 640, 384, "\x1b[?62;4c", std::nullopt, {}},
    {"sixel, no pixel size", false, 398, 276, true, 200, 70, 0, 0, "\x1b[?62;4c", std::nullopt, {}},
    {"no sixel", false, 398, 276, true, 200, 70, 1600, 1120, "\x1b[?62;1c", std::nullopt, {}},
    {"no answer", false, 398, 276, true, 200, 70, 1600, 1120, std::nullopt, std::nullopt, {}},
    {"inside tmux", false, 398, 276, false, 200, 70, 1600, 1120, "\x1b[?62;4c", std::nullopt, {"TMUX=/tmp/x,1,0"}},
    {"inside screen", false, 398, 276, false, 200, 70, 1600, 1120, "\x1b[?62;4c", std::nullopt, {"TERM=screen.xterm-256color"}},
    {"in screen's own terminal", false, 398, 276, false, 200, 70, 1600, 1120, "\x1b[?62;4c", std::nullopt, {"STY=1.pts-0.host"}},
};

TEST(TerminalNegotiation, SixelOnlyWhenTheTerminalSaysSo) {
  const Pixels braille = Reference(398, 276);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal(c.columns, c.rows, c.attributes, c.pixelSize);
    Child run;
    ASSERT_TRUE(StartOnFakeTerminal(run, c.columns, c.rows, c.pixelWidth, c.pixelHeight, c.env));
    const std::string modesBefore = LocalModes(run);
    Pump(run, terminal, 5000, [&] { return terminal.Text().find("Central     4") != std::string::npos; });
    Type(run, "1\r");
    const auto typed = std::chrono::steady_clock::now();
    Pump(run, terminal, 3000, [&] { return !terminal.sixels.empty() || HasBraille(run.shown); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count();
    const int scrollsBefore = terminal.scrolls;
    Pump(run, terminal, 300);
    EXPECT_LT(seconds, 3.0) << "the picture took too long";
    EXPECT_TRUE(StillRunning(run)) << "the wait for the key ended by itself";
    EXPECT_EQ(c.asked ? 1 : 0, terminal.attributeQueries);
    EXPECT_EQ(std::string::npos, run.shown.find("62;")) << "an answer echoed";

    Type(run, "x");
    Pump(run, terminal, 5000);
    EXPECT_EQ(0, ExitCodeWithin(run, 5000));
    EXPECT_EQ(modesBefore, LocalModes(run));
    EXPECT_TRUE(terminal.cursorShown);
    EXPECT_TRUE(terminal.ColoursReset());
    EXPECT_EQ(scrollsBefore, terminal.scrolls) << "the picture scrolled the screen";
    EXPECT_EQ(0, terminal.lastColumnWrites);

    if (c.sixel) {
      ASSERT_EQ(1u, terminal.sixels.size()) << "one image, written once";
      EXPECT_EQ(std::make_pair(0, 0), terminal.sixelAt[0]);
      EXPECT_FALSE(HasBraille(run.shown));
      terminal_decode::Sixel image;
      std::string error;
      ASSERT_TRUE(terminal_decode::DecodeSixel(terminal.sixels[0], image, error)) << error;
      EXPECT_EQ("", FirstDifference(Reference(c.width, c.height), image.pixels));
      // The image covers height / 16 text rows; the cursor ends below them.
      EXPECT_EQ(c.height / 16, terminal.row);
      EXPECT_EQ(0, terminal.column);
    } else {
      EXPECT_TRUE(terminal.sixels.empty());
      std::vector<std::u32string> lines;
      for (int r = 0; r < (c.height + 3) / 4; ++r) lines.push_back(terminal.Line(r));
      Pixels shown;
      std::string error;
      ASSERT_TRUE(terminal_decode::PixelsFromBraille(lines, c.width, c.height, shown, error)) << error;
      EXPECT_EQ("", FirstDifference(braille, shown));
      EXPECT_EQ(c.height / 4, terminal.row);
      EXPECT_EQ(0, terminal.column);
      EXPECT_TRUE(terminal.WhiteOnBlack((c.width + 1) / 2, (c.height + 3) / 4));
    }
  }
}

// A key typed right after the answer may reach the program while it waits
// for the terminal's reply: it is the key for the picture, not lost, and
// not part of a reply.
TEST(TerminalNegotiation, AKeyTypedWhileTheTerminalIsAskedEndsTheWait) {
  const Pixels expected = Reference(398, 276);
  const std::optional<std::string> replies[] = {std::nullopt, "\x1b[?62;1c"};
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply ? "answered" : "silent");
    FakeTerminal terminal(200, 70, reply, std::nullopt);
    Child run;
    ASSERT_TRUE(StartOnFakeTerminal(run, 200, 70, 1600, 1120, {}));
    Pump(run, terminal, 5000, [&] { return terminal.Text().find("Central     4") != std::string::npos; });
    Type(run, "1\r");
    Pump(run, terminal, 3000, [&] { return terminal.attributeQueries > 0; });
    Type(run, "q");
    Pump(run, terminal, 5000);
    EXPECT_EQ(0, ExitCodeWithin(run, 5000));
    std::vector<std::u32string> lines;
    for (int r = 0; r < 69; ++r) lines.push_back(terminal.Line(r));
    Pixels shown;
    std::string error;
    ASSERT_TRUE(terminal_decode::PixelsFromBraille(lines, 398, 276, shown, error)) << error;
    EXPECT_EQ("", FirstDifference(expected, shown));
    EXPECT_TRUE(terminal.cursorShown);
  }
}

// The picture of a 200 x 70 terminal is small enough for a slow line: all
// that the program writes from the answer to the key, at most 30 KB.
TEST(TerminalNegotiation, BraillePictureOfA200x70TerminalIsCompact) {
  FakeTerminal terminal(200, 70, "\x1b[?62;1c", std::nullopt);
  Child run;
  ASSERT_TRUE(StartOnFakeTerminal(run, 200, 70, 0, 0, {}));
  Pump(run, terminal, 5000, [&] { return terminal.Text().find("Central     4") != std::string::npos; });
  const size_t dialogue = run.shown.size();
  Type(run, "1\r");
  Pump(run, terminal, 3000, [&] { return HasBraille(run.shown); });
  Pump(run, terminal, 300);
  const size_t beforeKey = run.shown.size();
  Type(run, "x");
  Pump(run, terminal, 5000);
  EXPECT_EQ(0, ExitCodeWithin(run, 5000));
  const size_t bytes = beforeKey - dialogue;
  RecordProperty("bytes", static_cast<int>(bytes));
  EXPECT_LE(bytes, 30000u);
}

}  // namespace
