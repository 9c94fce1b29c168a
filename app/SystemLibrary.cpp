#include "app/SystemLibrary.h"

#include <cstring>

HMODULE LoadSystemLibrary(const char* name) {
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || name == nullptr || length + 1 + std::strlen(name) >= MAX_PATH) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::strcat(path, "\\");
  std::strcat(path, name);
  // With a full path the library's own imports are looked for beside it,
  // in the system directory, not beside the program.
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

CSystemLibrary::CSystemLibrary(const char* name) {
  m_module = LoadSystemLibrary(name);
  if (m_module == nullptr) {
    m_loadError = GetLastError();
    if (m_loadError == ERROR_SUCCESS) m_loadError = ERROR_MOD_NOT_FOUND;
  }
}

FARPROC CSystemLibrary::Find(const char* function) const {
  return m_module != nullptr ? GetProcAddress(m_module, function) : nullptr;
}
