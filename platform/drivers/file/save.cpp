#include "platform/drivers/file/save.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "platform/terminal/quote.h"
#include "platform/terminal/terminal.h"

namespace {

std::string Reason(int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

std::string Failure(const std::string& name, int error) {
  return "cannot write " + SafeText(name) + ": " + Reason(error);
}

// While one lives, going over the file-size limit is a failed write
// (EFBIG), as a full disk is, instead of a signal that ends the process
// with the temporary file left behind.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &old_);
  }
  ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &old_, nullptr); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction old_;
};

// 0 when all of `bytes` went out; else the error.
int WriteWhole(int fd, std::string_view bytes) {
  FileSizeSignalIgnored noSignal;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), std::min<size_t>(bytes.size(), size_t{1} << 30));
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // An output that another process made non-blocking: wait for room.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd out = {fd, POLLOUT, 0};
      if (::poll(&out, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return n < 0 ? errno : EIO;
  }
  return 0;
}

// 0, or the error of closing `fd`.
int Close(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

// A write error that the file system tells only when the file is closed (a
// network file system's, a quota's) comes with the close of a copy, which
// leaves `fd` itself open.
int Flush(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return copy < 0 ? 0 : Close(copy);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where `path` leads once its symbolic links are followed: a descriptor of
// the process's own (by its name, at any step), a file that is not there
// yet (the last link may point to one, as the shell's > allows), or one
// that is.
struct Target {
  enum Kind { Descriptor, Missing, Existing } kind = Missing;
  int fd = -1;       // Descriptor
  std::string path;  // Missing and Existing
  struct stat st {}; // Existing
};

// 0, or the error.
int Resolve(std::string path, Target& target) {
  for (int links = 0; links < 40; ++links) {
    if (const int fd = DescriptorNamed(path); fd >= 0) {
      target.kind = Target::Descriptor;
      target.fd = fd;
      return 0;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      target.kind = Target::Missing;
      target.path = path;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      target.kind = Target::Existing;
      target.path = path;
      target.st = st;
      return 0;
    }
    std::vector<char> to(static_cast<size_t>(st.st_size) + 2);
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= to.size()) return ENAMETOOLONG;  // grew meanwhile
    const std::string link(to.data(), static_cast<size_t>(n));
    path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  return ELOOP;
}

// Through a descriptor that the program was given, at its offset.
int WriteToDescriptor(int fd, std::string_view bytes) {
  if (StandardStreamClosed(fd) || ::fcntl(fd, F_GETFL) < 0) return EBADF;
  const int error = WriteWhole(fd, bytes);
  return error ? error : Flush(fd);
}

// A FIFO, a terminal, a device: opened without truncating, and written.
int WriteToSpecialFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = WriteWhole(fd, bytes);
  const int closed = Close(fd);
  return error ? error : closed;
}

// The permissions of a picture that replaces a file of `st`'s.
mode_t PictureMode(const struct stat& st) { return static_cast<mode_t>(st.st_mode & 07777 & ~(S_ISUID | S_ISGID)); }

// A plain file written over, as the shell's > writes it.
int WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int error = ::fstat(fd, &st) != 0 ? errno : 0;
  // What can be known to fail is tried before the first byte changes: the
  // file-size limit, and the room on the disk (a reservation beyond the
  // file's end, where the file system makes one; the truncation below
  // gives it back, so it is a check, not a promise).
  struct rlimit limit;
  if (!error && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      bytes.size() > limit.rlim_cur)
    error = EFBIG;
  if (!error && !bytes.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
      (errno == ENOSPC || errno == EDQUOT))
    error = errno;
  // The kernel takes the bits off when someone else writes, but not when
  // root does; an owner or root can take them off here.
  if (!error && (st.st_mode & (S_ISUID | S_ISGID))) ::fchmod(fd, PictureMode(st));
  if (!error && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) error = errno;
  if (!error) error = WriteWhole(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = errno;
  const int closed = Close(fd);
  return error ? error : closed;
}

// The new file of a replacement, until it has the name of the file.
struct NewFile {
  int fd = -1;
  std::string name;  // its temporary name; empty while it has none (O_TMPFILE)
};

// An unnamed file is named through /proc/self/fd; without /proc it could
// not be.
bool UnnamedFilesCanBeNamed() { return ::access("/proc/self/fd", X_OK) == 0; }

std::string RandomName(const std::string& folder) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Without randomness, the process and a count differ enough: a name that
  // is taken is only tried again.
  static unsigned count = 0;
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++count * 40503u;
    for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(seed >> (5 * i));
  }
  std::string name = folder + "/.projections-";
  for (unsigned char r : random) name.push_back(letters[r % (sizeof letters - 1)]);
  return name;
}

