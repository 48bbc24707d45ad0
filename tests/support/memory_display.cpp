// The in-memory display, joined to the graphics layer's drivers from
// outside, and what was drawn, read straight from the graphics layer's
// canvas.
#include <memory>
#include <string>
#include <vector>

#include "platform/graph/canvas.h"
#include "platform/graph/graph.h"
#include "platform/terminal/input.h"
#include "tests/support/graph_testing.h"
#include "tests/support/memory_screen.h"
#include "tests/support/memory_testing.h"

namespace {

int selectedWidth = 0;  // 0: not selected
int selectedHeight = 0;
// Both lists live outside the screen object, so a test can still read them after the graphics have
// ended; only the next Start that succeeds empties them.
std::vector<ShownPicture> shown;
std::vector<std::string> alerts;

// Inside this namespace the name means this class, which hides the global MemoryScreen of
// memory_screen.h.
class MemoryScreen final : public DisplayScreen {
 public:
  // The calls are copied, so what is drawn later does not change a picture already recorded.
  void Show(const Drawing& picture) override { shown.push_back(ShownPicture{*picture.calls, picture.title}); }
  void Alert(const std::string& words) override { alerts.push_back(words); }
  WaitResult Wait() override {
    for (;;) {
      const int key = ReadKeyCode();
      if (key < 0) return EndResult(WaitEnd::EndOfInput);
      if (key != KeyNone) return KeyResult(key);
    }
  }
};

bool Present() { return selectedWidth > 0; }

// Refuses before it touches the framebuffer or the records when no size is chosen.
std::unique_ptr<DisplayScreen> Start(const ScreenRequest&, Framebuffer& fb, StartFailure& failure) {
  if (!Present()) {
    failure = StartFailure{StartFailure::NotPresent, ""};
    return nullptr;
  }
  fb.Resize(selectedWidth, selectedHeight);
  shown.clear();
  alerts.clear();
  return std::make_unique<MemoryScreen>();
}

const DisplayDriver MemoryDisplayDriver = {
    .name = "memory", .helpWords = nullptr, .window = false, .Present = Present, .Start = Start};

}  // namespace

void SelectMemoryDisplay(int width, int height) {
  AddDisplayDriver(MemoryDisplayDriver);
  selectedWidth = width;
  selectedHeight = height;
}

// No number is stored here: adding the driver again is relied on to give the number it already
// has.
int16_t MemoryDriverNumber() { return AddDisplayDriver(MemoryDisplayDriver); }

const std::vector<ShownPicture>& MemoryShownPictures() { return shown; }
const std::vector<std::string>& MemoryAlerts() { return alerts; }

int GetPixel(int x, int y) {
  const Framebuffer& fb = TheCanvas().fb;
  if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return 0;
  return fb.At(x, y);
}

const std::vector<DrawCall>& DrawLog() { return TheCanvas().log; }

int16_t StartMemoryScreen(int width, int height, int16_t* driverUsed) {
  CloseGraph();
  // The size must be chosen before InitGraph, because detection finds this driver present only
  // with a width above 0.
  SelectMemoryDisplay(width, height);
  int16_t driver = Detect, mode = -1;
  InitGraph(driver, mode, "");
  if (driverUsed) *driverUsed = driver;
  return GraphResult();
}

void EndMemoryScreen() {
  // Graphics end first; the zero size then makes Present false, so a later detection passes this
  // driver over.
  CloseGraph();
  SelectMemoryDisplay(0, 0);
}
