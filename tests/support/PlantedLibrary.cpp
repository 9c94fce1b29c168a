// A library planted beside a program under the name of a system library.
// Should it ever be loaded, it leaves a mark file named after its own module
// in the folder that HALVORN_PLANT_MARKS names, and refuses to load, so that
// nothing of it runs.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char folder[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("HALVORN_PLANT_MARKS", folder, MAX_PATH);
  char module[MAX_PATH] = {};
  if (length > 0 && length < MAX_PATH && GetModuleFileNameA(instance, module, MAX_PATH) > 0) {
    const char* name = module;
    for (const char* c = module; *c != '\0'; ++c)
      if (*c == '\\' || *c == '/') name = c + 1;
    char mark[2 * MAX_PATH + 8] = {};
    lstrcpynA(mark, folder, MAX_PATH);
    lstrcatA(mark, "\\");
    lstrcatA(mark, name);
    lstrcatA(mark, ".mark");
    HANDLE file = CreateFileA(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, module, lstrlenA(module), &written, nullptr);
      CloseHandle(file);
    }
  }
  return FALSE;
}
