// Keys, as codes that mean the same wherever they were typed: in the
// terminal or in a window.
#pragma once

// A printable ASCII character is its own code ('1', 'q', ' '); the others
// are named here. A key that is none of these is KeyOther.
enum Key : int {
  KeyNone = 0,
  KeyEnter = '\r',
  KeyEscape = 0x1B,
  KeyUp = 0x100,
  KeyDown,
  KeyLeft,
  KeyRight,
  KeyPageUp,
  KeyPageDown,
  KeyOther = 0x1FF,
};

// The key of one byte typed in a terminal: printable ASCII as itself, CR
// and LF as KeyEnter, ESC as KeyEscape, any other byte KeyOther.
int KeyOfByte(unsigned char byte);
