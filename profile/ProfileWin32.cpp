// File access of CProfile: reading a script file, and writes through the
// system's INI writer.
#include "profile/Profile.h"

#include "profile/Win32Holders.h"

#include <climits>
#include <exception>
#include <string>

DWORD CProfile::LoadFile(const char* path, CSectionList& list) {
  if (path == nullptr || *path == '\0') return ERROR_INVALID_PARAMETER;
  UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return GetLastError();

  DWORD high = 0;
  const DWORD size = GetFileSize(file.get(), &high);
  if (size == INVALID_FILE_SIZE) {
    const DWORD error = GetLastError();
    if (error != NO_ERROR) return error;
  }
  if (high != 0 || size > kMaxFileSize) {
    // No script is anywhere near this: refused before any memory is asked for.
    Note(0, "is larger than 64 MB: not read", ERROR_OUTOFMEMORY);
    return ERROR_OUTOFMEMORY;
  }

  std::string data;
  try {
    data.assign(size, '\0');
  } catch (const std::exception&) {
    Note(0, "is too large for the memory there is", ERROR_OUTOFMEMORY);
    return ERROR_OUTOFMEMORY;
  }
  DWORD done = 0;
  while (done < size) {
    DWORD read = 0;
    if (!ReadFile(file.get(), &data[done], size - done, &read, nullptr)) return GetLastError();
    if (read == 0) break;  // the file shrank under us: take what is there
    done += read;
  }
  data.resize(done);
  return LoadText(data.data(), data.size(), list);
}

bool CProfile::WideToAnsi(const char16_t* text, size_t count, std::string& out, bool& lossy) {
  out.clear();
  lossy = false;
  if (count == 0) return true;
  if (count > static_cast<size_t>(INT_MAX / 2)) return false;
  const auto* wide = reinterpret_cast<const wchar_t*>(text);
  const int length = static_cast<int>(count);
  const int needed = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return false;
  out.resize(static_cast<size_t>(needed));
  BOOL defaulted = FALSE;
  const int written = WideCharToMultiByte(CP_ACP, 0, wide, length, &out[0], needed, nullptr, &defaulted);
  if (written <= 0) return false;
  out.resize(static_cast<size_t>(written));
  lossy = defaulted != FALSE;
  return true;
}

std::string CProfile::FullPath(const char* path) {
  // The INI writer looks for a bare file name in the Windows directory:
  // keep the full path so that writes land in the file that was read.
  char full[MAX_PATH * 2];
  const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return path;
  return full;
}

DWORD CProfile::SetData(const char* section, const char* key, const char* text) {
  if (section == nullptr || *section == '\0' || key == nullptr || text == nullptr) return ERROR_INVALID_PARAMETER;
  // Without a loaded file the system would write to WIN.INI instead.
  if (m_path.empty()) return ERROR_INVALID_PARAMETER;
  if (WritePrivateProfileStringA(section, key, text, m_path.c_str())) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  return error != NO_ERROR ? error : ERROR_WRITE_FAULT;
}

DWORD CProfile::ClearSectionInFile(const char* section) {
  if (m_path.empty()) return ERROR_INVALID_PARAMETER;
  static const char kEmptyList[2] = {'\0', '\0'};
  if (!WritePrivateProfileSectionA(section, kEmptyList, m_path.c_str())) {
    const DWORD error = GetLastError();
    return error != NO_ERROR ? error : ERROR_WRITE_FAULT;
  }
  // The section writer leaves no header for a section that was not there;
  // a key written and removed again leaves the empty section in the file.
  static const char kPlaceholder[] = "placeholder-of-an-empty-section";
  if (!WritePrivateProfileStringA(section, kPlaceholder, "", m_path.c_str()) ||
      !WritePrivateProfileStringA(section, kPlaceholder, nullptr, m_path.c_str())) {
    const DWORD error = GetLastError();
    return error != NO_ERROR ? error : ERROR_WRITE_FAULT;
  }
  return ERROR_SUCCESS;
}
