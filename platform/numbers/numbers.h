// The number grammars of the dialogue, as pure functions of a token.
//
// ParseInteger: an optional "+" or "-", then decimal digits, or "$" and
// hexadecimal digits of either case; the value must fit a signed 32-bit
// integer (the magnitude with the sign applied: "-$80000000" fits,
// "$80000000" does not).
//
// ParseReal: an optional sign; digits with an optional point and further
// digits, or a point with optional digits (a lone point is 0); then
// optionally "E" or "e", an optional sign and at least one digit. A value
// too large for a double is refused, one too small becomes 0 or subnormal;
// the point is always ".", whatever the locale.
//
// Both take the whole token and return false on any other form, leaving
// `value` unchanged.
#pragma once

#include <cstdint>
#include <string_view>

bool ParseInteger(std::string_view token, int32_t& value);
bool ParseReal(std::string_view token, double& value);

// Decimal digits and nothing else, at most `maxDigits` of them (1 to 9, so
// that the value fits an int): no sign, no blanks. False on any other form,
// leaving `value` unchanged.
bool ParseDigits(std::string_view text, int maxDigits, int& value);
