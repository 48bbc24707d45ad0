// Putting a finished picture's bytes into its file: whole or not at all
// where a plain file is made or replaced, and the way the shell's > writes
// wherever the file's own identity matters.
//
// A new file, or a plain file that the picture may replace without the
// replacement being noticed (one name, its owner and group kept, a folder
// that takes a new file), is replaced whole: the bytes go into a new file
// in the same folder that has no name yet (O_TMPFILE), which is flushed to
// the disk (fsync) and only then named: as the file itself where none
// stood, else as a temporary name (".projections-" and six random
// characters) that is renamed over the file at once. A reader sees the
// file as it stood or the whole new picture, and a process killed
// meanwhile, even by SIGKILL, leaves no file behind: a file that has no
// name vanishes with it. (The temporary name lives for the two calls that
// give it and rename it, with the other signals blocked; a SIGKILL that
// falls there leaves the complete picture under it.) Where the file system makes no unnamed files (or
// /proc, through which one is named, is not there) the new file is that
// temporary name from the start, and a signal that ends the process
// meanwhile removes it (through the terminal layer's
// SetTerminalCleanupPath); only SIGKILL then leaves it behind. The new
// file gets the owner, group and permissions of the file it replaces (a
// new one: those a new file gets, 0666 less the umask), never the setuid
// and setgid bits: a picture is no program.
//
// Written in place, as > would write it (the same file, truncated, then
// written; never whole-or-nothing):
//   "-" and the names of the process's own descriptors (/dev/stdout,
//       /dev/stderr, /dev/fd/N, /proc/self/fd/N; DescriptorNamed in
//       platform/terminal/terminal.h)   written through that descriptor,
//       at its offset, never opened anew: after >> the picture follows
//       what the file held, in a pipe it is the whole picture, between a
//       script's other output it keeps its place. A standard stream that
//       was closed when the program started is an error (EBADF), not
//       /dev/null;
//   a FIFO, a terminal, a device   opened without truncating and written;
//   a plain file with more than one name (every name sees the picture), one
//       whose owner or group the new file could not be given (another
//       user's file that the user may write), or one in a folder where no
//       new file can be made (a writable file in a folder the user cannot
//       write)   truncated and written; the setuid and setgid bits are
//       taken off first. Before the first byte changes, a picture larger
//       than the file-size limit is refused, and the room it needs is
//       reserved on the disk (where the file system can), so that a full
//       disk or quota refuses it too; a failure after that (an I/O error,
//       the process killed) leaves the file with the beginning of the new
//       picture only.
// A symbolic link is followed to the file it points to (made where it is
// not there yet, as > makes it); the link itself stays. A plain file that
// the user may not write (mode 0444 for anyone but root) is refused as >
// refuses it, untouched. For as long as the bytes are written, the
// file-size limit (ulimit -f) fails the write with "file too large"
// instead of killing the process. Every failed write, flush (fsync, and
// the close of a copy of a descriptor the program was given) or close is
// an error. Nothing else in the folder is touched.
#pragma once

#include <string>
#include <string_view>

// Empty when the picture is in place; else the words for the user:
// "cannot write PATH: reason", PATH as SafeText (platform/terminal/quote.h)
// shows it, the reason as the system words it, in lower case (such as "no
// such file or directory", "is a directory", "permission denied", "no space
// left on device", "file too large", "bad file descriptor"), and "standard
// output" for PATH when it is "-"; for "-" while standard output was
// closed, "write error: bad file descriptor".
std::string SavePicture(const std::string& path, std::string_view bytes);
