// Keys from the bytes a terminal sends, as xterm and its kin send them.
#include "platform/terminal/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/input.h"
#include "tests/support/terminal_testing.h"

namespace {

// One call of DecodeKey: `bytes` and `complete` go in, `taken` and `key` must come out.
struct DecodeCase {
  const char* name;
  // Built from a literal, which ends at its first NUL: a case with a zero byte in it would have to
  // give its length.
  std::string bytes;
  bool complete;
  size_t taken;  // 0: more bytes are to be awaited
  // Checked even where `taken` is 0, since DecodeKey sets KeyNone before it asks for more.
  int key;
};

// A hex escape runs on over every hex digit after it, so ESC and a digit are two literals side by
// side. The pixel size answer takes 2 + 9 + 1 = 12 bytes and leaves the 1; the sequence that runs
// on has 43 bytes, of which the limit of 32 are taken.
const DecodeCase Cases[] = {
    {"a digit", "4", false, 1, '4'},
    {"a letter, the rest left", "qx", false, 1, 'q'},
    {"Enter as CR", "\r", false, 1, KeyEnter},
    {"Enter as LF", "\n", false, 1, KeyEnter},
    {"a control byte", "\x01", false, 1, KeyOther},
    {"a byte past ASCII", "\xc3", false, 1, KeyOther},
    {"up", "\x1b[A", false, 3, KeyUp},
    {"down", "\x1b[B", false, 3, KeyDown},
    {"right", "\x1b[C", false, 3, KeyRight},
    {"left", "\x1b[D", false, 3, KeyLeft},
    {"up in application mode", "\x1bOA", false, 3, KeyUp},
    {"left in application mode", "\x1bOD", false, 3, KeyLeft},
    {"shift+up", "\x1b[1;2A", false, 6, KeyUp},
    {"page up", "\x1b[5~", false, 4, KeyPageUp},
    {"page down", "\x1b[6~", false, 4, KeyPageDown},
    {"ctrl+page down", "\x1b[6;5~", false, 6, KeyPageDown},
    {"home is no key of ours", "\x1b[1~", false, 4, KeyNone},
    {"F1 is no key of ours", "\x1bOP", false, 3, KeyNone},
    {"a device attributes answer", "\x1b[?62;4c", false, 8, KeyNone},
    {"a pixel size answer, then a key", "\x1b[4;480;640t1", false, 12, KeyNone},
    {"a private-parameter final letter is no arrow", "\x1b[?1A", false, 5, KeyNone},
    {"ESC alone, more may come", "\x1b", false, 0, KeyNone},
    {"ESC alone, nothing came", "\x1b", true, 1, KeyEscape},
    {"ESC [ cut short, more may come", "\x1b[", false, 0, KeyNone},
    {"ESC [ 5 cut short, more may come", "\x1b[5", false, 0, KeyNone},
    {"ESC [ 5 cut short for good", "\x1b[5", true, 3, KeyNone},
    {"ESC O cut short for good", "\x1bO", true, 2, KeyNone},
    {"ESC and a digit together: Alt-1, one key", "\x1b" "1", false, 2, KeyOther},
    {"ESC and a letter together: Alt-q, the rest left", "\x1bqx", false, 2, KeyOther},
    {"ESC before an arrow: Alt-Up", "\x1b\x1b[A", false, 4, KeyOther},
    {"ESC before a sequence cut short, more may come", "\x1b\x1b[", false, 0, KeyNone},
    {"ESC ESC, more may come", "\x1b\x1b", false, 0, KeyNone},
    {"ESC ESC, nothing came: Alt-Escape", "\x1b\x1b", true, 2, KeyOther},
    {"a sequence broken off by a control byte", "\x1b[1\x01", false, 3, KeyNone},
    {"a sequence that runs on is no key", "\x1b[" + std::string(40, '1') + "A", false, 32, KeyNone},
};

TEST(DecodeKey, KeysAndSequencesAsTerminalsSendThem) {
  for (const DecodeCase& c : Cases) {
    SCOPED_TRACE(c.name);
    // No key has the code -7, so a path that leaves `key` unset fails the comparison.
    int key = -7;
    EXPECT_EQ(c.taken, DecodeKey(c.bytes, c.complete, key));
    EXPECT_EQ(c.key, key);
  }
}

// With no bytes the count is 0 even when `complete` is true, so a loop over DecodeKey has to stop
// on empty input by itself.
TEST(DecodeKey, NothingToDecode) {
  int key = -7;
  EXPECT_EQ(0u, DecodeKey("", true, key));
  EXPECT_EQ(KeyNone, key);
}

// Through the input stream: answers are skipped, a key waits for the rest
// of its sequence, and an ESC at the end is the Escape key.
TEST(ReadKeyCode, KeysFromTheStreamInOrder) {
  // Six pieces give four keys: the device attributes answer and ESC [ 1 ~ add nothing to the list.
  TerminalUseScript("\x1b[?62;4c" "\x1b[B" "7" "\x1b[5~" "\x1b[1~" "\x1b");
  std::vector<int> keys;
  // KeyNone is 0 and does not end the loop: an answer passed on as KeyNone would land in `keys`
  // and fail the comparison.
  for (int key; (key = ReadKeyCode()) >= 0;) keys.push_back(key);
  EXPECT_EQ((std::vector<int>{KeyDown, '7', KeyPageUp, KeyEscape}), keys);
}

// Alt and a key come in one read: one key, not Escape and then that key.
TEST(ReadKeyCode, AltAndAKeyAreOneKey) {
  // The pieces take 2, 1, 4 and 1 bytes; the 2 shows that Alt covers just the one key after its
  // ESC.
  TerminalUseScript("\x1b" "1" "2" "\x1b\x1b[A" "q");
  std::vector<int> keys;
  for (int key; (key = ReadKeyCode()) >= 0;) keys.push_back(key);
  EXPECT_EQ((std::vector<int>{KeyOther, '2', KeyOther, 'q'}), keys);
}

// A script with an answer and no key gives KeyNone first, and -1 only on the next call, so the two
// stay distinct for a caller.
TEST(ReadKeyCode, WhatHoldsNoKeyIsNoneAndTheEndIsMinusOne) {
  TerminalUseScript("\x1b[4;480;640t");
  EXPECT_EQ(KeyNone, ReadKeyCode());
  EXPECT_EQ(-1, ReadKeyCode());
}

}  // namespace
