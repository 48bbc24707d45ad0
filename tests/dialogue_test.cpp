// The dialogue as a user meets it: the real program on a pseudo-terminal,
// typed at only once it waits, and on pipes; and the console's key wait.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pty.h"

namespace {

const std::string Program = PROJECTIONS_BINARY;
const std::string KeyWait = KEYWAIT_BINARY;

// How long a step may take before the program counts as hung, and how long
// it must stay silent to count as waiting.
constexpr int Patience = 10000;
constexpr int Pause = 300;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The program on a terminal of 240 x 80 cells that answers no query; as a
// job, in a process group of its own in the foreground, whose session's
// leader only waits for it.
TerminalStart OnTerminal(bool asJob = false) {
  TerminalStart how;
  how.columns = 240;
  how.rows = 80;
  how.reply = {};
  how.leader = asJob ? Leader::Waiter : Leader::Program;
  return how;
}

// The program on pipes, standard error on a pipe of its own.
PipeStart OnPipes(Output output, bool noInput = false) {
  PipeStart how;
  how.output = output;
  how.errorsApart = true;
  how.noInput = noInput;
  return how;
}

const std::string Clear = "\x1b[H\x1b[2J";
const std::vector<std::string> MenuLines = {
    "Choose one from items:", "Izometrical 1", "Kavale      2", "Kabine      3", "Central     4",
};
const std::string Prompt = "Enter coordinates of the centre of designing: ";

std::string Menu(const std::string& lineEnd) {
  std::string text;
  for (const std::string& line : MenuLines) text += line + lineEnd;
  return text;
}

// On the terminal every line end reaches the screen as CR LF, and the menu
// comes after a clear of its own: the program clears once when it starts and
// once for each showing of the menu.
const std::string TerminalMenu = Clear + Menu("\r\n");
const std::string FirstScreen = Clear + TerminalMenu;
const std::string PipedMenu = Menu("\n");

// What the terminal echoes of typed keys in its line mode: the keys, Enter
// as CR LF; end of input and the signal keys are left to each case.
std::string Echo(const std::string& keys) {
  std::string echo;
  for (char c : keys) {
    if (c == '\n')
      echo += "\r\n";
    else if (static_cast<unsigned char>(c) >= 32)
      echo += c;
  }
  return echo;
}

bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
bool KilledBy(int status, int sig) { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }

std::string Describe(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

bool IsHex4(const std::string& text, size_t at) {
  if (at + 4 > text.size()) return false;
  for (size_t i = at; i < at + 4; ++i)
    if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'F'))) return false;
  return true;
}

// "Runtime error 106 at XXXX:XXXX." and the line end, and nothing else.
bool IsStopLine(const std::string& text, const std::string& lineEnd) {
  const std::string head = "Runtime error 106 at ";
  const size_t colon = head.size() + 4;
  return text.size() == colon + 6 + lineEnd.size() && text.starts_with(head) && IsHex4(text, head.size()) &&
         text[colon] == ':' && IsHex4(text, colon + 1) && text.substr(colon + 5) == "." + lineEnd;
}

// "Graphics error: " with a reason, the line end, and on a terminal perhaps
// the echo of the key sent to end a picture wait, when the program was
// merely slow to end by itself.
bool IsGraphicsErrorLine(std::string text, const std::string& lineEnd) {
  const std::string head = "Graphics error: ";
  if (lineEnd == "\r\n" && text.ends_with("q")) text.pop_back();
  if (!text.starts_with(head) || !text.ends_with(lineEnd)) return false;
  const std::string reason = text.substr(head.size(), text.size() - head.size() - lineEnd.size());
  return !reason.empty() && reason.find_first_of("\r\n") == std::string::npos;
}

