#include "platform/drivers/x11/x11_connection.h"

#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/display/window_system.h"
#include "platform/terminal/environment.h"

namespace {

bool Fail(StartFailure::Kind kind, std::string words, StartFailure& failure) {
  failure = StartFailure{kind, std::move(words)};
  return false;
}

// What a server said when it refused the connection, as one line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// Finds the screen and how the server stores a 1-bit image.
bool InspectScreen(X11Link& link, int number, StartFailure& failure) {
  const XcbCalls& x = *link.x;
  link.setup = x.get_setup(link.c);
  xcb_screen_iterator_t it = x.setup_roots_iterator(link.setup);
  if (number < 0 || number >= it.rem)
    return Fail(StartFailure::Failed,
                "the window system at " + link.named + " has no screen " + std::to_string(number) + " (it has " +
                    std::to_string(it.rem) + ")",
                failure);
  for (int i = 0; i < number; ++i) x.screen_next(&it);
  link.screen = it.data;
  const xcb_setup_t& s = *link.setup;
  link.bitmap = BitmapLayout{s.bitmap_format_scanline_unit, s.bitmap_format_scanline_pad,
                             s.bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST,
                             s.image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST};
  if (!ValidBitmapLayout(link.bitmap))
    return Fail(StartFailure::Failed,
                "the window system at " + link.named + " stores images in " +
                    std::to_string(link.bitmap.unit) + "-bit units padded to " + std::to_string(link.bitmap.pad) +
                    " bits, which the X protocol does not allow",
                failure);
  return true;
}

}  // namespace

bool ConnectX11(X11Link& link, StartFailure& failure) {
  XServerName name;
  std::string problem = XDisplayProblem(name);
  if (!problem.empty()) return Fail(StartFailure::NotPresent, problem, failure);
  link.named = "DISPLAY=" + std::string(EnvironmentValue("DISPLAY"));
  std::string why;
  link.x = LoadXcb(why);
  if (!link.x) return Fail(StartFailure::NotPresent, why, failure);

  // The connection's start waits for the server inside one call, however
  // long it takes, and a refusing server's reason goes straight to
  // standard error: both are held here.
  struct Connecting {
    xcb_connection_t* c = nullptr;
    int screen = 0;
  };
  auto connecting = std::make_shared<Connecting>();
  const XcbCalls* x = link.x;
  const BoundedCall call =
      CallWithin(WindowSystemAnswerLimitMs, [connecting, x] { connecting->c = x->connect(nullptr, &connecting->screen); });
  if (!call.finished)
    return Fail(StartFailure::Failed,
                "the window system at " + link.named + " did not answer within " +
                    std::to_string(WindowSystemAnswerLimitMs / 1000) + " s",
                failure);
  link.c = connecting->c;
  const int error = link.c ? x->connection_has_error(link.c) : XCB_CONN_ERROR;
  if (error != 0) {
    if (link.c) x->disconnect(link.c);
    link.c = nullptr;
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
      return Fail(StartFailure::Failed,
                  "the window system at " + link.named + " has no screen " + std::to_string(name.screen), failure);
    if (error == XCB_CONN_CLOSED_MEM_INSUFFICIENT)
      return Fail(StartFailure::Failed, "memory ran short while connecting to the window system at " + link.named,
                  failure);
    const std::string said = OneLine(call.errorText);
    if (!said.empty())
      return Fail(StartFailure::Failed, "the window system at " + link.named + " refused the connection: " + said,
                  failure);
    return Fail(StartFailure::NotPresent, "no window system could be reached (" + link.named + ")", failure);
  }
  if (!InspectScreen(link, connecting->screen, failure)) {
    x->disconnect(link.c);
    link.c = nullptr;
    return false;
  }
  return true;
}

void* AwaitReply(const X11Link& link, unsigned sequence, XClock::time_point deadline, std::string& why) {
  const XcbCalls& x = *link.x;
  x.flush(link.c);
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (x.poll_for_reply(link.c, sequence, &reply, &error)) {
      if (reply) return reply;
      if (error) {
        why = XErrorWords(*error);
        std::free(error);
      } else {
        why = "the connection to the window system was lost";
      }
      return nullptr;
    }
    if (x.connection_has_error(link.c)) {
      why = "the connection to the window system was lost";
      return nullptr;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - XClock::now()).count();
    if (left <= 0) {
      why = "the window system at " + link.named + " stopped answering";
      return nullptr;
    }
    struct pollfd p = {x.get_file_descriptor(link.c), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
      why = "the connection to the window system could not be watched";
      return nullptr;
    }
  }
}

std::string XErrorWords(const xcb_generic_error_t& error) { return XRefusalWords(error.error_code, error.major_code); }
