#include "fileops/FileEngine.h"

#include "fileops/InstallHistory.h"

#include <windows.h>

#include <string>

bool CreateDirectoryChain(const char* path, const char* historyKey) {
  if (path == nullptr || *path == '\0') return false;
  std::string text(path);
  if (text.back() != '\\') text += '\\';
  const size_t first = text.find('\\');
  for (size_t slash = text.find('\\', first + 1); slash != std::string::npos; slash = text.find('\\', slash + 1)) {
    const std::string directory = text.substr(0, slash + 1);
    if (CreateDirectoryA(directory.c_str(), nullptr)) {
      if (historyKey != nullptr) RecordHistory(directory.c_str(), HISTORY_DIR, historyKey);
    } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;  // the last error says why
    }
  }
  // Something of that name was there: it must be a directory, not a file.
  const DWORD attributes = GetFileAttributesA(text.substr(0, text.size() - 1).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  return true;
}
