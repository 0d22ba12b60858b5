// Running out of memory ends the program with one line on standard error and status 1, never
// an abort. The program's edges (main, and each call the backend makes into the layer) turn
// std::bad_alloc into this; nothing below them needs to know.
#pragma once

#include <new>

// Writes the message without allocating and ends the process with status 1.
[[noreturn]] void ExitOutOfMemory();

// Runs `call`; running out of memory in it ends the program as above. For the places where
// the toolkit calls in, which an exception must not cross.
template <class F>
void GuardMemory(F&& call) {
  try {
    call();
  } catch (const std::bad_alloc&) {
    ExitOutOfMemory();
  }
}
