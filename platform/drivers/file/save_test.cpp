// Writing a picture's file: what lands where, and that every failure, and
// every signal that ends the process meanwhile, leaves the folder exactly as
// it was. Each write runs in a child process, so that its umask, limits,
// user, standard output and signals are its own.
#include "platform/drivers/file/save.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "platform/terminal/terminal.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

// Every entry below `dir`, hidden ones included: its kind, permissions and
// bytes (or where a link points).
void Snapshot(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>& entries) {
  for (const auto& e : fs::directory_iterator(dir)) {
    struct stat st;
    ::lstat(e.path().c_str(), &st);
    const std::string name = prefix + e.path().filename().string();
    std::string what = std::to_string(st.st_mode) + " ";
    // A large file by its size and a hash, so that a failure stays readable.
    const std::string bytes = S_ISREG(st.st_mode) ? Read(e.path()) : "";
    what += bytes.size() <= 200 ? bytes : std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes));
    if (S_ISLNK(st.st_mode)) what += fs::read_symlink(e.path()).string();
    if (S_ISDIR(st.st_mode)) Snapshot(e.path(), name + "/", entries);
    entries[name] = what;
  }
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  Snapshot(dir, "", entries);
  return entries;
}

struct Outcome {
  std::string words;  // what SavePicture said
  int status = 0;     // the child's wait status
  std::string seen;   // where the signal found the new file open: its name, or "#inode (deleted)" for none
  std::string readBack;  // the bytes of SaveInChild's `readBack` file after the write
};

// The file of `folder` that process `pid` holds open with some bytes in it
// (the new picture on its way), as /proc names it; empty while there is
// none.
std::string FileBeingWritten(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = ::opendir(fds.c_str());
  if (!d) return "";
  std::string found;
  while (const dirent* e = ::readdir(d)) {
    const std::string fd = fds + "/" + e->d_name;
    char to[4096];
    const ssize_t n = ::readlink(fd.c_str(), to, sizeof to);
    struct stat st;
    if (n <= 0 || !std::string_view(to, static_cast<size_t>(n)).starts_with(folder + "/")) continue;
    if (::stat(fd.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) found.assign(to, static_cast<size_t>(n));
  }
  ::closedir(d);
  return found;
}

// Runs `setup` and then SavePicture(path, bytes) in a child process; with
// `signal`, sends it that signal once the picture's bytes have begun to
// reach a file in `watched`. With `readBack`, the child reads that file
// after the write, for a file that only the child sees.
Outcome SaveInChild(const std::function<void()>& setup, const std::string& path, const std::string& bytes,
                    int signal = 0, const std::string& watched = "", const std::string& readBack = "") {
  int out[2];
  if (::pipe(out) != 0) return {"no pipe", -1, "", ""};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    setup();
    std::string words = SavePicture(path, bytes);
    if (!readBack.empty()) words += '\0' + Read(readBack);
    const ssize_t ignored = ::write(out[1], words.data(), words.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(out[1]);
  Outcome outcome;
  if (signal) {
    for (int polls = 0; polls < 200000 && outcome.seen.empty(); ++polls) {
      outcome.seen = FileBeingWritten(child, watched);
      if (outcome.seen.empty()) ::usleep(50);
    }
    ::kill(child, signal);
  }
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) outcome.words.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(child, &outcome.status, 0);
  if (const size_t end = outcome.words.find('\0'); !readBack.empty() && end != std::string::npos) {
    outcome.readBack = outcome.words.substr(end + 1);
    outcome.words.resize(end);
  }
  return outcome;
}

void Nothing() {}

void FileSizeLimit(rlim_t bytes) {
  const struct rlimit limit = {bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// As root, every folder is writable: the write then runs as nobody.
void AsNobody() {
  if (::geteuid() != 0) return;
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
}

void OutputTo(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_TRUNC | O_CREAT, 0644);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
}

const std::string Picture = "%PDF-1.4 the new picture\n";
const std::string OldFile = "the file that stood there\n";

class Save : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/projections-save-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(name));
    dir = name;
    // Reachable for nobody too (see AsNobody).
    ::chmod(dir.c_str(), 0755);
    WriteFile(dir + "/notes.txt", "other work\n");
    WriteFile(dir + "/old.pdf", OldFile, 0600);
    fs::create_directory(dir + "/folder.pdf");
    fs::create_directory(dir + "/locked");
    WriteFile(dir + "/locked/old.pdf", OldFile);
    ::chmod((dir + "/locked").c_str(), 0555);
    fs::create_directory(dir + "/real");
    fs::create_symlink("real/linked.pdf", dir + "/link.pdf");
    fs::create_symlink("loop.pdf", dir + "/loop.pdf");
  }
  void TearDown() override {
    ::chmod((dir + "/locked").c_str(), 0755);
    fs::remove_all(dir);
  }
  std::string dir;
};

