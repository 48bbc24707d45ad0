#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/display/paint.h"
#include "platform/display/window_size.h"
#include "platform/display/window_system.h"
#include "platform/drivers/x11/x11.h"
#include "platform/drivers/x11/x11_bitmap.h"
#include "platform/drivers/x11/x11_connection.h"
#include "platform/drivers/x11/x11_keys.h"
#include "platform/terminal/environment.h"
#include "platform/terminal/input.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr char Name[] = "projections";
// The picture goes to the server a band of rows at a time, so that its
// bits are never all held here at once.
constexpr size_t BandBytes = 16 * 1024;
constexpr size_t PutImageHeaderBytes = 24;
constexpr size_t FillHeaderBytes = 12;

enum Atom { WmProtocols, WmDeleteWindow, NetWmName, Utf8String, NetWmPid, NetWmIcon, NetWorkarea, AtomCount };
constexpr const char* AtomNames[AtomCount] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING",
                                              "_NET_WM_PID",  "_NET_WM_ICON",     "_NET_WORKAREA"};

// The requests that paint the picture: a server short of memory for a
// large window's pixmap refuses them, and the window then shows its ground
// colour instead of ending the program.
bool IsPaintingRequest(uint8_t major) {
  return major == XCB_CREATE_PIXMAP || major == XCB_COPY_AREA || major == XCB_POLY_FILL_RECTANGLE ||
         major == XCB_PUT_IMAGE || major == XCB_CHANGE_WINDOW_ATTRIBUTES || major == XCB_CLEAR_AREA ||
         major == XCB_FREE_PIXMAP;
}

// The window system is gone, or has taken the window away: there is no
// picture to wait on any more.
[[noreturn]] void EndWith(const std::string& words) {
  WriteErrorLine(ErrorSource::Graphics, words);
  RestoreTerminal();
  ::_exit(1);
}

struct Window {
  xcb_window_t id = 0;
  xcb_gcontext_t gc = 0;        // the drawing colour on the ground: a 1-bit image's set and clear bits
  xcb_gcontext_t groundGc = 0;  // the ground alone, for the room around the picture
  xcb_atom_t atoms[AtomCount] = {};
  uint32_t ink = 0, ground = 0;  // the screen's pixel values of the two colours
  int width = 0, height = 0;
};

class X11Screen final : public DisplayScreen {
 public:
  X11Screen(const X11Link& link, const Window& window, unsigned keyboardRequest, std::vector<uint32_t> icon)
      : link_(link), x_(*link.x), window_(window), width_(window.width), height_(window.height),
        keyboardRequest_(keyboardRequest), icon_(std::move(icon)) {}

  // The server frees the window and its pixmaps with the connection.
  ~X11Screen() override { x_.disconnect(link_.c); }

  void Show(const Drawing& picture) override {
    picture_ = picture;
    SetTitle(Title());
    Paint();
    // Mapped only now, with its background already the finished picture.
    if (!mapped_) x_.map_window(link_.c, window_.id);
    x_.flush(link_.c);
    // The icon a desktop shows for the window, in its task bar and
    // switcher: sent once the picture is on its way, so that its bytes do
    // not hold the picture up (a desktop takes it whenever it comes).
    if (!mapped_ && !icon_.empty()) {
      x_.change_property(link_.c, XCB_PROP_MODE_REPLACE, window_.id, window_.atoms[NetWmIcon], XCB_ATOM_CARDINAL, 32,
                         static_cast<uint32_t>(icon_.size()), icon_.data());
      x_.flush(link_.c);
    }
    mapped_ = true;
  }

  WaitResult Wait() override {
    // A key in the terminal counts as soon as it is typed.
    const InputMode before = SetInputMode(InputMode::Keys);
    const WaitResult result = Loop();
    SetInputMode(before);
    return result;
  }

  void Alert(const std::string& words) override {
    SetTitle(Title() + " - " + words);
    x_.flush(link_.c);
  }

 private:
  std::string Title() const { return picture_.title.empty() ? Name : picture_.title; }

