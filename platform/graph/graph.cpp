// Starting and ending graphics over the table of display drivers.
#include "platform/graph/graph.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/graph/canvas.h"
#include "platform/terminal/terminal.h"

namespace {

// The numbers of the table's displays, in its order, and of the displays
// added from outside, in the order added.
constexpr int16_t FirstTableDriver = 2;
constexpr int16_t FirstAddedDriver = 100;

struct DriverEntry {
  int16_t number;
  const DisplayDriver* driver;
  bool Built() const { return driver->Start != nullptr; }
};

struct Graph {
  std::vector<const DisplayDriver*> added;
  ScreenRequest request;
  std::unique_ptr<DisplayScreen> screen;
  bool shown = false;  // the finished picture has gone to the screen
  std::string title;
  std::string name, description;  // SetPictureWords
  std::vector<std::string> alerts;  // for the picture not yet shown
  int16_t result = grOk;
  int16_t failureCode = grOk;  // the code that `failureWords` explain
  std::string failureWords;
};

Graph graph;

int16_t CodeOf(StartFailure::Kind kind) {
  switch (kind) {
    case StartFailure::NotPresent: return grNotDetected;
    case StartFailure::TooSmall: return grScreenTooSmall;
    case StartFailure::Failed: break;
  }
  return grInitFailed;
}

// Every display, in the order in which detection tries them.
std::vector<DriverEntry> Drivers() {
  std::vector<DriverEntry> all;
  for (size_t k = 0; k < graph.added.size(); ++k)
    all.push_back(DriverEntry{static_cast<int16_t>(FirstAddedDriver + k), graph.added[k]});
  const std::span<const DisplayDriver* const> known = KnownDisplays();
  for (size_t i = 0; i < known.size(); ++i)
    all.push_back(DriverEntry{static_cast<int16_t>(FirstTableDriver + i), known[i]});
  return all;
}

bool Added(const DriverEntry& entry) { return entry.number >= FirstAddedDriver; }

void Fail(int16_t code, std::string words) {
  graph.failureCode = code;
  graph.failureWords = std::move(words);
  graph.result = code;
}

std::unique_ptr<DisplayScreen> StartOne(const DisplayDriver& driver, Framebuffer& fb) {
  StartFailure failure;
  std::unique_ptr<DisplayScreen> screen = driver.Start(graph.request, fb, failure);
  if (!screen) Fail(CodeOf(failure.kind), std::move(failure.words));
  return screen;
}

// The best window driver: each that is present in turn; when none is, the
// first one, whose failure says why.
std::unique_ptr<DisplayScreen> StartWindow(int16_t& driver, Framebuffer& fb) {
  const std::vector<DriverEntry> drivers = Drivers();
  const DriverEntry* first = nullptr;
  bool tried = false;
  for (const DriverEntry& entry : drivers) {
    if (Added(entry) || !entry.driver->window || !entry.Built()) continue;
    if (!first) first = &entry;
    if (!entry.driver->Present()) continue;
    tried = true;
    if (std::unique_ptr<DisplayScreen> screen = StartOne(*entry.driver, fb)) {
      driver = entry.number;
      return screen;
    }
  }
  if (!first) {
    Fail(grInvalidDriver, "");
    return nullptr;
  }
  if (tried) return nullptr;
  std::unique_ptr<DisplayScreen> screen = StartOne(*first->driver, fb);
  if (screen) driver = first->number;
  return screen;
}

std::unique_ptr<DisplayScreen> StartDriver(int16_t& driver, Framebuffer& fb) {
  if (driver == WindowDriver) return StartWindow(driver, fb);
  const std::vector<DriverEntry> drivers = Drivers();
  if (driver != Detect) {
    for (const DriverEntry& entry : drivers)
      if (entry.number == driver && entry.Built()) return StartOne(*entry.driver, fb);
    Fail(grInvalidDriver, "");
    return nullptr;
  }
  // A driver that is present but does not start hands on to the next; the
  // last one tried says why none did.
  Fail(grNotDetected, "");
  for (const DriverEntry& entry : drivers) {
    if (!entry.Built() || !entry.driver->Present()) continue;
    if (std::unique_ptr<DisplayScreen> screen = StartOne(*entry.driver, fb)) {
      driver = entry.number;
      return screen;
    }
  }
  return nullptr;
}

std::string SizeText(const Framebuffer& fb) {
  return "the screen of " + std::to_string(fb.width) + " x " + std::to_string(fb.height) + " pixels";
}

}  // namespace

int16_t DriverNumber(std::string_view name) {
  for (const DriverEntry& entry : Drivers()) {
    if (Added(entry) || !entry.Built()) continue;
    if (entry.driver->window && name == "window") return WindowDriver;
    if (name == entry.driver->name) return entry.number;
  }
  return grInvalidDriver;
}

