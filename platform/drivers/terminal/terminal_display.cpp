#include "platform/drivers/terminal/terminal_display.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drivers/terminal/braille.h"
#include "platform/drivers/terminal/sixel.h"
#include "platform/terminal/environment.h"
#include "platform/terminal/input.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr std::string_view HideCursor = "\x1b[?25l";
// What every way out writes: colours back to the terminal's own, the cursor
// shown again.
constexpr std::string_view RestoreText = "\x1b[m\x1b[?25h";
// The text pictures' colours: white on black, as the window shows them.
constexpr std::string_view TextColours = "\x1b[97;40m";
constexpr int AnswerLimitMs = 1000;
// Once the picture is up, how long bytes that may be a key of their own (an
// Esc, or ESC [) wait for more before they count as typed; and, at the end,
// how long an answer still outstanding is waited for, so that it is not
// left for the shell to read.
constexpr int KeyOrReplyMs = 100;
constexpr int LastAnswerMs = 100;

int MsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits at most `ms` for standard input and reads what there is. The count;
// 0 when nothing came in time or the input has ended.
size_t ReadWithin(char* buffer, size_t size, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    struct pollfd in = {InputDescriptor(), POLLIN, 0};
    const int ready = ::poll(&in, 1, MsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    return ReadInput(buffer, size);
  }
}

// Sends the queries and reads the replies (the terminal already without
// echo and line editing) until the attributes' reply or the limit. A
// terminal that sends a block's worth of anything else is asked no longer.
TerminalAnswer AskTerminal(bool askPixels) {
  WriteOutput(std::string(askPixels ? AskPixelSize : "") + std::string(AskAttributes));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerLimitMs);
  std::string bytes;
  for (;;) {
    TerminalAnswer answer = ParseTerminalAnswer(bytes);
    if (answer.complete || bytes.size() >= InputBlock) return answer;
    char buffer[256];
    const size_t n = ReadWithin(buffer, sizeof buffer, MsUntil(deadline));
    if (n == 0) return answer;
    bytes.append(buffer, n);
  }
}

// The attributes' reply when it comes after the ask gave up (over a slow
// link): it, and whatever begins it, is no key.
struct LateReply {
  bool outstanding = false;
  std::string begun;  // read, and still able to be the reply's beginning
};

// Sorts `more`, read while a reply is outstanding: keys go to the input
// stream, the reply is dropped.
void SortLate(LateReply& late, std::string_view more) {
  late.begun.append(more);
  TerminalAnswer answer = ParseTerminalAnswer(late.begun);
  late.begun.clear();
  if (answer.complete) {
    late.outstanding = false;
    answer.typed += answer.rest;
  } else {
    late.begun = answer.rest;
  }
  KeepInput(answer.typed);
}

// ESC or ESC [ alone may be a key (Esc; Alt and [) as well as a reply's
// start; a longer beginning is a reply's, since a key's bytes come at once.
bool MayBeAKey(std::string_view begun) { return begun == "\x1b" || begun == "\x1b["; }

// At the end, still without echo: a reply that comes now is read, not shown
// nor left for the shell; keys typed meanwhile go with it.
void AwaitLateReply(LateReply& late) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LastAnswerMs);
  char buffer[256];
  while (late.outstanding) {
    const size_t n = ReadWithin(buffer, sizeof buffer, MsUntil(deadline));
    if (n == 0) return;
    SortLate(late, std::string_view(buffer, n));
  }
}

// A sixel image, or text: braille, or ASCII where the locale's character
// set has no braille or the terminal is dumb.
enum class Form { Braille, Ascii, Sixel };

// What the terminal can show, as found when the display starts.
struct Abilities {
  bool dumb = false;         // it takes no escape sequence
  bool sixel = false;        // it said that it shows sixel images
  Form text = Form::Braille;  // its form of text pictures
  CellSize cell;             // its cells in pixels, where it told them
};

// The screen for a terminal of `columns` x `rows` cells whose text area is
// pixelWidth x pixelHeight pixels (0 where unknown: then its cells' size
// as told at the start): a sixel image where the terminal shows one that
// fits, else text. False when neither fits.
bool ChooseScreen(const Abilities& t, const ScreenRequest& request, int columns, int rows, int pixelWidth,
                  int pixelHeight, Form& form, int& width, int& height) {
  if (pixelWidth == 0) pixelWidth = columns * t.cell.width;
  if (pixelHeight == 0) pixelHeight = rows * t.cell.height;
  if (t.sixel && SixelMode(columns, rows, pixelWidth, pixelHeight, width, height, request.width, request.height)) {
    form = Form::Sixel;
    return true;
  }
  form = t.text;
  return BrailleMode(columns, rows, width, height, request.width, request.height);
}

