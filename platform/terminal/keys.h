// Keys, as codes that mean the same wherever they were typed: in the
// terminal or in a window.
#pragma once

#include <cstddef>
#include <string_view>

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

// The key at the front of `bytes` that a terminal sent: its code in `key`,
// and the number of bytes it takes. Arrows come as ESC [ A to D (or ESC O A
// to D), Page Up and Page Down as ESC [ 5 ~ and ESC [ 6 ~ (modifiers
// ignored); any other control sequence, such as a terminal's answer to a
// question, takes its bytes and is KeyNone: no key. An ESC that nothing
// follows is KeyEscape; an ESC followed by another key (which came with it,
// since an ESC alone waits for what follows) is that key with Alt held, one
// key of the code KeyOther that takes the bytes of both: Alt-1 is ESC 1,
// not Escape and then 1. When `bytes` may be the start of a longer
// sequence and `complete` is false, 0: more bytes are to be awaited first.
size_t DecodeKey(std::string_view bytes, bool complete, int& key);
