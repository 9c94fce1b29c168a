// A program that imports mpr.dll statically, as setup.exe once did: beside a
// planted mpr.dll, it shows that the planted library test would see such an
// import.
#include <windows.h>
#include <winnetwk.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return static_cast<int>(WNetCancelConnection2A("halvorn-no-such-connection", 0, FALSE));
}
