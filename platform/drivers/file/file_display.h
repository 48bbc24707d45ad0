// The file display: the picture written to a file, as PNG, SVG or PDF
// (encode.h), safely (save.h). No window, no terminal, no key.
//
// Never detected (Present is false): it starts only when InitGraph names it
// (by DriverNumber("file")), with a ScreenRequest that says the picture's
// size (width x height pixels), its colours (invert), the file (outputPath,
// "-" for standard output), the format (outputFormat: "png", "svg" or
// "pdf"), and its zoom, ground and size on paper. Start refuses what is
// wrong before anything is drawn: a format it does not write, no file
// named, a size no screen may have (zoomed too), a PNG without the PNG
// library or with a size on paper. It sizes the framebuffer one bit a pixel
// for a PNG, and without pixels for SVG and PDF, which are written from the
// record of calls alone. What the file system says (no such folder, a
// folder in the file's place, no permission, a full disk) is known only
// when the file is written: Show writes it (save.h says how each kind of
// file is written), and Wait returns WaitEnd::Done once the file is
// complete, or WaitEnd::Failed with words of the form "cannot write PATH:
// reason" (or "write error: bad file descriptor" for a standard output that
// was closed).
#pragma once

#include "platform/display/display.h"

extern const DisplayDriver FileDisplayDriver;
