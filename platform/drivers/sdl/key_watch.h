// A key typed in the terminal while the window waits: a thread of its own
// watches standard input and wakes the window's wait with an SDL event;
// the byte itself is read by the wait, on the main thread, through the
// terminal layer's input stream like every other read.
#pragma once

#include <SDL.h>

#include <thread>

#include "platform/drivers/sdl/sdl_library.h"

class TerminalKeyWatch {
 public:
  // Starts the thread, with the terminal's signals blocked in it; it
  // watches nothing until Arm. Without a pipe to steer it, it never starts
  // and Arm does nothing.
  TerminalKeyWatch(const SdlCalls& sdl, Uint32 eventType);
  // Stops the thread and waits for it.
  ~TerminalKeyWatch();
  TerminalKeyWatch(const TerminalKeyWatch&) = delete;
  TerminalKeyWatch& operator=(const TerminalKeyWatch&) = delete;

  // Watches standard input until a byte can be read (or the input has
  // ended), then sends one event of `eventType` and waits to be armed again.
  // Arming an armed watch does nothing.
  void Arm();
  // Called by the wait when the event has come.
  void Fired() { armed_ = false; }

 private:
  void Run();

  const SdlCalls& sdl_;
  Uint32 eventType_;
  int input_;  // standard input's descriptor
  int control_[2] = {-1, -1};
  bool armed_ = false;
  std::thread thread_;
};
