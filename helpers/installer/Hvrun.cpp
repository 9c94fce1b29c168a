// The installer library of the family (Hvrun.dll): runs an item's command
// and tells whether it succeeded, and creates shortcuts.
//
// MyInstall reads the item record that setup.exe wrote under the item key
// (HKEY_LOCAL_MACHINE): InstCmd/InstParam, UninstCmd/UninstParam,
// ReinstCmd/ReinstParam, Success_Return, WaitFile, WaitRegKey, WaitRegValue,
// WaitRegStrData, WaitRegIntData. The program key's Setup_Type chooses the
// command: 2 and 6 uninstall; 3 to 5 reinstall an installed item (install
// one that is not); 1 installs (reinstalls an installed item that has a
// reinstall command). The command runs, its process is waited for, then at
// most kSettleSeconds for the wait file or registry value to appear. Success
// (1) when the exit code equals Success_Return and what was waited for is
// there; 0 otherwise. An item without a command for the mode is not done (0).
#include "helpers/HelperApi.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"

#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstring>
#include <string>

namespace {

constexpr int kSettleSeconds = 60;
constexpr DWORD kNoIntData = 0xFFFF;

std::string ReadText(const char* key, const char* name) {
  char text[CRegistry::kMaxString] = {};
  return CRegistry::GetValue(key, name, text, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS ? text : "";
}

bool ReadNumber(const char* key, const char* name, DWORD* value) {
  return CRegistry::GetValue(key, name, value, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS;
}

// "HKEY_CURRENT_USER\Software\X" names its root; a bare path is under
// HKEY_LOCAL_MACHINE.
HKEY SplitRoot(const std::string& text, std::string& path) {
  struct Row {
    const char* name;
    HKEY root;
  };
  static const Row rows[] = {{"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                             {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKEY_USERS", HKEY_USERS},
                             {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}};
  const size_t slash = text.find('\\');
  const std::string first = text.substr(0, slash);
  for (const Row& row : rows) {
    if (mbcs::EqualNoCase(first.c_str(), row.name)) {
      path = slash == std::string::npos ? std::string() : text.substr(slash + 1);
      return row.root;
    }
  }
  path = text;
  return HKEY_LOCAL_MACHINE;
}

bool WaitedForIsThere(const std::string& file, const std::string& regKey, const std::string& regValue,
                      const std::string& strData, DWORD intData) {
  if (!file.empty() && GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  if (regKey.empty()) return true;
  std::string path;
  const HKEY root = SplitRoot(regKey, path);
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool there = true;
  if (!regValue.empty()) {
    BYTE data[CRegistry::kMaxString + 1] = {};
    DWORD type = 0;
    DWORD size = CRegistry::kMaxString;
    there = RegQueryValueExA(key, regValue.c_str(), nullptr, &type, data, &size) == ERROR_SUCCESS;
    if (there && !strData.empty())
      there = (type == REG_SZ || type == REG_EXPAND_SZ) &&
              mbcs::EqualNoCase(reinterpret_cast<const char*>(data), strData.c_str());
    if (there && intData != kNoIntData) {
      DWORD number = 0;
      std::memcpy(&number, data, sizeof number);
      there = type == REG_DWORD && number == intData;
    }
  }
  RegCloseKey(key);
  return there;
}

std::string Quoted(const std::string& command) {
  if (!command.empty() && command.front() == '"') return command;
  return "\"" + command + "\"";
}

// Starts the command and waits for it; false when it could not be started.
bool RunAndWait(const std::string& command, const std::string& parameters, DWORD* exitCode) {
  std::string file = command;
  if (!file.empty() && file.front() == '"') file = file.substr(1, file.find('"', 1) - 1);
  // A path is taken from the current directory (the medium's), a bare
  // program name from the search path.
  char full[MAX_PATH * 2] = {};
  char* namePart = nullptr;
  if (GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (GetFullPathNameA(file.c_str(), sizeof full, full, &namePart) == 0) return false;
  } else if (SearchPathA(nullptr, file.c_str(), ".exe", sizeof full, full, &namePart) == 0) {
    return false;
  }
  std::string directory(full);
  directory = directory.substr(0, directory.find_last_of('\\'));

  HANDLE process = nullptr;
  std::string line = Quoted(full) + (parameters.empty() ? "" : " " + parameters);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(), &startup, &info)) {
    CloseHandle(info.hThread);
    process = info.hProcess;
  } else {
    // Not a program of its own (a document, a script): open it.
    SHELLEXECUTEINFOA execute = {};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    execute.lpFile = full;
    execute.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    execute.lpDirectory = directory.c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&execute) || execute.hProcess == nullptr) return false;
    process = execute.hProcess;
  }
  WaitForSingleObject(process, INFINITE);
  GetExitCodeProcess(process, exitCode);
  CloseHandle(process);
  return true;
}

}  // namespace