  void SetTitle(const std::string& title) {
    const auto length = static_cast<uint32_t>(title.size());
    for (const xcb_atom_t property : {xcb_atom_t{XCB_ATOM_WM_NAME}, window_.atoms[NetWmName]})
      x_.change_property(link_.c, XCB_PROP_MODE_REPLACE, window_.id, property,
                         property == XCB_ATOM_WM_NAME ? xcb_atom_t{XCB_ATOM_STRING} : window_.atoms[Utf8String], 8,
                         length, title.data());
  }

  WaitResult Loop() {
    WaitResult result;
    ReadBufferedKeys(result.keys);
    if (!result.keys.empty()) return result;
    for (;;) {
      // The keys of one batch: every event that has come by now.
      if (TakeEvents(result) || !result.keys.empty()) return result;
      if (mapped_ && (width_ != window_.width || height_ != window_.height)) {
        PaintWhole();
        x_.flush(link_.c);
      }
      const int input = inputEnded_ ? -1 : InputDescriptor();
      struct pollfd fds[2] = {{x_.get_file_descriptor(link_.c), POLLIN, 0}, {input, POLLIN, 0}};
      if (::poll(fds, input >= 0 ? 2 : 1, -1) < 0) {
        if (errno == EINTR) continue;
        EndWith("the window's events could not be waited for");
      }
      // At the end of input the terminal has nothing more to say; the window
      // goes on waiting.
      if (input >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
        inputEnded_ = ReadTerminalKeys(result.keys) == TerminalInput::Ended;
    }
  }

  // Handles every event that has come; true when one of them ends the wait
  // other than by a key. Keys are added to `result`.
  bool TakeEvents(WaitResult& result) {
    while (xcb_generic_event_t* event = x_.poll_for_event(link_.c)) {
      const bool ended = Take(*event, result);
      std::free(event);
      if (ended) return true;
    }
    if (x_.connection_has_error(link_.c)) EndWith("the connection to the window system was lost");
    return false;
  }

  bool Take(const xcb_generic_event_t& event, WaitResult& result) {
    switch (event.response_type & 0x7F) {
      case 0: {
        const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
        if (!IsPaintingRequest(error.major_code)) EndWith(XErrorWords(error));
        // Whatever the window shows now, the next picture is painted whole.
        for (Buffer& b : buffers_) b = Buffer{};
        return false;
      }
      case XCB_KEY_PRESS: {
        const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
        TakeKey(key.detail, key.state, result);
        return false;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (e.window == window_.id) {
          width_ = e.width;
          height_ = e.height;
        }
        return false;
      }
      case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_.id)
          EndWith("the window was destroyed by another program");
        return false;
      case XCB_CLIENT_MESSAGE: {
        const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if (e.type == window_.atoms[WmProtocols] && e.format == 32 && e.data.data32[0] == window_.atoms[WmDeleteWindow]) {
          result = EndResult(WaitEnd::Closed);
          return true;
        }
        return false;
      }
      case XCB_MAPPING_NOTIFY:
        if (reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request == XCB_MAPPING_KEYBOARD) AskKeyboard();
        return false;
      default: return false;  // exposed parts are redrawn by the server from the background
    }
  }

  void TakeKey(xcb_keycode_t code, uint16_t state, WaitResult& result) {
    ReadKeyboard();
    const uint32_t* syms = nullptr;
    int count = 0;
    const int index = code - keyboardFirst_;
    if (perKeycode_ > 0 && index >= 0 && static_cast<size_t>(index + 1) * static_cast<size_t>(perKeycode_) <= syms_.size()) {
      syms = syms_.data() + static_cast<size_t>(index) * static_cast<size_t>(perKeycode_);
      count = std::min(perKeycode_, 2);
    }
    if (IsBreak(syms, count, state)) BreakStop();
    const uint32_t keysym = KeysymOf(syms, count, state);
    if (count > 0 && (IsModifierKeysym(syms[0]) || IsModifierKeysym(keysym))) return;
    result.keys.push_back(KeyOfKeysym(keysym));
  }

