// The real program on a terminal as a slow link, a shell's job control and
// a careless parent leave it: a terminal that answers its query late or in
// pieces, the program stopped and continued at each step, and a standard
// input left non-blocking. Each run must be in the modes of its step, end
// as designed, and leave nothing that the program asked for to the shell.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/pty.h"

namespace {

const std::string Program = PROJECTIONS_BINARY;
constexpr int Patience = 20000;  // ms; generous for the sanitizer build
constexpr int Settle = 150;      // ms of quiet that tells the program waits

const std::string MenuEnd = "Central     4";
const std::string Prompt = "Enter coordinates of the centre of designing: ";
const std::string Query = "\x1b[c";

// The modes of the key wait: those the terminal had, without line editing
// and echo, each byte readable as soon as it is typed, and without XON/XOFF
// flow control (Ctrl-S is a key).
termios KeyModes(const termios& start) {
  termios keys = start;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keys.c_iflag &= static_cast<tcflag_t>(~IXON);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  return keys;
}

bool ModesAre(const Child& c, const termios& expected) {
  termios now;
  return TerminalModes(c, now) && SameModes(expected, now);
}

// What the program showed, without the report of the shell's stand-in
// (which shows what it read).
std::string ProgramShown(const Child& c) { return c.shown.substr(0, c.shown.rfind("\r\n[shell read: ")); }

// Brings a fresh run to its menu, waiting there.
void StartAtTheMenu(Child& c, const TerminalStart& how) {
  ASSERT_TRUE(StartOnTerminal(c, {Program}, how));
  ASSERT_TRUE(WaitForText(c, MenuEnd, 0, Patience)) << Visible(c.shown);
  ASSERT_TRUE(WaitQuiet(c, Settle, Patience));
}

// --- A terminal that answers its query late -----------------------------------

// The program waits 1 s for the reply to its query. What the terminal sends
// after that, or in pieces across it, is neither a key nor left for the
// shell: a reply still to come when a key ends the picture is waited for a
// little (at most 100 ms) and taken.
struct LateCase {
  const char* name;
  std::vector<ReplyPart> reply;  // the terminal's bytes by ms after the query, keys typed among them
  bool keyAmongThem;             // else the key is typed once they are all in
};

const LateCase LateCases[] = {
    {"WholeAfterTheLimit", {{1400, std::string(AttributesReply)}}, false},
    {"CutAcrossTheLimit", {{700, "\x1b[?6"}, {1400, "2;22c"}}, false},
    {"InPiecesAfterTheLimit", {{1300, "\x1b"}, {1330, "[?62"}, {1360, ";22c"}}, false},
    {"JustAfterTheKey", {{1300, "q"}, {1330, std::string(AttributesReply)}}, true},
    {"Never", {}, false},
    // Keys that look like a reply's beginning, typed while it is awaited.
    {"NeverAndEscTyped", {{1300, "\x1b"}}, true},
    {"NeverAndAnArrowTyped", {{1300, "\x1b[A"}}, true},
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LateReply : public testing::TestWithParam<LateCase> {};

TEST_P(LateReply, IsNoKeyAndIsNotLeftForTheShell) {
  const LateCase& l = GetParam();
  Child c;
  TerminalStart how;
  how.leader = Leader::Shell;
  how.reply = l.reply;
  StartAtTheMenu(c, how);
  if (HasFatalFailure()) return;
  const size_t before = c.shown.size();
  Type(c, "1\n");
  ASSERT_TRUE(WaitForText(c, Query, before, Patience)) << Visible(c.shown.substr(before));
  if (!l.keyAmongThem) {
    Pump(c, (l.reply.empty() ? 0 : l.reply.back().ms) + 300);
    ASSERT_TRUE(WaitForPicture(c, before, Settle, Patience)) << Visible(c.shown.substr(before));
    ASSERT_TRUE(StillRunning(c)) << "the reply ended the wait";
    Type(c, "q");
  }
  ASSERT_TRUE(WaitEnd(c, Patience)) << "the program went on waiting";
  EXPECT_EQ(0, ExitCode(c)) << DescribeEnd(c);
  EXPECT_EQ("", ShellRead(c)) << "left in the terminal for the shell";
  EXPECT_EQ(std::string::npos, ProgramShown(c).find("62;22c", before)) << "a reply was echoed";
  EXPECT_TRUE(ModesAre(c, c.startModes)) << "the terminal's modes were left changed";
}

INSTANTIATE_TEST_SUITE_P(Replies, LateReply, testing::ValuesIn(LateCases),
                         [](const testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// --- Stopped and continued at each step ------------------------------------------

// Ctrl-Z gives the shell its modes; continued, in the foreground at once or
// after a while in the background, the program has the modes of its step
// again. Started straight on its terminal (as a terminal emulator starts
// it) there is no shell to stop for, the stop is dropped, and the modes of
// the step must come back all the same.
enum class Step { Menu, Asked, KeyWait };
enum class Resume { Foreground, BackgroundThenForeground, NoShell };

struct StopCase {
  const char* name;
  Step step;
  Resume resume;
};

const StopCase StopCases[] = {
    {"AtTheMenuThenFg", Step::Menu, Resume::Foreground},
    {"AtTheMenuThenBgAndFg", Step::Menu, Resume::BackgroundThenForeground},
    {"AtTheMenuWithoutAShell", Step::Menu, Resume::NoShell},
    {"WhileTheTerminalIsAskedThenFg", Step::Asked, Resume::Foreground},
    {"WhileTheTerminalIsAskedThenBgAndFg", Step::Asked, Resume::BackgroundThenForeground},
    {"WhileTheTerminalIsAskedWithoutAShell", Step::Asked, Resume::NoShell},
    {"InTheKeyWaitThenFg", Step::KeyWait, Resume::Foreground},
    {"InTheKeyWaitThenBgAndFg", Step::KeyWait, Resume::BackgroundThenForeground},
    {"InTheKeyWaitWithoutAShell", Step::KeyWait, Resume::NoShell},
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedAndContinued : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedAndContinued, HasTheModesOfItsStepAgain) {
  const StopCase& s = GetParam();
  Child c;
  TerminalStart how;
  how.leader = s.resume != Resume::NoShell ? Leader::Shell : Leader::Program;
  // A terminal that never answers: the program asks it for a whole second.
  if (s.step == Step::Asked) how.reply = {};
  StartAtTheMenu(c, how);
  if (HasFatalFailure()) return;
  const size_t before = c.shown.size();
  if (s.step == Step::Asked) {
    Type(c, "1\n");
    ASSERT_TRUE(WaitForText(c, Query, before, Patience)) << Visible(c.shown.substr(before));
    Pump(c, 100);
  } else if (s.step == Step::KeyWait) {
    Type(c, "1\n");
    ASSERT_TRUE(WaitForPicture(c, before, Settle, Patience)) << Visible(c.shown.substr(before));
  }
  Type(c, "\x1a");
  if (s.resume == Resume::NoShell) {
    Pump(c, 300);
  } else {
    ASSERT_TRUE(WaitStopped(c, Patience)) << "Ctrl-Z did not stop the program";
    EXPECT_TRUE(ModesAre(c, c.startModes)) << "the shell did not get its modes";
    if (s.resume == Resume::BackgroundThenForeground) {
      Continue(c, false);
      Pump(c, 300);
    }
    Continue(c, true);
  }
  ASSERT_TRUE(WaitQuiet(c, Settle, Patience));
  EXPECT_TRUE(ModesAre(c, s.step == Step::Menu ? c.startModes : KeyModes(c.startModes)))
      << "continued without the modes of its step";
  if (s.step == Step::Menu) Type(c, "1\n");
  ASSERT_TRUE(WaitForPicture(c, before, Settle, Patience)) << Visible(c.shown.substr(before));
  Type(c, "q");
  ASSERT_TRUE(WaitEnd(c, Patience)) << "one key no longer ends the wait";
  EXPECT_EQ(0, ExitCode(c)) << DescribeEnd(c);
  EXPECT_TRUE(ModesAre(c, c.startModes)) << "the terminal's modes were left changed";
}

INSTANTIATE_TEST_SUITE_P(Steps, StoppedAndContinued, testing::ValuesIn(StopCases),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// --- Keys as a terminal sends them -------------------------------------------------

// Starts the program with `args` under the shell's stand-in and waits for its
// first picture.
void StartAtThePicture(Child& c, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {Program};
  argv.insert(argv.end(), args.begin(), args.end());
  TerminalStart how;
  how.leader = Leader::Shell;
  ASSERT_TRUE(StartOnTerminal(c, argv, how));
  ASSERT_TRUE(WaitForPicture(c, 0, Settle, Patience)) << Visible(c.shown);
}

// Types `keys` in one write and expects a new picture for them.
void ExpectAPictureFor(Child& c, std::string_view keys) {
  const size_t before = c.shown.size();
  Type(c, keys);
  EXPECT_TRUE(WaitForPicture(c, before, Settle, Patience)) << "no picture for " << Visible(keys) << ": "
                                                            << Visible(c.shown.substr(before));
}

void ExpectEndsWith0AndNothingLeft(Child& c) {
  ASSERT_TRUE(WaitEnd(c, Patience)) << "the program went on waiting";
  EXPECT_EQ(0, ExitCode(c)) << DescribeEnd(c);
  EXPECT_EQ("", ShellRead(c)) << "left in the terminal for the shell";
  EXPECT_TRUE(ModesAre(c, c.startModes)) << "the terminal's modes were left changed";
}

// Ctrl-S stops a terminal's output while XON/XOFF flow control is on, and a
// program that writes then waits until Ctrl-Q. While the program holds the
// terminal it is off: Ctrl-S is a key that ends the key wait, one that
// exploring ignores; and it is on again once the program has ended.
TEST(ControlS, EndsTheKeyWaitAsAnyKey) {
  Child c;
  StartAtThePicture(c, {"--view", "1"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(c.startModes.c_iflag & IXON) << "the terminal has no flow control to begin with";
  EXPECT_TRUE(ModesAre(c, KeyModes(c.startModes)));
  Type(c, "\x13");
  ExpectEndsWith0AndNothingLeft(c);
}

TEST(ControlS, DoesNotFreezeExploring) {
  Child c;
  StartAtThePicture(c, {"--explore", "--view", "1"});
  if (HasFatalFailure()) return;
  Type(c, "\x13");
  Pump(c, Settle);
  ASSERT_TRUE(StillRunning(c)) << "Ctrl-S ended exploring";
  ExpectAPictureFor(c, "2");
  Type(c, "q");
  ExpectEndsWith0AndNothingLeft(c);
}

// Alt-1 is ESC and 1 in one read: one key, which exploring ignores, not
// Escape (which would end it) and then 1.
TEST(AltAndAKey, IsOneKeyThatExploringIgnores) {
  Child c;
  StartAtThePicture(c, {"--explore", "--centre", "150,150,120"});
  if (HasFatalFailure()) return;
  const size_t before = c.shown.size();
  Type(c, "\x1b" "1");
  Pump(c, 300);
  ASSERT_TRUE(StillRunning(c)) << "Alt-1 ended exploring as Escape";
  EXPECT_EQ("", Visible(c.shown.substr(before))) << "Alt-1 changed the picture";
  ExpectAPictureFor(c, "1");
  Type(c, "q");
  ExpectEndsWith0AndNothingLeft(c);
}

// What is typed after the key that ends the program, even in the same
// burst, is the shell's: the program takes its key and nothing behind it.
struct TypedAheadCase {
  const char* name;
  std::vector<std::string> args;
  std::string before;  // keys typed first, each waited on for its picture
  std::string burst;   // the ending key and what follows it, in one write
  std::string left;    // what the shell then reads
};

const TypedAheadCase TypedAheadCases[] = {
    {"AfterTheKeyOfTheKeyWait", {"--view", "2"}, "", "xls -l\n", "ls -l\\n"},
    {"AfterAnArrowThatEndsTheKeyWait", {"--view", "2"}, "", "\x1b[Adate\n", "date\\n"},
    {"AfterQWhileExploring", {"--explore", "--view", "3"}, "4", "qecho\n", "echo\\n"},
    {"AfterQInABatchOfMoves", {"--explore", "--centre", "150,150,120"}, "", "\x1b[C\x1b[Cq\x1b[Dpwd", "\\e[Dpwd"},
};

void PrintTo(const TypedAheadCase& c, std::ostream* os) { *os << c.name; }

class TypedAhead : public testing::TestWithParam<TypedAheadCase> {};

TEST_P(TypedAhead, IsLeftForTheShell) {
  const TypedAheadCase& t = GetParam();
  Child c;
  StartAtThePicture(c, t.args);
  if (HasFatalFailure()) return;
  for (char key : t.before) ExpectAPictureFor(c, std::string(1, key));
  Type(c, t.burst);
  ASSERT_TRUE(WaitEnd(c, Patience)) << "the program went on waiting";
  EXPECT_EQ(0, ExitCode(c)) << DescribeEnd(c);
  EXPECT_EQ(t.left, ShellRead(c));
  EXPECT_TRUE(ModesAre(c, c.startModes)) << "the terminal's modes were left changed";
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedAhead, testing::ValuesIn(TypedAheadCases),
                         [](const testing::TestParamInfo<TypedAheadCase>& info) {
                           return std::string(info.param.name);
                         });

// --- A non-blocking standard input ------------------------------------------------

// Left non-blocking by whatever started the program, standard input with
// nothing in it yet is no end of input: each answer comes a while after the
// program has started to wait for it.
struct NonBlockingCase {
  const char* name;
  bool piped;  // a pipe, whose end then ends the key wait; else the terminal itself
};

const NonBlockingCase NonBlockingCases[] = {{"APipe", true}, {"TheTerminal", false}};

void PrintTo(const NonBlockingCase& c, std::ostream* os) { *os << c.name; }

class NonBlockingInput : public testing::TestWithParam<NonBlockingCase> {};

TEST_P(NonBlockingInput, IsWaitedForAsABlockingOne) {
  const NonBlockingCase& n = GetParam();
  Child c;
  TerminalStart how;
  how.nonBlockingInput = true;
  how.pipedInput = n.piped;
  StartAtTheMenu(c, how);
  if (HasFatalFailure()) return;
  auto answer = [&](const std::string& text) {
    Pump(c, 300);
    if (n.piped)
      Feed(c, text);
    else
      Type(c, text);
  };
  answer("4\n");
  ASSERT_TRUE(WaitForText(c, Prompt, 0, Patience)) << Visible(c.shown);
  const size_t before = c.shown.size();
  answer("10 20 30\n");
  ASSERT_TRUE(WaitForPicture(c, before, Settle, Patience)) << Visible(c.shown.substr(before));
  Pump(c, 300);
  ASSERT_TRUE(StillRunning(c)) << "the key wait ended by itself";
  if (n.piped)
    EndInput(c);
  else
    Type(c, "q");
  ASSERT_TRUE(WaitEnd(c, Patience)) << "the program went on waiting";
  EXPECT_EQ(0, ExitCode(c)) << DescribeEnd(c);
  EXPECT_EQ(std::string::npos, c.shown.find("Runtime error")) << Visible(c.shown);
  EXPECT_TRUE(ModesAre(c, c.startModes)) << "the terminal's modes were left changed";
}

INSTANTIATE_TEST_SUITE_P(Inputs, NonBlockingInput, testing::ValuesIn(NonBlockingCases),
                         [](const testing::TestParamInfo<NonBlockingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
