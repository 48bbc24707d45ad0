// The token readers on arbitrary bytes.
//
// The whole input is one token for ParseInteger and ParseReal, which must
// agree with the second reading of the grammars in reference.h, value for
// value and bit for bit. Then the input, less its first two bytes, is the
// keyboard: a run of ReadInteger and ReadReal (the first byte says which,
// read by read), each followed by SkipLine where the second byte says so,
// until a read fails. Every token and value must be the reference's; after
// the failure, further reads return 0 and take nothing from the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/reference.h"
#include "platform/console/console.h"
#include "platform/numbers/numbers.h"
#include "platform/terminal/input.h"
#include "tests/support/testing.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_tokens: %s\n", what);
  std::abort();
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckParsers(std::string_view token) {
  int32_t expectedInteger = 0;
  const bool integerOk = reference::Integer(token, expectedInteger);
  int32_t integer = 0x5A5A5A5A;
  const bool parsedInteger = ParseInteger(token, integer);
  if (parsedInteger != integerOk) Fail("ParseInteger accepts what the grammar refuses, or the other way round");
  if (integerOk && integer != expectedInteger) Fail("ParseInteger gives another value");
  if (!integerOk && integer != 0x5A5A5A5A) Fail("ParseInteger changed the value of a refused token");

  double expectedReal = 0;
  const reference::RealForm form = reference::Real(token, expectedReal);
  double real = 1234.5;
  const bool parsedReal = ParseReal(token, real);
  if (parsedReal != (form == reference::RealForm::Number))
    Fail(form == reference::RealForm::TooLarge ? "ParseReal accepts a value beyond double"
                                               : "ParseReal and the grammar disagree on the form");
  if (parsedReal && !SameBits(real, expectedReal)) Fail("ParseReal gives another value");
  if (!parsedReal && !SameBits(real, 1234.5)) Fail("ParseReal changed the value of a refused token");
}

// Reads as `plan` says until a read fails; then `extra` more calls of every
// kind. Returns what the key reader takes from the input afterwards.
std::vector<int> ReadAll(std::string_view input, uint8_t kinds, uint8_t skips, bool extra, bool check) {
  ConsoleUseScript(input);
  reference::Keyboard keyboard{input, 0};
  for (unsigned k = 0;; ++k) {
    const bool integer = (kinds >> (k % 8)) & 1u;
    bool ok;
    if (integer) {
      int32_t expected = 0;
      ok = reference::ReadInteger(keyboard, expected);
      const int32_t got = ReadInteger();
      if (check && ok != !InputFailed()) Fail("ReadInteger fails where the reference reads, or the other way round");
      if (check && ok && got != expected) Fail("ReadInteger gives another value");
      if (check && !ok && got != 0) Fail("a failed ReadInteger does not give 0");
    } else {
      double expected = 0;
      ok = reference::ReadReal(keyboard, expected);
      const double got = ReadReal();
      if (check && ok != !InputFailed()) Fail("ReadReal fails where the reference reads, or the other way round");
      if (check && ok && !SameBits(got, expected)) Fail("ReadReal gives another value");
      if (check && !ok && got != 0) Fail("a failed ReadReal does not give 0");
    }
    if (!ok || InputFailed()) break;
    if ((skips >> (k % 8)) & 1u) {
      reference::SkipLine(keyboard);
      SkipLine();
    }
  }
  if (extra) {
    for (int k = 0; k < 3; ++k) {
      if (ReadInteger() != 0 || ReadReal() != 0) Fail("a read after the failure gives a value");
      SkipLine();
      if (!InputFailed()) Fail("the failure did not stick");
    }
  }
  std::vector<int> rest;
  for (int c; rest.size() < 64 && (c = ReadKeyByte()) >= 0;) rest.push_back(c);
  return rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckParsers(bytes);
  if (size < 2) return 0;
  const std::string_view input = bytes.substr(2);
  const std::vector<int> plain = ReadAll(input, data[0], data[1], false, true);
  const std::vector<int> after = ReadAll(input, data[0], data[1], true, false);
  if (plain != after) Fail("reads after the failure took something from the input");
  return 0;
}
