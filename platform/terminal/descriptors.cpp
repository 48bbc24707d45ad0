#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/terminal/terminal.h"

namespace {

// N of a name that ends in fd/N: decimal digits, no leading zero, no more
// than an int holds; else -1.
int DescriptorNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9 || (digits[0] == '0' && digits.size() > 1)) return -1;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

int DescriptorNamed(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                        std::string_view("/proc/thread-self/fd/"), std::string_view(own)})
    if (path.starts_with(folder)) return DescriptorNumber(path.substr(folder.size()));
  return -1;
}
