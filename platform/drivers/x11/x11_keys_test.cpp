// Keys of the X window from keysyms and modifiers, with the keysym values
// of the X protocol's encoding written out.
#include "platform/drivers/x11/x11_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/terminal/keys.h"

namespace {

// The digit rows show that Caps Lock is not Shift: '1' becomes '!' only under ShiftBit. The keypad
// rows cover Num Lock alone and Num Lock cancelled by Shift.
TEST(X11Keys, TheLevelThatShiftCapsLockAndNumLockChoose) {
  struct Case {
    const char* name;
    // The vector's length is passed as the count, so {'q'} tests an absent second level and {'Q',
    // 0} one that is present but NoSymbol; both must act as a letter listed once.
    std::vector<uint32_t> syms;
    uint16_t state;
    uint32_t keysym;
  } cases[] = {
      {"a letter", {'a', 'A'}, 0, 'a'},
      {"a letter with Shift", {'a', 'A'}, ShiftBit, 'A'},
      {"a letter with Caps Lock", {'a', 'A'}, LockBit, 'A'},
      {"a letter listed once", {'q'}, 0, 'q'},
      {"a letter listed once, with Shift", {'q'}, ShiftBit, 'Q'},
      {"a letter listed once as a capital", {'Q', 0}, 0, 'q'},
      {"a digit with Shift", {'1', '!'}, ShiftBit, '!'},
      {"a digit with Caps Lock", {'1', '!'}, LockBit, '1'},
      {"Ctrl leaves the level alone", {'c', 'C'}, ControlBit, 'c'},
      {"the keypad's 1 without Num Lock", {0xFF9C, 0xFFB1}, 0, 0xFF9C},
      {"the keypad's 1 with Num Lock", {0xFF9C, 0xFFB1}, NumLockBit, 0xFFB1},
      {"the keypad's 1 with Num Lock and Shift", {0xFF9C, 0xFFB1}, NumLockBit | ShiftBit, 0xFF9C},
      {"Return, listed once", {0xFF0D}, ShiftBit, 0xFF0D},
      {"a keycode without keysyms", {}, 0, 0},
  };
  // data() of the empty row may be null, which is allowed because a count of 0 keeps KeysymOf from
  // reading it.
  for (const Case& c : cases)
    EXPECT_EQ(c.keysym, KeysymOf(c.syms.data(), static_cast<int>(c.syms.size()), c.state)) << c.name;
}

// The printable range is tested at both edges: ' ' and '~' map to themselves, while 0x1F and 0x7F,
// one step outside, give KeyOther.
TEST(X11Keys, KeyCodesOfTheKeysyms) {
  struct Case {
    uint32_t keysym;
    int key;
  } cases[] = {
      {' ', ' '},           {'a', 'a'},           {'~', '~'},         {0xFF0D, KeyEnter},  {0xFF8D, KeyEnter},
      {0xFF1B, KeyEscape},  {0xFF52, KeyUp},      {0xFF54, KeyDown},  {0xFF51, KeyLeft},   {0xFF53, KeyRight},
      {0xFF55, KeyPageUp},  {0xFF56, KeyPageDown}, {0xFFBE, KeyOther}, {0x00E9, KeyOther}, {0x0, KeyOther},
      {0x7F, KeyOther},     {0xFF08, KeyOther},   {0x1F, KeyOther},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, KeyOfKeysym(c.keysym)) << std::hex << c.keysym;
}

TEST(X11Keys, ModifierKeysAreNoKeysOfTheirOwn) {
  // Shift_L, Shift_R, Control_L, Control_R, Caps_Lock, Shift_Lock, Meta_L,
  // Alt_L, Alt_R, Super_L, Hyper_R, Num_Lock, Scroll_Lock, Mode_switch,
  // ISO_Level3_Shift, ISO_Level5_Shift.
  for (uint32_t k : {0xFFE1u, 0xFFE2u, 0xFFE3u, 0xFFE4u, 0xFFE5u, 0xFFE6u, 0xFFE7u, 0xFFE9u, 0xFFEAu, 0xFFEBu,
                     0xFFEEu, 0xFF7Fu, 0xFF14u, 0xFF7Eu, 0xFE03u, 0xFE11u})
    EXPECT_TRUE(IsModifierKeysym(k)) << std::hex << k;
  // Several of these are near misses: 0xFF13 is one below Scroll Lock, and 0xFFFF and 0xFE50 lie
  // above the ends of the two modifier ranges.
  for (uint32_t k : {0x20u, 0x61u, 0xFF0Du, 0xFF1Bu, 0xFF13u, 0xFFBEu, 0xFFFFu, 0xFE50u})
    EXPECT_FALSE(IsModifierKeysym(k)) << std::hex << k;
}

TEST(X11Keys, CtrlCAndCtrlBreakAreTheBreakRequest) {
  // The cyrillic row has its Latin letters first and other keysyms after them, so it matches
  // through its first entry.
  const uint32_t c[] = {'c', 'C'}, d[] = {'d', 'D'}, pause[] = {0xFF13, 0xFF6B}, cyrillic[] = {'c', 'C', 0x6C3, 0x6E3};
  EXPECT_TRUE(IsBreak(c, 2, ControlBit));
  // KeysymOf would give 'C' for this state, but the break test ignores the level that Shift
  // selects.
  EXPECT_TRUE(IsBreak(c, 2, ControlBit | ShiftBit));
  EXPECT_TRUE(IsBreak(c, 2, ControlBit | LockBit));
  EXPECT_TRUE(IsBreak(pause, 2, ControlBit));
  EXPECT_TRUE(IsBreak(cyrillic, 4, ControlBit));
  EXPECT_FALSE(IsBreak(c, 2, 0));
  EXPECT_FALSE(IsBreak(c, 2, ShiftBit));
  EXPECT_FALSE(IsBreak(d, 2, ControlBit));
  EXPECT_FALSE(IsBreak(nullptr, 0, ControlBit));
}

}  // namespace
