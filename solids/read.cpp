#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <version>
#include <new>
#include <utility>

#include "solids/reading.h"
#include "solids/solids.h"

namespace solids {

bool Reading::Fail(SolidFault::Place place, uint64_t position, std::string reason) {
  fault.place = place;
  fault.position = position;
  fault.reason = std::move(reason);
  fault.cause = SolidFault::Cause::Content;
  return false;
}

// --- Input ------------------------------------------------------------------

Input::Input(ByteSource& source, Reading& reading)
    : source_(source), reading_(reading), buffer_(Capacity), size_(source.Size()) {}

bool Input::Fill() {
  if (ended_) return false;
  // The unread bytes move to the front once they are at the back half.
  if (begin_ > 0 && (end_ == buffer_.size() || begin_ >= buffer_.size() / 2)) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) return false;  // full: the caller asked for too much
  std::string failure;
  const size_t room = buffer_.size() - end_;
  const size_t got = std::min(source_.Read(buffer_.data() + end_, room, failure), room);
  if (got == 0) {
    ended_ = true;
    if (!failure.empty()) {
      failed_ = true;
      reading_.FailWhole(std::move(failure));
      reading_.fault.cause = SolidFault::Cause::Source;
    }
    return false;
  }
  end_ += got;
  return true;
}

bool Input::EnsureMore(size_t n) {
  if (buffer_.size() - begin_ < n) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (Available() < n)
    if (!Fill()) return false;
  return true;
}

Lines::Got Lines::Next(std::string_view& line) {
  for (;;) {
    const char* data = input_.Data();
    const size_t available = input_.Available();
    const void* newline = scanned_ < available ? std::memchr(data + scanned_, '\n', available - scanned_) : nullptr;
    size_t length = available, taken = available;
    if (newline) {
      length = static_cast<size_t>(static_cast<const char*>(newline) - data);
      taken = length + 1;
    } else {
      scanned_ = available;
      if (available <= SolidLineLimit && input_.Fill()) continue;
      if (input_.Failed()) return Got::Fault;
      if (available == 0) return Got::End;
    }
    ++number_;
    if (length > SolidLineLimit) {
      reading_.FailAtLine(number_, "the line is longer than 64 KiB (" + Grouped(SolidLineLimit) + " bytes)");
      return Got::Fault;
    }
    line = std::string_view(data, length);
    // A byte-order mark some editors put first is no part of the text.
    if (number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    input_.Consume(taken);
    scanned_ = 0;
    return Got::Line;
  }
}

bool Words::Next(std::string_view& word) {
  size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (i < rest_.size() && blank(rest_[i])) ++i;
  if (i == rest_.size() || (comments_ && rest_[i] == '#')) {
    rest_ = {};
    return false;
  }
  size_t j = i;
  while (j < rest_.size() && !blank(rest_[j]) && !(comments_ && rest_[j] == '#')) ++j;
  word = rest_.substr(i, j - i);
  rest_.remove_prefix(j);
  return true;
}

// --- Numbers ----------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the word is a decimal number: an optional sign, digits with an
// optional point and more digits or a point and digits, then optionally
// "e" or "E", an optional sign and digits. For one that is not zero,
// `magnitude` is m with 10^(m - 1) <= |value| < 10^m.
bool DecimalForm(std::string_view word, bool& zero, int64_t& magnitude) {
  size_t i = 0;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
  size_t digits = 0;
  int64_t m = 0;
  zero = true;
  for (; i < word.size() && IsDigit(word[i]); ++i, ++digits) {
    if (word[i] != '0') zero = false;
    if (!zero) ++m;
  }
  if (i < word.size() && word[i] == '.') {
    for (++i; i < word.size() && IsDigit(word[i]); ++i, ++digits) {
      if (!zero) continue;
      if (word[i] != '0') zero = false;
      else --m;
    }
  }
  if (digits == 0) return false;
  if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
    if (i == word.size()) return false;
    int64_t exponent = 0;
    for (; i < word.size() && IsDigit(word[i]); ++i)
      exponent = std::min<int64_t>(exponent * 10 + (word[i] - '0'), 1 << 30);
    m += negative ? -exponent : exponent;
  }
  magnitude = m;
  return i == word.size();
}

