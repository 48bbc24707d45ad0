#include "platform/terminal/input.h"

#include <string>

#include "platform/terminal/keys.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/system.h"

namespace {

struct Stream {
  std::string buffer;  // bytes read and not yet taken, from `taken` on
  size_t taken = 0;
  bool ended = false;
  InputStandIn standIn = nullptr;
};

Stream stream;
bool (*batchEnd)(int key) = nullptr;  // SetKeyBatch's

// Reads the next block into an empty buffer. False at the end of input.
bool Fill() {
  if (stream.taken < stream.buffer.size()) return true;
  stream.buffer.clear();
  stream.taken = 0;
  char block[InputBlock];
  const size_t n = ReadInput(block, sizeof block);
  stream.buffer.assign(block, n);
  return n > 0;
}

// Adds what comes within `timeoutMs` to the buffer. False when nothing did.
bool FillMore(int timeoutMs) {
  if (stream.ended || (!stream.standIn && !StandardInputReady(timeoutMs))) return false;
  char block[InputBlock];
  const size_t n = ReadInput(block, sizeof block);
  stream.buffer.append(block, n);
  return n > 0;
}

// The next key from the buffer, waiting briefly for the rest of a
// sequence; KeyNone when what is buffered holds no key. Takes its bytes.
int DecodeBuffered() {
  int key = KeyNone;
  while (InputBuffered()) {
    size_t n = DecodeKey(std::string_view(stream.buffer).substr(stream.taken), stream.ended, key);
    if (n == 0 && !FillMore(EscapeWaitMs))
      n = DecodeKey(std::string_view(stream.buffer).substr(stream.taken), true, key);
    stream.taken += n;
    if (key != KeyNone) break;
  }
  return key;
}

}  // namespace

size_t ReadInput(char* buffer, size_t size) {
  if (stream.ended || size == 0) return 0;
  const size_t n = stream.standIn ? stream.standIn(buffer, size)
                                  : ReadStandardInput(buffer, ReadsOneByteAtATime() ? 1 : size);
  // A read of nothing is the end of input, also after a last line without
  // a line end (on a terminal: Ctrl-D typed twice behind some text).
  if (n == 0) stream.ended = true;
  return n;
}

int InputDescriptor() { return stream.standIn ? -1 : StandardInputDescriptor(); }

void SetInputStandIn(InputStandIn source) {
  stream = Stream{};
  stream.standIn = source;
}

int PeekInput() {
  if (!Fill()) return -1;
  return static_cast<unsigned char>(stream.buffer[stream.taken]);
}

void TakeInput() {
  if (stream.taken < stream.buffer.size()) ++stream.taken;
}

bool InputBuffered() { return stream.taken < stream.buffer.size(); }

void KeepInput(std::string_view bytes) {
  stream.buffer.erase(0, stream.taken);
  stream.taken = 0;
  stream.buffer.append(bytes);
}

int ReadKeyByte() {
  if (!InputBuffered() && !stream.standIn) {
    const InputMode before = SetInputMode(InputMode::Keys);
    Fill();
    SetInputMode(before);
  }
  const int c = PeekInput();
  TakeInput();
  return c;
}

int ReadKeyCode() {
  const InputMode before = SetInputMode(InputMode::Keys);
  const int key = InputBuffered() || Fill() ? DecodeBuffered() : -1;
  SetInputMode(before);
  return key;
}

void SetKeyBatch(bool (*end)(int key)) { batchEnd = end; }

void ReadBufferedKeys(std::vector<int>& keys) {
  while (InputBuffered())
    if (const int key = DecodeBuffered(); key != KeyNone) keys.push_back(key);
  if (!batchEnd || stream.standIn || !ReadsOneByteAtATime()) return;
  // A terminal gives a byte a read: the keys typed meanwhile are still in
  // it, taken one by one for as long as there are some, up to a key that
  // ends the batch, and no more than a block's worth.
  for (size_t read = 0; read < InputBlock && !(!keys.empty() && batchEnd(keys.back())); ++read) {
    if (stream.ended || !StandardInputReady(0) || !Fill()) return;
    if (const int key = DecodeBuffered(); key != KeyNone) keys.push_back(key);
  }
}

TerminalInput ReadTerminalKeys(std::vector<int>& keys) {
  const int key = ReadKeyCode();
  if (key < 0) return TerminalInput::Ended;
  if (key == KeyNone) return TerminalInput::NoKey;
  keys.push_back(key);
  ReadBufferedKeys(keys);
  return TerminalInput::Keys;
}
