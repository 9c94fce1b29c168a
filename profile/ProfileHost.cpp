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
  // Read whole in one piece, as on Windows, where the size is known; a file
  // without a size (a pipe) or one that grew is read on in chunks.
  long known = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) known = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) known = -1;
  if (known > static_cast<long>(kMaxFileSize)) {
    std::fclose(file);
    Note(0, "is larger than 64 MB: not read", ERROR_OUTOFMEMORY);
    return ERROR_OUTOFMEMORY;
  }
  if (known > 0) {
    data.resize(static_cast<size_t>(known));
    data.resize(std::fread(&data[0], 1, data.size(), file));
  }
  char chunk[4096];
  size_t read = 0;
  while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (data.size() + read > kMaxFileSize) {
      std::fclose(file);
      Note(0, "is larger than 64 MB: not read", ERROR_OUTOFMEMORY);
      return ERROR_OUTOFMEMORY;
    }
    data.append(chunk, read);
  }
  std::fclose(file);
  return LoadText(data.data(), data.size(), list);
}

bool CProfile::WideToAnsi(const char16_t* text, size_t count, std::string& out, bool& lossy) {
  // The host's code page is Latin-1: what lies beyond it becomes '?'.
  out.clear();
  lossy = false;
  for (size_t i = 0; i < count; ++i) {
    if (text[i] < 0x100) {
      out += static_cast<char>(text[i]);
    } else {
      out += '?';
      lossy = true;
      if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < count) ++i;  // one character, two units
    }
  }
  return true;
}

std::string CProfile::FullPath(const char* path) { return path; }

DWORD CProfile::SetData(const char*, const char*, const char*) { return ERROR_NOT_SUPPORTED; }

DWORD CProfile::ClearSectionInFile(const char*) { return ERROR_NOT_SUPPORTED; }
