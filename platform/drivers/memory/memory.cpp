/*
 * Provides a display driver without a visible window: two file-wide numbers decide whether it is
 * present, and starting it sizes the caller's framebuffer from them.
 */
#include "platform/drivers/memory/memory.h"

#include <memory>

#include "platform/drivers/memory/memory_testing.h"
#include "platform/terminal/input.h"

namespace {

int selectedWidth = 0;  // 0: not selected
int selectedHeight = 0;

class MemoryScreen final : public DisplayScreen {
 public:
  void Show(const Drawing&) override {}
  WaitResult Wait() override {
    for (;;) {
      // A negative code ends the wait, while KeyNone is passed over and the next code is read.
      const int key = ReadKeyCode();
      if (key < 0) return EndResult(WaitEnd::EndOfInput);
      if (key != KeyNone) return KeyResult(key);
    }
  }
};

bool Present() { return selectedWidth > 0; }

std::unique_ptr<DisplayScreen> Start(const ScreenRequest&, Framebuffer& fb, StartFailure& failure) {
  if (!Present()) {
    failure = StartFailure{StartFailure::NotPresent, ""};
    return nullptr;
  }
  // The size is taken at the start, so a later selection leaves this framebuffer alone.
  fb.Resize(selectedWidth, selectedHeight);
  return std::make_unique<MemoryScreen>();
}

}  // namespace

const DisplayDriver MemoryDisplayDriver = {"memory", Present, Start};

void SelectMemoryDisplay(int width, int height) {
  selectedWidth = width;
  selectedHeight = height;
}
