// Putting a finished picture's bytes into its file, whole or not at all.
//
// The bytes go into a new temporary file in the same folder as the file
// (".projections-" and six random characters), which is flushed to the disk
// (fsync) and only then renamed over the file, so a reader sees either the
// file as it stood or the whole new picture. A failure at any step removes
// the temporary file and leaves the folder as it was, the old file
// included; so does a signal that ends the process meanwhile (through the
// terminal layer's SetTerminalCleanupPath). Nothing else in the folder is
// touched. The new file gets the permissions of the file it replaces, or
// those a new file gets (0666 less the umask).
//
// Some paths are written differently:
//   "-"           standard output, written whole (a pipe, a terminal, a
//                 file: whatever the caller's shell made it);
//   a symbolic link   the file it points to is written (made where it is
//                 not there yet, as the shell's > does), the link stays;
//   a device or a pipe that exists (/dev/null, a FIFO)   written directly,
//                 as the shell's > would; there is no file to keep there.
// For as long as the bytes are written, the file-size limit (ulimit -f)
// fails the write with "file too large" instead of killing the process.
#pragma once

#include <string>
#include <string_view>

// Empty when the picture is in place; else the words for the user:
// "cannot write PATH: reason", PATH as SafeText (platform/terminal/quote.h)
// shows it, the reason as the system words it, in lower
// case (such as "no such file or directory", "is a directory",
// "permission denied", "no space left on device", "file too large"), and
// "standard output" for PATH when it is "-".
std::string SavePicture(const std::string& path, std::string_view bytes);
