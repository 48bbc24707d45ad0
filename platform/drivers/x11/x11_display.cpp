#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/paint.h"
#include "platform/display/window_size.h"
#include "platform/display/window_system.h"
#include "platform/drivers/x11/x11.h"
#include "platform/drivers/x11/x11_connection.h"
#include "platform/drivers/x11/x11_keys.h"
#include "platform/terminal/environment.h"
#include "platform/terminal/input.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr char Name[] = "projections";
// The picture goes to the server a band of rows at a time, so that the
// window's pixels are never all held here at once.
constexpr size_t BandBytes = 64 * 1024;
constexpr size_t PutImageHeaderBytes = 24;

enum Atom { WmProtocols, WmDeleteWindow, NetWmName, Utf8String, NetWorkarea, AtomCount };
constexpr const char* AtomNames[AtomCount] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING",
                                              "_NET_WORKAREA"};

// The requests that paint the picture: a server short of memory for a
// large window's pixmap refuses them, and the window then shows its ground
// colour instead of ending the program.
bool IsPaintingRequest(uint8_t major) {
  return major == XCB_CREATE_PIXMAP || major == XCB_PUT_IMAGE || major == XCB_CHANGE_WINDOW_ATTRIBUTES ||
         major == XCB_CLEAR_AREA || major == XCB_FREE_PIXMAP;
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
  xcb_gcontext_t gc = 0;
  xcb_atom_t atoms[AtomCount] = {};
  PixelFormat format;
  int width = 0, height = 0;
};

class X11Screen final : public DisplayScreen {
 public:
  X11Screen(const X11Link& link, const Window& window, unsigned keyboardRequest)
      : link_(link), x_(*link.x), window_(window), width_(window.width), height_(window.height),
        keyboardRequest_(keyboardRequest) {}

  // The server frees the window and its pixmap with the connection.
  ~X11Screen() override { x_.disconnect(link_.c); }