extern "C" {

__declspec(dllexport) int WINAPI MyInstall(HWND, const char* programKey, const char* itemKey, int installedFlag) {
  if (programKey == nullptr || itemKey == nullptr || *itemKey == '\0') return 0;
  DWORD setupType = 1;
  ReadNumber(programKey, "Setup_Type", &setupType);

  std::string command;
  std::string parameters;
  const std::string reinstall = ReadText(itemKey, "ReinstCmd");
  if (setupType == 2 || setupType == 6) {
    command = ReadText(itemKey, "UninstCmd");
    parameters = ReadText(itemKey, "UninstParam");
  } else if (installedFlag != 0 && !reinstall.empty()) {
    command = reinstall;
    parameters = ReadText(itemKey, "ReinstParam");
  } else {
    command = ReadText(itemKey, "InstCmd");
    parameters = ReadText(itemKey, "InstParam");
  }
  if (command.empty()) return 0;

  DWORD exitCode = 0;
  if (!RunAndWait(command, parameters, &exitCode)) return 0;
  DWORD expected = 0;
  ReadNumber(itemKey, "Success_Return", &expected);
  if (exitCode != expected) return 0;

  // An uninstall removes what an install waits for: nothing to wait for then.
  if (setupType == 2 || setupType == 6) return 1;
  DWORD intData = kNoIntData;
  ReadNumber(itemKey, "WaitRegIntData", &intData);
  const std::string file = ReadText(itemKey, "WaitFile");
  const std::string regKey = ReadText(itemKey, "WaitRegKey");
  const std::string regValue = ReadText(itemKey, "WaitRegValue");
  const std::string strData = ReadText(itemKey, "WaitRegStrData");
  for (int waited = 0; waited <= kSettleSeconds * 4; ++waited) {
    if (WaitedForIsThere(file, regKey, regValue, strData, intData)) return 1;
    Sleep(250);
  }
  return 0;
}

// Creates the shortcut of a shortcut record (Name, Target, Start_in,
// Argument, Icon_File, Icon_Index, Icon_Description, Folder_Name, Group: 1
// on the desktop, else in the programs menu under Folder_Name). Nonzero when
// the link file was written; its path then goes into the record as
// Shortcut_Path, for the caller's history.
__declspec(dllexport) int WINAPI MyCreateShortCut(HWND, const char*, const char* shortcutKey) {
  if (shortcutKey == nullptr || *shortcutKey == '\0') return 0;
  const std::string name = ReadText(shortcutKey, "Name");
  const std::string target = ReadText(shortcutKey, "Target");
  if (name.empty() || target.empty()) return 0;
  DWORD group = 0;
  ReadNumber(shortcutKey, "Group", &group);

  char folder[MAX_PATH] = {};
  const int where = group == 1 ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_COMMON_PROGRAMS;
  if (!SHGetSpecialFolderPathA(nullptr, folder, where, TRUE)) return 0;
  std::string directory(folder);
  const std::string subFolder = ReadText(shortcutKey, "Folder_Name");
  if (group != 1 && !subFolder.empty()) {
    directory += "\\" + subFolder;
    CreateDirectoryA(directory.c_str(), nullptr);
  }
  const std::string link = directory + "\\" + name + ".lnk";

  const HRESULT initialized = CoInitialize(nullptr);
  int created = 0;
  IShellLinkA* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shellLink)))) {
    shellLink->SetPath(target.c_str());
    shellLink->SetWorkingDirectory(ReadText(shortcutKey, "Start_in").c_str());
    shellLink->SetArguments(ReadText(shortcutKey, "Argument").c_str());
    shellLink->SetDescription(ReadText(shortcutKey, "Icon_Description").c_str());
    const std::string icon = ReadText(shortcutKey, "Icon_File");
    if (!icon.empty()) shellLink->SetIconLocation(icon.c_str(), atoi(ReadText(shortcutKey, "Icon_Index").c_str()));
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t wide[MAX_PATH * 2] = {};
      MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH * 2);
      if (SUCCEEDED(file->Save(wide, TRUE))) created = 1;
      file->Release();
    }
    shellLink->Release();
  }
  if (SUCCEEDED(initialized)) CoUninitialize();
  if (created != 0) CRegistry::SetValue(shortcutKey, "Shortcut_Path", link.c_str(), HKEY_LOCAL_MACHINE);
  return created;
}

}  // extern "C"
