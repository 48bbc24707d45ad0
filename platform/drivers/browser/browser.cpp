#include "platform/drivers/browser/browser.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/terminal/input.h"

namespace {

EM_JS(bool, PageHasPicture, (), { return !!Module.picture; });

EM_JS(bool, PageStartPicture, (int width, int height), { return !!Module.picture.start(width, height); });

EM_JS(void, PageShowPicture, (const uint8_t* rgba, int width, int height), {
  Module.picture.show(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});

class BrowserScreen final : public DisplayScreen {
 public:
  explicit BrowserScreen(bool invert) : invert_(invert) {}

  void Show(const Drawing& picture) override {
    const Framebuffer& fb = *picture.pixels;
    const uint8_t ground = invert_ ? 255 : 0;
    const uint8_t ink = invert_ ? 0 : 255;
    rgba_.resize(fb.pixels.size() * 4);
    for (size_t i = 0; i < fb.pixels.size(); ++i) {
      const uint8_t v = fb.pixels[i] ? ink : ground;
      rgba_[4 * i] = rgba_[4 * i + 1] = rgba_[4 * i + 2] = v;
      rgba_[4 * i + 3] = 255;
    }
    PageShowPicture(rgba_.data(), fb.width, fb.height);
  }

  WaitResult Wait() override {
    for (;;) {
      const int key = ReadKeyCode();
      if (key < 0) return EndResult(WaitEnd::EndOfInput);
      if (key != KeyNone) return KeyResult(key);
    }
  }

 private:
  bool invert_;
  std::vector<uint8_t> rgba_;
};

bool Present() { return PageHasPicture(); }

std::unique_ptr<DisplayScreen> Start(const ScreenRequest& request, Framebuffer& fb, StartFailure& failure) {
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

const DisplayDriver BrowserDisplayDriver = {"browser", Present, Start};
