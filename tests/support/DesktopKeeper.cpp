// Keeps Wine's desktop up for a whole test run or demo: Wine ends its
// desktop process a moment after the last program with a window has ended,
// and a program that creates its first window just then is refused it
// (error 1400). One hidden window that lives as long as the run avoids that
// race between one test program and the next.
//
//   desktop_keeper "<ready file>"   writes the file once its window exists
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "HalvornDesktopKeeper";
  if (RegisterClassA(&windowClass) == 0) return 1;
  if (CreateWindowA(windowClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr) ==
      nullptr)
    return 1;
  std::string ready = commandLine != nullptr ? commandLine : "";
  if (!ready.empty() && ready.front() == '"') ready = ready.substr(1, ready.find('"', 1) - 1);
  if (!ready.empty()) {
    HANDLE file = CreateFileA(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