  void AskKeyboard() {
    const xcb_setup_t* setup = link_.setup;
    keyboardRequest_ = x_.get_keyboard_mapping(link_.c, setup->min_keycode,
                                               static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1))
                           .sequence;
  }

  // The keyboard mapping asked for at the start (or after a change), read
  // when the first key needs it. A server that does not give it leaves
  // every key an ordinary one.
  void ReadKeyboard() {
    if (keyboardRequest_ == 0) return;
    std::string why;
    void* reply = AwaitReply(link_, keyboardRequest_, XClock::now() + std::chrono::milliseconds(WindowSystemAnswerLimitMs), why);
    keyboardRequest_ = 0;
    if (!reply) return;
    const auto* mapping = static_cast<const xcb_get_keyboard_mapping_reply_t*>(reply);
    const xcb_keysym_t* syms = x_.get_keyboard_mapping_keysyms(mapping);
    syms_.assign(syms, syms + x_.get_keyboard_mapping_keysyms_length(mapping));
    perKeycode_ = mapping->keysyms_per_keycode;
    keyboardFirst_ = link_.setup->min_keycode;
    std::free(reply);
  }

  // A pixmap of the window's size that holds a picture, and the calls that
  // drew it when they are known.
  struct Buffer {
    xcb_pixmap_t id = 0;
    bool known = false;
    std::vector<DrawCall> calls;
  };

  // Whether the pictures in the buffers can be brought up to `picture` by
  // painting what changed: the window has the size they were made for,
  // the picture its size and its calls, and it is enlarged, not shrunk.
  bool CanChange(const Drawing& picture) const {
    const Framebuffer& fb = *picture.pixels;
    return buffers_[front_].id != 0 && buffers_[front_].known && picture.calls && window_.width == width_ &&
           window_.height == height_ &&
           fb.width == paintedWidth_ && fb.height == paintedHeight_ &&
           PlacePicture(width_, height_, fb.width, fb.height).width >= fb.width;
  }

  // Shows the picture: painted whole the first time and whenever the
  // window's size changes; exploring's redraws send only what changed.
  // Drawing into a window's background has no defined effect on the
  // window, so a change goes into a second pixmap, which then becomes the
  // background, the two taking turns: the second is first brought up to
  // the picture on the screen from the first, on the server, then given
  // the change.
  void Paint() {
    if (!picture_.pixels) return;
    if (!CanChange(picture_)) {
      PaintWhole();
      return;
    }
    const std::vector<DrawCall>& calls = *picture_.calls;
    Buffer& front = buffers_[front_];
    Buffer& back = buffers_[1 - front_];
    const PictureRect change = ChangedByCalls(front.calls, calls, paintedWidth_, paintedHeight_);
    if (change.width == 0) return;  // the same picture
    xcb_connection_t* c = link_.c;
    // The second pixmap lags behind the first where their pictures differ;
    // a new one, everywhere.
    const bool fresh = back.id == 0;
    if (fresh) {
      back.id = x_.generate_id(c);
      x_.create_pixmap(c, link_.screen->root_depth, back.id, window_.id, static_cast<uint16_t>(width_),
                       static_cast<uint16_t>(height_));
    }
    const PictureRect lag = fresh ? PictureRect{0, 0, width_, height_}
                                  : WindowArea(ChangedByCalls(back.calls, front.calls, paintedWidth_, paintedHeight_));
    if (lag.width > 0)
      x_.copy_area(c, front.id, back.id, window_.gc, static_cast<int16_t>(lag.x), static_cast<int16_t>(lag.y),
                   static_cast<int16_t>(lag.x), static_cast<int16_t>(lag.y), static_cast<uint16_t>(lag.width),
                   static_cast<uint16_t>(lag.height));
    const PictureRect area = WindowArea(change);
    PutPicture(back.id, area);
    back.calls = calls;
    back.known = true;
    x_.change_window_attributes(c, window_.id, XCB_CW_BACK_PIXMAP, &back.id);
    if (mapped_)
      x_.clear_area(c, 0, window_.id, static_cast<int16_t>(area.x), static_cast<int16_t>(area.y),
                    static_cast<uint16_t>(area.width), static_cast<uint16_t>(area.height));
    front_ = 1 - front_;
  }

  // The window pixels that show a rectangle of picture pixels, at the
  // whole scale of an enlarged picture.
  PictureRect WindowArea(const PictureRect& r) const {
    const PictureRect place = PlacePicture(width_, height_, paintedWidth_, paintedHeight_);
    const int scale = place.width / paintedWidth_;
    return PictureRect{place.x + r.x * scale, place.y + r.y * scale, r.width * scale, r.height * scale};
  }

  // The picture at the window's present size in a new pixmap, on the
  // ground where it leaves room, made the window's background.
  void PaintWhole() {
    xcb_connection_t* c = link_.c;
    for (Buffer& b : buffers_) {
      if (b.id) x_.free_pixmap(c, b.id);  // the window keeps its background for as long as it needs it
      b = Buffer{};
    }
    front_ = 0;
    window_.width = width_;
    window_.height = height_;
    if (!picture_.pixels || width_ <= 0 || height_ <= 0) return;
    const Framebuffer& fb = *picture_.pixels;
    paintedWidth_ = fb.width;
    paintedHeight_ = fb.height;
    Buffer& b = buffers_[0];
    b.id = x_.generate_id(c);
    const auto w = static_cast<uint16_t>(width_), h = static_cast<uint16_t>(height_);
    x_.create_pixmap(c, link_.screen->root_depth, b.id, window_.id, w, h);
    const PictureRect place = PlacePicture(width_, height_, fb.width, fb.height);
    if (place.width < width_ || place.height < height_) {
      const xcb_rectangle_t all = {0, 0, w, h};
      x_.poly_fill_rectangle(c, b.id, window_.groundGc, 1, &all);
    }
    PutPicture(b.id, place);
    b.known = picture_.calls != nullptr;
    if (b.known) b.calls = *picture_.calls;
    x_.change_window_attributes(c, window_.id, XCB_CW_BACK_PIXMAP, &b.id);
    if (mapped_) x_.clear_area(c, 0, window_.id, 0, 0, 0, 0);
  }

  // The picture's pixels in `area` (window pixels, inside the picture's
  // place) into `pixmap`, as a 1-bit image that the server paints in the
  // window's two colours, a band of rows to a request.
  void PutPicture(xcb_pixmap_t pixmap, const PictureRect& area) {
    if (PutRectangles(pixmap, area)) return;
    const size_t stride = BitmapRowBytes(area.width, link_.bitmap);
    const size_t largest = static_cast<size_t>(link_.setup->maximum_request_length) * 4 - PutImageHeaderBytes;
    if (stride == 0 || stride > largest) return;  // nothing to show, or a row wider than a request: the ground shows
    const int rows = static_cast<int>(
        std::clamp<size_t>(std::min(BandBytes, largest) / stride, 1, static_cast<size_t>(area.height)));
    band_.resize(static_cast<size_t>(rows) * stride);
    const int end = area.y + area.height;
    for (int y = area.y; y < end; y += rows) {
      const int n = std::min(rows, end - y);
      PaintBitmapRows(*picture_.pixels, width_, height_, link_.bitmap, PictureRect{area.x, y, area.width, n},
                      band_.data(), stride, scratch_);
      x_.put_image(link_.c, XCB_IMAGE_FORMAT_XY_BITMAP, pixmap, window_.gc, static_cast<uint16_t>(area.width),
                   static_cast<uint16_t>(n), static_cast<int16_t>(area.x), static_cast<int16_t>(y), 0, 1,
                   static_cast<uint32_t>(static_cast<size_t>(n) * stride), band_.data());
    }
  }

  // At a whole scale, the same pixels as the ground and the picture's lit
  // pixels as filled rectangles (LitRectangles): a picture is mostly
  // ground, so this is a fraction of the 1-bit image's bytes, and the
  // server fills rectangles faster than it unpacks an image. False at a
  // scale that is not whole (a window smaller than the picture).
  bool PutRectangles(xcb_pixmap_t pixmap, const PictureRect& area) {
    const Framebuffer& fb = *picture_.pixels;
    const PictureRect place = PlacePicture(width_, height_, fb.width, fb.height);
    if (fb.width <= 0 || place.width % fb.width != 0 || place.width / fb.width != place.height / fb.height ||
        place.height % fb.height != 0)
      return false;
    const int scale = place.width / fb.width;
    if (scale < 1 || (area.x - place.x) % scale || (area.y - place.y) % scale || area.width % scale ||
        area.height % scale)
      return false;
    xcb_connection_t* c = link_.c;
    const xcb_rectangle_t ground = {static_cast<int16_t>(area.x), static_cast<int16_t>(area.y),
                                    static_cast<uint16_t>(area.width), static_cast<uint16_t>(area.height)};
    x_.poly_fill_rectangle(c, pixmap, window_.groundGc, 1, &ground);
    const std::vector<PictureRect> lit = LitRectangles(
        fb, PictureRect{(area.x - place.x) / scale, (area.y - place.y) / scale, area.width / scale, area.height / scale});
    const size_t largest = (static_cast<size_t>(link_.setup->maximum_request_length) * 4 - FillHeaderBytes) / 8;
    rectangles_.clear();
    for (const PictureRect& r : lit)
      rectangles_.push_back(xcb_rectangle_t{static_cast<int16_t>(place.x + r.x * scale),
                                            static_cast<int16_t>(place.y + r.y * scale),
                                            static_cast<uint16_t>(r.width * scale), static_cast<uint16_t>(r.height * scale)});
    for (size_t at = 0; at < rectangles_.size(); at += largest) {
      const size_t n = std::min(largest, rectangles_.size() - at);
      x_.poly_fill_rectangle(c, pixmap, window_.gc, static_cast<uint32_t>(n), rectangles_.data() + at);
    }
    return true;
  }

  X11Link link_;
  const XcbCalls& x_;
  Window window_;  // its size as last painted
  int width_, height_;  // its size as the server last told it
  bool mapped_ = false;
  bool inputEnded_ = false;
  unsigned keyboardRequest_;
  int keyboardFirst_ = 0;
  int perKeycode_ = 0;
  std::vector<uint32_t> syms_;
  std::vector<uint8_t> band_;
  std::vector<uint32_t> icon_;  // _NET_WM_ICON's cardinals, sent after the first picture
  std::vector<xcb_rectangle_t> rectangles_;
  std::vector<uint8_t> scratch_;
  Buffer buffers_[2];  // the window's background, and the one before it while exploring
  int front_ = 0;      // which of them is the background
  int paintedWidth_ = 0, paintedHeight_ = 0;  // the picture's size in them
  Drawing picture_;
};