// What a terminal too small for the picture is told, and how to go on.
std::string RoomWords(int columns, int rows) {
  const TerminalCells need = SmallestTerminal();
  return "the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) + "; the picture needs " +
         std::to_string(need.columns) + " x " + std::to_string(need.rows) +
         ": enlarge the window, or write a file with -o";
}

// `words` as lines of the terminal, none reaching its last column (where
// a terminal would wrap it mid-word), each with its line end: broken after
// a colon where what follows it does not fit behind it, else at blanks.
std::string TerminalLines(std::string_view words, int columns) {
  const size_t width = columns > 1 ? static_cast<size_t>(columns - 1) : 1;
  std::string text, line;
  while (!words.empty()) {
    // The next clause: up to and with a colon and its blank, or the rest.
    const size_t colon = words.find(": ");
    std::string_view clause = words.substr(0, colon == std::string_view::npos ? words.size() : colon + 1);
    words.remove_prefix(std::min(words.size(), clause.size() + 1));
    if (!line.empty() && line.size() + 1 + clause.size() > width) {
      text += line + "\r\n";
      line.clear();
    }
    while (!clause.empty()) {
      const size_t space = clause.find(' ');
      const std::string_view word = clause.substr(0, space);
      clause = space == std::string_view::npos ? std::string_view() : clause.substr(space + 1);
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        text += line + "\r\n";
        line.clear();
      }
      line += (line.empty() ? "" : " ") + std::string(word);
    }
  }
  return text + line + "\r\n";
}

enum class Room { Made, GivenUp, Ended };

