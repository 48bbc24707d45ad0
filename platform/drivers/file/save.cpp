#include "platform/drivers/file/save.h"

#include <fcntl.h>
#include <poll.h>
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

std::string Failure(const std::string& name, int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return "cannot write " + SafeText(name) + ": " + reason;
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

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that `path` names once its symbolic links are followed (the
// last one may point to a file still to be made, as the shell's > allows);
// 0, or the error.
int FollowLinks(std::string path, std::string& target) {
  for (int links = 0; links < 40; ++links) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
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

std::string WriteDirectly(const std::string& name, const std::string& target, std::string_view bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Failure(name, errno);
  const int error = WriteWhole(fd, bytes);
  if (::close(fd) != 0 && error == 0 && errno != EINTR) return Failure(name, errno);
  return error ? Failure(name, error) : "";
}

// Removes the temporary file and forgets it, in one step as signals see it.
void Discard(const char* temporary) {
  TerminalSignalsBlocked blocked;
  ::unlink(temporary);
  SetTerminalCleanupPath("");
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::string SavePicture(const std::string& path, std::string_view bytes) {
  if (path == "-") {
    const int error = WriteWhole(STDOUT_FILENO, bytes);
    return error ? Failure("standard output", error) : "";
  }
  if (path.empty()) return Failure("''", ENOENT);
  if (path.back() == '/') return Failure(path, EISDIR);
  std::string target;
  if (const int error = FollowLinks(path, target)) return Failure(path, error);
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Failure(path, errno);
  if (exists && S_ISDIR(st.st_mode)) return Failure(path, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) return WriteDirectly(path, target, bytes);
  const mode_t mode = exists ? static_cast<mode_t>(st.st_mode & 07777) : NewFileMode();

  const std::string pattern = FolderOf(target) + "/.projections-XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  int fd;
  {
    // Made and named for the signal handlers in one step, so that no signal
    // finds the file unnamed.
    TerminalSignalsBlocked blocked;
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return Failure(path, errno);
    if (!SetTerminalCleanupPath(temporary.data())) {
      ::close(fd);
      ::unlink(temporary.data());
      return Failure(path, ENAMETOOLONG);
    }
  }
  int error = ::fchmod(fd, mode) != 0 ? errno : 0;
  if (!error) error = WriteWhole(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
  if (error) {
    Discard(temporary.data());
    return Failure(path, error);
  }
  {
    TerminalSignalsBlocked blocked;
    if (::rename(temporary.data(), target.c_str()) != 0) {
      error = errno;
      ::unlink(temporary.data());
    }
    SetTerminalCleanupPath("");
  }
  if (error) return Failure(path, error);
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return "";
}
