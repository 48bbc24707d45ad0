// The command line: what the user asked for before the dialogue starts.
//
//   projections [OPTION]...
//
// Long options as GNU tools have them (--view=VIEW or --view VIEW, an
// unambiguous prefix of a long option standing for it, "--" ending the
// options); -o, -h and -V also short. A repeated option: the last one
// counts. With no arguments everything is as the dialogue alone has it.
#pragma once

#include <cstdint>
#include <string>

#include "app/picture.h"
#include "app/program.h"
#include "platform/display/picture_size.h"

struct CommandLine {
  bool help = false;
  bool version = false;
  // 1 to 4 from --view or --centre, DimetricKind from --view, ObliqueKind
  // from --oblique (draw.h); 0: the menu asks
  uint8_t view = 0;
  bool haveCentre = false;
  CentrePoint centre{0.0, 0.0, 0.0};
  bool haveOblique = false;
  ObliqueSlant oblique{0.0, 0.0};  // --oblique ANGLE,RATIO
  bool construction = false;       // --construction
  std::string output;  // -o FILE; "-" for standard output; empty: show the picture
  std::string format;  // "png", "svg" or "pdf", from --format or FILE's extension
  int width = DefaultScreenWidth;  // --size, or the size that --scale needs
  int height = DefaultScreenHeight;
  bool invert = false;
  int zoom = 1;             // --zoom, 1 to 8
  PaperScale scale;         // --scale; {0, 0}: none
  bool transparent = false;  // --transparent
  std::string display;  // --display NAME; empty: the best there is
  bool explore = false;  // keys change the picture instead of ending it
  HiddenMode hidden = HiddenMode::Show;  // --hidden
  std::string centreText;  // --centre as typed, for a refusal said later
  std::string solid;       // --solid FILE or NAME; empty: the built-in block
  bool zUp = false;        // --up z
  bool listSolids = false;  // --list-solids
};

// Whether the picture is of the built-in block with its own tables: no
// --solid, or --solid block, and no --up z to turn it. Every other solid is
// read (solids/solids.h): a bundled one by its name, or a file.
bool BuiltInBlock(const CommandLine& line);

// For a picture at a scale on paper (--scale), its size for the solid
// (ScaledPictureSize: the block's, or Figure's once it is read) into `line`;
// false, with `error`, when that is larger than a picture may be.
bool FitScaledPicture(CommandLine& line, std::string& error);

// Reads the arguments into `line`. False, with `error` saying what is wrong
// (naming the option or value, without "projections: " in front), for a
// command line that cannot be run; then `line` is to be ignored. -h, -V and
// --list-solids end the reading where they stand: what follows them is not
// looked at. A centre is refused here only for the built-in block; for a
// solid that is read, once it is read (CentreRefusal of the program).
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error);

// The --help text, and the --version line ("projections X.Y.Z"), each with
// its line end. (--list-solids prints ShelfListing, solids/solids.h.)
std::string UsageText();
std::string VersionText();
