// Inside the terminal layer: the loop that every output of the process ends
// in, usable from a signal handler.
#pragma once

#include <cstddef>

// Writes `size` bytes to `fd` whole: retried after a signal, waiting for
// room where the output is non-blocking. A closed or broken output ends
// it quietly. Safe in a signal handler.
void WriteAll(int fd, const char* data, size_t size);
