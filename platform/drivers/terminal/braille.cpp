#include "platform/drivers/terminal/braille.h"

#include <algorithm>

#include "platform/display/display.h"

namespace {

// The pattern bit of the dot in column dx, row dy of a cell: dots 1-3 and
// 4-6 run down the two columns, 7 and 8 were added below them later.
unsigned DotBit(int dx, int dy) { return dy == 3 ? 0x40u << dx : 1u << (3 * dx + dy); }

// The smallest size in pixels, along one axis, that ScreenFits accepts.
int SmallestFitting(bool across) {
  int n = 1;
  while (n < 4096 && !(across ? ScreenFits(n, 4096) : ScreenFits(4096, n))) ++n;
  return n;
}

// The cells of `fb` that a text of at most `columns` x `rows` cells shows.
void CellsShown(const Framebuffer& fb, int columns, int rows, int& across, int& down) {
  across = std::clamp((fb.width + 1) / 2, 0, std::max(columns, 0));
  down = across == 0 ? 0 : std::clamp((fb.height + 3) / 4, 0, std::max(rows, 0));
}

}  // namespace

bool BrailleMode(int columns, int rows, int& width, int& height, int largestWidth, int largestHeight) {
  width = std::clamp(2 * (columns - 1), 0, largestWidth);
  height = std::clamp(4 * (rows - 1), 0, largestHeight);
  if (ScreenFits(width, height)) return true;
  width = height = 0;
  return false;
}

TerminalCells SmallestTerminal() {
  return TerminalCells{(SmallestFitting(true) + 1) / 2 + 1, (SmallestFitting(false) + 3) / 4 + 1};
}

unsigned CellPattern(const Framebuffer& fb, int cx, int cy) {
  unsigned pattern = 0;
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      const int x = 2 * cx + dx, y = 4 * cy + dy;
      if (x < fb.width && y < fb.height && fb.At(x, y)) pattern |= DotBit(dx, dy);
    }
  return pattern;
}

std::string EncodeBraille(const Framebuffer& fb, int columns, int rows) {
  int across, down;
  CellsShown(fb, columns, rows, across, down);
  std::string text;
  text.reserve(static_cast<size_t>(across + 2) * static_cast<size_t>(down));
  for (int cy = 0; cy < down; ++cy) {
    if (cy > 0) text += "\r\n";
    for (int cx = 0; cx < across; ++cx) {
      const unsigned pattern = CellPattern(fb, cx, cy);
      if (pattern == 0) {
        text += ' ';
      } else {
        // U+2800 + pattern: 1110'0010 10'1000pp 10'pppppp.
        text += static_cast<char>(0xE2);
        text += static_cast<char>(0xA0 | (pattern >> 6));
        text += static_cast<char>(0x80 | (pattern & 0x3F));
      }
    }
  }
  return text;
}

char AsciiOfDots(unsigned pattern) {
  int count = 0, rowsUsed = 0, left = 0, right = 0, leftRows = 0, rightRows = 0, lowest = 0;
  bool wholeRow = false;
  for (int dy = 0; dy < 4; ++dy) {
    const bool l = pattern & DotBit(0, dy), r = pattern & DotBit(1, dy);
    count += l + r;
    left += l;
    right += r;
    leftRows += l ? dy : 0;
    rightRows += r ? dy : 0;
    rowsUsed += l || r;
    wholeRow = wholeRow || (l && r);
    if (l || r) lowest = dy;
  }
  if (count == 0) return ' ';
  if (count >= 6) return '#';
  if (wholeRow && count > 2) return '+';
  if (count == 1) return lowest < 2 ? '\'' : '.';
  if (rowsUsed == 1) return lowest == 3 ? '_' : '-';
  if (left == 0 || right == 0) return '|';
  // The mean rows compared without dividing: rightRows / right against
  // leftRows / left.
  const int lower = rightRows * left - leftRows * right;
  return lower > 0 ? '\\' : lower < 0 ? '/' : '+';
}

std::string EncodeAscii(const Framebuffer& fb, int columns, int rows) {
  int across, down;
  CellsShown(fb, columns, rows, across, down);
  std::string text;
  text.reserve(static_cast<size_t>(across + 2) * static_cast<size_t>(down));
  for (int cy = 0; cy < down; ++cy) {
    if (cy > 0) text += "\r\n";
    for (int cx = 0; cx < across; ++cx) text += AsciiOfDots(CellPattern(fb, cx, cy));
  }
  return text;
}
