// The whole program on arbitrary keyboard bytes, on the in-memory screen.
//
// The run must end as the second reading of the dialogue in reference.h
// says: with 106 and the stop line at the step that failed, or with 0 and
// the picture of the choice made. What it writes is checked to the byte
// (the menus, the prompts, one refusal line per refused centre), the
// picture call by call against the run of the plain answer for the same
// choice, and the heap must be whole again at the end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "draw/draw.h"
#include "fuzz/reference.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/heap/heap.h"
#include "projection/projection.h"
#include "tests/support/testing.h"

namespace {

const std::string Clear = "\x1b[H\x1b[2J";
const std::string Menu = Clear +
                         "Choose one from items:\n"
                         "Izometrical 1\n"
                         "Kavale      2\n"
                         "Kabine      3\n"
                         "Central     4\n";
const std::string Prompt = "Enter coordinates of the centre of designing: ";

constexpr int Width = 640, Height = 480;

// What the run of a plain answer draws for each choice (the central one
// from 10 20 30): the principal views and the frame are the same in every
// run, and so is the whole picture of choices 1 to 3.
std::vector<DrawCall> plainPicture[5];

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_dialogue: %s\n", what);
  std::abort();
}

bool Refused(double x, double y, double z) { return !CentreRefusal(x, y, z).empty(); }

int Run(std::string_view keys) {
  HeapReset(DefaultHeapSize);
  SelectMemoryDisplay(Width, Height);
  ConsoleUseScript(keys);
  return RunProgram();
}

void RecordPlainPictures() {
  const char* answers[5] = {nullptr, "1\n", "2\n", "3\n", "4\n10 20 30\n"};
  for (int choice = 1; choice <= 4; ++choice) {
    if (Run(answers[choice]) != 0) Fail("a plain answer does not draw");
    plainPicture[choice] = DrawLog();
    CloseGraph();
  }
}

std::string Transcript(const reference::Dialogue& d) {
  std::string out = Clear;
  for (int k = 0; k < d.menus; ++k) out += Menu;
  if (d.choice == 4 && !(d.exitCode == 106 && d.failedStep == 1)) out += Prompt;
  return out;
}

void CheckPicture(const reference::Dialogue& d) {
  const std::vector<DrawCall>& log = DrawLog();
  const std::vector<DrawCall>& plain = plainPicture[d.choice];
  if (log.size() != plain.size()) Fail("the picture has another number of drawing calls");
  if (d.choice != 4) {
    if (log != plain) Fail("the picture differs from that of the plain answer");
    return;
  }
  constexpr size_t Principal = 3 * 18, Pictorial = 18, Frame = 14;
  for (size_t k = 0; k < log.size(); ++k) {
    if (k >= Principal && k < Principal + Pictorial) {
      const DrawCall& c = log[k];
      const int x0 = (Width - 1) / 2 + 30, y0 = (Height - 1) / 2 + 30;
      const int across = (Width - 1) / 2 - 60, down = (Height - 1) / 2 - 60;
      if (c.kind != DrawCall::LineCall) Fail("the central view drew something else than a line");
      for (int x : {c.x1, c.x2})
        if (x < x0 || x > x0 + across) Fail("the central view leaves its quadrant across");
      for (int y : {c.y1, c.y2})
        if (y < y0 || y > y0 + down) Fail("the central view leaves its quadrant down");
    } else if (k < Principal + Pictorial + Frame + 1) {
      if (!(log[k] == plain[k])) Fail("a principal view, the frame or the caption's start differs");
    } else if (log[k].kind != DrawCall::TextCall || log[k].text != CentreText(d.x, d.y, d.z) ||
               log[k].x1 != plain[k].x1 || log[k].y1 != plain[k].y1) {
      Fail("the centre's caption is not the centre read");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RecordPlainPictures();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view keys(reinterpret_cast<const char*>(data), size);
  const reference::Dialogue d = reference::RunDialogue(keys, Refused);
  const int code = Run(keys);
  if (code != d.exitCode) Fail("the run ends with another exit code than the dialogue's");
  if (HeapFreeTotal() != DefaultHeapSize) Fail("the heap is not whole again at the end");

  // The refusal lines stand between the prompts; take them out by their
  // own words and the rest is fixed.
  std::string out = ConsoleTranscript();
  std::string expected = Transcript(d);
  const int refusals = d.exitCode == 0 ? d.centres - 1 : d.centres;
  if (d.choice == 4 && d.failedStep != 1) {
    const size_t start = expected.size();
    if (out.compare(0, start, expected) != 0) Fail("the dialogue's text before the centre differs");
    size_t at = start;
    for (int k = 0; k < refusals; ++k) {
      const size_t nl = out.find('\n', at);
      if (nl == std::string::npos || out.find("Please enter another centre.", at) != nl - 28)
        Fail("a refused centre is not answered by one line that asks for another");
      at = nl + 1;
      if (out.compare(at, Prompt.size(), Prompt) != 0) Fail("the prompt does not follow a refusal");
      at += Prompt.size();
    }
    out.erase(start, at - start);
  }
  if (d.exitCode == 106) expected += d.failedStep == 1 ? "Runtime error 106 at 0001:0000.\n" : "Runtime error 106 at 0002:0000.\n";
  if (out != expected) Fail("the dialogue's text differs");
  if (ConsoleErrorTranscript() != "") Fail("something was written on standard error");

  if (d.exitCode == 106) {
    if (!DrawLog().empty()) Fail("something was drawn after an input error");
  } else {
    if (Choice != d.choice) Fail("another choice was taken");
    if (d.choice == 4 && (Centre.X != d.x || Centre.Y != d.y || Centre.Z != d.z)) Fail("another centre was taken");
    CheckPicture(d);
  }
  CloseGraph();
  return 0;
}
