// What reaches the terminal of a text given from outside: each case's
// expected bytes worked out by hand from the UTF-8 encoding (RFC 3629) and
// the octal value of each escaped byte.
#include "platform/terminal/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct QuoteCase {
  const char* name;
  // The case with a zero byte gives its length, 2, because a plain literal would end at the NUL
  // and leave the text empty.
  std::string text;
  std::string shown;
};

// A doubled backslash in a literal is one in the string, so an expected escape is four characters.
// Byte 0x9B is 155 = 2 * 64 + 3 * 8 + 3, hence 233. Literals are split where a hex escape would
// otherwise take in the digit or letter that follows.
const QuoteCase Cases[] = {
    {"nothing", "", ""},
    {"a plain file name", "pictures/iso-1.png", "pictures/iso-1.png"},
    {"blanks and punctuation stay", " ~!'\"$`", " ~!'\"$`"},
    {"a colour change", "\x1b[31mred.txt", "\\033[31mred.txt"},
    {"a window title, ended by BEL", "\x1b]0;X\a", "\\033]0;X\\007"},
    {"line end, tab, carriage return", "a\nb\tc\r", "a\\012b\\011c\\015"},
    {"the first and the last C0 byte", std::string("\0\x1f", 2), "\\000\\037"},
    {"DEL", "\x7f", "\\177"},
    {"a backslash", "a\\b", "a\\\\b"},
    {"a backslash before digits cannot pass for an escape", "\\033", "\\\\033"},
    {"the first C1 control, U+0080", "\xc2\x80", "\\302\\200"},
    {"CSI as a C1 control, U+009B", "\xc2\x9b" "2J", "\\302\\2332J"},
    {"the last C1 control, U+009F", "\xc2\x9f", "\\302\\237"},
    {"no-break space, U+00A0, the first character after them", "\xc2\xa0", "\xc2\xa0"},
    {"accented letters", "caf\xc3\xa9", "caf\xc3\xa9"},
    {"three-byte characters", "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
    {"a four-byte character", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    {"the last code point, U+10FFFF", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    {"a byte that never begins UTF-8", "\xff", "\\377"},
    {"a C1 byte alone (Latin-1 CSI)", "\x9b" "31m", "\\23331m"},
    {"a continuation byte alone", "\x80x", "\\200x"},
    {"a sequence cut short by the end", "ab\xc3", "ab\\303"},
    {"a sequence cut short, the next character kept", "\xe2\x82" "A", "\\342\\202A"},
    {"an overlong slash, two bytes", "\xc0\xaf", "\\300\\257"},
    {"an overlong slash, three bytes", "\xe0\x80\xaf", "\\340\\200\\257"},
    {"an overlong four-byte form", "\xf0\x80\x80\xaf", "\\360\\200\\200\\257"},
    {"a surrogate, U+D800", "\xed\xa0\x80", "\\355\\240\\200"},
    {"above U+10FFFF", "\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
    {"a lead byte beyond F4", "\xf5\x80\x80\x80", "\\365\\200\\200\\200"},
};

TEST(SafeText, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
  for (const QuoteCase& c : Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.shown, SafeText(c.text));
  }
}

// Whatever comes in, no byte that a terminal acts on comes out, and every
// backslash begins \\ or an escape of three octal digits.
TEST(SafeText, NothingATerminalActsOnComesOut) {
  std::string every;
  // In rising order no lead byte is followed by a continuation byte it could use (C2 is followed
  // by C3), so nothing from 0x80 up forms a character.
  for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  // The second round puts a byte after 0xFF as well, which would otherwise stand only at the end.
  every += every;
  const std::string shown = SafeText(every);
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int{byte} << " at " << i;
    // Holds for this input alone: well-formed characters from U+00A0 up do come out as bytes above
    // ASCII.
    if (byte >= 0x80) ADD_FAILURE() << "a lone byte above ASCII at " << i;
    if (byte != '\\') continue;
    ASSERT_LT(i + 1, shown.size());
    if (shown[i + 1] == '\\') {
      // Steps over the second backslash of the pair, which would otherwise be taken for the start
      // of an escape.
      ++i;
      continue;
    }
    // An escape fills i to i + 3, so i + 4 may equal the size: 4 of 4 for a lone \033.
    ASSERT_LE(i + 4, shown.size());
    for (size_t k = 1; k <= 3; ++k) EXPECT_TRUE(shown[i + k] >= '0' && shown[i + k] <= '7') << i;
    // With the loop's own step that makes 4, the whole escape.
    i += 3;
  }
}

}  // namespace