// Removes the temporary file and forgets it, in one step as signals see it.
void Discard(NewFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (file.name.empty()) return;
  TerminalSignalsBlocked blocked;
  ::unlink(file.name.c_str());
  SetTerminalCleanupPath("");
  file.name.clear();
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Makes the new file in `folder`: unnamed where it can be, else under a
// temporary name with the permissions of a new file. 0, or the error.
int MakeNewFile(const std::string& folder, NewFile& file) {
  if (UnnamedFilesCanBeNamed()) {
    // The mode is a new file's, as open(2) with O_CREAT gives it (the umask,
    // or the folder's default ACL).
    file.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file.fd >= 0) return 0;
    // Only a file system (or a kernel) without unnamed files is a reason to
    // try a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  std::string pattern = folder + "/.projections-XXXXXX";
  // Made and named for the signal handlers in one step, so that no signal
  // finds the file unnamed.
  TerminalSignalsBlocked blocked;
  file.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (file.fd < 0) return errno;
  file.name = pattern;
  if (!SetTerminalCleanupPath(file.name)) {
    Discard(file);
    return ENAMETOOLONG;
  }
  if (::fchmod(file.fd, NewFileMode()) != 0) return errno;
  return 0;
}

// Gives the unnamed file `fd` the name `name`; 0, or the error.
int Name(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// The complete new file under the name `target`: where nothing stood
// (`replacing` false) the unnamed file gets that name itself; else it gets
// a temporary one, which is renamed over the file at once. 0, or the
// error, the new file gone.
int PutInPlace(NewFile& file, const std::string& target, bool replacing) {
  TerminalSignalsBlocked blocked;
  int error = 0;
  if (file.name.empty()) {
    if (!replacing) {
      error = Name(file.fd, target);
      // A file that appeared meanwhile is replaced, as it would have been.
      if (error != EEXIST) return error;
    }
    for (int tries = 0; tries < 100; ++tries) {
      const std::string name = RandomName(FolderOf(target));
      error = Name(file.fd, name);
      if (error == EEXIST) continue;
      if (error) return error;
      file.name = name;
      break;
    }
    if (error) return error;
    if (!SetTerminalCleanupPath(file.name)) {
      Discard(file);
      return ENAMETOOLONG;
    }
  }
  if (::rename(file.name.c_str(), target.c_str()) != 0) {
    error = errno;
    ::unlink(file.name.c_str());
  }
  SetTerminalCleanupPath("");
  file.name.clear();
  return error;
}

// Whether the file of `target` is written in place rather than replaced,
// for want of a new file that would pass for it.
enum class Way { Replace, InPlace, Failed };

// Makes the new file for a file of `st` (0 for a file not there yet) and
// gives it what it must keep: owner, group and permissions, the setuid and
// setgid bits aside.
Way Prepare(const std::string& folder, const struct stat* st, NewFile& file, int& error) {
  error = MakeNewFile(folder, file);
  // A folder the user may not write in (or one that is a file's alone),
  // with the file itself writable: > writes it all the same.
  if (st && (error == EACCES || error == EPERM)) return Way::InPlace;
  if (error) return Way::Failed;
  if (!st) return Way::Replace;
  struct stat made;
  if (::fstat(file.fd, &made) != 0) {
    error = errno;
    return Way::Failed;
  }
  // Root keeps another user's file theirs; a user who may write a file of
  // another owner or group can make no new file that is, and writes that
  // one.
  if ((made.st_uid != st->st_uid || made.st_gid != st->st_gid) && ::fchown(file.fd, st->st_uid, st->st_gid) != 0)
    return Way::InPlace;
  if (::fchmod(file.fd, PictureMode(*st)) != 0) {
    error = errno;
    return Way::Failed;
  }
  return Way::Replace;
}

// A plain file made or replaced: the bytes in a new file, flushed, then
// put in the file's place, whole.
std::string Replace(const std::string& name, const Target& target, std::string_view bytes) {
  const bool exists = target.kind == Target::Existing;
  if (exists) {
    // Not the user's to write (root may write any): refused as > refuses it.
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return Failure(name, errno);
    // Every name of the file sees the picture.
    if (target.st.st_nlink > 1) {
      const int error = WriteInPlace(target.path, bytes);
      return error ? Failure(name, error) : "";
    }
  }
  NewFile file;
  int error = 0;
  switch (Prepare(FolderOf(target.path), exists ? &target.st : nullptr, file, error)) {
    case Way::Failed: Discard(file); return Failure(name, error);
    case Way::InPlace: {
      Discard(file);
      error = WriteInPlace(target.path, bytes);
      return error ? Failure(name, error) : "";
    }
    case Way::Replace: break;
  }
  error = WriteWhole(file.fd, bytes);
  if (!error && ::fsync(file.fd) != 0) error = errno;
  if (!error) error = Flush(file.fd);
  if (error) {
    Discard(file);
    return Failure(name, error);
  }
  if (!file.name.empty()) {
    // A named file is closed before its rename; an unnamed one is named
    // through its descriptor and closed once it has its name.
    error = Close(file.fd);
    file.fd = -1;
    if (error) {
      Discard(file);
      return Failure(name, error);
    }
  }
  error = PutInPlace(file, target.path, exists);
  if (file.fd >= 0) ::close(file.fd);
  if (error) return Failure(name, error);
  // The new name itself reaches the disk with the folder.
  const int folder = ::open(FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return "";
}

}  // namespace

std::string SavePicture(const std::string& path, std::string_view bytes) {
  if (path == "-") {
    if (StandardStreamClosed(STDOUT_FILENO)) return "write error: " + Reason(EBADF);
    const int error = WriteToDescriptor(STDOUT_FILENO, bytes);
    return error ? Failure("standard output", error) : "";
  }
  if (path.empty()) return Failure("''", ENOENT);
  if (path.back() == '/') return Failure(path, EISDIR);
  Target target;
  if (const int error = Resolve(path, target)) return Failure(path, error);
  if (target.kind == Target::Descriptor) {
    const int error = WriteToDescriptor(target.fd, bytes);
    return error ? Failure(path, error) : "";
  }
  if (target.kind == Target::Existing && S_ISDIR(target.st.st_mode)) return Failure(path, EISDIR);
  if (target.kind == Target::Existing && !S_ISREG(target.st.st_mode)) {
    const int error = WriteToSpecialFile(target.path, bytes);
    return error ? Failure(path, error) : "";
  }
  return Replace(path, target, bytes);
}
