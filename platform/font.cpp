/*
 * Gives printable ASCII except space a box glyph, other characters blank rows.
 */
#include "platform/display.h"

namespace {
const uint8_t Empty[8] = {};
const uint8_t Box[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
}  // namespace

const uint8_t* GlyphRows(unsigned char c) { return c > 32 && c < 127 ? Box : Empty; }
