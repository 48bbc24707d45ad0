// Standard input and output in a web page. The page (web/page.js) gives
// the module a `terminal` with these calls:
//   write(fd, bytes)   shows the bytes of standard output (1) or error (2)
//   read(size)         a promise of at most `size` bytes of input: a line,
//                      or in Keys mode what was typed; empty at the end
//   ready(ms)          a promise of true once there is input to read (or
//                      its end), of false when `ms` pass without
// and, where the user opened a file on the page, `files`: its bytes (a
// Uint8Array) by its name.
// While a read waits, the program is suspended (asyncify) and the page
// runs; nothing else of the program's runs meanwhile.
#include <emscripten/emscripten.h>

#include <string>

#include "platform/terminal/system.h"
#include "platform/terminal/terminal.h"

namespace {

EM_JS(void, PageWrite, (int fd, const char* data, size_t size), {
  Module.terminal.write(fd, HEAPU8.slice(data, data + size));
});

EM_ASYNC_JS(size_t, PageRead, (char* buffer, size_t size), {
  const bytes = (await Module.terminal.read(size)).subarray(0, size);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_ASYNC_JS(bool, PageReady, (int timeoutMs), { return await Module.terminal.ready(timeoutMs); });

EM_JS(double, PageFileLength, (const char* name, size_t size), {
  const file = Module.files && Module.files[UTF8ToString(name, size)];
  return file ? file.length : -1;
});

EM_JS(size_t, PageFileRead, (const char* name, size_t size, double offset, char* buffer, size_t room), {
  const file = Module.files[UTF8ToString(name, size)];
  const part = file.subarray(offset, Math.min(file.length, offset + room));
  HEAPU8.set(part, buffer);
  return part.length;
});

}  // namespace

int64_t PageFileSize(std::string_view name) {
  // A name with a NUL in it names no file the page holds.
  if (name.find('\0') != std::string_view::npos) return -1;
  return static_cast<int64_t>(PageFileLength(name.data(), name.size()));
}

size_t ReadPageFile(std::string_view name, uint64_t offset, char* buffer, size_t room) {
  return PageFileRead(name.data(), name.size(), static_cast<double>(offset), buffer, room);
}

bool OtherFilesExist() { return false; }

void WriteAll(int fd, const char* data, size_t size) {
  if (size > 0) PageWrite(fd, data, size);
}

// The page's terminal takes everything.
int WriteAllOrError(int fd, const char* data, size_t size) {
  WriteAll(fd, data, size);
  return 0;
}

// Nothing here fails with an error number: the C library's table of their
// words would only weigh on the page.
std::string SystemErrorText(int error) { return "error " + std::to_string(error); }

size_t ReadStandardInput(char* buffer, size_t size) {
  return PageRead(buffer, size);
}

bool StandardInputReady(int timeoutMs) { return PageReady(timeoutMs); }

int StandardInputDescriptor() { return -1; }

// The page's terminal understands the terminal's control sequences.
bool OutputIsTerminal() { return true; }
