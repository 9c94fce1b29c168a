// Entry point of setup.exe.
#include "app/InstallerApp.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  CInstallerApp app;
  return app.Run(instance, commandLine);
}
