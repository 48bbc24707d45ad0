/*
 * Checks each token by hand, character by character, and assigns `value` only once the whole token
 * has passed. The integer parsers also compute the value as they scan, while ParseReal leaves the
 * conversion to strtod.
 */
#include "platform/numbers/numbers.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include <locale.h>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseInteger(std::string_view token, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int base = 10;
  if (i < token.size() && token[i] == '$') {
    base = 16;
    ++i;
  }
  // Refuses an empty token, a lone sign and a "$" without digits.
  if (i == token.size()) return false;
  // The magnitude may reach 2^31 for a negative value.
  const uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  uint64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    int digit;
    if (IsDigit(c))
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Tested after every digit, so the magnitude is at most 2^31 before the next multiplication by
    // 16 and cannot overflow 64 bits, however long the token.
    if (magnitude > limit) return false;
  }
  // Negated in 64 bits because a magnitude of 2^31 has no positive int32_t.
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
  return true;
}

bool ParseReal(std::string_view token, double& value) {
  size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < token.size() && IsDigit(token[i])) ++i, ++intDigits;
  bool point = false;
  if (i < token.size() && token[i] == '.') {
    point = true;
    ++i;
    while (i < token.size() && IsDigit(token[i])) ++i, ++fracDigits;
  }
  // Some digit or a point is required before an exponent, so "e5" and "+" fail here.
  if (intDigits == 0 && !point) return false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < token.size() && IsDigit(token[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != token.size()) return false;
  // The form is checked; strtod converts it, with the digits that a lone
  // point lacks supplied so that it reads 0.
  std::string text;
  if (intDigits == 0 && fracDigits == 0) {
    // The zero goes right after the point, ahead of any exponent: "-.e5" becomes "-.0e5".
    const size_t afterDot = token.find('.') + 1;
    text.append(token.substr(0, afterDot)).append("0").append(token.substr(afterDot));
  } else {
    text.assign(token);
  }
  // The C locale's point, whatever locale another part of the program sets.
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  char* end = nullptr;
  const double v = cLocale ? ::strtod_l(text.c_str(), &end, cLocale) : std::strtod(text.c_str(), &end);
  // Infinity is how an overflow such as "1e999" shows. An underflow is finite and passes.
  if (end != text.c_str() + text.size() || std::isinf(v)) return false;
  value = v;
  return true;
}

bool ParseDigits(std::string_view text, int maxDigits, int& value) {
  // Nine digits give at most 999999999, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > static_cast<size_t>(maxDigits) || maxDigits > 9) return false;
  int v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}
