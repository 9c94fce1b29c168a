// Entry point of setup.exe.
#include "app/Log.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  CLog log;
  log.Write("Parameter : %s", commandLine != nullptr ? commandLine : "");
  log.Write("The installation environment is not yet available: the run ends here.");
  return 0;
}
