// Text from outside the program (arguments, file names) made safe to put
// into a message on a terminal, as a pure function of its bytes.
//
// A terminal acts on control characters instead of showing them: ESC starts
// a sequence that can recolour the screen, retitle the window or move the
// cursor over earlier lines. So every message that repeats what the user
// gave goes through SafeText first.
#pragma once

#include <string>
#include <string_view>

// `text` with every byte that a terminal could act on, or that is no
// character at all, written as a backslash and three octal digits (ESC as
// \033): the bytes below 0x20, 0x7F, both bytes of each C1 control as
// UTF-8 (U+0080 to U+009F, C2 80 to C2 9F), and each byte that does not
// begin a well-formed UTF-8 sequence (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF; a sequence cut short is its first
// byte escaped, then what follows read afresh). A backslash becomes \\, so
// that an escape in the result always stands for one byte. Everything else
// (printable ASCII, well-formed UTF-8 from U+00A0 up) is kept as it is.
std::string SafeText(std::string_view text);