  void Show(const Drawing& picture) override {
    picture_ = picture;
    SetTitle(Title());
    Paint();
    // Mapped only now, with its background already the finished picture.
    if (!mapped_) x_.map_window(link_.c, window_.id);
    mapped_ = true;
    x_.flush(link_.c);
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
        Paint();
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

  size_t RowBytes(int width) const {
    const size_t pad = static_cast<size_t>(link_.scanlinePad);
    const size_t bits = static_cast<size_t>(width) * static_cast<size_t>(link_.bitsPerPixel);
    return (bits + pad - 1) / pad * pad / 8;
  }

  // Paints the picture at the window's present size into a new pixmap and
  // makes it the window's background.
  void Paint() {
    window_.width = width_;
    window_.height = height_;
    if (!picture_.pixels || width_ <= 0 || height_ <= 0) return;
    const size_t stride = RowBytes(width_);
    const size_t largest = static_cast<size_t>(link_.setup->maximum_request_length) * 4 - PutImageHeaderBytes;
    if (stride > largest) return;  // a row wider than one request can carry: the ground colour shows
    const int rows = static_cast<int>(std::clamp<size_t>(std::min(BandBytes, largest) / stride, 1, static_cast<size_t>(height_)));
    band_.resize(static_cast<size_t>(rows) * stride);
    xcb_connection_t* c = link_.c;
    const xcb_pixmap_t pixmap = x_.generate_id(c);
    const uint8_t depth = link_.screen->root_depth;
    const auto w = static_cast<uint16_t>(width_), h = static_cast<uint16_t>(height_);
    x_.create_pixmap(c, depth, pixmap, window_.id, w, h);
    for (int y = 0; y < height_; y += rows) {
      const int n = std::min(rows, height_ - y);
      PaintWindowRows(*picture_.pixels, width_, height_, window_.format, y, n, band_.data(), stride);
      x_.put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, window_.gc, w, static_cast<uint16_t>(n), 0,
                   static_cast<int16_t>(y), 0, depth, static_cast<uint32_t>(static_cast<size_t>(n) * stride), band_.data());
    }
    x_.change_window_attributes(c, window_.id, XCB_CW_BACK_PIXMAP, &pixmap);
    if (mapped_) x_.clear_area(c, 0, window_.id, 0, 0, 0, 0);
    // The window keeps its background for as long as it needs it.
    x_.free_pixmap(c, pixmap);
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

void Describe(const X11Link& link, const Window& window) {
  const char windowClass[] = "projections\0projections";
  SetProperty(link, window.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof windowClass, windowClass);
  SetProperty(link, window.id, window.atoms[WmProtocols], XCB_ATOM_ATOM, 32, 1, &window.atoms[WmDeleteWindow]);
  // Input hint and normal state: window managers give it the keyboard.
  const uint32_t hints[9] = {1 | 2, 1, 1, 0, 0, 0, 0, 0, 0};
  SetProperty(link, window.id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
}

bool Present() { return !EnvironmentValue("DISPLAY").empty(); }

std::unique_ptr<DisplayScreen> Start(const ScreenRequest& request, Framebuffer& fb, StartFailure& failure) {
  X11Link link;
  if (!ConnectX11(link, failure)) return nullptr;
  const XcbCalls& x = *link.x;
  xcb_connection_t* c = link.c;
  const xcb_screen_t& screen = *link.screen;
  const XClock::time_point deadline = XClock::now() + std::chrono::milliseconds(WindowSystemAnswerLimitMs);

  // Every question at once, so that the answers take one round trip.
  unsigned asked[AtomCount];
  for (int i = 0; i < AtomCount; ++i)
    asked[i] = x.intern_atom(c, i == NetWorkarea, static_cast<uint16_t>(std::strlen(AtomNames[i])), AtomNames[i]).sequence;
  const unsigned keyboard =
      x.get_keyboard_mapping(c, link.setup->min_keycode, static_cast<uint8_t>(link.setup->max_keycode - link.setup->min_keycode + 1))
          .sequence;
  Window window;
  for (int i = 0; i < AtomCount; ++i) {
    std::string why;
    void* reply = AwaitReply(link, asked[i], deadline, why);
    if (!reply) return Fail(link, StartFailure::Failed, why, failure);
    window.atoms[i] = static_cast<xcb_intern_atom_reply_t*>(reply)->atom;
    std::free(reply);
  }

  int usableWidth, usableHeight;
  UsableArea(link, window.atoms[NetWorkarea], deadline, usableWidth, usableHeight);
  const WindowSize size = PlanWindow(request.width, request.height, Density(screen), usableWidth, usableHeight);
  if (!ScreenFits(size.pictureWidth, size.pictureHeight))
    return Fail(link, StartFailure::TooSmall,
                "the X screen at " + link.named + " (" + std::to_string(usableWidth) + " x " +
                    std::to_string(usableHeight) + " pixels usable) is too small for the drawing",
                failure);

  window.format.bytesPerPixel = link.bitsPerPixel / 8;
  window.format.mostSignificantFirst = link.setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  window.format.ink = request.invert ? screen.black_pixel : screen.white_pixel;
  window.format.ground = request.invert ? screen.white_pixel : screen.black_pixel;
  window.width = size.pictureWidth * size.scale;
  window.height = size.pictureHeight * size.scale;
  window.id = x.generate_id(c);
  const uint32_t values[] = {window.format.ground, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE |
                                                       XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  x.create_window(c, XCB_COPY_FROM_PARENT, window.id, screen.root, 0, 0, static_cast<uint16_t>(window.width),
                  static_cast<uint16_t>(window.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                  XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  Describe(link, window);
  window.gc = x.generate_id(c);
  x.create_gc(c, window.gc, window.id, 0, nullptr);

  // One more round trip tells whether the server took all of it.
  std::string why;
  void* reply = AwaitReply(link, x.get_input_focus(c).sequence, deadline, why);
  if (!reply) return Fail(link, StartFailure::Failed, why, failure);
  std::free(reply);
  while (xcb_generic_event_t* event = x.poll_for_event(c)) {
    if (event->response_type == 0) why = XErrorWords(*reinterpret_cast<xcb_generic_error_t*>(event));
    std::free(event);
  }
  if (!why.empty()) return Fail(link, StartFailure::Failed, "the window could not be opened: " + why, failure);

  fb.Resize(size.pictureWidth, size.pictureHeight);
  return std::make_unique<X11Screen>(link, window, keyboard);
}

}  // namespace

const DisplayDriver X11DisplayDriver = {
    .name = "x11", .helpWords = "x11", .window = true, .Present = Present, .Start = Start};
