// Standard input and output in a web page. The page (web/page.js) gives
// the module a `terminal` with these calls:
//   write(fd, bytes)   shows the bytes of standard output (1) or error (2)
//   read(size)         a promise of at most `size` bytes of input: a line,
//                      or in Keys mode what was typed; empty at the end
//   ready(ms)          a promise of true once there is input to read (or
//                      its end), of false when `ms` pass without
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

}  // namespace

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
