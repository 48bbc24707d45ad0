/*
 * Chooses one keysym from a key's row and the event's modifier bits, and turns a keysym into a key
 * code. KeyOfKeysym and IsModifierKeysym take a single keysym such as KeysymOf returns, while
 * IsBreak reads the row itself. Nothing is stored between calls, so they may come in any order.
 */
#include "platform/drivers/x11/x11_keys.h"

#include "platform/terminal/keys.h"

namespace {

// Keysyms of the X protocol's keysym encoding.
constexpr uint32_t NoSymbol = 0;
constexpr uint32_t Return = 0xFF0D, KeypadEnter = 0xFF8D, Escape = 0xFF1B;
constexpr uint32_t Left = 0xFF51, Up = 0xFF52, Right = 0xFF53, Down = 0xFF54, PageUp = 0xFF55, PageDown = 0xFF56;
constexpr uint32_t Pause = 0xFF13, Break = 0xFF6B;
constexpr uint32_t ScrollLock = 0xFF14, ModeSwitch = 0xFF7E, NumLock = 0xFF7F;
constexpr uint32_t FirstModifier = 0xFFE1, LastModifier = 0xFFEE;        // Shift_L .. Hyper_R
constexpr uint32_t FirstIsoModifier = 0xFE01, LastIsoModifier = 0xFE13;  // ISO_Lock .. ISO_Level5_Lock
constexpr uint32_t FirstKeypad = 0xFF80, LastKeypad = 0xFFBD;

bool IsLower(uint32_t k) { return k >= 'a' && k <= 'z'; }
bool IsUpper(uint32_t k) { return k >= 'A' && k <= 'Z'; }
uint32_t Upper(uint32_t k) { return IsLower(k) ? k - 'a' + 'A' : k; }
uint32_t Lower(uint32_t k) { return IsUpper(k) ? k - 'A' + 'a' : k; }
bool IsKeypad(uint32_t k) { return k >= FirstKeypad && k <= LastKeypad; }

}  // namespace

uint32_t KeysymOf(const uint32_t* syms, int count, uint16_t state) {
  uint32_t lower = count > 0 ? syms[0] : NoSymbol;
  uint32_t upper = count > 1 ? syms[1] : NoSymbol;
  // A letter listed once stands for both of its cases.
  if (upper == NoSymbol) {
    upper = Upper(lower);
    lower = Lower(lower);
  }
  const bool shift = (state & ShiftBit) != 0;
  // Shift undoes Num Lock here: {0xFF9C, 0xFFB1} gives 0xFFB1 under Num Lock and 0xFF9C with Shift
  // added. This must precede the plain Shift test, which would return upper.
  if ((state & NumLockBit) && IsKeypad(upper)) return shift ? lower : upper;
  if (shift) return upper;
  // Caps Lock capitalizes a-z instead of taking the second level, so {'1', '!'} stays '1'.
  if (state & LockBit) return Upper(lower);
  return lower;
}

bool IsModifierKeysym(uint32_t k) {
  return (k >= FirstModifier && k <= LastModifier) || (k >= FirstIsoModifier && k <= LastIsoModifier) ||
         k == NumLock || k == ScrollLock || k == ModeSwitch;
}

int KeyOfKeysym(uint32_t k) {
  switch (k) {
    case Return:
    case KeypadEnter: return KeyEnter;
    case Escape: return KeyEscape;
    case Up: return KeyUp;
    case Down: return KeyDown;
    case Left: return KeyLeft;
    case Right: return KeyRight;
    case PageUp: return KeyPageUp;
    case PageDown: return KeyPageDown;
    default: break;
  }
  // NoSymbol, 0x7F and keysyms beyond ASCII such as 0xE9 end as KeyOther.
  return k >= 0x20 && k < 0x7F ? static_cast<int>(k) : KeyOther;
}

bool IsBreak(const uint32_t* syms, int count, uint16_t state) {
  // The count is checked before syms[0] is read, so a null row with count 0 gives false.
  if (!(state & ControlBit) || count < 1) return false;
  // The key's first keysym, whatever Shift or the locks do to it.
  const uint32_t k = Lower(syms[0]);
  return k == 'c' || k == Pause || k == Break;
}
