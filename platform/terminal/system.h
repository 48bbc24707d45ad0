// Inside the terminal layer: what it needs of the system beneath, the one
// part that a port (a browser, another system) writes anew. The POSIX
// forms are io_posix.cpp and terminal_posix.cpp.
#pragma once

#include <cstddef>

inline constexpr int StandardOutput = 1;
inline constexpr int StandardError = 2;

// Writes `size` bytes to standard output or standard error (`fd`) whole:
// retried after a signal, waiting for room where the output is
// non-blocking. A closed or broken output ends it quietly. Safe in a
// signal handler.
void WriteAll(int fd, const char* data, size_t size);

// Reads at most `size` bytes of standard input, waiting until there are
// some, also where the input is non-blocking. The count; 0 at the end of
// input or after an error that ends it.
size_t ReadStandardInput(char* buffer, size_t size);

// True while standard input is a terminal without line editing (Keys mode,
// or a terminal found so): a read there takes one byte, so that what a
// step does not ask for stays in the terminal for the next step or, once
// the program has ended, for the shell.
bool ReadsOneByteAtATime();

// True when standard input has something to read (or has ended) within
// `timeoutMs`.
bool StandardInputReady(int timeoutMs);

// The descriptor of standard input, for poll(); -1 where there is none.
int StandardInputDescriptor();
