// Readers for what the terminal display writes, written from the formats'
// own descriptions and not from the encoders: braille cells back to dots,
// sixel images back to pixels, and the plain PBM of the in-memory picture.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace terminal_decode {

// A two-colour picture: 1 drawn, 0 background, -1 never painted.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<int> data;

  Pixels() = default;
  Pixels(int w, int h, int fill) : width(w), height(h), data(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
  int At(int x, int y) const { return data[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  int& At(int x, int y) { return data[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  bool operator==(const Pixels&) const = default;
};

// The part of `p` in its top-left w x h corner.
inline Pixels Crop(const Pixels& p, int w, int h) {
  Pixels out(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.At(x, y) = p.At(x, y);
  return out;
}

// Where the dots of a braille cell lie, by dot number 1 to 8 (Unicode's
// numbering: 1 2 3 down the left column, 4 5 6 down the right, 7 and 8
// below them); dot n is bit n - 1 of the code point's offset from U+2800.
struct DotPlace {
  int x, y;
};
inline constexpr DotPlace DotPlaces[8] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {0, 3}, {1, 3}};

// The code points of UTF-8 text; a malformed byte becomes U+FFFD.
inline std::u32string Utf8Decode(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) + 1 > text.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// The dots of text lines of braille cells as pixels, 2 x 4 per cell, the
// picture `width` x `height` (what lies beyond it must be blank). A space
// is a blank cell; anything else that is no braille pattern is an error.
inline bool PixelsFromBraille(const std::vector<std::u32string>& lines, int width, int height, Pixels& out,
                              std::string& error) {
  const int cellsAcross = (width + 1) / 2, cellsDown = (height + 3) / 4;
  Pixels all(2 * cellsAcross, 4 * cellsDown, 0);
  for (size_t row = 0; row < lines.size(); ++row) {
    for (size_t col = 0; col < lines[row].size(); ++col) {
      const char32_t c = lines[row][col];
      if (c == U' ') continue;
      if (c < 0x2800 || c > 0x28FF) {
        error = "line " + std::to_string(row) + " column " + std::to_string(col) + " holds the code point " +
                std::to_string(static_cast<unsigned long>(c)) + ", no braille";
        return false;
      }
      if (c == 0x2800) continue;
      if (static_cast<int>(row) >= cellsDown || static_cast<int>(col) >= cellsAcross) {
        error = "a raised dot beyond the picture, line " + std::to_string(row) + " column " + std::to_string(col);
        return false;
      }
      for (int n = 0; n < 8; ++n)
        if ((c - 0x2800) & (1u << n))
          all.At(2 * static_cast<int>(col) + DotPlaces[n].x, 4 * static_cast<int>(row) + DotPlaces[n].y) = 1;
    }
  }
  for (int y = 0; y < all.height; ++y)
    for (int x = 0; x < all.width; ++x)
      if ((x >= width || y >= height) && all.At(x, y)) {
        error = "a raised dot beyond the picture at " + std::to_string(x) + ", " + std::to_string(y);
        return false;
      }
  out = Crop(all, width, height);
  return true;
}

// A sixel image: the device control string from ESC P to ESC \. Colour
// registers defined as RGB black and white (in percent) give 0 and 1;
// pixels never painted stay -1. `declaredWidth` and `declaredHeight` are
// from the raster attributes (0 if none).
struct Sixel {
  Pixels pixels;
  int declaredWidth = 0;
  int declaredHeight = 0;
};

inline bool DecodeSixel(std::string_view s, Sixel& out, std::string& error) {
  if (!s.starts_with("\x1bP")) {
    error = "no device control string";
    return false;
  }
  size_t i = s.find('q');
  if (i == std::string_view::npos) {
    error = "no sixel introducer";
    return false;
  }
  ++i;
  auto number = [&](int& value) {
    value = 0;
    bool any = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      value = value * 10 + (s[i++] - '0');
      any = true;
    }
    return any;
  };
  auto numbers = [&] {
    std::vector<int> v;
    int n;
    for (;;) {
      const bool got = number(n);
      v.push_back(got ? n : 0);
      if (i < s.size() && s[i] == ';')
        ++i;
      else
        return v;
    }
  };
  std::map<int, int> colourOf;  // register to 0, 1, or -2 for another colour
  std::map<std::pair<int, int>, int> painted;
  int colour = -2, x = 0, y = 0, maxX = 0, maxY = 0;
  auto paint = [&](int bits, int count) {
    for (int c = 0; c < count; ++c, ++x)
      for (int k = 0; k < 6; ++k)
        if (bits & (1 << k)) {
          painted[{x, y + k}] = colour;
          if (x + 1 > maxX) maxX = x + 1;
          if (y + k + 1 > maxY) maxY = y + k + 1;
        }
  };
  for (;;) {
    if (i >= s.size()) {
      error = "no string terminator";
      return false;
    }
    const char c = s[i];
    if (c == '\x1b') {
      if (i + 1 >= s.size() || s[i + 1] != '\\') {
        error = "an escape inside the image";
        return false;
      }
      break;
    }
    ++i;
    if (c == '"') {
      const std::vector<int> v = numbers();
      if (v.size() >= 4) {
        out.declaredWidth = v[2];
        out.declaredHeight = v[3];
      }
    } else if (c == '#') {
      const std::vector<int> v = numbers();
      if (v.size() == 5) {
        colourOf[v[0]] = v[1] != 2 ? -2 : (v[2] == 0 && v[3] == 0 && v[4] == 0) ? 0
                                        : (v[2] == 100 && v[3] == 100 && v[4] == 100) ? 1
                                                                                       : -2;
      } else if (v.size() == 1) {
        colour = colourOf.count(v[0]) ? colourOf[v[0]] : -2;
      } else {
        error = "a colour introducer of " + std::to_string(v.size()) + " numbers";
        return false;
      }
    } else if (c == '!') {
      int count = 0;
      if (!number(count) || i >= s.size() || s[i] < '?' || s[i] > '~') {
        error = "a repeat without a count or a sixel";
        return false;
      }
      paint(s[i++] - '?', count);
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      y += 6;
    } else if (c >= '?' && c <= '~') {
      paint(c - '?', 1);
    } else {
      error = std::string("an unexpected byte ") + std::to_string(static_cast<unsigned char>(c));
      return false;
    }
  }
  const int w = out.declaredWidth > 0 ? out.declaredWidth : maxX;
  const int h = out.declaredHeight > 0 ? out.declaredHeight : maxY;
  if (maxX > w || maxY > h) {
    error = "pixels painted beyond the raster of " + std::to_string(w) + " x " + std::to_string(h);
    return false;
  }
  out.pixels = Pixels(w, h, -1);
  for (const auto& [at, value] : painted) {
    if (value == -2) {
      error = "a pixel in a colour neither black nor white";
      return false;
    }
    out.pixels.At(at.first, at.second) = value;
  }
  return true;
}

// A plain PBM (P1), as picture_dump writes it.
inline bool ReadPbm(const std::string& text, Pixels& out) {
  std::istringstream in(text);
  std::string magic;
  int w = 0, h = 0;
  if (!(in >> magic >> w >> h) || magic != "P1" || w <= 0 || h <= 0) return false;
  out = Pixels(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      char c;
      if (!(in >> c) || (c != '0' && c != '1')) return false;
      out.At(x, y) = c - '0';
    }
  return true;
}

// Where two pictures first differ, for a failure message; empty if equal.
inline std::string FirstDifference(const Pixels& expected, const Pixels& actual) {
  if (expected.width != actual.width || expected.height != actual.height)
    return "sizes " + std::to_string(expected.width) + " x " + std::to_string(expected.height) + " and " +
           std::to_string(actual.width) + " x " + std::to_string(actual.height);
  int count = 0;
  std::string first;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      if (expected.At(x, y) != actual.At(x, y) && count++ == 0)
        first = "at " + std::to_string(x) + ", " + std::to_string(y) + ": expected " + std::to_string(expected.At(x, y)) +
                ", got " + std::to_string(actual.At(x, y));
  return count == 0 ? "" : std::to_string(count) + " pixels differ, first " + first;
}

}  // namespace terminal_decode