// "inf", "infinity", "nan" or "nan(...)" in any case, with an optional sign:
// the words for what is not a finite number.
bool NotFiniteWord(std::string_view word) {
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
  std::string lower;
  for (char c : word.substr(0, 9)) lower += Lower(c);
  if (lower == "inf" || lower == "infinity" || lower == "nan") return true;
  if (!lower.starts_with("nan(") || !word.ends_with(")")) return false;
  for (char c : word.substr(4, word.size() - 5))
    if (!IsDigit(c) && !(Lower(c) >= 'a' && Lower(c) <= 'z') && c != '_') return false;
  return true;
}

// The value of a word of decimal form, rounded to the nearest double.
double Convert(std::string_view word) {
  if (word[0] == '+') word.remove_prefix(1);
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  double v = 0;
  const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), v);
  // Out of range only below the smallest double.
  return result.ec == std::errc() ? v : 0.0;
#else
  // A standard library without from_chars for doubles (emscripten's): its
  // C library's strtod, whose only locale has the point ".", reads the same
  // form as exactly, and gives 0 or the subnormal below the smallest double.
  char small[128];
  std::string large;
  const char* text = small;
  if (word.size() < sizeof small) {
    std::memcpy(small, word.data(), word.size());
    small[word.size()] = '\0';
  } else {
    large.assign(word);
    text = large.c_str();
  }
  return std::strtod(text, nullptr);
#endif
}

}  // namespace

NumberForm ParseCoordinate(std::string_view word, double& value) {
  bool zero = true;
  int64_t magnitude = 0;
  if (!DecimalForm(word, zero, magnitude)) return NotFiniteWord(word) ? NumberForm::NotFinite : NumberForm::NotNumber;
  // Far beyond the limit or far below the smallest double, by the form
  // alone, so that the conversion never overflows.
  if (zero || magnitude < -400) {
    value = 0;
    return NumberForm::Number;
  }
  if (magnitude > 13) return NumberForm::TooLarge;
  const double v = Convert(word);
  if (std::fabs(v) > SolidCoordinateLimit) return NumberForm::TooLarge;
  value = v;
  return NumberForm::Number;
}

