/*
 * Tells why a directory must not be deleted. The path is made full and stripped of trailing
 * slashes, drive and share roots are caught by their shape, and anything else is compared without
 * case against a list of system, temporary, program-files, profile and shell folders, each paired
 * with its reason. The list is built once, on the first call that gets that far, and only exact
 * matches count, so a folder below one of them gets an empty reason.
 */
#include "app/ProtectedFolders.h"

#include "profile/Mbcs.h"

#include <windows.h>

#include <vector>

namespace {

// A path in the form the protection rules compare: full, without a trailing
// backslash except at a drive root.
std::string ComparablePath(const std::string& path) {
  char full[MAX_PATH * 2];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // A failed or too long GetFullPathNameA result keeps the path as given. Trailing slashes are
  // removed down to three characters, so "C:\Data\" becomes "C:\Data" while "C:\" stays a root.
  std::string text = length > 0 && length < sizeof full ? std::string(full) : path;
  while (text.size() > 3 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  return text;
}

struct ProtectedFolder {
  std::string path;
  const char* rule;
};

void AddFolder(std::vector<ProtectedFolder>& folders, const std::string& path, const char* rule) {
  // An empty path, as from a missing environment variable, adds nothing.
  if (!path.empty()) folders.push_back({ComparablePath(path), rule});
}

std::string EnvironmentPath(const char* name) {
  char value[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  // A length at or above the buffer size is the size needed, not a copy, so such a value counts as
  // missing.
  return length > 0 && length < sizeof value ? std::string(value) : std::string();
}

// The folders of the system and of its users, as this system names them.
std::vector<ProtectedFolder> FindProtectedFolders() {
  std::vector<ProtectedFolder> folders;
  char path[MAX_PATH * 2];
  if (GetWindowsDirectoryA(path, MAX_PATH) > 0) AddFolder(folders, path, "the Windows directory");
  if (GetSystemDirectoryA(path, MAX_PATH) > 0) AddFolder(folders, path, "the system directory");
  // Not there before Windows XP: looked up, not imported.
  using Wow64Directory = UINT(WINAPI*)(LPSTR, UINT);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const auto wow64 = kernel != nullptr ? reinterpret_cast<Wow64Directory>(reinterpret_cast<void*>(
                                             GetProcAddress(kernel, "GetSystemWow64DirectoryA")))
                                       : nullptr;
  if (wow64 != nullptr && wow64(path, MAX_PATH) > 0) AddFolder(folders, path, "the system directory");
  if (GetTempPathA(MAX_PATH, path) > 0) AddFolder(folders, path, "the temporary directory");
  for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "CommonProgramFiles",
                           "CommonProgramFiles(x86)", "CommonProgramW6432"})
    AddFolder(folders, EnvironmentPath(name), "a program-files directory");
  for (const char* name : {"USERPROFILE", "ALLUSERSPROFILE", "PUBLIC", "ProgramData", "APPDATA", "LOCALAPPDATA"})
    AddFolder(folders, EnvironmentPath(name), "a user's profile folder");
  // The parent of the user's profile: "C:\Users\me" adds "C:\Users".
  const std::string profile = EnvironmentPath("USERPROFILE");
  const size_t slash = profile.find_last_of('\\');
  if (slash != std::string::npos) AddFolder(folders, profile.substr(0, slash), "the folder of the users' profiles");

  // The shell's known folders, through SHGetFolderPathA of the system's shell32.
  char system[MAX_PATH];
  // The 16 characters held back leave room for "\shell32.dll" and its terminator.
  const UINT length = GetSystemDirectoryA(system, MAX_PATH - 16);
  if (length == 0 || length >= MAX_PATH - 16) return folders;
  lstrcatA(system, "\\shell32.dll");
  HMODULE shell = LoadLibraryA(system);
  if (shell == nullptr) return folders;
  using FolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
  const auto folderPath =
      reinterpret_cast<FolderPath>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathA")));
  if (folderPath != nullptr) {
    // Desktop, documents, pictures, music, videos, start menu, application
    // data, program files, fonts, templates: mine and everybody's.
    const int known[] = {0x0000, 0x0002, 0x0005, 0x0006, 0x0007, 0x0008, 0x000b, 0x000d, 0x000e, 0x0010,
                         0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001a, 0x001c, 0x001f, 0x0020,
                         0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002a,
                         0x002b, 0x002c, 0x002d, 0x002e, 0x002f, 0x0030, 0x0035, 0x0036, 0x0037};
    constexpr DWORD kDontVerify = 0x4000;  // CSIDL_FLAG_DONT_VERIFY
    for (int folder : known) {
      // Cleared first so that a call which fails without writing leaves no earlier folder behind.
      path[0] = '\0';
      if (SUCCEEDED(folderPath(nullptr, folder | kDontVerify, nullptr, 0, path)) && path[0] != '\0')
        AddFolder(folders, path, "a known folder of the shell");
    }
  }
  // The paths were already copied into the list, so the library can be freed.
  FreeLibrary(shell);
  return folders;
}

}  // namespace

std::string ProtectedDirectoryReason(const char* path) {
  if (path == nullptr || *path == '\0') return "an empty path";
  const std::string target = ComparablePath(path);
  // "C:" and "C:\" are drive roots; anything longer goes on to the checks below.
  if (target.size() <= 3 && target.size() >= 2 && target[1] == ':') return "a drive root";
  if (target.size() > 2 && target[0] == '\\' && target[1] == '\\') {
    // \\server\share with nothing below it.
    const size_t server = target.find('\\', 2);
    // "\\srv\share" and "\\srv" have no backslash after the share name and are roots;
    // "\\srv\share\dir" is not.
    if (server == std::string::npos || target.find('\\', server + 1) == std::string::npos) return "a network share root";
  }
  // They do not move during a run: looked up once, not for every folder.
  static const std::vector<ProtectedFolder> folders = FindProtectedFolders();
  // The first folder matching the whole path gives the reason; a path listed under two rules
  // reports the earlier one.
  for (const ProtectedFolder& folder : folders) {
    if (mbcs::EqualNoCase(folder.path.c_str(), target.c_str())) return folder.rule;
  }
  return std::string();
}