// On a terminal too small for the picture: says so in the terminal, and
// waits for it to be resized (SIGWINCH), saying it again after every
// change that still leaves it too small, until it holds the picture
// (Made, with the terminal's new size and the screen chosen for it), q or
// Escape gives up (GivenUp) or the input ends (Ended). The terminal is in
// Keys mode, so that a key counts at once; Ctrl-C is the break request and
// a hang-up ends the process by its signal, as everywhere.
Room WaitForRoom(const Abilities& t, const ScreenRequest& request, LateReply& late, int& columns, int& rows,
                 Form& form, int& width, int& height) {
  const int changes = TerminalChanges();
  if (changes < 0) return Room::Ended;  // no resize can reach us
  // A resize that came before the watch began is seen here.
  {
    int pixelWidth = 0, pixelHeight = 0;
    if (TerminalSize(columns, rows, pixelWidth, pixelHeight) &&
        ChooseScreen(t, request, columns, rows, pixelWidth, pixelHeight, form, width, height))
      return Room::Made;
  }
  WriteOutput(TerminalLines(RoomWords(columns, rows), columns));
  // The keys that came: q and Escape give up, the others are not for now.
  auto takeKeys = [](std::optional<Room>& end) {
    std::vector<int> keys;
    if (ReadTerminalKeys(keys) == TerminalInput::Ended) end = Room::Ended;
    for (int key : keys)
      if (key == 'q' || key == KeyEscape) end = Room::GivenUp;
  };
  std::optional<Room> end;
  for (;;) {
    if (end) return *end;
    // Keys typed while the terminal was asked, and sorted from its reply.
    if (InputBuffered()) {
      takeKeys(end);
      continue;
    }
    struct pollfd fds[2] = {{changes, POLLIN, 0}, {InputDescriptor(), POLLIN, 0}};
    const bool keyOrReply = late.outstanding && MayBeAKey(late.begun);
    const int ready = ::poll(fds, 2, keyOrReply ? KeyOrReplyMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Room::Ended;
    if (ready == 0) {  // nothing followed: it was a key
      KeepInput(late.begun);
      late.begun.clear();
      continue;
    }
    if (fds[0].revents & POLLIN) {
      DrainTerminalChanges();
      int pixelWidth = 0, pixelHeight = 0;
      if (!TerminalSize(columns, rows, pixelWidth, pixelHeight)) columns = rows = 0;
      if (ChooseScreen(t, request, columns, rows, pixelWidth, pixelHeight, form, width, height)) return Room::Made;
      WriteOutput(TerminalLines(RoomWords(columns, rows), columns));
    }
    if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
    if (!late.outstanding) {
      takeKeys(end);
      continue;
    }
    char buffer[256];
    const size_t n = ReadInput(buffer, sizeof buffer);
    if (n == 0) return Room::Ended;
    SortLate(late, std::string_view(buffer, n));
  }
}

class TerminalScreen final : public DisplayScreen {
 public:
  TerminalScreen(Form form, bool dumb, CellSize cell, bool invert, LateReply late)
      : form_(form), dumb_(dumb), cell_(cell), invert_(invert), late_(std::move(late)) {}

  ~TerminalScreen() override {
    AwaitLateReply(late_);
    RestoreTerminal();
  }

  void Show(const Drawing& picture) override {
    picture_ = picture;
    if (dumb_) {
      // Once, where the cursor is, as plain lines of text like the
      // dialogue's, without the blanks at their ends.
      const Framebuffer& fb = *picture.pixels;
      std::string text = EncodeAscii(fb, fb.width, fb.height) + "\r\n", plain;
      for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string_view line = std::string_view(text).substr(at, end - at);
        plain += std::string(line.substr(0, line.find_last_not_of(' ') + 1)) + "\n";
      }
      WriteOutput(plain);
      return;
    }
    DrainTerminalChanges();  // a resize before the picture needs no second one
    Write(false);
  }

  void Alert(const std::string&) override { WriteOutput("\a"); }

  WaitResult Wait() override {
    for (;;) {
      // A key typed while the terminal was asked is the key the picture
      // waits for, whether or not the terminal answered.
      if (InputBuffered()) {
        if (const std::optional<WaitResult> key = ReadKey()) return *key;
        continue;
      }
      // A dumb terminal's picture is not written again: no change is watched.
      struct pollfd fds[2] = {{InputDescriptor(), POLLIN, 0}, {dumb_ ? -1 : TerminalChanges(), POLLIN, 0}};
      const bool keyOrReply = late_.outstanding && MayBeAKey(late_.begun);
      const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, keyOrReply ? KeyOrReplyMs : -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return EndResult(WaitEnd::EndOfInput);
      if (ready == 0) {  // nothing followed: it was a key
        KeepInput(late_.begun);
        late_.begun.clear();
        continue;
      }
      if (fds[1].revents & POLLIN) {
        DrainTerminalChanges();
        // After a stop the shell may have written over the picture.
        Write(true);
      }
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
      if (!late_.outstanding) {
        if (const std::optional<WaitResult> key = ReadKey()) return *key;
        continue;
      }
      char buffer[256];
      const size_t n = ReadInput(buffer, sizeof buffer);
      if (n == 0) {  // the end of input: what was begun was typed
        late_.outstanding = false;
        KeepInput(late_.begun);
        late_.begun.clear();
        continue;
      }
      SortLate(late_, std::string_view(buffer, n));
    }
  }

 private:
  // What the input brought: a key, the end of input, or nothing that ends
  // the wait (a terminal's answer).
  static std::optional<WaitResult> ReadKey() {
    WaitResult result;
    switch (ReadTerminalKeys(result.keys)) {
      case TerminalInput::Keys: return result;
      case TerminalInput::Ended: return EndResult(WaitEnd::EndOfInput);
      case TerminalInput::NoKey: break;
    }
    return std::nullopt;
  }

  // The picture, in one write, from the top-left corner; the cursor left
  // at the start of the line below it. Written again after a resize, cut
  // to what the terminal now holds without wrapping or scrolling.
  void Write(bool again) {
    if (!picture_.pixels) return;
    const Framebuffer& fb = *picture_.pixels;
    int columns = 0, rows = 0, pixelWidth = 0, pixelHeight = 0;
    if (!TerminalSize(columns, rows, pixelWidth, pixelHeight)) return;
    // Shown again after a stop, the cursor that the shell got back is hidden
    // once more.
    std::string out = again ? std::string(HideCursor) + "\x1b[H\x1b[2J" : "\x1b[H";
    if (form_ == Form::Sixel) {
      // A terminal that tells no pixel size now keeps the cells it had.
      CellSize cell = SixelCellSize(columns, rows, pixelWidth, pixelHeight);
      if (cell.width == 0) cell.width = cell_.width;
      if (cell.height == 0) cell.height = cell_.height;
      const int height = std::min(fb.height, (rows - 1) * cell.height);
      out += EncodeSixel(fb, std::min(fb.width, (columns - 1) * cell.width), height, invert_);
      const int textRows = cell.height > 0 ? (height + cell.height - 1) / cell.height : 0;
      out += "\x1b[" + std::to_string(textRows + 1) + ";1H";
    } else {
      out += TextColours;
      out += form_ == Form::Ascii ? EncodeAscii(fb, columns - 1, rows - 1) : EncodeBraille(fb, columns - 1, rows - 1);
      out += "\x1b[m\r\n";
    }
    WriteOutput(out);
  }

  Form form_;
  bool dumb_;  // no escape sequences, and the picture written once
  CellSize cell_;  // of the sixel image, as the terminal told it at the start
  bool invert_;    // sixel only: text is drawn white on black either way
  Drawing picture_;
  LateReply late_;
};

