/*
 * Shows the framebuffer on a web page through the JavaScript object `Module.picture`. Starting
 * makes sure that the object exists, has it size the canvas, and only then sizes the framebuffer.
 * Drawing and alerts go out to the page, while keys come back through the terminal layer.
 */
#include "platform/drivers/browser/browser.h"

#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "platform/terminal/input.h"

namespace {

EM_JS(bool, PageHasPicture, (), { return !!Module.picture; });

EM_JS(bool, PageStartPicture, (int width, int height), { return !!Module.picture.start(width, height); });

// The page gets a view of the module's memory, one byte a pixel, and not a copy, so it must use
// the pixels before the framebuffer changes.
EM_JS(void, PageShowPicture, (const uint8_t* pixels, int width, int height, int ground, int ink, const char* title), {
  Module.picture.show(HEAPU8.subarray(pixels, pixels + width * height), width, height, ground, ink, UTF8ToString(title));
});

EM_JS(void, PageAlert, (const char* words), { Module.picture.alert(UTF8ToString(words)); });

constexpr int Black = 0x000000;
constexpr int White = 0xFFFFFF;

class BrowserScreen final : public DisplayScreen {
 public:
  explicit BrowserScreen(bool invert) : invert_(invert) {}

  void Show(const Drawing& picture) override {
    const Framebuffer& fb = *picture.pixels;
    // Inverting swaps the two colours; the pixels stay as they are.
    PageShowPicture(fb.pixels.data(), fb.width, fb.height, invert_ ? White : Black, invert_ ? Black : White,
                    picture.title.c_str());
  }

  void Alert(const std::string& words) override { PageAlert(words.c_str()); }

  WaitResult Wait() override {
    WaitResult result;
    for (;;) {
      switch (ReadTerminalKeys(result.keys)) {
        case TerminalInput::Keys: return result;
        case TerminalInput::Ended: return EndResult(WaitEnd::EndOfInput);
        // This leaves only the switch, so the loop reads again.
        case TerminalInput::NoKey: break;
      }
    }
  }

 private:
  bool invert_;
};

bool Present() { return PageHasPicture(); }

std::unique_ptr<DisplayScreen> Start(const ScreenRequest& request, Framebuffer& fb, StartFailure& failure) {
  // Must come first: the call that sizes the canvas uses the page's object without testing for it.
  if (!Present()) {
    failure = StartFailure{StartFailure::NotPresent, "the page has no canvas for the picture"};
    return nullptr;
  }
  if (!PageStartPicture(request.width, request.height)) {
    failure = StartFailure{StartFailure::Failed, "the page's canvas could not be sized"};
    return nullptr;
  }
  fb.Resize(request.width, request.height);
  return std::make_unique<BrowserScreen>(request.invert);
}

}  // namespace

const DisplayDriver BrowserDisplayDriver = {
    .name = "browser", .helpWords = nullptr, .window = false, .Present = Present, .Start = Start};