std::unique_ptr<DisplayScreen> Fail(const X11Link& link, StartFailure::Kind kind, std::string words,
                                    StartFailure& failure) {
  link.x->disconnect(link.c);
  failure = StartFailure{kind, std::move(words)};
  return nullptr;
}

// The usable part of the screen: the desktop's work area where the window
// manager tells it, else the whole screen.
void UsableArea(const X11Link& link, xcb_atom_t workarea, XClock::time_point deadline, int& width, int& height) {
  width = link.screen->width_in_pixels;
  height = link.screen->height_in_pixels;
  if (workarea == XCB_ATOM_NONE) return;
  const XcbCalls& x = *link.x;
  const auto cookie = x.get_property(link.c, 0, link.screen->root, workarea, XCB_ATOM_CARDINAL, 0, 4);
  std::string why;
  void* reply = AwaitReply(link, cookie.sequence, deadline, why);
  if (!reply) return;
  auto* property = static_cast<xcb_get_property_reply_t*>(reply);
  if (property->format == 32 && x.get_property_value_length(property) >= 16) {
    const auto* area = static_cast<const uint32_t*>(x.get_property_value(property));
    if (area[2] > 0 && area[3] > 0) {
      width = std::min(width, static_cast<int>(area[2]));
      height = std::min(height, static_cast<int>(area[3]));
    }
  }
  std::free(reply);
}

