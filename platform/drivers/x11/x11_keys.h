// Keys typed in the X window, as the codes of platform/terminal/keys.h.
// Pure: the keysyms of the pressed key come from the server's keyboard
// mapping, the modifiers from the event. No input method is involved: a
// window whose only input is "any key" and Ctrl-C needs none.
#pragma once

#include <cstdint>

// The modifier bits of an X event's state.
inline constexpr uint16_t ShiftBit = 1;
inline constexpr uint16_t LockBit = 2;
inline constexpr uint16_t ControlBit = 4;
inline constexpr uint16_t NumLockBit = 16;  // Mod2, where every common keymap puts Num Lock

// The keysym that a key with the keysyms `syms` (`count` of them, the
// keyboard mapping's row for its keycode) stands for under `state`: the
// first group's lower or upper level, as Shift, Caps Lock and Num Lock
// choose between them.
uint32_t KeysymOf(const uint32_t* syms, int count, uint16_t state);

// Keys that only change other keys (Shift, Ctrl, Alt, the locks, AltGr):
// Ctrl has to be pressed before the C of a Ctrl-C without ending the wait.
bool IsModifierKeysym(uint32_t keysym);

// The key code of a keysym: printable ASCII as itself, the named keys of
// keys.h, KeyOther for any other key.
int KeyOfKeysym(uint32_t keysym);

// Ctrl-C (or Ctrl-Pause, Ctrl-Break): the break request.
bool IsBreak(const uint32_t* syms, int count, uint16_t state);