TEST(OutputLines, TheStopLineHasItsExactFormAndTheGraphicsErrorAReason) {
  struct Case {
    bool stopLine;  // else a graphics error line
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {true, "Runtime error 106 at 0001:0000.\n", true},
      {true, "Runtime error 106 at ABCD:EF09.\n", true},
      {true, "Runtime error 106 at abcd:0000.\n", false},
      {true, "Runtime error 106 at 001:0000.\n", false},
      {true, "Runtime error 106 at 0001:0000\n", false},
      {true, "Runtime error 106 at 0001:0000.\nmore\n", false},
      {true, "Runtime error 105 at 0001:0000.\n", false},
      {false, "Graphics error: no display found\n", true},
      {false, "Graphics error: \n", false},
      {false, "Graphics error: two\nlines\n", false},
      {false, "no display found\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Visible(c.text));
    EXPECT_EQ(c.matches, c.stopLine ? IsStopLine(c.text, "\n") : IsGraphicsErrorLine(c.text, "\n"));
  }
}

TEST(MenuText, EachItemLineIsTheWordThenSpacesUpToItsDigitInColumn13) {
  struct Item {
    const char* word;
    int spaces;
    char digit;
  };
  const Item items[] = {{"Izometrical", 1, '1'}, {"Kavale", 6, '2'}, {"Kabine", 6, '3'}, {"Central", 5, '4'}};
  ASSERT_EQ(5u, MenuLines.size());
  EXPECT_EQ("Choose one from items:", MenuLines[0]);
  for (size_t i = 0; i < 4; ++i) {
    const std::string line = std::string(items[i].word) + std::string(static_cast<size_t>(items[i].spaces), ' ') + items[i].digit;
    EXPECT_EQ(line, MenuLines[i + 1]);
    EXPECT_EQ(13u, line.size());
  }
}

// --- The dialogue on a terminal ---------------------------------------------

// What the program shows (exactly, since the last keys) before the keys are
// typed. An empty `shows` means the program must stay silent and wait.
struct Step {
  std::string shows;
  std::string types;
};

enum class Outcome {
  Picture,     // the answer is taken and graphics start
  InputError,  // the stop line and exit code 106
  Break,       // Ctrl-C: exit code 255 at once
  Quit,        // Ctrl-\: killed by SIGQUIT
};

struct DialogueCase {
  const char* name;
  std::vector<Step> steps;
  Outcome outcome;
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

const DialogueCase DialogueCases[] = {
    {"Answer257IsIsometric", {{FirstScreen, "257\n"}}, Outcome::Picture},
    {"Answer2IsCavalier", {{FirstScreen, "2\n"}}, Outcome::Picture},
    {"AnswerMinus252AsksForTheCentre", {{FirstScreen, "-252\n"}, {Prompt, "10 20 30\n"}}, Outcome::Picture},
    {"AnswerHex4AsksForTheCentre", {{FirstScreen, "$4\n"}, {Prompt, "10 20 30\n"}}, Outcome::Picture},
    {"Answers0And5And256BringTheMenuBack",
     {{FirstScreen, "0\n"}, {TerminalMenu, "5\n"}, {TerminalMenu, "256\n"}, {TerminalMenu, "1\n"}},
     Outcome::Picture},
    {"Answer2Point0Stops", {{FirstScreen, "2.0\n"}}, Outcome::InputError},
    {"Answer3xStops", {{FirstScreen, "3x\n"}}, Outcome::InputError},
    {"Answer3BlankXIsCabinet", {{FirstScreen, "3 x\n"}}, Outcome::Picture},
    {"EmptyLinesAtTheMenuOnlyWait", {{FirstScreen, "\n"}, {"", "   \n"}, {"", "3\n"}}, Outcome::Picture},
    {"CentreOverTwoLines", {{FirstScreen, "4\n"}, {Prompt, "10\n"}, {"", "20 30\n"}}, Outcome::Picture},
    {"CentreWithAFourthNumber", {{FirstScreen, "4\n"}, {Prompt, "1 2 3 4\n"}}, Outcome::Picture},
    {"MalformedFirstCoordinateStopsAtOnce", {{FirstScreen, "4\n"}, {Prompt, "1x\n"}}, Outcome::InputError},
    {"MalformedLaterCoordinateStops", {{FirstScreen, "4\n"}, {Prompt, "10\n"}, {"", "20 3..0\n"}}, Outcome::InputError},
    {"AnswerEndedByEndOfInputIsTaken", {{FirstScreen, "2\x04\x04"}}, Outcome::Picture},
    {"EndOfInputAtTheMenuStops", {{FirstScreen, "\x04"}}, Outcome::InputError},
    {"EndOfInputAtTheSecondMenuStops", {{FirstScreen, "9\n"}, {TerminalMenu, "\x04"}}, Outcome::InputError},
    {"EndOfInputDuringTheCentreStops", {{FirstScreen, "4\n"}, {Prompt, "10\n"}, {"", "\x04"}}, Outcome::InputError},
    {"CtrlCAtTheMenu", {{FirstScreen, "\x03"}}, Outcome::Break},
    {"CtrlCHalfWayThroughAnAnswer", {{FirstScreen, "12"}, {"", "\x03"}}, Outcome::Break},
    {"CtrlCAtTheCentrePrompt", {{FirstScreen, "4\n"}, {Prompt, "\x03"}}, Outcome::Break},
    {"CtrlCAfterTheFirstCoordinate", {{FirstScreen, "4\n"}, {Prompt, "10\n"}, {"", "\x03"}}, Outcome::Break},
    {"CtrlBackslashAtTheMenu", {{FirstScreen, "\x1c"}}, Outcome::Quit},
};

class Dialogue : public testing::TestWithParam<DialogueCase> {};

// After an accepted answer the program starts graphics. Without a display
// it says why on standard error and ends with 1 by itself; with a picture on
// the terminal it waits for a key, which comes once the drawing has settled:
// the terminal may first be asked about itself, and a pseudo-terminal gives
// no answer, so the settling time outlasts that question's wait.
void EndAfterPicture(Child& s, size_t dialogueSize) {
  constexpr int Settled = 1500;
  const auto deadline = Clock::now() + milliseconds(8000);
  while (Clock::now() < deadline && !Ended(s)) {
    if (s.shown.size() > dialogueSize && StaysQuiet(s, Settled)) break;
    StaysQuiet(s, 20);
  }
  if (!Ended(s)) Type(s, "q");
  ASSERT_TRUE(WaitEnd(s, Patience)) << "the program did not end; it showed: " << Visible(s.shown);
  const std::string tail = s.shown.substr(dialogueSize);
  ASSERT_TRUE(ExitedWith(s.status, 0) || ExitedWith(s.status, 1)) << Describe(s.status);
  EXPECT_EQ(std::string::npos, tail.find("Runtime error")) << Visible(tail);
  if (ExitedWith(s.status, 1)) {
    EXPECT_TRUE(IsGraphicsErrorLine(tail, "\r\n")) << Visible(tail);
  }
}

TEST_P(Dialogue, OnATerminal) {
  const DialogueCase& c = GetParam();
  Child s;
  ASSERT_TRUE(StartOnTerminal(s, {Program}, OnTerminal()));
  std::string expected;
  for (const Step& step : c.steps) {
    expected += step.shows;
    ReadAtLeast(s, expected.size(), Patience);
    ASSERT_EQ(Visible(expected), Visible(s.shown)) << "before typing " << Visible(step.types);
    if (step.shows.empty()) {
      ASSERT_TRUE(StaysQuiet(s, Pause)) << "it should wait, but showed: " << Visible(s.shown.substr(expected.size()));
    }
    Type(s, step.types);
    expected += Echo(step.types);
  }

  switch (c.outcome) {
    case Outcome::Picture:
      ReadAtLeast(s, expected.size(), Patience);
      ASSERT_EQ(Visible(expected), Visible(s.shown.substr(0, expected.size())));
      EndAfterPicture(s, expected.size());
      break;
    case Outcome::InputError: {
      ASSERT_TRUE(WaitEnd(s, Patience)) << "the program went on waiting; it showed: " << Visible(s.shown);
      EXPECT_TRUE(ExitedWith(s.status, 106)) << Describe(s.status);
      ASSERT_EQ(Visible(expected), Visible(s.shown.substr(0, expected.size())));
      const std::string tail = s.shown.substr(expected.size());
      EXPECT_TRUE(IsStopLine(tail, "\r\n")) << Visible(tail);
      break;
    }
    case Outcome::Break:
    case Outcome::Quit: {
      ASSERT_TRUE(WaitEnd(s, Patience)) << "the program went on waiting; it showed: " << Visible(s.shown);
      if (c.outcome == Outcome::Break) {
        EXPECT_TRUE(ExitedWith(s.status, 255)) << Describe(s.status);
      } else {
        EXPECT_TRUE(KilledBy(s.status, SIGQUIT)) << Describe(s.status);
      }
      ASSERT_EQ(Visible(expected), Visible(s.shown.substr(0, expected.size())));
      // Only the terminal's own echo of the key may follow.
      std::string tail = s.shown.substr(expected.size());
      const std::string echo = c.outcome == Outcome::Break ? "^C" : "^\\";
      if (tail.starts_with(echo)) tail.erase(0, echo.size());
      EXPECT_EQ("", Visible(tail));
      break;
    }
  }
  termios after;
  ASSERT_TRUE(TerminalModes(s, after));
  EXPECT_TRUE(SameModes(s.startModes, after)) << "the terminal's modes were left changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, Dialogue, testing::ValuesIn(DialogueCases),
                         [](const testing::TestParamInfo<DialogueCase>& info) { return std::string(info.param.name); });

// --- The dialogue on pipes ---------------------------------------------------

struct PipedCase {
  const char* name;
  const char* input;
  bool noInput;  // no standard input at all
  std::string shows;
  Outcome outcome;  // Picture: graphics cannot start without a terminal or a window
};

void PrintTo(const PipedCase& c, std::ostream* os) { *os << c.name; }

const PipedCase PipedCases[] = {
    {"EndOfInputAtOnce", "", false, PipedMenu, Outcome::InputError},
    {"NoStandardInput", "", true, PipedMenu, Outcome::InputError},
    {"MenuBackTwiceThenTheEnd", "0\n5\n", false, PipedMenu + PipedMenu + PipedMenu, Outcome::InputError},
    {"LetterDroppedWithTheLine", "3 x\n", false, PipedMenu, Outcome::Picture},
    {"LastLineWithoutALineEnd", "2", false, PipedMenu, Outcome::Picture},
    {"CentreOverTwoLines", "4\n10\n20 30\n", false, PipedMenu + Prompt, Outcome::Picture},
    {"CentreCutShort", "4\n10 20\n", false, PipedMenu + Prompt, Outcome::InputError},
    {"MalformedCoordinate", "-252\n1x\n", false, PipedMenu + Prompt, Outcome::InputError},
    {"WindowsLineEnds", "0\r\n4\r\n1 2 3\r\n", false, PipedMenu + PipedMenu + Prompt, Outcome::Picture},
};

class PipedDialogue : public testing::TestWithParam<PipedCase> {};

TEST_P(PipedDialogue, WritesNoEscapeCodes) {
  const PipedCase& c = GetParam();
  Child s;
  ASSERT_TRUE(StartOnPipes(s, {Program}, c.input, OnPipes(Output::Pipe, c.noInput)));
  ASSERT_TRUE(WaitEnd(s, Patience)) << "the program did not end; it wrote: " << Visible(s.shown);
  EXPECT_EQ(std::string::npos, s.shown.find('\x1b')) << Visible(s.shown);
  EXPECT_EQ(std::string::npos, s.err.find('\x1b')) << Visible(s.err);
  ASSERT_EQ(Visible(c.shows), Visible(s.shown.substr(0, c.shows.size())));
  const std::string tail = s.shown.substr(c.shows.size());
  if (c.outcome == Outcome::InputError) {
    EXPECT_TRUE(ExitedWith(s.status, 106)) << Describe(s.status);
    EXPECT_TRUE(IsStopLine(tail, "\n")) << Visible(tail);
    EXPECT_EQ("", s.err);
  } else {
    EXPECT_TRUE(ExitedWith(s.status, 1)) << Describe(s.status);
    EXPECT_EQ("", Visible(tail));
    EXPECT_TRUE(IsGraphicsErrorLine(s.err, "\n")) << Visible(s.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PipedDialogue, testing::ValuesIn(PipedCases),
                         [](const testing::TestParamInfo<PipedCase>& info) { return std::string(info.param.name); });

// --- An output that takes nothing ----------------------------------------------

struct LostOutputCase {
  const char* name;
  Output how;
  const char* input;
  int exitCode;
};

void PrintTo(const LostOutputCase& c, std::ostream* os) { *os << c.name; }

const LostOutputCase LostOutputCases[] = {
    {"BrokenPipe", Output::BrokenPipe, "0\n0\nx\n", 106},
    {"BrokenPipeThenGraphics", Output::BrokenPipe, "4\n1 2 3\n", 1},
    {"Closed", Output::Closed, "0\nx\n", 106},
    {"ClosedThenGraphics", Output::Closed, "1\n", 1},
    {"DeviceFull", Output::Full, "5\n$g\n", 106},
};

class LostOutput : public testing::TestWithParam<LostOutputCase> {};

TEST_P(LostOutput, TheDialogueStillEndsByItsOwnRules) {
  const LostOutputCase& c = GetParam();
  Child s;
  ASSERT_TRUE(StartOnPipes(s, {Program}, c.input, OnPipes(c.how)));
  ASSERT_TRUE(WaitEnd(s, Patience)) << "the program hung";
  EXPECT_TRUE(ExitedWith(s.status, c.exitCode)) << Describe(s.status);
  if (c.exitCode == 1) {
    EXPECT_TRUE(IsGraphicsErrorLine(s.err, "\n")) << Visible(s.err);
  } else {
    EXPECT_EQ("", s.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LostOutput, testing::ValuesIn(LostOutputCases),
                         [](const testing::TestParamInfo<LostOutputCase>& info) { return std::string(info.param.name); });

// --- The key wait ----------------------------------------------------------------

// Starts the key-wait helper on a terminal and waits until it waits for the
// key with line editing off.
void StartKeyWait(Child& s, bool asJob = false) {
  ASSERT_TRUE(StartOnTerminal(s, {KeyWait}, OnTerminal(asJob)));
  ReadAtLeast(s, 5, Patience);
  ASSERT_EQ("key? ", s.shown);
  ASSERT_TRUE(WaitForCanonical(s, false, Patience)) << "the key wait did not leave line mode";
}

TEST(KeyWait, TakesOneKeyWithoutEchoOrEnterAndGivesTheModesBack) {
  Child s;
  StartKeyWait(s);
  termios during;
  ASSERT_TRUE(TerminalModes(s, during));
  EXPECT_EQ(0u, during.c_lflag & ECHO) << "the key is not echoed";
  EXPECT_NE(0u, during.c_lflag & ISIG) << "Ctrl-C must still be the break request";
  Type(s, "q");
  ASSERT_TRUE(WaitEnd(s, Patience));
  EXPECT_TRUE(ExitedWith(s.status, 0)) << Describe(s.status);
  EXPECT_EQ(Visible("key?  got 113\r\n[restored]"), Visible(s.shown));
  termios after;
  ASSERT_TRUE(TerminalModes(s, after));
  EXPECT_TRUE(SameModes(s.startModes, after));
}

TEST(KeyWait, CtrlDIsAKeyLikeAnyOther) {
  Child s;
  StartKeyWait(s);
  Type(s, "\x04");
  ASSERT_TRUE(WaitEnd(s, Patience));
  EXPECT_TRUE(ExitedWith(s.status, 0)) << Describe(s.status);
  EXPECT_EQ(Visible("key?  got 4\r\n[restored]"), Visible(s.shown));
}

struct WayOutCase {
  const char* name;
  const char* keys;  // typed, or else
  int sendSignal;    // sent to the process
  int exitCode;      // -1: killed by `killedBy` instead
  int killedBy;
};

void PrintTo(const WayOutCase& c, std::ostream* os) { *os << c.name; }

const WayOutCase WayOutCases[] = {
    {"CtrlC", "\x03", 0, 255, 0},
    {"Interrupt", nullptr, SIGINT, 255, 0},
    {"CtrlBackslash", "\x1c", 0, -1, SIGQUIT},
    {"Terminate", nullptr, SIGTERM, -1, SIGTERM},
    {"HangUp", nullptr, SIGHUP, -1, SIGHUP},
    // Nothing in the program uses these, and each ends a process by default.
    {"User1", nullptr, SIGUSR1, -1, SIGUSR1},
    {"User2", nullptr, SIGUSR2, -1, SIGUSR2},
    {"Alarm", nullptr, SIGALRM, -1, SIGALRM},
    {"VirtualAlarm", nullptr, SIGVTALRM, -1, SIGVTALRM},
    {"CpuLimit", nullptr, SIGXCPU, -1, SIGXCPU},
    {"FileSizeLimit", nullptr, SIGXFSZ, -1, SIGXFSZ},
    {"Profiling", nullptr, SIGPROF, -1, SIGPROF},
    {"InputReady", nullptr, SIGIO, -1, SIGIO},
    {"PowerFailure", nullptr, SIGPWR, -1, SIGPWR},
};

class KeyWaitWayOut : public testing::TestWithParam<WayOutCase> {};

TEST_P(KeyWaitWayOut, GivesTheTerminalBackAndEndsAsTheSignalSays) {
  const WayOutCase& c = GetParam();
  Child s;
  StartKeyWait(s);
  if (c.keys)
    Type(s, c.keys);
  else
    ::kill(s.pid, c.sendSignal);
  ASSERT_TRUE(WaitEnd(s, Patience));
  if (c.exitCode >= 0) {
    EXPECT_TRUE(ExitedWith(s.status, c.exitCode)) << Describe(s.status);
  } else {
    EXPECT_TRUE(KilledBy(s.status, c.killedBy)) << Describe(s.status);
  }
  EXPECT_EQ(Visible("key? [restored]"), Visible(s.shown)) << "the restore text, once";
  termios after;
  ASSERT_TRUE(TerminalModes(s, after));
  EXPECT_TRUE(SameModes(s.startModes, after)) << "the terminal's modes were left changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyWaitWayOut, testing::ValuesIn(WayOutCases),
                         [](const testing::TestParamInfo<WayOutCase>& info) { return std::string(info.param.name); });

// The state letter of a process in /proc: 'T' when stopped.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// The shell also gets the restore text (a cursor shown, colours reset) while
// the program is stopped, and once more when it ends.
TEST(KeyWait, CtrlZGivesTheShellItsModesAndTheWaitGetsItsOwnBackOnContinuing) {
  Child s;
  StartKeyWait(s, true);
  const pid_t job = ForegroundGroup(s);
  ASSERT_GT(job, 0);
  ASSERT_NE(s.pid, job) << "the helper should run in a process group of its own";
  Type(s, "\x1a");
  ASSERT_TRUE(WaitForCanonical(s, true, Patience)) << "stopped with the terminal in key mode";
  termios stopped;
  ASSERT_TRUE(TerminalModes(s, stopped));
  EXPECT_TRUE(SameModes(s.startModes, stopped));
  const auto deadline = Clock::now() + milliseconds(Patience);
  while (ProcessState(job) != 'T' && Clock::now() < deadline) StaysQuiet(s, 10);
  EXPECT_EQ('T', ProcessState(job));
  ::kill(-job, SIGCONT);
  ASSERT_TRUE(WaitForCanonical(s, false, Patience)) << "continued without its key mode";
  Type(s, "q");
  ASSERT_TRUE(WaitEnd(s, Patience));
  EXPECT_TRUE(ExitedWith(s.status, 0)) << Describe(s.status);
  EXPECT_EQ(Visible("key? [restored] got 113\r\n[restored]"), Visible(s.shown));
}

TEST(KeyWait, WithoutATerminalReadsTheNextByteOrZeroAtTheEnd) {
  struct Case {
    const char* input;
    const char* shows;
  };
  const Case cases[] = {{"k", "key?  got 107\n[restored]"}, {"", "key?  got 0\n[restored]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("input \"") + c.input + "\"");
    Child s;
    ASSERT_TRUE(StartOnPipes(s, {KeyWait}, c.input, OnPipes(Output::Pipe)));
    ASSERT_TRUE(WaitEnd(s, Patience));
    EXPECT_TRUE(ExitedWith(s.status, 0)) << Describe(s.status);
    EXPECT_EQ(Visible(c.shows), Visible(s.shown));
  }
}

}  // namespace
