// A terminal for the program's tests to play: the screen that the
// program's output makes (FakeTerminal), fed from the real program on a
// pseudo-terminal whose other side the test holds (tests/support/pty.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty.h"
#include "tests/support/terminal_decode.h"

namespace fake_terminal {

using terminal_decode::Pixels;

// The screen of a terminal, enough of it for what the program writes:
// text, cursor moves, erasing, colours (ignored), cursor visibility, the
// queries it may send and sixel images.
class FakeTerminal {
 public:
  FakeTerminal(int columns, int rows, std::optional<std::string> attributes, std::optional<std::string> pixelSize)
      : columns_(columns), rows_(rows), attributes_(std::move(attributes)), pixelSize_(std::move(pixelSize)) {
    Clear();
  }

  // Takes what the program wrote; returns what the terminal answers.
  std::string Feed(std::string_view bytes) {
    pending_.append(bytes);
    std::string answer;
    size_t i = 0;
    while (i < pending_.size()) {
      const size_t used = Step(std::string_view(pending_).substr(i), answer);
      if (used == 0) break;  // a sequence not complete yet
      i += used;
    }
    pending_.erase(0, i);
    return answer;
  }

  std::u32string Line(int row) const { return screen_[static_cast<size_t>(row)]; }
  std::string Text() const {
    std::string all;
    for (const auto& line : screen_)
      for (char32_t c : line) all += c < 0x80 ? static_cast<char>(c) : '?';
    return all;
  }

  // Whether every cell of the top-left columns x rows was written white on
  // black, and whether the colours are the terminal's own again.
  bool WhiteOnBlack(int columns, int rows) const {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        if (!whiteOnBlack_[static_cast<size_t>(r)][static_cast<size_t>(c)]) return false;
    return true;
  }
  bool ColoursReset() const { return !white_ && !black_; }

  int row = 0, column = 0;
  bool cursorShown = true;
  int attributeQueries = 0, pixelQueries = 0;
  int scrolls = 0;           // lines scrolled off the top
  int lastColumnWrites = 0;  // characters written in the last column
  std::vector<std::string> sixels;
  std::vector<std::pair<int, int>> sixelAt;  // row, column of each

 private:
  void Clear() {
    screen_.assign(static_cast<size_t>(rows_), std::u32string(static_cast<size_t>(columns_), U' '));
    whiteOnBlack_.assign(static_cast<size_t>(rows_), std::vector<bool>(static_cast<size_t>(columns_), false));
  }

  void LineFeed() {
    if (row + 1 < rows_) {
      ++row;
      return;
    }
    screen_.erase(screen_.begin());
    screen_.emplace_back(static_cast<size_t>(columns_), U' ');
    whiteOnBlack_.erase(whiteOnBlack_.begin());
    whiteOnBlack_.emplace_back(static_cast<size_t>(columns_), false);
    ++scrolls;
  }

  void Put(char32_t c) {
    if (column >= columns_) {  // a pending wrap
      column = 0;
      LineFeed();
    }
    if (column == columns_ - 1) ++lastColumnWrites;
    screen_[static_cast<size_t>(row)][static_cast<size_t>(column)] = c;
    whiteOnBlack_[static_cast<size_t>(row)][static_cast<size_t>(column)] = white_ && black_;
    ++column;
  }

  static std::vector<int> Params(std::string_view p) {
    std::vector<int> v(1, 0);
    for (char c : p) {
      if (c == ';')
        v.push_back(0);
      else if (c >= '0' && c <= '9')
        v.back() = v.back() * 10 + (c - '0');
    }
    return v;
  }

  // Handles one character or sequence at the start of `s`; returns how
  // many bytes it took, 0 when it is cut short.
  size_t Step(std::string_view s, std::string& answer) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (b == '\r') {
      column = 0;
      return 1;
    }
    if (b == '\n') {
      LineFeed();
      return 1;
    }
    if (b == 0x1b) {
      if (s.size() < 2) return 0;
      if (s[1] == 'P') {
        const size_t end = s.find("\x1b\\");
        if (end == std::string_view::npos) return 0;
        sixels.emplace_back(s.substr(0, end + 2));
        sixelAt.emplace_back(row, column);
        return end + 2;
      }
      if (s[1] != '[') return 2;
      size_t end = 2;
      while (end < s.size() && static_cast<unsigned char>(s[end]) >= 0x20 && static_cast<unsigned char>(s[end]) <= 0x3F)
        ++end;
      if (end >= s.size()) return 0;
      Control(s.substr(2, end - 2), s[end], answer);
      return end + 1;
    }
    if (b < 0x20) return 1;
    const size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    if (s.size() < length) return 0;
    const std::u32string c = terminal_decode::Utf8Decode(s.substr(0, length));
    Put(c.empty() ? U'\uFFFD' : c[0]);
    return length;
  }