struct FailureCase {
  const char* name;
  const char* path;  // below the test's folder; an absolute path as it is
  const char* reason;
  std::function<void()> setup;
  std::string bytes = Picture;
};

TEST_F(Save, FailuresLeaveTheFolderAsItWas) {
  const FailureCase cases[] = {
      {"no such folder", "missing/picture.pdf", "no such file or directory", Nothing},
      {"a folder in the file's place", "folder.pdf", "is a directory", Nothing},
      {"a path that ends in a slash", "new/", "is a directory", Nothing},
      {"a file in a folder's place", "notes.txt/picture.pdf", "not a directory", Nothing},
      {"a folder without write permission", "locked/old.pdf", "permission denied", AsNobody},
      {"the file-size limit, its signal ignored", "old.pdf", "file too large",
       [] {
         std::signal(SIGXFSZ, SIG_IGN);
         FileSizeLimit(1000);
       },
       std::string(5000, 'x')},
      {"the file-size limit, its signal not ignored", "old.pdf", "file too large",
       [] {
         std::signal(SIGXFSZ, SIG_DFL);
         FileSizeLimit(1000);
       },
       std::string(5000, 'x')},
      {"a full device", "/dev/full", "no space left on device", Nothing},
      {"a link that points to itself", "loop.pdf", "too many levels of symbolic links", Nothing},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.path[0] == '/' ? c.path : dir + "/" + c.path;
    const auto before = Snapshot(dir);
    const Outcome outcome = SaveInChild(c.setup, path, c.bytes);
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.status;
    EXPECT_EQ("cannot write " + path + ": " + c.reason, outcome.words);
    EXPECT_EQ(before, Snapshot(dir));
  }
}