int16_t AddDisplayDriver(const DisplayDriver& driver) {
  size_t k = 0;
  while (k < graph.added.size() && graph.added[k] != &driver) ++k;
  if (k == graph.added.size()) graph.added.push_back(&driver);
  return static_cast<int16_t>(FirstAddedDriver + k);
}

void PrepareGraph(int16_t driver) {
  for (const DriverEntry& entry : Drivers()) {
    if (!entry.Built()) continue;
    const bool tried = driver == Detect ? entry.driver->Present()
                       : driver == WindowDriver ? !Added(entry) && entry.driver->window && entry.driver->Present()
                                                : entry.number == driver;
    if (!tried) continue;
    if (entry.driver->Prepare) entry.driver->Prepare();
    return;
  }
}

void SetScreenRequest(const ScreenRequest& request) { graph.request = request; }

void InitGraph(int16_t& driver, int16_t& mode, std::string_view /*path*/) {
  CloseGraph();
  Canvas& canvas = TheCanvas();
  std::unique_ptr<DisplayScreen> screen = StartDriver(driver, canvas.fb);
  // Coordinates are 16-bit: on a larger screen GetMaxX or GetMaxY would
  // wrap around, and the drawing would be fitted to a screen that is not there.
  if (screen && (canvas.fb.width > LargestScreenSide || canvas.fb.height > LargestScreenSide)) {
    Fail(grInitFailed, SizeText(canvas.fb) + " is larger than 16-bit coordinates reach");
    screen.reset();
  }
  if (screen && !ScreenFits(canvas.fb.width, canvas.fb.height)) {
    Fail(grScreenTooSmall, SizeText(canvas.fb) + " is too small for the drawing");
    screen.reset();
  }
  if (!screen) {
    canvas.fb.Resize(0, 0);
    return;
  }
  graph.screen = std::move(screen);
  canvas.log.reserve(128);  // room for a whole picture's calls
  graph.result = grOk;
  mode = 0;
}

int16_t GraphResult() {
  const int16_t r = graph.result;
  graph.result = grOk;
  return r;
}

std::string GraphErrorWords(int16_t code) {
  if (code == graph.failureCode && !graph.failureWords.empty()) return graph.failureWords;
  switch (code) {
    case grOk: return "no error";
    case grNotDetected: return "no display found (no window system, and standard output is not a terminal)";
    case grInvalidDriver: return "no such graphics driver";
    case grScreenTooSmall: return "the screen is too small for the drawing";
    case grInitFailed: return "the display could not be started";
    default: return "code " + std::to_string(code);
  }
}

std::string GraphErrorMsg(int16_t code) {
  if (code == grOk) return "Graphics: no error";
  return ErrorText(ErrorSource::Graphics, GraphErrorWords(code));
}

int16_t GetMaxX() {
  const Framebuffer& fb = TheCanvas().fb;
  return static_cast<int16_t>(fb.width > 0 ? fb.width - 1 : 0);
}

int16_t GetMaxY() {
  const Framebuffer& fb = TheCanvas().fb;
  return static_cast<int16_t>(fb.height > 0 ? fb.height - 1 : 0);
}

void ClearDevice() {
  Canvas& canvas = TheCanvas();
  std::fill(canvas.fb.pixels.begin(), canvas.fb.pixels.end(), 0);
  canvas.log.clear();
  graph.shown = false;
}

void SetPictureTitle(std::string title) { graph.title = std::move(title); }

void SetPictureWords(std::string name, std::string description) {
  graph.name = std::move(name);
  graph.description = std::move(description);
}

void GraphAlert(const std::string& words) {
  if (!graph.screen) return;
  // Showing a picture puts its own title back: an alert about a picture
  // not yet shown waits for it.
  if (graph.shown)
    graph.screen->Alert(words);
  else
    graph.alerts.push_back(words);
}

void CloseGraph() {
  graph.screen.reset();
  graph.shown = false;
  graph.title.clear();
  graph.name.clear();
  graph.description.clear();
  graph.alerts.clear();
  Canvas& canvas = TheCanvas();
  canvas.fb.Resize(0, 0);
  canvas.log.clear();
  canvas.pattern = LinePattern::Solid;
  canvas.weight = LineWeight::Thin;
  graph.failureCode = grOk;
  graph.failureWords.clear();
}

bool GraphWait(WaitResult& result) {
  if (!graph.screen) return false;
  if (!graph.shown) {
    const Canvas& canvas = TheCanvas();
    graph.screen->Show(Drawing{&canvas.fb, &canvas.log, graph.title, graph.name, graph.description});
    graph.shown = true;
    for (const std::string& words : graph.alerts) graph.screen->Alert(words);
    graph.alerts.clear();
  }
  result = graph.screen->Wait();
  return true;
}
