// The solid that --solid names, read before anything is asked or shown.
#pragma once

#include <string>

#include "app/command_line.h"

// Reads the solid of `line` into Figure, and how messages name it into
// FigureName: a bundled solid by its name, else the file (its format by its
// extension, solids/solids.h), turned by --up z; then its edges. For the
// built-in block (BuiltInBlock) Figure stays empty. False, with one line
// on standard error, when the solid cannot be read or does not fit in
// memory:
//   projections: FILE: no such file or directory   (the system's reason)
//   projections: FILE:LINE: reason, FILE: byte N: reason, FILE: reason
//   projections: FILE: not enough memory for N vertices
bool ReadChosenSolid(const CommandLine& line);

// "FILE: not enough memory for N vertices", for Figure when a view of it
// found no room.
std::string FigureMemoryWords();