TEST_F(Save, StandardOutputThatFailsIsAnError) {
  struct Case {
    const char* name;
    const char* path;
    std::function<void()> setup;
    const char* words;
  } cases[] = {
      {"a full device", "-", [] { OutputTo("/dev/full"); }, "cannot write standard output: no space left on device"},
      {"a pipe nobody reads", "-",
       [] {
         int p[2];
         if (::pipe(p) != 0) ::_exit(3);
         ::close(p[0]);
         ::dup2(p[1], STDOUT_FILENO);
         std::signal(SIGPIPE, SIG_IGN);
       },
       "cannot write standard output: broken pipe"},
      // Closed when the program started (>&-): /dev/null stands in for it,
      // which must not swallow the picture.
      {"standard output closed", "-",
       [] {
         ::close(STDOUT_FILENO);
         TerminalOpen();
       },
       "write error: bad file descriptor"},
      {"standard output closed, by its name", "/dev/stdout",
       [] {
         ::close(STDOUT_FILENO);
         TerminalOpen();
       },
       "cannot write /dev/stdout: bad file descriptor"},
      {"a descriptor that is not open", "/dev/fd/200", [] { ::close(200); },
       "cannot write /dev/fd/200: bad file descriptor"},
      {"a descriptor open for reading only", "/dev/stdin",
       [] {
         const int fd = ::open("/dev/null", O_RDONLY);
         ::dup2(fd, STDIN_FILENO);
       },
       "cannot write /dev/stdin: bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.words, SaveInChild(c.setup, c.path, Picture).words);
  }
}

// A name of one of the process's own descriptors is that descriptor: the
// picture goes where it stands (after >>, behind what the file held; at an
// offset, from there), into the same file, never opened anew.
TEST_F(Save, ADescriptorIsWrittenWhereItStands) {
  const std::string log = dir + "/log.txt";
  const auto onto = [&](int fd, int flags, off_t offset) {
    return [=] {
      const int opened = ::open(log.c_str(), flags);
      ::dup2(opened, fd);
      ::lseek(fd, offset, SEEK_SET);
    };
  };
  struct Case {
    const char* name;
    std::string path;
    std::function<void()> setup;
    std::string lands;
  } cases[] = {
      {"/dev/stdout after >>", "/dev/stdout", onto(STDOUT_FILENO, O_WRONLY | O_APPEND, 0), "before\n" + Picture},
      {"/dev/stderr", "/dev/stderr", onto(STDERR_FILENO, O_WRONLY, 0), Picture},
      {"/dev/fd/5 at its offset", "/dev/fd/5", onto(5, O_WRONLY, 3), "bef" + Picture},
      {"/proc/self/fd/5 at its offset", "/proc/self/fd/5", onto(5, O_WRONLY, 3), "bef" + Picture},
      {"/proc/thread-self/fd/7 at the end", "/proc/thread-self/fd/7", onto(7, O_WRONLY, 7), "before\n" + Picture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(log, "before\n");
    struct stat before, after;
    ASSERT_EQ(0, ::stat(log.c_str(), &before));
    EXPECT_EQ("", SaveInChild(c.setup, c.path, Picture).words);
    EXPECT_EQ(c.lands, Read(log));
    ASSERT_EQ(0, ::stat(log.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced";
  }
}

// A FIFO is opened without truncating and written; it stays a FIFO.
TEST_F(Save, AFifoIsWrittenNotReplaced) {
  const std::string fifo = dir + "/picture.fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ("", SaveInChild(Nothing, fifo, Picture).words);
  char buffer[256];
  const ssize_t n = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  EXPECT_EQ(Picture, std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0));
  struct stat st;
  ASSERT_EQ(0, ::lstat(fifo.c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Save, WritesTheWholeFileAndNothingElse) {
  const std::string out = dir + "/out.pdf";
  struct Case {
    const char* name;
    std::string path;
    std::function<void()> setup;
    const char* changed;  // the one entry of the folder that changes
    std::string lands;    // where the bytes land
    mode_t mode;          // with which permissions
  } cases[] = {
      {"a new file, with the umask's permissions", out, [] { ::umask(027); }, "out.pdf", out, 0640},
      {"over an old file, with its permissions", dir + "/old.pdf", [] { ::umask(0); }, "old.pdf", dir + "/old.pdf",
       0600},
      {"through a symbolic link, which stays", dir + "/link.pdf", [] { ::umask(022); }, "real/linked.pdf",
       dir + "/real/linked.pdf", 0644},
      {"standard output", "-", [&] { OutputTo(out.c_str()); }, "out.pdf", out, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto expected = Snapshot(dir);
    const Outcome outcome = SaveInChild(c.setup, c.path, Picture);
    EXPECT_EQ("", outcome.words);
    EXPECT_EQ(Picture, Read(c.lands));
    struct stat st;
    ASSERT_EQ(0, ::stat(c.lands.c_str(), &st));
    EXPECT_EQ(c.mode, st.st_mode & 07777);
    expected[c.changed] = std::to_string(st.st_mode) + " " + Picture;
    EXPECT_EQ(expected, Snapshot(dir));
    fs::remove(out);
    fs::remove(dir + "/real/linked.pdf");
  }
}

TEST_F(Save, ADeviceIsWrittenNotReplaced) {
  struct stat before, after;
  ASSERT_EQ(0, ::stat("/dev/null", &before));
  EXPECT_EQ("", SaveInChild(Nothing, "/dev/null", Picture).words);
  ASSERT_EQ(0, ::stat("/dev/null", &after));
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(before.st_rdev, after.st_rdev);
}

// Hides /proc from the calling process (a mount namespace of its own, a
// blank file system over it), so that an unnamed file could not be named
// and the picture goes to a named temporary file. Root only.
void WithoutProc() {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
    ::_exit(4);
}

// A signal that ends the process while the bytes are written: the new
// file goes, the old file stays. The picture is large enough to be still
// on its way when the signal comes. The new file has no name while it is
// written, so even SIGKILL leaves nothing behind; a named temporary file
// (without /proc, as on a file system without unnamed files) is removed by
// every signal that can be caught.
TEST_F(Save, ASignalDuringTheWriteLeavesTheFolderAsItWas) {
  const std::string large(256 << 20, 'x');
  struct Case {
    int signal;
    bool named;    // the new file under a temporary name (root only)
    bool killed;   // ends the process as that signal; else exits
    int exitCode;  // with this code
  } cases[] = {{SIGTERM, false, true, 0}, {SIGHUP, false, true, 0}, {SIGQUIT, false, true, 0},
               {SIGINT, false, false, 255}, {SIGKILL, false, true, 0}, {SIGTERM, true, true, 0},
               {SIGHUP, true, true, 0},     {SIGQUIT, true, true, 0},  {SIGINT, true, false, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.named ? ", a named temporary file" : ", an unnamed file"));
    if (c.named && ::geteuid() != 0) continue;
    const auto before = Snapshot(dir);
    const Outcome outcome = SaveInChild(
        [&] {
          if (c.named) WithoutProc();
          const struct rlimit noCore = {0, 0};
          ::setrlimit(RLIMIT_CORE, &noCore);
          std::signal(c.signal, SIG_DFL);
          TerminalOpen();
        },
        dir + "/old.pdf", large, c.signal, dir);
    if (c.killed) {
      EXPECT_TRUE(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == c.signal) << outcome.status;
    } else {
      EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == c.exitCode) << outcome.status;
    }
    if (c.named)
      EXPECT_EQ(0u, outcome.seen.find(dir + "/.projections-")) << outcome.seen;
    else
      EXPECT_TRUE(outcome.seen.ends_with(" (deleted)")) << "the new file had a name: " << outcome.seen;
    EXPECT_EQ(before, Snapshot(dir));
  }
}

// Without /proc the picture still lands whole, through the named temporary
// file, with the permissions of the file it replaces or of a new one.
TEST_F(Save, WithoutUnnamedFilesTheTemporaryFileIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "hiding /proc needs root";
  for (const char* name : {"old.pdf", "new.pdf"}) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    const Outcome outcome = SaveInChild(
        [] {
          WithoutProc();
          ::umask(022);
        },
        path, Picture);
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.status;
    EXPECT_EQ("", outcome.words);
    EXPECT_EQ(Picture, Read(path));
    struct stat st;
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(name[0] == 'o' ? 0600u : 0644u, st.st_mode & 07777);
  }
}

// Written in place (here: a file with a second name), a picture that
// cannot fit is refused before the first byte of the file changes: over
// the file-size limit, or larger than the room left on the disk (a small
// file system of its own, in a mount namespace of the child's, root only).
TEST_F(Save, InPlaceWhatCannotFitIsRefusedBeforeTheFileChanges) {
  WriteFile(dir + "/linked.pdf", OldFile);
  ASSERT_EQ(0, ::link((dir + "/linked.pdf").c_str(), (dir + "/also.pdf").c_str()));
  const auto before = Snapshot(dir);
  const Outcome limited = SaveInChild([] { FileSizeLimit(1000); }, dir + "/linked.pdf", std::string(5000, 'x'));
  EXPECT_EQ("cannot write " + dir + "/linked.pdf: file too large", limited.words);
  EXPECT_EQ(before, Snapshot(dir));

  if (::geteuid() != 0) return;
  const std::string small = dir + "/small";
  fs::create_directory(small);
  // What the child finds after the write: its words, then the file's bytes.
  const Outcome full = SaveInChild(
      [&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", small.c_str(), "tmpfs", 0, "size=256k") != 0)
          ::_exit(4);
        WriteFile(small + "/linked.pdf", OldFile);
        ::link((small + "/linked.pdf").c_str(), (small + "/also.pdf").c_str());
        // Fills what is left but a few blocks.
        const int filler = ::open((small + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'f');
        while (::write(filler, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
        }
        ::close(filler);
        if (::truncate((small + "/filler").c_str(), static_cast<off_t>(fs::file_size(small + "/filler")) - 4 * 4096))
          ::_exit(5);
      },
      small + "/linked.pdf", std::string(64 << 10, 'x'), 0, "", small + "/also.pdf");
  EXPECT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << full.status;
  EXPECT_EQ("cannot write " + small + "/linked.pdf: no space left on device", full.words);
  EXPECT_TRUE(full.readBack == OldFile) << "the file holds " << full.readBack.size() << " other bytes";
}

// --- Whose file, and how it is written -----------------------------------------

constexpr uid_t NobodyId = 65534;
constexpr gid_t NogroupId = 65534;

enum class Writer { Root, Nobody };
// The owner (and group) of a file: the one who writes, or the other of root
// and nobody.
enum class Owner { Writer, Other };

uid_t IdOf(Writer writer, Owner owner) {
  const bool nobody = (writer == Writer::Nobody) == (owner == Owner::Writer);
  return nobody ? NobodyId : 0;
}

void Become(Writer writer) {
  if (writer == Writer::Root) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(NogroupId) != 0 || ::setuid(NobodyId) != 0) ::_exit(3);
}

// What a write leads to, for one writer.
struct Result {
  const char* refused;  // nullptr: written; else the reason
  bool sameFile;        // the picture in the file that stood there (the same inode), not in a new one
  Owner owner;
  mode_t mode;
};

struct FileCase {
  const char* name;
  // Makes the target in the folder (root's, 0755, with "own" inside, the
  // writer's, and "locked", root's and 0555), given the writer's and the
  // other's ids; returns the path to write.
  std::function<std::string(const std::string& dir, uid_t writer, uid_t other)> setup;
  Result asRoot, asNobody;
  std::vector<std::string> names = {};  // further names that must show the same bytes
  std::function<void()> inChild = [] {};  // before the write, in the child
};

std::string MakeFile(const std::string& path, uid_t owner, mode_t mode) {
  WriteFile(path, OldFile, mode);
  if (::chown(path.c_str(), owner, owner) != 0 || ::chmod(path.c_str(), mode) != 0) ADD_FAILURE() << path;
  return path;
}

// The file cases of a careful writer, each run as root and as nobody. The
// expected outcome is the shell's > where the file's identity matters
// (the same inode, its owner, group and mode), whole-or-nothing otherwise;
// the setuid and setgid bits never survive.
TEST(SaveAs, RootAndNobodyWriteEachFileAsTheShellWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of two users need root to make them";
  const FileCase cases[] = {
      {"a read-only file (0444)",
       [](const std::string& d, uid_t w, uid_t) { return MakeFile(d + "/own/pic.png", w, 0444); },
       {nullptr, false, Owner::Writer, 0444}, {"permission denied", true, Owner::Writer, 0444}},
      {"another user's file (0640)",
       [](const std::string& d, uid_t, uid_t o) { return MakeFile(d + "/own/pic.png", o, 0640); },
       {nullptr, false, Owner::Other, 0640}, {"permission denied", true, Owner::Other, 0640}},
      {"another user's file that anyone may write (0666)",
       [](const std::string& d, uid_t, uid_t o) { return MakeFile(d + "/own/pic.png", o, 0666); },
       {nullptr, false, Owner::Other, 0666}, {nullptr, true, Owner::Other, 0666}},
      {"a file with a second name",
       [](const std::string& d, uid_t w, uid_t) {
         MakeFile(d + "/own/pic.png", w, 0644);
         ::link((d + "/own/pic.png").c_str(), (d + "/own/also.png").c_str());
         return d + "/own/pic.png";
       },
       {nullptr, true, Owner::Writer, 0644}, {nullptr, true, Owner::Writer, 0644}, {"own/also.png"}},
      {"a setuid and setgid file (06755)",
       [](const std::string& d, uid_t w, uid_t) { return MakeFile(d + "/own/pic.png", w, 06755); },
       {nullptr, false, Owner::Writer, 0755}, {nullptr, false, Owner::Writer, 0755}},
      {"a setuid file with a second name",
       [](const std::string& d, uid_t w, uid_t) {
         MakeFile(d + "/own/pic.png", w, 04755);
         ::link((d + "/own/pic.png").c_str(), (d + "/own/also.png").c_str());
         return d + "/own/pic.png";
       },
       {nullptr, true, Owner::Writer, 0755}, {nullptr, true, Owner::Writer, 0755}, {"own/also.png"}},
      {"a writable file (0666) in a folder that only root may write",
       [](const std::string& d, uid_t, uid_t) { return MakeFile(d + "/locked/pic.png", 0, 0666); },
       {nullptr, false, Owner::Writer, 0666}, {nullptr, true, Owner::Other, 0666}},
      {"a new file", [](const std::string& d, uid_t, uid_t) { return d + "/own/new.png"; },
       {nullptr, false, Owner::Writer, 0644}, {nullptr, false, Owner::Writer, 0644}},
      {"a symbolic link to another user's file that anyone may write",
       [](const std::string& d, uid_t, uid_t o) {
         MakeFile(d + "/own/pic.png", o, 0666);
         ::symlink("pic.png", (d + "/own/link.png").c_str());
         return d + "/own/link.png";
       },
       {nullptr, false, Owner::Other, 0666}, {nullptr, true, Owner::Other, 0666}, {"own/pic.png"}},
  };
  for (const FileCase& c : cases) {
    for (const Writer writer : {Writer::Root, Writer::Nobody}) {
      SCOPED_TRACE(std::string(c.name) + (writer == Writer::Root ? ", as root" : ", as nobody"));
      char name[] = "/tmp/projections-saveas-XXXXXX";
      ASSERT_NE(nullptr, ::mkdtemp(name));
      const std::string dir = name;
      ::chmod(dir.c_str(), 0755);
      const uid_t w = IdOf(writer, Owner::Writer), o = IdOf(writer, Owner::Other);
      fs::create_directory(dir + "/own");
      ASSERT_EQ(0, ::chown((dir + "/own").c_str(), w, w));
      fs::create_directory(dir + "/locked");
      ::chmod((dir + "/locked").c_str(), 0555);
      const std::string path = c.setup(dir, w, o);
      struct stat before {};
      const bool existed = ::stat(path.c_str(), &before) == 0;
      const auto entries = Snapshot(dir);
      const Result& r = writer == Writer::Root ? c.asRoot : c.asNobody;

      const Outcome outcome = SaveInChild(
          [&] {
            ::umask(022);
            Become(writer);
          },
          path, Picture);
      EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.status;
      struct stat after {};
      ASSERT_EQ(0, ::stat(path.c_str(), &after));
      if (r.refused) {
        EXPECT_EQ("cannot write " + path + ": " + r.refused, outcome.words);
        EXPECT_EQ(entries, Snapshot(dir)) << "a refused write changed the folder";
      } else {
        EXPECT_EQ("", outcome.words);
        EXPECT_EQ(Picture, Read(path));
        for (const std::string& other : c.names) EXPECT_EQ(Picture, Read(dir + "/" + other)) << other;
        // Nothing but the target's bytes (and its inode, when replaced) changed.
        auto expected = entries;
        for (auto& [entry, what] : expected) {
          struct stat st;
          ::lstat((dir + "/" + entry).c_str(), &st);
          if (S_ISREG(st.st_mode) && st.st_ino == after.st_ino) what = std::to_string(st.st_mode) + " " + Picture;
        }
        if (!existed) expected["own/new.png"] = std::to_string(after.st_mode) + " " + Picture;
        EXPECT_EQ(expected, Snapshot(dir));
      }
      if (existed) {
        EXPECT_EQ(r.sameFile, after.st_ino == before.st_ino) << (r.sameFile ? "replaced" : "written in place");
      }
      EXPECT_EQ(IdOf(writer, r.owner), after.st_uid);
      EXPECT_EQ(IdOf(writer, r.owner), after.st_gid);
      EXPECT_EQ(r.mode, after.st_mode & 07777);
      fs::remove_all(dir);
    }
  }
}

}  // namespace