  void Control(std::string_view params, char final, std::string& answer) {
    const std::vector<int> p = Params(params);
    const bool privateMode = !params.empty() && params[0] == '?';
    switch (final) {
      case 'H':
      case 'f':
        row = std::clamp((p.size() > 0 && p[0] > 0 ? p[0] : 1) - 1, 0, rows_ - 1);
        column = std::clamp((p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1, 0, columns_ - 1);
        break;
      case 'J':
        if (p[0] == 2 || p[0] == 3) Clear();
        break;
      case 'C':
        column = std::min(column + std::max(p[0], 1), columns_ - 1);
        break;
      case 'h':
      case 'l':
        if (privateMode && p[0] == 25) cursorShown = final == 'h';
        break;
      case 'c':
        if (params.empty() || params == "0") {
          ++attributeQueries;
          if (attributes_) answer += *attributes_;
        }
        break;
      case 't':
        if (p[0] == 14) {
          ++pixelQueries;
          if (pixelSize_) answer += *pixelSize_;
        }
        break;
      case 'm':
        for (int n : p) {
          if (n == 0) white_ = black_ = false;
          if (n == 37 || n == 97) white_ = true;
          if (n == 39 || (n >= 30 && n <= 36) || (n >= 90 && n <= 96)) white_ = false;
          if (n == 40) black_ = true;
          if (n == 49 || (n >= 41 && n <= 47)) black_ = false;
        }
        break;
      default:
        break;
    }
  }

  int columns_, rows_;
  std::optional<std::string> attributes_, pixelSize_;
  std::vector<std::u32string> screen_;
  std::vector<std::vector<bool>> whiteOnBlack_;  // whether each cell was written so
  bool white_ = false, black_ = false;           // the colours in force
  std::string pending_;
};

// What the terminal tests give the program: a clean environment, no
// window system, no multiplexer unless `extra` says so.
inline std::vector<std::string> TerminalEnvironment(const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "LANG=C.UTF-8"};
  for (const auto& e : extra) {
    const std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(env, [&](const std::string& v) { return v.starts_with(name); });
    env.push_back(e);
  }
  return env;
}

// The program on a pseudo-terminal of the given size (its text area
// pixelWidth x pixelHeight pixels, 0 where the terminal does not tell),
// which `terminal` plays: nothing answers its queries but the model.
inline bool StartOnFakeTerminal(Child& c, int columns, int rows, int pixelWidth, int pixelHeight,
                                const std::vector<std::string>& extraEnv, const std::vector<std::string>& args = {}) {
  TerminalStart how;
  how.columns = columns;
  how.rows = rows;
  how.pixelWidth = pixelWidth;
  how.pixelHeight = pixelHeight;
  how.environment = TerminalEnvironment(extraEnv);
  how.reply = {};
  std::vector<std::string> argv = {PROJECTIONS_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  return StartOnTerminal(c, argv, how);
}

// Reads the program's output into `terminal`, answering it, until `done`
// holds or nothing came for `quiet` ms, at most 10 s (PumpScreen). False at
// the end of the output.
inline bool Pump(Child& c, FakeTerminal& terminal, int quiet, const std::function<bool()>& done = [] { return false; }) {
  return PumpScreen(c, [&](std::string_view bytes) { return terminal.Feed(bytes); }, quiet, done);
}

// The in-memory picture of width x height for `answers` (the dialogue's
// keyboard, "\\n" for Enter) and `options` (words of the command line, none
// of them quoted), as the real display should show it.
inline Pixels Reference(int width, int height, const std::string& answers = "1\\n", const std::string& options = "") {
  Pixels p;
  std::string pbm;
  const std::string command = std::string(PICTURE_DUMP) + " " + std::to_string(width) + " " +
                              std::to_string(height) + " '" + answers + "' " + options;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) pbm.append(buffer, n);
    ::pclose(pipe);
  }
  EXPECT_TRUE(terminal_decode::ReadPbm(pbm, p)) << "picture_dump gave no picture";
  return p;
}

}  // namespace fake_terminal
