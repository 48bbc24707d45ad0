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

// --- Text pictures: ASCII outside UTF-8, and dumb terminals -------------

// Which cells of the braille grid of `p` have a drawn pixel: a row of
// '#' and '.' for each row of cells.
std::vector<std::string> DrawnCells(const Pixels& p) {
  std::vector<std::string> rows;
  for (int cy = 0; 4 * cy < p.height; ++cy) {
    std::string row;
    for (int cx = 0; 2 * cx < p.width; ++cx) {
      bool drawn = false;
      for (int y = 4 * cy; y < std::min(4 * cy + 4, p.height); ++y)
        for (int x = 2 * cx; x < std::min(2 * cx + 2, p.width); ++x) drawn = drawn || p.At(x, y) != 0;
      row += drawn ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

// The same of lines of text: '#' where a line has a character other than a
// blank.
std::vector<std::string> DrawnCells(const std::vector<std::u32string>& lines, size_t columns) {
  std::vector<std::string> rows;
  for (const std::u32string& line : lines) {
    std::string row;
    for (size_t c = 0; c < columns; ++c) row += c < line.size() && line[c] != U' ' ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The environment of a terminal test, with `locale` as its only locale
// variables (none at all when empty) and `term` as TERM (none when null).
std::vector<std::string> Environment(const std::vector<std::string>& locale, const char* term = "xterm-256color") {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  if (term) env.push_back(std::string("TERM=") + term);
  env.insert(env.end(), locale.begin(), locale.end());
  return env;
}

struct LocaleCase {
  std::vector<std::string> locale;
  bool braille;
};

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty names
// the locale; no locale at all is C.
const LocaleCase locales[] = {
    {{"LC_ALL=C"}, false},
    {{"LANG=POSIX"}, false},
    {{}, false},
    {{"LANG=C"}, false},
    {{"LC_ALL=", "LC_CTYPE=", "LANG=C"}, false},
    {{"LC_CTYPE=C", "LANG=C.UTF-8"}, false},
    {{"LC_ALL=POSIX", "LC_CTYPE=C.UTF-8"}, false},
    {{"LANG=en_US.ISO-8859-1"}, false},
    {{"LANG=en_US"}, false},
    {{"LANG=C.UTF-8"}, true},
    {{"LC_ALL=", "LANG=de_DE.utf8@euro"}, true},
    {{"LC_CTYPE=en_GB.UTF-8", "LANG=C"}, true},
    {{"LC_ALL=C.utf-8", "LC_CTYPE=C", "LANG=C"}, true},
};

// Outside a UTF-8 locale the picture is plain ASCII, in the cells of the
// braille picture: a character exactly where a cell has a drawn pixel, and
// no byte at or above 0x80 in all that the program writes. The axes run as
// lines: the vertical one at x = 397 div 2 = 198, the left column of cell
// 99, as '|', the horizontal one at y = 275 div 2 = 137, row 1 of the
// 35th row of cells, as '-'.
TEST(TextPictures, AsciiOutsideAUtf8Locale) {
  const Pixels expected = Reference(398, 276);
  const std::vector<std::string> cells = DrawnCells(expected);
  for (const auto& c : locales) {
    std::string joined;
    for (const std::string& v : c.locale) joined += v + " ";
    SCOPED_TRACE(joined.empty() ? "no locale" : joined);
    FakeTerminal terminal(200, 70, "\x1b[?62;1c", std::nullopt);
    Child run;
    TerminalStart how;
    how.rows = 70;
    how.environment = Environment(c.locale);
    how.reply = {};
    ASSERT_TRUE(StartOnTerminal(run, {PROJECTIONS_PROGRAM}, how));
    Pump(run, terminal, 5000, [&] { return terminal.Text().find("Central     4") != std::string::npos; });
    Type(run, "1\r");
    Pump(run, terminal, 3000,
         [&] { return HasBraille(run.shown) || terminal.Line(34).find(U"----") != std::u32string::npos; });
    Pump(run, terminal, 300);
    EXPECT_EQ(c.braille, HasBraille(run.shown)) << Visible(run.shown.substr(0, 400));
    if (!c.braille) {
      for (unsigned char b : run.shown) ASSERT_LT(b, 0x80u) << "a byte that is not ASCII";
      std::vector<std::u32string> lines;
      for (int r = 0; r < 69; ++r) lines.push_back(terminal.Line(r));
      EXPECT_EQ(cells, DrawnCells(lines, 199));
      for (int r = 5; r < 30; ++r) EXPECT_EQ(U'|', lines[static_cast<size_t>(r)][99]) << "row " << r;
      for (int col = 10; col < 90; ++col) EXPECT_EQ(U'-', lines[34][static_cast<size_t>(col)]) << "column " << col;
      EXPECT_TRUE(terminal.WhiteOnBlack(199, 69));
    }
    Type(run, "x");
    Pump(run, terminal, 5000);
    EXPECT_EQ(0, ExitCodeWithin(run, 5000));
    EXPECT_TRUE(terminal.cursorShown);
  }
}

// TERM unset, empty or dumb: not one escape sequence, from the menu (not
// cleared) to the end; the terminal is asked nothing; the picture is ASCII,
// written once below the dialogue as lines of text without trailing
// blanks, and a resize does not write it again.
TEST(TextPictures, ADumbTerminalGetsPlainText) {
  const std::vector<std::string> cells = DrawnCells(Reference(398, 276));
  const char* const terms[] = {"dumb", "", nullptr};
  for (const char* term : terms) {
    SCOPED_TRACE(term ? std::string("TERM=") + term : "no TERM");
    FakeTerminal terminal(200, 70, "\x1b[?62;4c", std::nullopt);
    Child run;
    TerminalStart how;
    how.rows = 70;
    how.environment = Environment({"LANG=C.UTF-8"}, term);
    how.reply = {};
    ASSERT_TRUE(StartOnTerminal(run, {PROJECTIONS_PROGRAM}, how));
    Pump(run, terminal, 5000, [&] { return terminal.Text().find("Central     4") != std::string::npos; });
    Type(run, "1\r");
    // The lines after the answer's echo, each ended (by the terminal's
    // "\r\n" for the program's "\n").
    auto lines = [&] {
      std::vector<std::u32string> out;
      const size_t echo = run.shown.find("1\r\n", run.shown.find("Central     4"));
      if (echo == std::string::npos) return out;
      for (size_t at = echo + 3, end; (end = run.shown.find("\r\n", at)) != std::string::npos; at = end + 2)
        out.push_back(terminal_decode::Utf8Decode(run.shown.substr(at, end - at)));
      return out;
    };
    Pump(run, terminal, 3000, [&] { return lines().size() >= 69; });
    Resize(run, 150, 60);
    Pump(run, terminal, 300);
    EXPECT_TRUE(StillRunning(run));
    EXPECT_EQ(69u, lines().size()) << "written once";
    EXPECT_EQ(cells, DrawnCells(lines(), 199));
    for (const std::u32string& line : lines()) EXPECT_FALSE(line.ends_with(U" ")) << "a blank at a line's end";
    Type(run, "x");
    Pump(run, terminal, 5000);
    EXPECT_EQ(0, ExitCodeWithin(run, 5000));
    EXPECT_EQ(std::string::npos, run.shown.find('\x1b')) << Visible(run.shown.substr(0, 200));
    for (unsigned char b : run.shown) ASSERT_LT(b, 0x80u) << "a byte that is not ASCII";
    EXPECT_EQ(0, terminal.attributeQueries);
  }
}

// Where the terminal cannot be waited for, the program says what the
// picture needs and ends with 1 at once: a dumb terminal too small, and a
// terminal that tells no size at all.
TEST(TextPictures, NoWaitWhereNothingCanChange) {
  const struct {
    const char* term;
    int columns, rows;
    const char* words;
  } cases[] = {
      {"dumb", 80, 24,
       "projections: the terminal is 80 x 24; the picture needs 82 x 42: enlarge the window, or write a file with -o"},
      {"xterm", 0, 0,
       "projections: the terminal is 0 x 0 (it tells no size); the picture needs 82 x 42: set its size with stty, or "
       "write a file with -o"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    Child run;
    TerminalStart how;
    how.columns = c.columns;
    how.rows = c.rows;
    how.environment = Environment({"LANG=C.UTF-8"}, c.term);
    ASSERT_TRUE(StartOnTerminal(run, {PROJECTIONS_PROGRAM}, how));
    const std::string modesBefore = LocalModes(run);
    ASSERT_TRUE(WaitForText(run, "Central     4", 0, 5000)) << Visible(run.shown);
    Type(run, "1\r");
    EXPECT_EQ(1, ExitCodeWithin(run, 5000)) << Visible(run.shown);
    // The terminal may wrap the line where it is narrower than the words.
    std::string shown;
    for (char ch : run.shown)
      if (ch != '\r' && ch != '\n') shown += ch;
    EXPECT_NE(std::string::npos, shown.find(c.words)) << Visible(run.shown);
    EXPECT_EQ(modesBefore, LocalModes(run));
  }
}

}  // namespace
