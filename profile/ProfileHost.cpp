// Host build of CProfile's file access: reading with the C library. Writes
// need the system's INI writer and are not supported here.
#include "profile/Profile.h"

#include <cstdio>
#include <string>

DWORD CProfile::LoadFile(const char* path, CSectionList& list) {
  if (path == nullptr || *path == '\0') return ERROR_INVALID_PARAMETER;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return ERROR_FILE_NOT_FOUND;
  std::string data;
  char chunk[4096];
  size_t read = 0;
  while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, read);
  std::fclose(file);
  return LoadText(data.data(), data.size(), list);
}

std::string CProfile::FullPath(const char* path) { return path; }

DWORD CProfile::SetData(const char*, const char*, const char*) { return ERROR_NOT_SUPPORTED; }

DWORD CProfile::ClearSectionInFile(const char*) { return ERROR_NOT_SUPPORTED; }