bool ParseWhole(std::string_view word, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  if (i == word.size()) return false;
  uint64_t magnitude = 0;
  constexpr uint64_t Most = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  for (; i < word.size(); ++i) {
    if (!IsDigit(word[i])) return false;
    magnitude = std::min(magnitude * 10 + static_cast<uint64_t>(word[i] - '0'), Most);
  }
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool RefuseCoordinate(Reading& reading, uint64_t line, std::string_view word, NumberForm form) {
  switch (form) {
    case NumberForm::NotFinite: return reading.FailAtLine(line, Quoted(word) + " is not a finite number");
    case NumberForm::TooLarge:
      return reading.FailAtLine(line, "the coordinate " + Quoted(word) + " is larger than 1e12 in size");
    default: return reading.FailAtLine(line, Quoted(word) + " is not a number");
  }
}

bool ReadCoordinate(Reading& reading, uint64_t line, std::string_view word, double& value) {
  const NumberForm form = ParseCoordinate(word, value);
  return form == NumberForm::Number || RefuseCoordinate(reading, line, word, form);
}

// --- Words of the faults ----------------------------------------------------

std::string Quoted(std::string_view text) {
  constexpr size_t Longest = 40;
  std::string out = "'";
  for (size_t i = 0; i < text.size() && i < Longest; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (text.size() > Longest) out += "...";
  return out + "'";
}

std::string Grouped(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string TooManyTriangles() {
  return "more than " + Grouped(SolidTriangleLimit) + " triangles, the most a solid may have";
}

std::string EndsAfter(uint64_t reached, uint64_t counted, std::string_view things) {
  return "the file ends after " + std::to_string(reached) + " of its " + std::to_string(counted) + " " +
         std::string(things);
}

std::string TooFewCorners(uint64_t corners) {
  return "a face of " + std::to_string(corners) + (corners == 1 ? " vertex" : " vertices") +
         ": a face has at least three";
}

// --- Builder ----------------------------------------------------------------

namespace {

constexpr uint32_t Empty = std::numeric_limits<uint32_t>::max();
// Vertex numbers stop short of Empty.
constexpr uint64_t MostVertices = Empty - 1;
constexpr size_t FirstSlots = 1024;

uint64_t Bits(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

uint64_t Hash(double x, double y, double z) {
  uint64_t h = Bits(x) * 0x9E3779B97F4A7C15ull;
  h ^= std::rotl(Bits(y), 21) * 0xC2B2AE3D27D4EB4Full;
  h ^= std::rotl(Bits(z), 42) * 0x165667B19E3779F9ull;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// Asks the kernel to back the whole pages of a large array with huge pages
// where it can: a solid of a million triangles would otherwise take some
// 10,000 page faults for its arrays, a tenth of its reading and drawing. A
// hint only; the values are the same either way.
void Advise(void* p, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t Page = 4096;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + Page - 1) & ~(Page - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(Page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p, (void)bytes;
#endif
}

uint64_t PowerOfTwoAtLeast(uint64_t n) { return std::bit_ceil(std::max<uint64_t>(n, FirstSlots)); }

struct Vector3 {
  double x, y, z;
};
Vector3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Whether every corner lies within `tolerance` of one line: the line
// through the first corner and the corner farthest from it.
bool OnOneLine(const std::vector<Point3>& vertices, const uint32_t* corners, size_t count, double tolerance) {
  const Point3& first = vertices[corners[0]];
  Vector3 along{0, 0, 0};
  double longest = 0;
  for (size_t i = 1; i < count; ++i) {
    const Vector3 d = Minus(vertices[corners[i]], first);
    const double squared = Dot(d, d);
    if (squared > longest) {
      longest = squared;
      along = d;
    }
  }
  const double length = std::sqrt(longest);
  if (length <= tolerance) return true;
  // |along x d| / |along| is the distance of d's end from the line.
  const double limit = tolerance * length;
  for (size_t i = 1; i < count; ++i) {
    const Vector3 c = Cross(along, Minus(vertices[corners[i]], first));
    if (Dot(c, c) > limit * limit) return false;
  }
  return true;
}

}  // namespace

Builder::Builder(Polyhedron& solid, const ReadOptions& options, Reading& reading)
    : solid_(solid), reading_(reading), zUp_(options.zUp), slots_(FirstSlots, Empty), mask_(FirstSlots - 1) {}

void Builder::Expect(uint64_t likely, uint64_t most, uint64_t faces, uint64_t corners) {
  most = std::min(most, MostVertices);
  likely = std::min(likely, most);
  reading_.vertexNeed = std::max(reading_.vertexNeed, likely);
  solid_.vertices.reserve(sizeof(size_t) >= 8 ? most : likely);
  solid_.faceStart.reserve(faces + 1);
  solid_.faceVertices.reserve(corners);
  const uint64_t slots = PowerOfTwoAtLeast(2 * likely + 2);
  Advise(solid_.vertices.data(), solid_.vertices.capacity() * sizeof(Point3));
  Advise(solid_.faceVertices.data(), solid_.faceVertices.capacity() * sizeof(uint32_t));
  Advise(solid_.faceStart.data(), solid_.faceStart.capacity() * sizeof(uint32_t));
  if (slots > slots_.size()) {
    slots_ = std::vector<uint32_t>();
    slots_.reserve(slots);
    Advise(slots_.data(), slots * sizeof(uint32_t));
    slots_.assign(slots, Empty);
    mask_ = slots - 1;
    for (uint32_t v = 0; v < VertexCount(); ++v) {
      const Point3& p = solid_.vertices[v];
      Insert(v, Hash(p.x, p.y, p.z));
    }
  }
}

void Builder::Insert(uint32_t v, uint64_t hash) {
  uint64_t i = hash & mask_;
  while (slots_[i] != Empty) i = (i + 1) & mask_;
  slots_[i] = v;
}

void Builder::Grow() {
  // The old table goes before the new one is made, so that the two are
  // never held at once.
  const uint64_t slots = slots_.size() * 2;
  slots_ = std::vector<uint32_t>();
  slots_.assign(slots, Empty);
  mask_ = slots - 1;
  for (uint32_t v = 0; v < VertexCount(); ++v) {
    const Point3& p = solid_.vertices[v];
    Insert(v, Hash(p.x, p.y, p.z));
  }
}

void Builder::Keep(double& x, double& y, double& z) const {
  if (zUp_) {
    const double up = z;
    z = -y;
    y = up;
  }
  if (x == 0) x = 0;
  if (y == 0) y = 0;
  if (z == 0) z = 0;
}

void Builder::Prefetch(double x, double y, double z) const {
  Keep(x, y, z);
  __builtin_prefetch(slots_.data() + (Hash(x, y, z) & mask_));
}

uint32_t Builder::Vertex(double x, double y, double z) {
  Keep(x, y, z);
  const uint64_t hash = Hash(x, y, z);
  uint64_t i = hash & mask_;
  for (uint32_t s; (s = slots_[i]) != Empty; i = (i + 1) & mask_) {
    const Point3& p = solid_.vertices[s];
    if (p.x == x && p.y == y && p.z == z) return s;
  }
  const uint32_t v = VertexCount();
  reading_.vertexNeed = std::max<uint64_t>(reading_.vertexNeed, uint64_t{v} + 1);
  if (v >= MostVertices) throw std::bad_alloc();
  solid_.vertices.push_back({x, y, z});
  slots_[i] = v;
  if (2 * (uint64_t{v} + 1) > slots_.size()) Grow();
  return v;
}

bool Builder::EndFace(uint64_t corners, SolidFault::Place place, uint64_t position) {
  triangles_ += corners - 2;
  if (triangles_ > SolidTriangleLimit) return reading_.Fail(place, position, TooManyTriangles());
  solid_.faceStart.push_back(static_cast<uint32_t>(solid_.faceVertices.size()));
  return true;
}

bool Builder::Finish() {
  slots_ = std::vector<uint32_t>();
  std::vector<Point3>& vertices = solid_.vertices;
  std::vector<uint32_t>& start = solid_.faceStart;
  std::vector<uint32_t>& corners = solid_.faceVertices;
  if (solid_.FaceCount() == 0) return reading_.FailWhole("the file has no faces");

  // The vertices that faces use, and their bounding box.
  std::vector<uint32_t> number;
  if (!cornersOnly_) {
    number.assign(vertices.size(), 0);
    for (uint32_t v : corners) number[v] = 1;
  }
  Point3 low{0, 0, 0}, high{0, 0, 0};
  bool first = true;
  for (size_t v = 0; v < vertices.size(); ++v) {
    if (!cornersOnly_ && !number[v]) continue;
    const Point3& p = vertices[v];
    if (first) {
      low = high = p;
      first = false;
    }
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  if (low == high) return reading_.FailWhole("the solid has no extent: all its vertices are one point");
  const double size = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
  const double tolerance = SolidCollinearTolerance * size;

  // Each face with repeats in a row joined, and dropped if too few corners
  // are left or all lie on one line; the faces that stay move down in place.
  size_t kept = 0, written = 0;
  bool dropped = false;
  for (size_t f = 0; f + 1 < start.size(); ++f) {
    const size_t from = start[f], to = start[f + 1], at = written;
    for (size_t i = from; i < to; ++i)
      if (written == at || corners[written - 1] != corners[i]) corners[written++] = corners[i];
    while (written - at > 1 && corners[written - 1] == corners[at]) --written;
    if (written - at < 3 || OnOneLine(vertices, &corners[at], written - at, tolerance)) {
      written = at;
      dropped = true;
      continue;
    }
    start[++kept] = static_cast<uint32_t>(written);
  }
  if (kept == 0) return reading_.FailWhole("every face of the file has zero area: its corners lie on one line");
  start.resize(kept + 1);
  corners.resize(written);

  // The vertices that faces still use, numbered anew in their order.
  if (cornersOnly_ && !dropped) return true;
  if (dropped) {
    number.assign(vertices.size(), 0);
    for (uint32_t v : corners) number[v] = 1;
  }
  uint32_t used = 0;
  for (size_t v = 0; v < vertices.size(); ++v) {
    if (!number[v]) continue;
    vertices[used] = vertices[v];
    number[v] = used++;
  }
  if (used != vertices.size()) {
    vertices.resize(used);
    for (uint32_t& v : corners) v = number[v];
  }
  return true;
}

}  // namespace solids
