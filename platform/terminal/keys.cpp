#include "platform/terminal/keys.h"

int KeyOfByte(unsigned char byte) {
  if (byte >= 0x20 && byte < 0x7F) return byte;
  if (byte == '\r' || byte == '\n') return KeyEnter;
  if (byte == 0x1B) return KeyEscape;
  return KeyOther;
}

namespace {

constexpr char Esc = 0x1B;
// No sequence we know is longer; one that runs on is no key, whatever follows.
constexpr size_t LongestSequence = 32;

int CursorKey(char final) {
  switch (final) {
    case 'A': return KeyUp;
    case 'B': return KeyDown;
    case 'C': return KeyRight;
    case 'D': return KeyLeft;
    default: return KeyNone;
  }
}

// ESC [, parameter bytes, intermediate bytes, a final byte.
size_t DecodeControlSequence(std::string_view bytes, bool complete, int& key) {
  size_t i = 2;
  while (i < bytes.size() && i < LongestSequence && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const std::string_view params = bytes.substr(2, i - 2);
  while (i < bytes.size() && i < LongestSequence && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  key = KeyNone;
  if (i >= LongestSequence) return i;
  if (i == bytes.size()) return complete ? i : 0;
  const char final = bytes[i];
  // Anything else in a sequence breaks it off: what came so far is no key.
  if (final < 0x40 || final > 0x7E) return i;
  if (final == '~') {
    const std::string_view first = params.substr(0, params.find(';'));
    if (first == "5") key = KeyPageUp;
    if (first == "6") key = KeyPageDown;
  } else if (params.find_first_not_of("0123456789;") == std::string_view::npos) {
    key = CursorKey(final);
  }
  return i + 1;
}

// A key without Alt: a byte, or ESC and what follows it as a sequence or
// alone. With `altFollows`, an ESC followed by something else is Escape
// alone; else that is Alt and the key, for DecodeKey.
size_t DecodeOne(std::string_view bytes, bool complete, int& key, bool altFollows) {
  key = KeyNone;
  if (bytes.empty()) return 0;
  if (bytes[0] != Esc) {
    key = KeyOfByte(static_cast<unsigned char>(bytes[0]));
    return 1;
  }
  if (bytes.size() == 1) {
    if (!complete) return 0;
    key = KeyEscape;
    return 1;
  }
  if (bytes[1] == '[') return DecodeControlSequence(bytes, complete, key);
  if (bytes[1] == 'O') {
    if (bytes.size() < 3) return complete ? 2 : 0;
    key = CursorKey(bytes[2]);
    return 3;
  }
  if (!altFollows) {
    key = KeyEscape;
    return 1;
  }
  // ESC and another key, sent together: that key with Alt held (Alt-1 is
  // ESC 1, Alt-Up ESC ESC [ A), one key that has no code of ours.
  const size_t n = DecodeOne(bytes.substr(1), complete, key, false);
  key = n == 0 ? KeyNone : KeyOther;
  return n == 0 ? 0 : n + 1;
}

}  // namespace

size_t DecodeKey(std::string_view bytes, bool complete, int& key) { return DecodeOne(bytes, complete, key, true); }
