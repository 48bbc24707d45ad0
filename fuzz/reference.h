// Second readings of the console's rules, written from their wording and not
// from the console's code, for the fuzz targets to hold the console and the
// dialogue against: the two token grammars, the tokens of a keyboard
// stream, and the steps of the menu and centre dialogue.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace reference {

// Characters of code 32 or less separate tokens.
inline bool Separates(char c) { return static_cast<unsigned char>(c) <= 32; }
inline bool Decimal(char c) { return c >= '0' && c <= '9'; }
inline bool Hexadecimal(char c) { return Decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Tokens longer than this are input errors.
inline constexpr size_t LongestToken = 255;

// An optional "+" or "-", then decimal digits or "$" and hexadecimal
// digits; the value must fit a signed 32-bit integer.
inline bool Integer(std::string_view token, int32_t& value) {
  bool minus = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    minus = token.front() == '-';
    token.remove_prefix(1);
  }
  int base = 10;
  if (!token.empty() && token.front() == '$') {
    base = 16;
    token.remove_prefix(1);
  }
  if (token.empty()) return false;
  for (char c : token)
    if (base == 10 ? !Decimal(c) : !Hexadecimal(c)) return false;
  // Leading zeros carry no value; what is left decides whether it can fit.
  const size_t firstNonZero = token.find_first_not_of('0');
  if (firstNonZero == std::string_view::npos) {
    value = 0;
    return true;
  }
  token.remove_prefix(firstNonZero);
  if (token.size() > (base == 10 ? 10u : 8u)) return false;
  int64_t magnitude = 0;
  const auto r = std::from_chars(token.data(), token.data() + token.size(), magnitude, base);
  if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return false;
  const int64_t v = minus ? -magnitude : magnitude;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

enum class RealForm { Number, Malformed, TooLarge };

// An optional sign; digits with an optional point and more digits, or a
// point with optional digits; then optionally "E" or "e", an optional sign
// and at least one digit. A lone point (with or without sign and exponent)
// reads as 0. A value beyond the double range is TooLarge; one too small
// for it reads as 0 or a subnormal, with its sign.
inline RealForm Real(std::string_view token, double& value) {
  enum State { Start, Signed, IntDigits, Point, FracDigits, E, ESign, EDigits };
  State state = Start;
  bool minus = false;
  bool anyDigit = false;
  for (char c : token) {
    switch (state) {
      case Start:
        if (c == '+' || c == '-') {
          minus = c == '-';
          state = Signed;
          continue;
        }
        [[fallthrough]];
      case Signed:
        if (Decimal(c)) state = IntDigits, anyDigit = true;
        else if (c == '.') state = Point;
        else return RealForm::Malformed;
        continue;
      case IntDigits:
        if (Decimal(c)) continue;
        if (c == '.') state = Point;
        else if (c == 'e' || c == 'E') state = E;
        else return RealForm::Malformed;
        continue;
      case Point:
      case FracDigits:
        if (Decimal(c)) state = FracDigits, anyDigit = true;
        else if (c == 'e' || c == 'E') state = E;
        else return RealForm::Malformed;
        continue;
      case E:
        if (c == '+' || c == '-') state = ESign;
        else if (Decimal(c)) state = EDigits;
        else return RealForm::Malformed;
        continue;
      case ESign:
      case EDigits:
        if (Decimal(c)) state = EDigits;
        else return RealForm::Malformed;
        continue;
    }
  }
  if (state != IntDigits && state != Point && state != FracDigits && state != EDigits) return RealForm::Malformed;
  const double zero = minus ? -0.0 : 0.0;
  if (!anyDigit) {
    value = zero;
    return RealForm::Number;
  }
  std::string_view text = token;
  if (text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (r.ptr != text.data() + text.size()) return RealForm::Malformed;
  if (r.ec == std::errc()) {
    if (std::isinf(v)) return RealForm::TooLarge;
    value = v;
    return RealForm::Number;
  }
  // Out of range either way. Which way is told by the power of ten of the
  // first significant digit together with the exponent: no value of 1 or
  // more underflows, and no value below 1 overflows.
  size_t i = text.front() == '-' ? 1 : 0;
  int64_t intDigits = 0;
  for (size_t k = i; k < text.size() && Decimal(text[k]); ++k) ++intDigits;
  int64_t power = 0;
  int64_t place = intDigits - 1;  // the power of ten of the digit at i
  for (; i < text.size() && (Decimal(text[i]) || text[i] == '.'); ++i) {
    if (text[i] == '.') continue;
    if (text[i] != '0') {
      power = place;
      break;
    }
    --place;
  }
  while (i < text.size() && text[i] != 'e' && text[i] != 'E') ++i;
  int64_t exponent = 0;
  if (i < text.size()) {
    ++i;
    bool expMinus = false;
    if (text[i] == '+' || text[i] == '-') expMinus = text[i++] == '-';
    for (; i < text.size(); ++i)
      if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
    if (expMinus) exponent = -exponent;
  }
  if (power + exponent >= 0) return RealForm::TooLarge;
  value = zero;
  return RealForm::Number;
}

// The keyboard as the console reads it: tokens across lines, and the rest
// of a line skipped.
struct Keyboard {
  std::string_view input;
  size_t at = 0;
};

// The next token, or false at the end of input or for a token too long.
inline bool NextToken(Keyboard& k, std::string_view& token) {
  while (k.at < k.input.size() && Separates(k.input[k.at])) ++k.at;
  if (k.at == k.input.size()) return false;
  size_t end = k.at;
  while (end < k.input.size() && !Separates(k.input[end])) ++end;
  if (end - k.at > LongestToken) return false;
  token = k.input.substr(k.at, end - k.at);
  k.at = end;
  return true;
}

inline void SkipLine(Keyboard& k) {
  const size_t nl = k.input.find('\n', k.at);
  k.at = nl == std::string_view::npos ? k.input.size() : nl + 1;
}

inline bool ReadInteger(Keyboard& k, int32_t& value) {
  std::string_view token;
  return NextToken(k, token) && Integer(token, value);
}

inline bool ReadReal(Keyboard& k, double& value) {
  std::string_view token;
  return NextToken(k, token) && Real(token, value) == RealForm::Number;
}

// The dialogue: the menu until an answer whose low 8 bits are 1 to 4, then
// for 4 the centre until one that `refused` accepts. Any failed read ends
// it with 106 at the step that read.
struct Dialogue {
  int exitCode = 0;       // 0 when it got through, 106 after an input error
  int failedStep = 0;     // 1 at the menu, 2 at the centre
  int menus = 0;          // how often the menu was shown
  uint8_t choice = 0;
  int centres = 0;        // how many centres were read in full
  double x = 0, y = 0, z = 0;  // the last of them
};

inline Dialogue RunDialogue(std::string_view input, bool (*refused)(double, double, double)) {
  Keyboard k{input, 0};
  Dialogue d;
  for (;;) {
    ++d.menus;
    int32_t answer = 0;
    const bool ok = ReadInteger(k, answer);
    if (!ok) {
      d.exitCode = 106, d.failedStep = 1;
      return d;
    }
    SkipLine(k);
    d.choice = static_cast<uint8_t>(static_cast<uint32_t>(answer) & 0xFFu);
    if (d.choice >= 1 && d.choice <= 4) break;
  }
  if (d.choice != 4) return d;
  for (;;) {
    double c[3];
    for (double& v : c)
      if (!ReadReal(k, v)) {
        d.exitCode = 106, d.failedStep = 2;
        return d;
      }
    SkipLine(k);
    ++d.centres;
    d.x = c[0], d.y = c[1], d.z = c[2];
    if (!refused(d.x, d.y, d.z)) return d;
  }
}

}  // namespace reference
