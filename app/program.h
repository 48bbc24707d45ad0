// The program: the menu dialogue on the console, then the picture.
//
// RunProgram clears the console, reserves the solid, asks for the pictorial
// view (1 isometric, 2 cavalier, 3 cabinet, 4 central, and for 4 the centre),
// starts graphics, draws the three principal views, the pictorial view and
// the frame, waits for one key and returns the exit code:
//   0    the picture was drawn and a key (or the end of the wait) came, or
//        the picture was written to its file
//   1    memory for the solid was short, graphics could not start, or the
//        file could not be written (a line on standard error says why)
//   106  a number of the wrong form, or the end of input, in the dialogue
// A break request (Ctrl-C) ends the process from inside the console with 255.
//
// With a command line (command_line.h): a view given there skips the menu
// (and the clearing of the console, which only the menu needs), a centre
// given there skips its question, and the picture goes to the display or
// the file named there, at the size and in the colours asked for; a file
// zoomed, without its ground, or with the principal views at a scale on
// paper, as asked. With --explore, keys change the picture instead of
// ending it (explore.h).
// With --solid another solid is read first (app/solid.h): a solid that
// cannot be read ends the program with 1, and a --centre or a --scale that
// cannot draw it is refused then as a command line is, with 2, before
// anything is asked or shown.
// With --hidden dashed or hide every view dashes or leaves out what the
// solid hides from its eye; from a centre level with the solid the central
// view cannot, is drawn with every edge, and a run that does not explore
// says so once on standard error (LevelCentreWords), the exit code as it
// would be. So is the construction asked for (--construction) and left out
// from such a centre (ConstructionLeftOutWords).
#pragma once

#include <cstdint>

#include <string>

#include "draw/draw.h"
#include "matrix/matrix.h"
#include "projection/projection.h"

struct CentrePoint {
  Real X, Y, Z;
};

// The oblique view's angle of depth, in degrees from the horizontal axis
// upwards, and its ratio of depth.
struct ObliqueSlant {
  Real Angle, Ratio;
};

// The program's globals, zero when it starts and again at each RunProgram
// (but Slant and Construction, which it takes from its command line).
// Choice is the pictorial view by number (draw.h: 1 to 4 the menu's,
// DimetricKind, ObliqueKind); Slant the oblique's, Construction whether the
// central view shows its construction.
extern PointSet Model;
extern uint8_t Choice;
extern CentrePoint Centre;
extern ObliqueSlant Slant;
extern bool Construction;
extern HiddenMode Hidden;  // Show (the zero) unless --hidden or key h says otherwise
// The solid of --solid when it is not the built-in block (empty then), and
// how messages name it: the FILE as typed, or the bundled solid's name.
extern SolidFigure Figure;
extern std::string FigureName;
extern int16_t GraphDriver;
extern int16_t GraphMode;
extern int16_t ErrorCode;

struct CommandLine;

int RunProgram();
int RunProgram(const CommandLine& line);

