/*
 * Builds a list of COPY_RECORD entries, added one by one or read from subkeys of a registry copy
 * list, and copies them in order with CopyFileOver. Records marked for recording go through the
 * member CHistoryWriter, which keeps history entries back in batches. CopyItem writes them out on
 * a failure and CopyAll when it is done, so the history covers what was copied before anyone else
 * reads it.
 */
#include "fileops/CopyFile.h"

#include "app/Log.h"
#include "profile/Win32Holders.h"
#include "fileops/FileEngine.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"

#include <cstring>

namespace {

// 259 characters plus the terminator fill a MAX_PATH buffer.
constexpr size_t kMaxPath = MAX_PATH - 1;
// Room for a long Description value, larger than the plain string buffers.
constexpr DWORD kDescriptionArea = 16 * 1024;

// Cut without splitting a double-byte character, as every field of the program is.
std::string Cut(const char* text, size_t max) {
  std::string cut(text != nullptr ? text : "");
  // Only a text longer than max is cut, by the length mbcs::CutLength allows.
  if (cut.size() > max) cut.resize(mbcs::CutLength(cut.data(), cut.size(), max));
  return cut;
}

}  // namespace

bool CCopyFile::Add(const char* source, const char* target, const char* description, bool record) {
  // A null description is stored as empty; a null source or target adds nothing.
  if (source == nullptr || target == nullptr) return false;
  COPY_RECORD copy;
  copy.source = Cut(source, kMaxPath);
  copy.target = Cut(target, kMaxPath);
  copy.description = Cut(description, kMaxPath);
  copy.record = record;
  m_records.push_back(std::move(copy));
  return true;
}

bool CCopyFile::AddDirectory(const char* sourceDirectory, const char* targetDirectory, const char* description,
                             bool withSubdirectories, bool record) {
  if (sourceDirectory == nullptr || targetDirectory == nullptr) return false;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((std::string(sourceDirectory) + "\\*.*").c_str(), &entry);
  // A directory that cannot be searched adds nothing and gives false.
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string from = std::string(sourceDirectory) + "\\" + name;
    const std::string to = std::string(targetDirectory) + "\\" + name;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // A subdirectory's own failure is not passed up.
      if (withSubdirectories) AddDirectory(from.c_str(), to.c_str(), description, true, record);
    } else {
      Add(from.c_str(), to.c_str(), description, record);
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return true;
}

bool CCopyFile::LoadList(const char* key) {
  if (key == nullptr || *key == '\0') return false;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  UniqueRegKey list(opened);
  // The list key is kept only once it has opened.
  m_key = key;
  char name[256];
  for (DWORD index = 0;; ++index) {
    // Reset on each pass: the call writes the name's length back into it.
    DWORD length = sizeof name;
    if (RegEnumKeyExA(list.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::string entry = std::string(key) + "\\" + name;
    char source[CRegistry::kMaxString] = {};
    char target[CRegistry::kMaxString] = {};
    std::string description(kDescriptionArea, '\0');
    DWORD subdirectories = 0;
    DWORD record = 0;
    // Missing values count as empty or 0.
    CRegistry::GetValue(entry.c_str(), "Src", source, HKEY_LOCAL_MACHINE);
    CRegistry::GetValue(entry.c_str(), "Dest", target, HKEY_LOCAL_MACHINE);
    CRegistry::GetValue(entry.c_str(), "Description", &description[0], HKEY_LOCAL_MACHINE, kDescriptionArea);
    CRegistry::GetValue(entry.c_str(), "CopySubDir", &subdirectories, HKEY_LOCAL_MACHINE);
    CRegistry::GetValue(entry.c_str(), "Delete", &record, HKEY_LOCAL_MACHINE);
    // Shrinks the 16 KB area to the text before its first null.
    description.resize(std::strlen(description.c_str()));
    const DWORD attributes = GetFileAttributesA(source);
    if (source[0] == '\0' || attributes == INVALID_FILE_ATTRIBUTES) continue;  // nothing to copy
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      AddDirectory(source, target, description.c_str(), subdirectories != 0, record != 0);
    else
      Add(source, target, description.c_str(), record != 0);
  }
  return true;
}

bool CCopyFile::CopyItem(size_t index) {
  if (index >= m_records.size()) return false;
  const COPY_RECORD& copy = m_records[index];
  // Without recording, or with no history key, the copy leaves no history entry.
  if (!copy.record || m_historyKey.empty()) return CopyFileOver(copy.source.c_str(), copy.target.c_str());
  if (CopyFileOver(copy.source.c_str(), copy.target.c_str(), m_history)) return true;
  // A failure may end the run: what was copied before it is in the history.
  m_history.Flush();
  return false;
}

bool CCopyFile::CopyAll(const char* key) {
  if (!LoadList(key)) {
    if (m_log != nullptr) m_log->Write("Copy file Initial fail!!");
    return false;
  }
  // Each record is tried whatever the results before it.
  for (size_t index = 0; index < m_records.size(); ++index) CopyItem(index);
  FlushHistory();
  return true;
}

bool CCopyFile::DeleteItem(size_t index) {
  if (index >= m_records.size()) return false;
  // The target is deleted now or, when it cannot be, at the next restart.
  return DeleteFileNowOrAtRestart(m_records[index].target.c_str());
}
