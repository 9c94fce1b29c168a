// A helper library that faults on purpose, for the tests of the fault guard
// and of the helper-library wrappers.
#include <windows.h>

#include <cstring>

namespace {

volatile int g_zero = 0;

int Fault(const char* kind) {
  if (kind == nullptr) return 1;
  if (std::strcmp(kind, "AV") == 0) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  } else if (std::strcmp(kind, "DIV") == 0) {
    return 100 / g_zero;
  } else if (std::strcmp(kind, "ILL") == 0) {
    __asm__ volatile("ud2");
  }
  return 1;
}

}  // namespace

extern "C" {

__declspec(dllexport) int WINAPI FaultNow(const char* kind) { return Fault(kind); }

// Same signature as the installer library's MyInstall: the item key names the fault.
__declspec(dllexport) int WINAPI MyInstall(HWND, const char*, const char* itemKey, int) { return Fault(itemKey); }

__declspec(dllexport) int WINAPI Preinstall(const char* commandLine, HWND) { return Fault(commandLine); }

}