float Density(const xcb_screen_t& screen) {
  if (screen.width_in_millimeters == 0 || screen.height_in_millimeters == 0) return 0;
  const float h = static_cast<float>(screen.width_in_pixels) * 25.4f / static_cast<float>(screen.width_in_millimeters);
  const float v = static_cast<float>(screen.height_in_pixels) * 25.4f / static_cast<float>(screen.height_in_millimeters);
  return std::min(h, v);
}

void SetProperty(const X11Link& link, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                 uint32_t count, const void* data) {
  link.x->change_property(link.c, XCB_PROP_MODE_REPLACE, window, property, type, format, count, data);
}

// The icon as _NET_WM_ICON has it: for each size its width and height, then
// its pixels as 32-bit ARGB, row after row.
std::vector<uint32_t> IconCardinals(std::span<const IconImage> icons) {
  std::vector<uint32_t> data;
  for (const IconImage& icon : icons) {
    const auto side = static_cast<uint32_t>(icon.size);
    data.push_back(side);
    data.push_back(side);
    for (size_t i = 0; i < static_cast<size_t>(side) * side; ++i) {
      const uint32_t grey = icon.pixels[2 * i], opacity = icon.pixels[2 * i + 1];
      data.push_back(opacity << 24 | grey << 16 | grey << 8 | grey);
    }
  }
  return data;
}

