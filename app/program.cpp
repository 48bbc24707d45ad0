#include "app/program.h"

#include <new>
#include <string>

#include "app/command_line.h"
#include "app/explore.h"
#include "app/picture.h"
#include "app/solid.h"
#include "draw/draw.h"
#include "model/model.h"
#include "platform/console/console.h"
#include "platform/graph/graph.h"
#include "platform/readkey/readkey.h"
#include "platform/terminal/quote.h"
#include "platform/terminal/terminal.h"
#include "projection/projection.h"


namespace {

// The location of a run-time error stop: which dialogue step failed.
constexpr uint16_t MenuStep = 0x0001;
constexpr uint16_t CentreStep = 0x0002;
constexpr uint8_t InputError = 106;

void ShowMenu() {
  ClrScr();
  WriteLine("Choose one from items:");
  WriteLine("Izometrical 1");
  WriteLine("Kavale      2");
  WriteLine("Kabine      3");
  WriteLine("Central     4");
}

// Reads the menu answer until it is 1 to 4, readying `driver` once the
// menu is up. False after an input error.
bool AskChoice(int16_t driver) {
  bool prepared = false;
  do {
    ShowMenu();
    if (!prepared) PrepareGraph(driver);
    prepared = true;
    const int32_t answer = ReadInteger();
    SkipLine();
    if (InputFailed()) return false;
    Choice = static_cast<uint8_t>(answer);
  } while (Choice < 1 || Choice > 4);
  return true;
}

// Reads the centre until the solid can be drawn from it. False after an
// input error.
bool AskCentre(int16_t driver) {
  bool prepared = false;
  for (;;) {
    Write("Enter coordinates of the centre of designing: ");
    if (!prepared) PrepareGraph(driver);
    prepared = true;
    Centre.X = ReadReal();
    Centre.Y = ReadReal();
    Centre.Z = ReadReal();
    SkipLine();
    if (InputFailed()) return false;
    const std::string refusal = PictureCentreRefusal(Centre.X, Centre.Y, Centre.Z);
    if (refusal.empty()) return true;
    WriteLine(refusal + " Please enter another centre.");
  }
}

// Every way out releases the solid, so the heap is whole again at the end.
int End(int code) {
  if (Model) FreeMatrix(Model, VertexCount, 4);
  Model = nullptr;
  Figure = SolidFigure{};
  return code;
}

// The driver that the command line names: a file, a display, or the best
// display there is.
int16_t ChosenDriver(const CommandLine& line) {
  if (!line.output.empty()) return DriverNumber("file");
  if (!line.display.empty()) return DriverNumber(line.display);
  return Detect;
}

}  // namespace

int RunProgram() { return RunProgram(CommandLine{}); }

int RunProgram(const CommandLine& line) {
  Model = nullptr;
  Choice = 0;
  Centre = CentrePoint{0.0, 0.0, 0.0};
  Slant = line.oblique;
  Construction = line.construction;
  Hidden = HiddenMode::Show;
  GraphDriver = GraphMode = ErrorCode = 0;

  // A solid that cannot be read, or a centre that cannot draw it, stops
  // the run before anything is asked or shown.
  if (!ReadChosenSolid(line)) return 1;
  // The size of a picture at a scale on paper follows from the solid.
  CommandLine size = line;
  if (!BuiltInBlock(line)) {
    std::string refusal;
    if (line.haveCentre) {
      refusal = CentreRefusal(Figure, line.centre.X, line.centre.Y, line.centre.Z);
      if (!refusal.empty()) refusal = "invalid centre '" + SafeText(line.centreText) + "': " + refusal;
    }
    if (refusal.empty()) FitScaledPicture(size, refusal);
    if (!refusal.empty()) {
      WriteErrorLine(ErrorSource::CommandLine, refusal);
      Figure = SolidFigure{};
      return 2;
    }
  }

  const bool menu = line.view == 0;
  if (menu) ClrScr();
  AllocMatrix(Model, VertexCount, 4);
  if (!Model) {
    WriteLine("Error: No Memery");
    Figure = SolidFigure{};
    return 1;
  }
  if (menu && !AskChoice(ChosenDriver(line))) return End(RuntimeError(InputError, MenuStep, 0));
  if (!menu) Choice = line.view == ObliqueKind ? ObliqueChoice(Slant) : line.view;
  if (Choice == 4 && line.haveCentre) Centre = line.centre;
  if (Choice == 4 && !line.haveCentre && !AskCentre(ChosenDriver(line))) return End(RuntimeError(InputError, CentreStep, 0));
  Hidden = line.hidden;

  const bool scaled = line.scale.solid > 0;
  SetScreenRequest(ScreenRequest{size.width, size.height, line.invert, line.output, line.format, line.zoom,
                                 line.transparent, scaled ? UnitsPerMillimetre : 0});
  GraphDriver = ChosenDriver(line);
  InitGraph(GraphDriver, GraphMode, "");
  ErrorCode = GraphResult();
  if (ErrorCode != grOk) {
    WriteErrorLine(ErrorSource::Graphics, GraphErrorWords(ErrorCode));
    return End(1);
  }
  try {
    if (scaled)
      DrawPicture(size.scale);
    else
      DrawPicture();
    if (line.explore) return End(Explore(line));
  } catch (const std::bad_alloc&) {
    WriteErrorLine(ErrorSource::Program, FigureMemoryWords());
    return End(1);
  }
  if (HiddenEdgesLeftOut()) WriteErrorLine(ErrorSource::Program, LevelCentreWords);
  if (ConstructionLeftOut()) WriteErrorLine(ErrorSource::Program, ConstructionLeftOutWords);
  const WaitResult wait = WaitForKey();
  if (wait.end == WaitEnd::Failed) {
    WriteErrorLine(ErrorSource::Program, wait.words);
    return End(1);
  }
  return End(0);
}
