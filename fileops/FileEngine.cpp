#include "fileops/FileEngine.h"

#include "fileops/InstallHistory.h"

#include "app/Log.h"
#include "app/SystemUtil.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Creates directory (with its trailing backslash) and, when its parent is
// missing too, the parent first, never the part up to `first` (the drive).
// Tried from the deepest end: a directory that is there costs one call, not
// one per level.
bool MakeDirectory(const std::string& directory, size_t first, CHistoryWriter* history) {
  if (CreateDirectoryA(directory.c_str(), nullptr)) {
    if (history != nullptr) history->Add(directory.c_str(), HISTORY_DIR);
    return true;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return true;
  const size_t slash = directory.rfind('\\', directory.size() - 2);
  if (error != ERROR_PATH_NOT_FOUND || slash == std::string::npos || slash <= first) {
    SetLastError(error);
    return false;
  }
  if (!MakeDirectory(directory.substr(0, slash + 1), first, history)) return false;
  if (CreateDirectoryA(directory.c_str(), nullptr)) {
    if (history != nullptr) history->Add(directory.c_str(), HISTORY_DIR);
    return true;
  }
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

bool CreateChain(const char* path, CHistoryWriter* history) {
  if (path == nullptr || *path == '\0') return false;
  std::string text(path);
  if (text.back() != '\\') text += '\\';
  const size_t first = text.find('\\');
  // A path of one part (a drive, a bare name) has nothing to create.
  if (text.find('\\', first + 1) != std::string::npos && !MakeDirectory(text, first, history))
    return false;  // the last error says why
  // Something of that name was there: it must be a directory, not a file.
  const DWORD attributes = GetFileAttributesA(text.substr(0, text.size() - 1).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  return true;
}

}  // namespace

bool CreateDirectoryChain(const char* path, const char* historyKey) {
  if (historyKey == nullptr) return CreateChain(path, nullptr);
  CHistoryWriter history(historyKey);
  return CreateChain(path, &history);
}

namespace {

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Removes a link itself, whatever it points to. Not every system reports a
// directory link as a directory: the other way is tried as well.
bool RemoveLink(const std::string& path, DWORD attributes) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return RemoveDirectoryA(path.c_str()) || DeleteFileA(path.c_str());
  return DeleteFileA(path.c_str()) || RemoveDirectoryA(path.c_str());
}

void DeleteContents(const std::string& directory) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((directory + "\\*.*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = directory + "\\" + name;
    if (IsLink(entry.dwFileAttributes)) {
      // A link to elsewhere: only the link goes.
      if (!RemoveLink(path, entry.dwFileAttributes)) DebugTrace("Delete File Fail (%s) \n", path.c_str());
    } else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_DIRECTORY);
      if (!RemoveDirectoryA(path.c_str())) {
        DeleteContents(path);
        RemoveDirectoryA(path.c_str());
      }
    } else if (!DeleteFileNowOrAtRestart(path.c_str())) {
      DebugTrace("Delete File Fail (%s) \n", path.c_str());
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

}  // namespace

bool DeleteFileAtRestart(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  char directory[MAX_PATH];
  char temporary[MAX_PATH];
  const char* name = std::strrchr(path, '\\');
  name = name != nullptr ? name + 1 : path;
  if (GetTempPathA(MAX_PATH, directory) == 0 || GetTempFileNameA(directory, name, 0, temporary) == 0) return false;
  if (!MoveFileExA(path, temporary, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary);
    return false;
  }
  if (!MoveFileExA(temporary, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return false;
  DebugTrace("[%s] , [%s]  file will be deleted after reboot!!", path, temporary);
  return true;
}

bool DeleteFileNowOrAtRestart(const char* path) {
  if (path == nullptr) return false;
  std::string file(path);
  TrimChars(file, " \"");
  if (file.empty()) return false;
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileA(file.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return true;
  if (DeleteFileAtRestart(file.c_str())) return true;
  DebugTrace("Delete %s fail!!", file.c_str());
  return false;
}

bool DeleteDirectory(const char* path, bool withContents, CLog* log) {
  if (path == nullptr || *path == '\0') return false;
  std::string directory(path);
  while (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  const std::string reason = ProtectedDirectoryReason(directory.c_str());
  if (!reason.empty()) {
    if (log != nullptr) log->Write("Delete directory refused : %s is %s", directory.c_str(), reason.c_str());
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  const DWORD attributes = GetFileAttributesA(directory.c_str());
  bool removed = false;
  if (IsLink(attributes)) {
    removed = RemoveLink(directory, attributes);
  } else {
    if (withContents) DeleteContents(directory);
    SetFileAttributesA(directory.c_str(), FILE_ATTRIBUTE_DIRECTORY);
    removed = RemoveDirectoryA(directory.c_str()) != FALSE;
  }
  if (!removed || !withContents) return removed;
  // Parents left empty go too, up to a non-empty one; never a root or a
  // folder of the system or its users.
  const std::string parent = DirectoryOf(directory);
  if (!parent.empty()) RemoveDirectoryChain(parent.c_str());
  return true;
}

namespace {

bool IsWin9x() { return (GetVersion() & 0x80000000) != 0; }

std::string ShortName(const std::string& path) {
  char name[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), name, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(name) : path;
}

}  // namespace

bool ReplaceFileInUse(const char* source, const char* target) {
  if (source == nullptr || target == nullptr || *source == '\0' || *target == '\0') return false;
  const std::string name = NameOf(target);
  char tempDirectory[MAX_PATH];
  char aside[MAX_PATH];
  // 1. The target moved aside (a running program can be renamed), the new
  //    file in its place, the old one deleted at the next restart.
  if (GetTempPathA(MAX_PATH, tempDirectory) > 0 && GetTempFileNameA(tempDirectory, name.substr(0, 3).c_str(), 0, aside) != 0) {
    if (MoveFileExA(target, aside, MOVEFILE_REPLACE_EXISTING)) {
      if (CopyFileA(source, target, FALSE)) {
        MoveFileExA(aside, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return true;
      }
      MoveFileExA(aside, target, MOVEFILE_REPLACE_EXISTING);
    } else {
      DeleteFileA(aside);
    }
  }
  // 2. A target that cannot be moved either (held open without sharing): the
  //    new file waits beside it and takes its place at the next restart.
  const std::string directory = DirectoryOf(target);
  char waiting[MAX_PATH];
  if (GetTempFileNameA(directory.empty() ? "." : directory.c_str(), name.substr(0, 3).c_str(), 0, waiting) == 0)
    return false;
  if (!CopyFileA(source, waiting, FALSE)) {
    DeleteFileA(waiting);
    return false;
  }
  if (IsWin9x()) {
    // The system's start reads "wininit.ini": target = new file, short names.
    if (WritePrivateProfileStringA("rename", ShortName(target).c_str(), ShortName(waiting).c_str(), "wininit.ini"))
      return true;
  } else if (MoveFileExA(waiting, target, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
    DebugTrace("[%s] will replace [%s] after reboot", waiting, target);
    return true;
  }
  DeleteFileA(waiting);
  return false;
}

namespace {

bool CopyOver(const char* source, const char* target, CHistoryWriter* history) {
  if (source == nullptr || target == nullptr || *source == '\0' || *target == '\0') return false;
  if (mbcs::EqualNoCase(source, target)) {
    DebugTrace("Src and Dest file are identical so it was not copied!!!");
    return true;
  }
  if (!CopyFileA(source, target, FALSE)) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
    if (error == ERROR_PATH_NOT_FOUND && !CreateChain(DirectoryOf(target).c_str(), history)) return false;
    if (!CopyFileA(source, target, FALSE) && !ReplaceFileInUse(source, target)) return false;
  }
  if (history != nullptr) history->Add(target, HISTORY_FILE);
  // Setting the attributes costs many times what reading them does, and the
  // copy of an ordinary file has nothing to take away but the archive bit.
  const DWORD attributes = GetFileAttributesA(target);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL)) != 0)
    SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
  return true;
}

}  // namespace

bool CopyFileOver(const char* source, const char* target, const char* historyKey) {
  if (historyKey == nullptr) return CopyOver(source, target, nullptr);
  CHistoryWriter history(historyKey);
  return CopyOver(source, target, &history);
}

bool CopyFileOver(const char* source, const char* target, CHistoryWriter& history) {
  return CopyOver(source, target, &history);
}

namespace {

bool CopyTree(const char* source, const char* target, bool withSubdirectories, CHistoryWriter* history) {
  if (source == nullptr || target == nullptr || *source == '\0' || *target == '\0') return false;
  if (!CreateChain(target, history)) return false;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((std::string(source) + "\\*.*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool copied = true;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string from = std::string(source) + "\\" + name;
    const std::string to = std::string(target) + "\\" + name;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if (withSubdirectories) copied = CopyTree(from.c_str(), to.c_str(), true, history) && copied;
    } else {
      copied = CopyOver(from.c_str(), to.c_str(), history) && copied;
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return copied;
}

}  // namespace

bool CopyDirectory(const char* source, const char* target, bool withSubdirectories, const char* historyKey) {
  if (historyKey == nullptr) return CopyTree(source, target, withSubdirectories, nullptr);
  // One writer for the whole tree; whatever ends the copy, its destructor
  // writes what waits.
  CHistoryWriter history(historyKey);
  return CopyTree(source, target, withSubdirectories, &history);
}

bool DeleteFileAndEmptiedFolders(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  if (!DeleteFileNowOrAtRestart(path)) return false;
  const std::string parent = DirectoryOf(path);
  if (!parent.empty()) RemoveDirectoryChain(parent.c_str());
  return true;
}

bool CleanUp(const char* installingHistoryKey, CLog* log) {
  if (installingHistoryKey == nullptr || *installingHistoryKey == '\0') return false;
  CInstallHistory(log).Uninstall(installingHistoryKey, false);
  CRegistry::DeleteKey(installingHistoryKey, false, HKEY_LOCAL_MACHINE);
  return true;
}
