// Standard input as one stream of bytes, shared by the dialogue and every
// key wait: what one step has read and not used is there for the next.
//
// Every read of standard input goes through ReadInput. The stream reads in
// blocks of up to InputBlock bytes, and holds no more than one block and
// what KeepInput gives it. On a terminal with line editing a read returns
// at most one line, so nothing typed ahead is taken from the terminal
// before its step; on a terminal without it (Keys mode) a read takes one
// byte, so that a key wait takes its key's bytes and leaves what was typed
// after it in the terminal: for the shell, once the program has ended.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

inline constexpr size_t InputBlock = 4096;

// The one input routine: waits until standard input has something and reads
// at most `size` bytes of it. The count read; 0 at the end of input, or
// after an error that ends it. Once it has returned 0 it never reads again.
size_t ReadInput(char* buffer, size_t size);

// The descriptor to wait on for more input beside other events; -1 while
// a stand-in takes standard input's place (its input never has to be
// waited for).
int InputDescriptor();

// What may take standard input's place (a test's script): reads at most
// `size` bytes into `buffer` and returns the count, 0 at its end. All of
// its input is there at once: no read of it waits, and no key read changes
// the terminal's modes for it.
using InputStandIn = size_t (*)(char* buffer, size_t size);

// Puts `source` in standard input's place, or standard input back when it
// is null, with a new stream: nothing read or buffered before is kept, and
// an end of input already met is forgotten.
void SetInputStandIn(InputStandIn source);

// The next byte, without taking it; waits for input when none is buffered.
// -1 at the end of input.
int PeekInput();

// Takes the byte that PeekInput returned.
void TakeInput();

// Whether a byte is buffered, so that PeekInput will not wait.
bool InputBuffered();

// Adds `bytes` that were read through ReadInput directly (a terminal's
// answers and what was typed among them) at the back of the stream, as if
// the stream had read them itself.
void KeepInput(std::string_view bytes);

// The next byte as a key: a buffered one first, else one read with the
// terminal in Keys mode for this read only. -1 at the end of input.
int ReadKeyByte();

// How long an ESC waits for the rest of its sequence before it counts as
// the Escape key.
inline constexpr int EscapeWaitMs = 50;

// The next key, a code of keys.h: decoded from what is buffered, else from
// one read with the terminal in Keys mode, waiting for it. An ESC waits up
// to EscapeWaitMs for the rest of its sequence. KeyNone when what came was
// no key (a terminal's answer, a key without a code) and nothing further is
// buffered, so that a caller watching other things too can go back to them;
// -1 at the end of input.
int ReadKeyCode();

// Adds to `keys` every key in what is buffered, in order, reading nothing
// new but the rest of a sequence that has begun: the keys that came in one
// batch with the last one (a key held down, keys typed faster than read).
// With a batch end set (SetKeyBatch), on a terminal, where a read takes a
// byte, also the keys typed there already (readable without waiting), up to
// and including the first key for which the end is true, at most
// InputBlock of them.
void ReadBufferedKeys(std::vector<int>& keys);

// Which keys a batch takes from a terminal beyond what is buffered: none
// (nullptr, the start), so that a wait for one key takes that key alone;
// or those already typed, up to and including the first for which `end` is
// true (the keys that end exploring), so that nothing typed after it is
// taken.
void SetKeyBatch(bool (*end)(int key));

// What a wait takes from the input once it can be read (ReadKeyCode):
// keys, added to `keys` with every other key already buffered (one batch);
// nothing that is a key (a terminal's answer); or the end of input.
enum class TerminalInput { Keys, NoKey, Ended };
TerminalInput ReadTerminalKeys(std::vector<int>& keys);
