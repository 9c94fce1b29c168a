/*
 * Runs a remote installation on its own thread. StartRemoteInstall exports the Remote_Info key
 * under the Installing key to a settings file in the temporary directory, then starts the thread
 * with a record of what it needs. The thread reads the credentials and the computer list from that
 * key and calls the helper library's remote install once per computer, reporting each step to the
 * wizard window. The stored password value and the settings file are removed when the start fails
 * and when the thread ends.
 */
#include "install/RemoteInstall.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/HelperLibraries.h"
#include "profile/Registry.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Owned by StartRemoteInstall until the thread exists, then by the thread, which frees it on
// return.
struct RemoteInstallRecord {
  HWND report = nullptr;  // the wizard; none in a silent run
  std::string key;        // Remote_Info under the Installing key
  CHelperLibraries* externals = nullptr;
  std::string settingsFile;
  std::string sourceDirectory;
  std::string commandLine;
  CLog* log = nullptr;
};

// SendMessageA blocks this worker until the wizard handles the status; with no window, or one
// already destroyed, nothing is sent.
void Report(const RemoteInstallRecord& record, WPARAM status) {
  if (record.report != nullptr && IsWindow(record.report)) SendMessageA(record.report, WM_USER_ITEM_STATUS, status, 0);
}

// snprintf truncates text longer than the field and always ends the field with a terminator.
void Fill(char (&field)[kRemoteFieldSize], const std::string& text) {
  std::snprintf(field, sizeof field, "%s", text.c_str());
}

void RunRemoteInstall(const RemoteInstallRecord& record) {
  char user[CRegistry::kMaxString] = {};
  char password[CRegistry::kMaxString] = {};
  char domain[CRegistry::kMaxString] = {};
  DWORD computers = 0;
  const char* key = record.key.c_str();
  if (CRegistry::GetValue(key, "User_Name", user, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS ||
      CRegistry::GetValue(key, "Password", password, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS ||
      CRegistry::GetValue(key, "Domain", domain, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS ||
      CRegistry::GetValue(key, "NumOfPCs", &computers, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS)
    return;  // nothing to do, nothing to report
  REMOTE_INSTALL_PARAM block = {};
  Fill(block.userName, user);
  Fill(block.password, password);
  Fill(block.domain, domain);
  Fill(block.sourceDirectory, record.sourceDirectory);
  Fill(block.registryFile, record.settingsFile);
  Fill(block.commandLine, record.commandLine);
  // The local password copy is wiped once it is in the block; the block itself is wiped after the
  // last call.
  SecureZeroMemory(password, sizeof password);
  // Without the remote install function only status 6 is sent. With it, each computer gets 2 and
  // then 1 or 0 by the call's result, and 6 follows the loop. An unreadable PC_n skips that
  // computer: NumOfPCs 3 with PC_1 missing runs on PC_0 and PC_2.
  if (record.externals->DoRemoteInstallFunction() == nullptr) {
    Report(record, 6);
  } else {
    for (DWORD n = 0; n < computers; ++n) {
      char computer[CRegistry::kMaxString] = {};
      if (CRegistry::GetValue(key, ("PC_" + std::to_string(n)).c_str(), computer, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS)
        continue;
      Fill(block.remoteComputer, computer);
      Report(record, 2);
      Report(record, record.externals->DoRemoteInstall(&block) != 0 ? 1 : 0);
    }
    Report(record, 6);
  }
  SecureZeroMemory(&block, sizeof block);
}

DWORD WINAPI RemoteInstallThread(void* context) {
  std::unique_ptr<RemoteInstallRecord> record(static_cast<RemoteInstallRecord*>(context));
  RunRemoteInstall(*record);
  // The password has done its work: it is not left in the registry or in
  // the settings file in the temporary directory.
  CRegistry::DeleteValue(record->key.c_str(), "Password", HKEY_LOCAL_MACHINE);
  // A file that is already gone is not logged; any other delete failure is.
  if (!DeleteFileA(record->settingsFile.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    record->log->WriteError(GetLastError(), "Delete %s fail", record->settingsFile.c_str());
  return 0;
}

}  // namespace

HANDLE StartRemoteInstall(const CInstallEnv& env, CHelperLibraries& externals, HWND report) {
  auto record = std::make_unique<RemoteInstallRecord>();
  record->report = report;
  record->key = env.InstallingKey() + "\\Remote_Info";
  record->externals = &externals;
  record->settingsFile = env.TempDirectory();
  // A backslash is added only when the temporary directory does not already end with one.
  if (!record->settingsFile.empty() && record->settingsFile.back() != '\\') record->settingsFile += '\\';
  record->settingsFile += "RtReg.reg";
  record->sourceDirectory = env.SourceDirectory();
  record->commandLine = env.InstallerFile() + " /Remote";
  record->log = &env.Log();
  // Any stale file is removed first; if the export fails, the password value and the file are
  // removed and no thread starts.
  DeleteFileA(record->settingsFile.c_str());
  if (externals.SaveFile(record->settingsFile.c_str(), record->key.c_str(), 0) == 0) {
    CRegistry::DeleteValue(record->key.c_str(), "Password", HKEY_LOCAL_MACHINE);
    DeleteFileA(record->settingsFile.c_str());
    return nullptr;
  }
  DWORD id = 0;
  // The record goes to the thread as a raw pointer and ownership passes only after CreateThread
  // succeeds, so on failure the unique_ptr still frees the record here.
  HANDLE thread = CreateThread(nullptr, 0, &RemoteInstallThread, record.get(), 0, &id);
  if (thread == nullptr) {
    DebugTrace("Creat thread error!!");
    CRegistry::DeleteValue(record->key.c_str(), "Password", HKEY_LOCAL_MACHINE);
    DeleteFileA(record->settingsFile.c_str());
    return nullptr;
  }
  record.release();  // the thread's now
  return thread;
}
