// Writing a picture's file: what lands where, and that every failure, and
// every signal that ends the process meanwhile, leaves the folder exactly as
// it was. Each write runs in a child process, so that its umask, limits,
// user, standard output and signals are its own.
#include "platform/drivers/file/save.h"

#include <fcntl.h>
#include <sys/inotify.h>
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
};

// Runs `setup` and then SavePicture(path, bytes) in a child process; with
// `signal`, sends it that signal as soon as a file appears in `watched`.
Outcome SaveInChild(const std::function<void()>& setup, const std::string& path, const std::string& bytes,
                    int signal = 0, const std::string& watched = "") {
  int watch = -1;
  if (signal) {
    watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, watched.c_str(), IN_CREATE);
  }
  int out[2];
  if (::pipe(out) != 0) return {"no pipe", -1};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    setup();
    const std::string words = SavePicture(path, bytes);
    const ssize_t ignored = ::write(out[1], words.data(), words.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(out[1]);
  if (signal) {
    alignas(inotify_event) char event[sizeof(inotify_event) + 256];
    if (::read(watch, event, sizeof event) > 0) ::kill(child, signal);
    ::close(watch);
  }
  Outcome outcome;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) outcome.words.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(child, &outcome.status, 0);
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
    std::function<void()> setup;
    const char* reason;
  } cases[] = {
      {"a full device", [] { OutputTo("/dev/full"); }, "no space left on device"},
      {"a pipe nobody reads",
       [] {
         int p[2];
         if (::pipe(p) != 0) ::_exit(3);
         ::close(p[0]);
         ::dup2(p[1], STDOUT_FILENO);
         std::signal(SIGPIPE, SIG_IGN);
       },
       "broken pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string("cannot write standard output: ") + c.reason, SaveInChild(c.setup, "-", Picture).words);
  }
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

// A signal that ends the process while the bytes are written: the
// temporary file goes, the old file stays. The picture is large enough to
// be still on its way when the signal comes.
TEST_F(Save, ASignalDuringTheWriteRemovesTheTemporaryFile) {
  const std::string large(256 << 20, 'x');
  struct Case {
    int signal;
    bool killed;   // ends the process as that signal; else exits
    int exitCode;  // with this code
  } cases[] = {{SIGTERM, true, 0}, {SIGHUP, true, 0}, {SIGQUIT, true, 0}, {SIGINT, false, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    const auto before = Snapshot(dir);
    const Outcome outcome = SaveInChild(
        [&] {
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
    EXPECT_EQ(before, Snapshot(dir));
  }
}

}  // namespace
