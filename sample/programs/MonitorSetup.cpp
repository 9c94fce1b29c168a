// The sample product's status monitor brings its own installer: this
// program. setup.exe runs it as an item command.
//
//   monsetup.exe /install "<destination>"    copies itself and its settings
//                                             to <destination>\Monitor and
//                                             registers its uninstaller
//   monsetup.exe /uninstall "<destination>"  removes them again
//
// Exit code 0 on success, else the system error that stopped it.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

constexpr char kUninstallInfo[] = "Software\\Halvorn\\Halvorn Printer Installer Program\\UninstallInfo";
constexpr char kValueName[] = "StatusMonitor";

std::string Argument(const char* text) {
  std::string value(text);
  const size_t first = value.find_first_not_of(" \t\"");
  const size_t last = value.find_last_not_of(" \t\"");
  return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

DWORD Install(const std::string& destination) {
  const std::string folder = destination + "\\Monitor";
  CreateDirectoryA(destination.c_str(), nullptr);
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return GetLastError();
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string program = folder + "\\monsetup.exe";
  if (lstrcmpiA(self, program.c_str()) != 0 && !CopyFileA(self, program.c_str(), FALSE)) return GetLastError();
  const std::string settings = folder + "\\hvmon.ini";
  if (!WritePrivateProfileStringA("Monitor", "Refresh", "5", settings.c_str())) return GetLastError();

  HKEY key = nullptr;
  LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallInfo, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  const std::string command = "\"" + program + "\" /uninstall \"" + destination + "\"";
  result = RegSetValueExA(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                          static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);
  return static_cast<DWORD>(result);
}

DWORD Uninstall(const std::string& destination) {
  const std::string folder = destination + "\\Monitor";
  // The folder may be this process's working folder, which keeps it.
  char temp[MAX_PATH] = {};
  if (GetTempPathA(MAX_PATH, temp) > 0) SetCurrentDirectoryA(temp);
  DeleteFileA((folder + "\\hvmon.ini").c_str());
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallInfo, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueA(key, kValueName);
    RegCloseKey(key);
  }
  // The program may be the one running: a running program cannot be
  // deleted, but it can be moved out of the folder (to the temporary
  // folder, where it goes at the next restart), so that the folder goes now.
  const std::string program = folder + "\\monsetup.exe";
  if (!DeleteFileA(program.c_str())) {
    const DWORD length = static_cast<DWORD>(lstrlenA(temp));
    const std::string aside = std::string(temp, length) + "monsetup-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    if (length > 0 && length < MAX_PATH && MoveFileExA(program.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING))
      MoveFileExA(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    else
      MoveFileExA(program.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
  RemoveDirectoryA(folder.c_str());
  return ERROR_SUCCESS;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const std::string line = commandLine != nullptr ? commandLine : "";
  if (line.rfind("/install ", 0) == 0) return static_cast<int>(Install(Argument(line.c_str() + 9)));
  if (line.rfind("/uninstall ", 0) == 0) return static_cast<int>(Uninstall(Argument(line.c_str() + 11)));
  return ERROR_INVALID_PARAMETER;
}
