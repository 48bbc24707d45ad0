#include "platform/drivers/terminal/sixel.h"

#include <algorithm>
#include <vector>

#include "platform/display/display.h"

namespace {

// Appends `count` copies of the sixel `c`; from four on, a repeat is shorter.
void AppendRun(std::string& out, char c, int count) {
  if (count >= 4)
    out += '!' + std::to_string(count) + c;
  else
    out.append(static_cast<size_t>(count), c);
}

// The numbers of a parameter string "n;n;...", or nothing if it is not one.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    } else {
      return {};
    }
  }
  return numbers;
}

}  // namespace

CellSize SixelCellSize(int columns, int rows, int pixelWidth, int pixelHeight) {
  CellSize cell;
  if (columns >= 1 && pixelWidth > 0) cell.width = pixelWidth / columns;
  if (rows >= 1 && pixelHeight > 0) cell.height = pixelHeight / rows;
  return cell;
}

bool SixelMode(int columns, int rows, int pixelWidth, int pixelHeight, int& width, int& height, int largestWidth,
               int largestHeight) {
  width = height = 0;
  if (columns < 1 || rows < 1 || pixelWidth <= 0 || pixelHeight <= 0) return false;
  const CellSize cell = SixelCellSize(columns, rows, pixelWidth, pixelHeight);
  const int w = std::min((columns - 1) * cell.width, largestWidth);
  const int h = std::min((rows - 1) * cell.height, largestHeight);
  if (!ScreenFits(w, h)) return false;
  width = w;
  height = h;
  return true;
}

std::string EncodeSixel(const Framebuffer& fb, int width, int height, bool invert) {
  width = std::clamp(width, 0, fb.width);
  height = std::clamp(height, 0, fb.height);
  // P2 = 1 keeps unpainted pixels as they are; the raster attributes give
  // the aspect and size before the first band, and both colours are
  // painted, so no terminal's idea of a background colour matters.
  std::string out = "\x1bP9;1q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
  out += invert ? "#0;2;100;100;100#1;2;0;0;0" : "#0;2;0;0;0#1;2;100;100;100";
  for (int top = 0; top < height; top += 6) {
    if (top > 0) out += '-';
    for (int colour = 0; colour < 2; ++colour) {
      out += colour == 0 ? "#0" : "$#1";
      char run = 0;
      int count = 0;
      for (int x = 0; x < width; ++x) {
        int bits = 0;
        for (int k = 0; k < 6 && top + k < height; ++k)
          if ((fb.At(x, top + k) != 0) == (colour == 1)) bits |= 1 << k;
        const char c = static_cast<char>('?' + bits);
        if (c != run && count > 0) {
          AppendRun(out, run, count);
          count = 0;
        }
        run = c;
        ++count;
      }
      // An empty run at the end of a band paints nothing.
      if (count > 0 && run != '?') AppendRun(out, run, count);
    }
  }
  out += "\x1b\\";
  return out;
}

TerminalAnswer ParseTerminalAnswer(std::string_view bytes) {
  TerminalAnswer answer;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\x1b' || (i + 1 < bytes.size() && bytes[i + 1] != '[')) {
      answer.typed += bytes[i++];
      continue;
    }
    // A control sequence: ESC [, parameter and intermediate bytes, and a
    // final byte from @ to ~.
    size_t end = i + 2;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
    if (end >= bytes.size()) {
      answer.rest = bytes.substr(i);
      break;
    }
    const std::string_view params = bytes.substr(i + 2, end - i - 2);
    const char final = bytes[end];
    if (final != 'c' && final != 't') {
      answer.typed += bytes.substr(i, end + 1 - i);
    } else if (final == 'c' && !params.empty() && params[0] == '?') {
      const std::vector<int> attributes = Numbers(params.substr(1));
      answer.complete = true;
      answer.sixel = std::find(attributes.begin(), attributes.end(), 4) != attributes.end();
    } else if (final == 't') {
      const std::vector<int> size = Numbers(params);
      if (size.size() == 3 && size[0] == 4) {
        answer.pixelHeight = size[1];
        answer.pixelWidth = size[2];
      }
    }
    i = end + 1;
  }
  return answer;
}