void Describe(const X11Link& link, const Window& window) {
  const char windowClass[] = "projections\0projections";
  SetProperty(link, window.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof windowClass, windowClass);
  SetProperty(link, window.id, window.atoms[WmProtocols], XCB_ATOM_ATOM, 32, 1, &window.atoms[WmDeleteWindow]);
  // Input hint and normal state: window managers give it the keyboard.
  const uint32_t hints[9] = {1 | 2, 1, 1, 0, 0, 0, 0, 0, 0};
  SetProperty(link, window.id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
  // The process and its machine, by which desktops group its windows and
  // end a program that no longer answers.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0')
    SetProperty(link, window.id, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                static_cast<uint32_t>(std::strlen(host)), host);
  const auto pid = static_cast<uint32_t>(::getpid());
  SetProperty(link, window.id, window.atoms[NetWmPid], XCB_ATOM_CARDINAL, 32, 1, &pid);
}

bool Present() { return !EnvironmentValue("DISPLAY").empty(); }

// What the window is made with that only the server can say: the atoms'
// numbers and the usable part of the screen, asked all at once, and the
// keyboard mapping asked for, read when the first key needs it.
struct Answers {
  xcb_atom_t atoms[AtomCount] = {};
  int usableWidth = 0, usableHeight = 0;
  unsigned keyboard = 0;
};

// Asks the server for the Answers, waiting for them until `deadline`;
// false, with the reason in `why`, when they do not all come.
bool Ask(const X11Link& link, XClock::time_point deadline, Answers& answers, std::string& why) {
  const XcbCalls& x = *link.x;
  xcb_connection_t* c = link.c;
  // Every question at once, so that the answers take one round trip.
  unsigned asked[AtomCount];
  for (int i = 0; i < AtomCount; ++i)
    asked[i] = x.intern_atom(c, i == NetWorkarea, static_cast<uint16_t>(std::strlen(AtomNames[i])), AtomNames[i]).sequence;
  answers.keyboard =
      x.get_keyboard_mapping(c, link.setup->min_keycode, static_cast<uint8_t>(link.setup->max_keycode - link.setup->min_keycode + 1))
          .sequence;
  for (int i = 0; i < AtomCount; ++i) {
    void* reply = AwaitReply(link, asked[i], deadline, why);
    if (!reply) return false;
    answers.atoms[i] = static_cast<xcb_intern_atom_reply_t*>(reply)->atom;
    std::free(reply);
  }
  UsableArea(link, answers.atoms[NetWorkarea], deadline, answers.usableWidth, answers.usableHeight);
  return true;
}

// A connection made while the user answered (Prepare), with the server's
// answers to the window's questions, for Start to use.
X11Link prepared;
Answers preparedAnswers;

std::unique_ptr<DisplayScreen> StartOn(X11Link link, const Answers& answers, const ScreenRequest& request,
                                       Framebuffer& fb, StartFailure& failure) {
  const XcbCalls& x = *link.x;
  xcb_connection_t* c = link.c;
  const xcb_screen_t& screen = *link.screen;
  Window window;
  std::copy(std::begin(answers.atoms), std::end(answers.atoms), window.atoms);
  const int usableWidth = answers.usableWidth, usableHeight = answers.usableHeight;
  const WindowSize size = PlanWindow(request.width, request.height, Density(screen), usableWidth, usableHeight);
  if (!ScreenFits(size.pictureWidth, size.pictureHeight))
    return Fail(link, StartFailure::TooSmall,
                "the X screen at " + link.named + " (" + std::to_string(usableWidth) + " x " +
                    std::to_string(usableHeight) + " pixels usable) is too small for the drawing",
                failure);

  window.ink = request.invert ? screen.black_pixel : screen.white_pixel;
  window.ground = request.invert ? screen.white_pixel : screen.black_pixel;
  window.width = size.pictureWidth * size.scale;
  window.height = size.pictureHeight * size.scale;
  window.id = x.generate_id(c);
  const uint32_t values[] = {window.ground, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE |
                                                       XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  x.create_window(c, XCB_COPY_FROM_PARENT, window.id, screen.root, 0, 0, static_cast<uint16_t>(window.width),
                  static_cast<uint16_t>(window.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                  XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  Describe(link, window);
  window.gc = x.generate_id(c);
  // No events for copies between pixmaps, where nothing is ever hidden.
  const uint32_t colours[] = {window.ink, window.ground, 0};
  x.create_gc(c, window.gc, window.id, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_GRAPHICS_EXPOSURES, colours);
  window.groundGc = x.generate_id(c);
  x.create_gc(c, window.groundGc, window.id, XCB_GC_FOREGROUND, &window.ground);

  // No round trip to learn whether the server took the window: the picture
  // follows it at once, and a refusal comes back as an error, which the
  // wait says in the program's words before it ends (exit code 1), as it
  // does for one that comes later.

  fb.Resize(size.pictureWidth, size.pictureHeight);
  return std::make_unique<X11Screen>(link, window, answers.keyboard, IconCardinals(request.icons));
}

std::unique_ptr<DisplayScreen> Start(const ScreenRequest& request, Framebuffer& fb, StartFailure& failure) {
  if (prepared.c) {
    const X11Link link = prepared;
    prepared = X11Link{};
    // A server that has gone away meanwhile, or that refuses what it was
    // asked, is met afresh, so that what the user is told is what a start
    // without the early connection would say.
    if (!link.x->connection_has_error(link.c))
      if (std::unique_ptr<DisplayScreen> screen = StartOn(link, preparedAnswers, request, fb, failure)) return screen;
  }
  X11Link link;
  if (!ConnectX11(link, failure)) return nullptr;
  Answers answers;
  std::string why;
  if (!Ask(link, XClock::now() + std::chrono::milliseconds(WindowSystemAnswerLimitMs), answers, why))
    return Fail(link, StartFailure::Failed, why, failure);
  return StartOn(link, answers, request, fb, failure);
}

// The X library and the four it pulls in take longer to load, and the
// connection longer to make and the window's questions longer to answer,
// than the whole picture takes to draw: made
// while the user answers, they are not between the last answer and the
// picture. The menu is up by then, the terminal echoes what is typed, and
// the connection waits for the server no longer than this, so a slow or
// mute one changes nothing the user sees; it is then given up without a
// word, and Start connects as it would have.
constexpr int PrepareLimitMs = 100;

void Prepare() {
  if (prepared.c) return;
  const XClock::time_point deadline = XClock::now() + std::chrono::milliseconds(PrepareLimitMs);
  StartFailure failure;
  std::string why;
  if (!ConnectX11(prepared, failure, PrepareLimitMs)) {
    prepared = X11Link{};
  } else if (!Ask(prepared, deadline, preparedAnswers, why)) {
    prepared.x->disconnect(prepared.c);
    prepared = X11Link{};
  }
}

}  // namespace

const DisplayDriver X11DisplayDriver = {
    .name = "x11", .helpWords = "x11", .window = true, .Present = Present, .Start = Start, .Prepare = Prepare};