bool Present() { return OutputIsTerminal(); }

std::unique_ptr<DisplayScreen> Start(const ScreenRequest& request, Framebuffer& fb, StartFailure& failure) {
  if (!OutputIsTerminal()) {
    failure = StartFailure{StartFailure::NotPresent, "the terminal display needs standard output to be a terminal"};
    return nullptr;
  }
  Abilities t;
  t.dumb = TerminalIsDumb();
  t.text = t.dumb || !LocaleIsUtf8() ? Form::Ascii : Form::Braille;
  int columns = 0, rows = 0, pixelWidth = 0, pixelHeight = 0;
  if (!TerminalSize(columns, rows, pixelWidth, pixelHeight)) {
    // Nothing would tell when it has a size: it is not waited for.
    const TerminalCells need = SmallestTerminal();
    failure = StartFailure{StartFailure::Failed, "the terminal is 0 x 0 (it tells no size); the picture needs " +
                                                     std::to_string(need.columns) + " x " + std::to_string(need.rows) +
                                                     ": set its size with stty, or write a file with -o"};
    return nullptr;
  }
  // Keys neither echoed nor held back until Enter: a key that comes while
  // the picture is up must not spoil it, nor wait for a line end, and the
  // terminal's answers must neither show nor wait either.
  const InputMode before = SetInputMode(InputMode::Keys);
  LateReply late;
  // A dumb terminal is asked nothing: a question is an escape sequence.
  if (!t.dumb && InputIsTerminal() && !InsideMultiplexer()) {
    TerminalAnswer answer = AskTerminal(pixelWidth == 0 || pixelHeight == 0);
    if (answer.complete)
      answer.typed += answer.rest;
    else
      late = LateReply{true, answer.rest};
    KeepInput(answer.typed);
    if (answer.complete) {
      if (pixelWidth == 0 || pixelHeight == 0) {
        pixelWidth = answer.pixelWidth;
        pixelHeight = answer.pixelHeight;
      }
      t.sixel = answer.sixel;
    }
  }
  t.cell = SixelCellSize(columns, rows, pixelWidth, pixelHeight);
  Form form = t.text;
  int width = 0, height = 0;
  if (!ChooseScreen(t, request, columns, rows, pixelWidth, pixelHeight, form, width, height)) {
    // A dumb terminal cannot be told more than once where the picture
    // would go, so it is not waited on either.
    const Room room = t.dumb ? Room::Ended : WaitForRoom(t, request, late, columns, rows, form, width, height);
    if (room != Room::Made) {
      AwaitLateReply(late);
      SetInputMode(before);
      failure = StartFailure{StartFailure::TooSmall, RoomWords(columns, rows)};
      return nullptr;
    }
  }
  // Every text and sixel picture reads its pixels one at a time (At), so
  // they are kept packed: an eighth of the memory.
  fb.Resize(width, height, Framebuffer::Form::Bits);
  if (!t.dumb) {
    TerminalChanges();  // from now on a resize or a continue redraws
    SetTerminalRestoreText(RestoreText);
    // The dialogue is scrolled up off the screen, into the scrollback, and
    // the picture starts at the top.
    WriteOutput(std::string(HideCursor) + "\x1b[" + std::to_string(rows) + ";1H" +
                std::string(static_cast<size_t>(rows), '\n') + "\x1b[H");
  }
  return std::make_unique<TerminalScreen>(form, t.dumb, t.cell, request.invert, std::move(late));
}

}  // namespace

const DisplayDriver TerminalDisplayDriver = {
    .name = "terminal", .helpWords = "terminal", .window = false, .Present = Present, .Start = Start};
