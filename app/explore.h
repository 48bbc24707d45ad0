// Exploring the picture: keys change the view and move the centre of the
// central projection, and the picture follows.
//
//   1, 2, 3, 4          the view: isometric, cavalier, cabinet, central
//                       (from the current centre)
//   5                   the dimetric view
//   6                   the oblique of --oblique again (without it: ignored)
//   c                   the construction of the central view on or off;
//                       it holds whenever the central view shows
//   Left, Right         the centre's X by -10, +10
//   Down, Up            its Y by -10, +10
//   Page Down, Page Up  its Z by -10, +10
//   h                   the hidden edges: show, dashed, hide, show again
//   q, Escape           the end
//
// A move of the centre shows the central view. A move to a centre that the
// dialogue would refuse is not made: the picture stays, and the display
// says so (a terminal's bell, a window's title). Each time the picture
// comes to a central view from a centre level with the block while Hidden
// asks for dashed or hidden edges, the display says LevelCentreWords
// (picture.h) the same way, and ConstructionLeftOutWords while the
// construction is asked for. Other keys are ignored.
// The keys that came in one batch are applied in order, then the picture
// is drawn once: a key held down does not queue up pictures behind it. A
// window's title names the view and the centre.
#pragma once

#include "app/command_line.h"

// The current centre before any move: the command line's, else the one the
// dialogue read, else this.
inline constexpr CentrePoint DefaultExploreCentre{150.0, 150.0, 120.0};

// Runs the exploration from the picture of Choice, Centre and Hidden, drawn
// and not yet shown, until it ends; returns the exit code: 0 for q, Escape,
// a closed window or the end of input, 1 when the display failed.
int Explore(const CommandLine& line);
