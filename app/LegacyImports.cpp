// Keeps setup.exe loadable on Windows 2000.
//
// The thread library of the toolchain imports a few kernel functions that
// Windows 2000 lacks. Their import slots are defined here instead, pointing
// at functions that look the real ones up at run time and fall back to what
// older systems offer. Linked as an object of setup.exe so that these
// definitions win over the import library.
#include <windows.h>

namespace {

template <typename Function>
Function Lookup(const char* name) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  return kernel != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                           : nullptr;
}

ULONGLONG WINAPI TickCount64() {
  using Function = ULONGLONG(WINAPI*)();
  static const Function real = Lookup<Function>("GetTickCount64");
  if (real != nullptr) return real();
  // Older systems: extend the 32-bit count across its wrap-around.
  static volatile LONG lastLow = 0;
  static volatile LONG wraps = 0;
  const DWORD now = GetTickCount();
  const DWORD before = static_cast<DWORD>(InterlockedExchange(&lastLow, static_cast<LONG>(now)));
  if (now < before) InterlockedIncrement(&wraps);
  return (static_cast<ULONGLONG>(static_cast<DWORD>(wraps)) << 32) | now;
}

PVOID WINAPI AddVectoredHandler(ULONG first, PVECTORED_EXCEPTION_HANDLER handler) {
  using Function = PVOID(WINAPI*)(ULONG, PVECTORED_EXCEPTION_HANDLER);
  static const Function real = Lookup<Function>("AddVectoredExceptionHandler");
  return real != nullptr ? real(first, handler) : nullptr;
}

ULONG WINAPI RemoveVectoredHandler(PVOID handle) {
  using Function = ULONG(WINAPI*)(PVOID);
  static const Function real = Lookup<Function>("RemoveVectoredExceptionHandler");
  return real != nullptr && handle != nullptr ? real(handle) : 0;
}

}  // namespace

extern "C" {
void* LegacyGetTickCount64 __asm__("__imp__GetTickCount64@0") = reinterpret_cast<void*>(&TickCount64);
void* LegacyAddVectoredExceptionHandler __asm__("__imp__AddVectoredExceptionHandler@8") =
    reinterpret_cast<void*>(&AddVectoredHandler);
void* LegacyRemoveVectoredExceptionHandler __asm__("__imp__RemoveVectoredExceptionHandler@4") =
    reinterpret_cast<void*>(&RemoveVectoredHandler);
}
