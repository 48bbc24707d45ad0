/*
 * Checks the number parsers, the token and line rules and the console's output on scripted input
 * and captured transcripts. Two tables of tokens drive both the parsers and the readers; the tests
 * after them follow single inputs byte by byte to show what a call takes and what it leaves. The
 * failure flag outlives a test, so a test that reads through the console sets its own script
 * first, which also clears the flag.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/numbers/numbers.h"
#include "platform/readkey/readkey.h"
#include "platform/terminal/input.h"
#include "platform/terminal/terminal.h"
#include "tests/support/testing.h"

namespace {

// Each table row is run twice: through the parser alone, and as the one
// token of a scripted input line through the reader the dialogue uses.

struct IntegerCase {
  std::string token;
  bool accepted;
  int32_t value;  // when accepted
};

// Has to be defined before IntegerCases, which copies it: within one file such objects are built
// in order of definition. With a sign and ten digits added a token has 211 characters, still
// within MaxTokenLength, so the rows test leading zeros and not the length limit.
const std::string Zeros200(200, '0');

// The sign shifts the limit by one: -2147483648 is accepted and 2147483648 refused, and the same
// holds for $80000000 with and without a minus. The lowest value is spelled -2147483647 - 1
// because C++ applies the minus to a literal that is already too large for a 32-bit int.
const IntegerCase IntegerCases[] = {
    {"0", true, 0},
    {"7", true, 7},
    {"+5", true, 5},
    {"-5", true, -5},
    {"-0", true, 0},
    {"+0", true, 0},
    {"257", true, 257},
    {"-252", true, -252},
    {"$4", true, 4},
    {"$ff", true, 255},
    {"$FF", true, 255},
    {"$aBcD", true, 0xABCD},
    {"+$10", true, 16},
    {"-$10", true, -16},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"$7FFFFFFF", true, 2147483647},
    {"-$80000000", true, -2147483647 - 1},
    {Zeros200 + "42", true, 42},
    {"-" + Zeros200 + "2147483648", true, -2147483647 - 1},
    {"$" + Zeros200 + "7fffffff", true, 2147483647},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"$80000000", false, 0},
    {"$FFFFFFFF", false, 0},  // not -1: the value must fit, not the bits
    {"-$80000001", false, 0},
    {"$100000000", false, 0},
    {"4294967296", false, 0},
    {"18446744073709551617", false, 0},  // 2^64 + 1, which wraps to 1 in 64 bits
    {"99999999999999999999999999", false, 0},
    {"", false, 0},
    {"+", false, 0},
    {"-", false, 0},
    {"$", false, 0},
    {"+$", false, 0},
    {"-$", false, 0},
    {"$g", false, 0},
    {"$1g", false, 0},
    {"2.0", false, 0},
    {"3x", false, 0},
    {"x3", false, 0},
    {"1e5", false, 0},
    {"0x10", false, 0},
    {"$-5", false, 0},
    {"$+5", false, 0},
    {"+-5", false, 0},
    {"--5", false, 0},
    {"5-", false, 0},
    {"$$5", false, 0},
    {"5$", false, 0},
};

TEST(ParseInteger, AcceptsTheGrammarAndTheSigned32BitRangeOnly) {
  for (const IntegerCase& c : IntegerCases) {
    SCOPED_TRACE("token \"" + c.token + "\"");
    // No accepted row has this value, so a parser that wrote to it before refusing, or that
    // accepted without writing, would show.
    int32_t value = 12345;
    EXPECT_EQ(c.accepted, ParseInteger(c.token, value));
    EXPECT_EQ(c.accepted ? c.value : 12345, value) << "a refused token leaves the value alone";
  }
}

TEST(ReadInteger, ReadsTheSameTokensFromAnInputLine) {
  for (const IntegerCase& c : IntegerCases) {
    if (c.token.empty()) continue;  // an empty line is no token; see the line rules below
    SCOPED_TRACE("token \"" + c.token + "\"");
    ConsoleUseScript(c.token + "\n");
    const int32_t value = ReadInteger();
    // The flag has to be checked beside the value, since a refused token and an accepted "0" both
    // return 0.
    EXPECT_EQ(!c.accepted, InputFailed());
    EXPECT_EQ(c.accepted ? c.value : 0, value);
  }
}

struct RealCase {
  std::string token;
  bool accepted;
  double value;  // when accepted
};

// The range applies to the value and not to the exponent as written: 0.001e311 is 1e308 and fits,
// while 1000e306 is 1e309 and does not. The C library's strtod accepts inf, nan and hexadecimal
// forms, so those rows catch a parser that leaves the form to it.
const RealCase RealCases[] = {
    {"0", true, 0.0},
    {"42", true, 42.0},
    {"+7", true, 7.0},
    {"-3", true, -3.0},
    {"2.0", true, 2.0},
    {"007.50", true, 7.5},
    {".", true, 0.0},
    {"+.", true, 0.0},
    {"-.", true, 0.0},
    {"5.", true, 5.0},
    {".5", true, 0.5},
    {"-.25", true, -0.25},
    {".e5", true, 0.0},  // a point with no digits, then an exponent
    {"1e5", true, 100000.0},
    {"1E5", true, 100000.0},
    {"1E+5", true, 100000.0},
    {"1e-5", true, 0.00001},
    {"5.e1", true, 50.0},
    {"1.5e-3", true, 0.0015},
    {"2.5E+02", true, 250.0},
    {"1e0010", true, 1e10},
    {"1e308", true, 1e308},
    {"-1e308", true, -1e308},
    {"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
    {"4.9406564584124654e-324", true, std::numeric_limits<double>::denorm_min()},
    {"1e-400", true, 0.0},  // below the smallest double: 0, not an error
    {"-1e-400", true, 0.0},
    {"0e99999", true, 0.0},  // zero at any exponent is in range
    {"0.001e311", true, 1e308},
    {"1e309", false, 0},
    {"-1e309", false, 0},
    {"1.8e308", false, 0},
    {"1000e306", false, 0},
    {"1e99999999999999999999", false, 0},
    {"", false, 0},
    {"+", false, 0},
    {"-", false, 0},
    {"e5", false, 0},
    {"E5", false, 0},
    {"+e5", false, 0},
    {"1e", false, 0},
    {"1e+", false, 0},
    {"1e-", false, 0},
    {"1.e", false, 0},
    {".e", false, 0},
    {"1e+-5", false, 0},
    {"1e5.5", false, 0},
    {"1e5e5", false, 0},
    {"1..2", false, 0},
    {"1.2.3", false, 0},
    {"..", false, 0},
    {"3x", false, 0},
    {"1,5", false, 0},
    {"--1", false, 0},
    {"+-1", false, 0},
    {"$10", false, 0},
    {"inf", false, 0},
    {"-inf", false, 0},
    {"infinity", false, 0},
    {"nan", false, 0},
    {"NaN", false, 0},
    {"0x10", false, 0},
    {"0x1p3", false, 0},
    {"1d5", false, 0},
};

TEST(ParseReal, AcceptsTheGrammarAndTheRangeOfDoubleOnly) {
  for (const RealCase& c : RealCases) {
    SCOPED_TRACE("token \"" + c.token + "\"");
    double value = 12345.0;
    EXPECT_EQ(c.accepted, ParseReal(c.token, value));
    // The comparison is exact, so the parser must round to the same double as the compiler does
    // for the literal. It cannot tell -0.0 from 0.0, which compare equal.
    EXPECT_EQ(c.accepted ? c.value : 12345.0, value) << "a refused token leaves the value alone";
  }
}

TEST(ReadReal, ReadsTheSameTokensFromAnInputLine) {
  for (const RealCase& c : RealCases) {
    // Without a token the reader would run on to the end of input and fail there, never reaching
    // the parser.
    if (c.token.empty()) continue;
    SCOPED_TRACE("token \"" + c.token + "\"");
    ConsoleUseScript(c.token + "\n");
    const double value = ReadReal();
    EXPECT_EQ(!c.accepted, InputFailed());
    EXPECT_EQ(c.accepted ? c.value : 0.0, value);
  }
}

// "-." takes the path of the point without digits, "-0e5" that of a digit and an exponent; both
// must carry the sign through to the zero.
TEST(ParseReal, KeepsTheSignOfANegativeZero) {
  double value = 1.0;
  ASSERT_TRUE(ParseReal("-.", value));
  EXPECT_TRUE(std::signbit(value));
  ASSERT_TRUE(ParseReal("-0e5", value));
  EXPECT_TRUE(std::signbit(value));
}

// The line rules, on a scripted input.

TEST(ConsoleLines, BlankLinesAndControlCharactersBeforeATokenAreSkipped) {
  // The number stands on the fourth line, so a single read has to cross three line ends to reach
  // it.
  ConsoleUseScript("\n\n   \t\n\r\v\f 42\n");
  EXPECT_EQ(42, ReadInteger());
  EXPECT_FALSE(InputFailed());
}

TEST(ConsoleLines, TheTokensTerminatorStaysUnreadSoSkipLineDropsTheRest) {
  ConsoleUseScript("3 x\n7\n");
  EXPECT_EQ(3, ReadInteger());
  EXPECT_EQ(' ', ReadKeyByte()) << "the blank behind the token is the next byte";
  EXPECT_EQ('x', ReadKeyByte());
  // The key reads above took the blank and the x, so the script is set again to let SkipLine start
  // right behind the 3.
  ConsoleUseScript("3 x\n7\n");
  EXPECT_EQ(3, ReadInteger());
  SkipLine();
  EXPECT_EQ(7, ReadInteger());
  EXPECT_FALSE(InputFailed());
}

TEST(ConsoleLines, ATokenEndsAtATabOrAControlCharacter) {
  // The literal is split because a hexadecimal escape takes in all the hex digits that follow:
  // unsplit, the 5 and 6 would become part of the escape instead of the next number.
  ConsoleUseScript("12\t34\x01" "56\n");
  EXPECT_EQ(12, ReadInteger());
  EXPECT_EQ(34, ReadInteger());
  EXPECT_EQ(56, ReadInteger());
  EXPECT_FALSE(InputFailed());
}

TEST(ConsoleLines, NumbersMayBeSpreadOverSeveralLines) {
  ConsoleUseScript("10\n\n20   30\n");
  EXPECT_EQ(10.0, ReadReal());
  EXPECT_EQ(20.0, ReadReal());
  EXPECT_EQ(30.0, ReadReal());
  SkipLine();
  EXPECT_FALSE(InputFailed());
}

TEST(ConsoleLines, SkipLineDropsANumberTooMany) {
  ConsoleUseScript("1 2 3 4\n5\n");
  EXPECT_EQ(1.0, ReadReal());
  EXPECT_EQ(2.0, ReadReal());
  EXPECT_EQ(3.0, ReadReal());
  // Drops " 4" and its line end; without the skip the next read would give 4.
  SkipLine();
  EXPECT_EQ(5.0, ReadReal());
  EXPECT_FALSE(InputFailed());
}

TEST(ConsoleLines, SkipLineBeforeAnyReadDropsAWholeLine) {
  ConsoleUseScript("9 9\n4\n");
  SkipLine();
  EXPECT_EQ(4, ReadInteger());
}

TEST(ConsoleLines, ALastLineWithoutALineEndStillGivesItsToken) {
  ConsoleUseScript("5");
  EXPECT_EQ(5, ReadInteger());
  SkipLine();
  EXPECT_FALSE(InputFailed()) << "skipping at the end of input is no error";
  EXPECT_EQ(0, ReadInteger());
  EXPECT_TRUE(InputFailed());
}

TEST(ConsoleLines, TheEndOfInputWhileANumberIsAwaitedIsAnInputError) {
  const char* inputs[] = {"", "\n", "  \n\t\n", "   "};
  for (const char* input : inputs) {
    SCOPED_TRACE(std::string("input \"") + input + "\"");
    ConsoleUseScript(input);
    EXPECT_EQ(0, ReadInteger());
    EXPECT_TRUE(InputFailed());
    // Set again to lower the flag: with it still up, ReadReal would return 0 without looking at
    // the input and the check would prove nothing.
    ConsoleUseScript(input);
    EXPECT_EQ(0.0, ReadReal());
    EXPECT_TRUE(InputFailed());
  }
}

TEST(ConsoleLines, SkipLineAtTheEndOfInputIsNoError) {
  ConsoleUseScript("");
  SkipLine();
  EXPECT_FALSE(InputFailed());
}

TEST(ConsoleLines, AfterAFailureFurtherReadsConsumeNothing) {
  // The token "1x" is taken whole before the parser refuses it, which leaves the input at the
  // blank. Any later call that still read would move past that blank.
  ConsoleUseScript("1x 5\n6\n");
  EXPECT_EQ(0, ReadInteger());
  ASSERT_TRUE(InputFailed());
  EXPECT_EQ(0, ReadInteger());
  EXPECT_EQ(0.0, ReadReal());
  SkipLine();
  EXPECT_TRUE(InputFailed());
  EXPECT_EQ(' ', ReadKeyByte()) << "the reads and the skip after the failure took nothing";
  EXPECT_EQ('5', ReadKeyByte());
}

TEST(ConsoleLines, AMalformedFirstNumberFailsWithoutWaitingForTheOthers) {
  ConsoleUseScript("1x\n");
  EXPECT_EQ(0.0, ReadReal());
  EXPECT_EQ(0.0, ReadReal());
  EXPECT_EQ(0.0, ReadReal());
  // On a raised flag this must not drop the line end, which the key read below still expects to
  // find.
  SkipLine();
  EXPECT_TRUE(InputFailed());
  EXPECT_EQ('\n', ReadKeyByte()) << "only the bad token was taken";
  EXPECT_EQ(-1, ReadKeyByte());
}

TEST(ConsoleLines, ANewScriptClearsTheFailure) {
  ConsoleUseScript("x\n");
  ReadInteger();
  ASSERT_TRUE(InputFailed());
  ConsoleUseScript("8\n");
  EXPECT_FALSE(InputFailed());
  EXPECT_EQ(8, ReadInteger());
}

TEST(ConsoleLines, TokensUpToTheLongestLengthAreRead) {
  // 254 zeros and a 7 make exactly 255 characters, and the result 7 shows that the last one was
  // kept. One more zero makes 256, refused for its length alone, as the number would still be 7.
  const std::string longest = std::string(MaxTokenLength - 1, '0') + "7";
  ConsoleUseScript(longest + "\n");
  EXPECT_EQ(7, ReadInteger());
  EXPECT_FALSE(InputFailed());
  ConsoleUseScript("0" + longest + "\n");
  EXPECT_EQ(0, ReadInteger());
  EXPECT_TRUE(InputFailed());
  ConsoleUseScript("0" + longest + "\n");
  EXPECT_EQ(0.0, ReadReal());
  EXPECT_TRUE(InputFailed());
}

TEST(ReadKey, TakesTheRestOfTheLineFirstThenTheNextBytesThenGivesZero) {
  // The number read stops at the blank, which the first key read takes; SkipLine then drops "y"
  // and the line end, leaving "k" as the last byte.
  ConsoleUseScript("2 y\nk");
  EXPECT_EQ(2, ReadInteger());
  EXPECT_EQ(' ', ReadKey());
  SkipLine();
  EXPECT_EQ('k', ReadKey());
  EXPECT_EQ(0, ReadKey()) << "the end of input ends the wait";
}

// Output.

TEST(ConsoleOutput, WritesLinesWithTheirLineEndsAndTextWithout) {
  ConsoleUseScript("");
  // The clear sequence is expected in the transcript because ClrScr treats an output that stands
  // in for the terminal like the terminal itself.
  ClrScr();
  WriteLine("Choose one from items:");
  Write("Enter: ");
  WriteLine("");
  WriteErrorLine(ErrorSource::Graphics, "none");
  EXPECT_EQ("\x1b[H\x1b[2J" "Choose one from items:\n" "Enter: \n", ConsoleTranscript());
  EXPECT_EQ("Graphics error: none\n", ConsoleErrorTranscript());
}

struct RuntimeErrorCase {
  const char* text;
  uint8_t code;
  uint16_t segment;
  uint16_t offset;
};

TEST(RuntimeError, WritesTheStopLineAndReturnsTheCode) {
  // The rows show the zero padding (5 gives 005, 0x00EF gives 00EF), the upper-case digits and the
  // largest values the three fields can hold.
  const RuntimeErrorCase cases[] = {
      {"Runtime error 106 at 0001:0000.\n", 106, 0x0001, 0x0000},
      {"Runtime error 005 at ABCD:00EF.\n", 5, 0xABCD, 0x00EF},
      {"Runtime error 000 at 0000:0000.\n", 0, 0, 0},
      {"Runtime error 255 at FFFF:FFFF.\n", 255, 0xFFFF, 0xFFFF},
      {"Runtime error 042 at 0A0B:C0D0.\n", 42, 0x0A0B, 0xC0D0},
  };
  for (const RuntimeErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts an empty transcript for each row, so that the comparison sees this row's line alone.
    ConsoleUseScript("");
    EXPECT_EQ(c.code, RuntimeError(c.code, c.segment, c.offset));
    EXPECT_EQ(c.text, ConsoleTranscript());
    EXPECT_EQ("", ConsoleErrorTranscript());
  }
}

}  // namespace
