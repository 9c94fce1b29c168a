// Runs code that we do not own (the family's helper libraries) so that a
// processor fault inside it (access violation, division by zero, illegal
// instruction, ...) returns to the caller instead of ending the program.
//
// The guard pushes an exception-registration record of its own on the
// thread's handler chain for exactly the guarded call. Its handler sends the
// faulting thread to a landing function that jumps back to the point taken
// before the call; the chain is restored on both paths. It works on any
// thread, and guards may nest.
//
// Keep objects with destructors out of the guarded call's own frame: the jump
// back skips them.
#pragma once

#include <windows.h>

// Calls function(argument). True when it returned normally, false when a
// processor fault ended it; *faultCode then holds the exception code.
bool CallGuarded(void (*function)(void*), void* argument, DWORD* faultCode = nullptr);

// Calls a callable object under the guard.
template <typename Callable>
bool CallGuarded(Callable& callable, DWORD* faultCode = nullptr) {
  return CallGuarded([](void* object) { (*static_cast<Callable*>(object))(); }, &callable, faultCode);
}
