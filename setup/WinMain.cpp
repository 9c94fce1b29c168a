// Entry point of setup.exe.
#include "setup/InstallerApp.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  try {
    CInstallerApp app;
    return app.Run(instance, commandLine);
  } catch (...) {
    // The application logs what it can; an honest failure code in any case.
    return 1;
  }
}
