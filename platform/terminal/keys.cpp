#include "platform/terminal/keys.h"

int KeyOfByte(unsigned char byte) {
  if (byte >= 0x20 && byte < 0x7F) return byte;
  if (byte == '\r' || byte == '\n') return KeyEnter;
  if (byte == 0x1B) return KeyEscape;
  return KeyOther;
}
