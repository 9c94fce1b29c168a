// CCmdOperator: the interpreter of the scripts' commands.
//
// Validates a command record, writes it to the log, finds its handler in the
// command table (install/CommandTable.h) and runs it on the calling thread.
// It reaches the wizard only through CCommandHost (wizard/CommandHost.h), so
// that it also runs without windows (silent runs, tests).
#pragma once

#include "profile/Win32Holders.h"
#include "install/CommandStruct.h"
#include "install/CommandTable.h"
#include "wizard/CommandHost.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

class CInstallEnv;
class CHelperLibraries;
class CNetworkPorts;
class CItemList;
class CPrinterTable;

// Cancel types of CANCEL_TYPE in DLG_COMMON.
enum CancelType { CANCEL_RESUME_EXIT = 0, CANCEL_OK_CANCEL = 1, CANCEL_NULL = 2 };

class CCmdOperator : public CCommandRunner {
 public:
  // sharedBuffer is the one record through which commands are posted.
  CCmdOperator(CInstallEnv& env, CHelperLibraries& externals, CCommandHost& host, CMD_STRUCT& sharedBuffer);
  ~CCmdOperator() override;
  CCmdOperator(const CCmdOperator&) = delete;
  CCmdOperator& operator=(const CCmdOperator&) = delete;

  // The item list and the printer table of the run; without them the item
  // commands act as if there were no items.
  void SetItems(CItemList* items, CPrinterTable* printers) {
    m_items = items;
    m_printers = printers;
  }
  // Starts the application's active Plug and Play watcher again.
  void SetPnPWatchRestart(std::function<void()> restart) { m_restartPnPWatch = std::move(restart); }
  // The network ports of the run, taken back when a network run is cancelled.
  void SetNetworkPorts(CNetworkPorts* ports) { m_networkPorts = ports; }
  // Runs after a language change, before the pages refresh (the parts above
  // this layer that keep texts of their own read them again).
  void SetLanguageChanged(std::function<void()> changed) { m_languageChanged = std::move(changed); }

  // Reads CANCEL_TYPE of DLG_COMMON (when the wizard window was created).
  void ReadCancelType() override;
  int GetCancelType() const { return m_cancelType; }

  bool CallCommand(const CMD_STRUCT* command);
  bool SendCommand(const char* type, const char* p1 = nullptr, const char* p2 = nullptr, const char* p3 = nullptr,
                   const char* p4 = nullptr, const char* p5 = nullptr) override;
  bool PostCommand(const char* type, const char* p1 = nullptr, const char* p2 = nullptr, const char* p3 = nullptr,
                   const char* p4 = nullptr, const char* p5 = nullptr) override;
  // Copies the posted record, clears the shared one for the next post, runs the copy.
  bool RunPostedCommand(LPARAM record) override;
  // "TYPE = p1, p2, p3" (at most three parameters; no commas inside them).
  bool RunCommandLine(const char* line);
  // Every line of a command section of the configuration, else of the command file.
  bool RunCommandSection(const char* section);
  // Starts the program of param1 with the arguments of param2; its process
  // handle (the caller owns it), or null.
  HANDLE ExecuteFile(const CMD_STRUCT& command);
  bool TerminateApp(bool cancelled);

  // Waits for the program started by the wait commands: true while one runs.
  bool IsWaiting() const;

 private:
  bool Dispatch(CommandId id, const CMD_STRUCT& command);
  bool PageRule(const char* choice);
  bool RunAndWait(const CMD_STRUCT& command, bool bringToFront);
  bool OpenDocument(const CMD_STRUCT& command);
  bool OpenUrl(const char* address);
  // The manual through the open helper, else by itself; an error box when
  // neither opens it.
  bool OpenManual(const CMD_STRUCT& command);
  // Starts the uninstaller on the destination and removes what the
  // installed history lists (CT_DELETE_ALL).
  bool DeleteAll();
  // Whether the product counts as installed after this run.
  bool ProductInstalled() const;
  // What a successful installation leaves (CT_INSTALL_UPDATE): shortcuts,
  // the item registry section, the destination in the history, the
  // printer steps, and this run's records published under the Installed key.
  bool InstallUpdate();
  // CT_WRITE_ITEM_INFO: the records the later steps and runs read.
  bool WriteItemRecords();
  // Copies the values of the Installing key, and each record of its Items
  // and Shortcut keys that an uninstall will need, to the Installed key.
  void PublishRecords();
  // The registry section of the items (PROGRAM_INFO OS_UNINST_REG_KEY).
  std::string ItemRegistrySection() const;
  // Waits for a remote installation still running, answering its reports.
  void FinishRemoteInstall();
  // Starts file with the shell's "open", shown normally, owned by the
  // wizard; the process when asked for. 0 or the reason it did not start.
  DWORD StartWithShell(const std::string& file, const std::string& arguments, const std::string& directory,
                       HANDLE* process);
  // The warning box of a program or document that could not be started.
  void ShowStartError(DWORD error, const std::string& path);
  bool OpenBrowse(const char* folder);
  bool Cancel();
  bool SetSetupType(const char* text);
  bool ChangeLanguage(const char* id);
  void EnableWindows(bool enable);
  // The item and printer commands.
  bool CheckItem(const CMD_STRUCT& command);
  bool FindLocalPrinter(const CMD_STRUCT& command);
  bool OpenTestPage(const CMD_STRUCT& command);
  bool Diagnose(const char* printer);
  // Whether the utility library finds a printer of this model connected.
  bool LocalPrinterFound();

  struct WaitInfo;
  static DWORD WINAPI WaitThread(void* info);

  CInstallEnv& m_env;
  CHelperLibraries& m_externals;
  CCommandHost& m_host;
  CMD_STRUCT& m_shared;
  int m_cancelType = CANCEL_RESUME_EXIT;
  UniqueHandle m_waitThread;
  UniqueHandle m_remoteThread;  // the remote installation, while it runs
  CItemList* m_items = nullptr;
  CPrinterTable* m_printers = nullptr;
  std::function<void()> m_restartPnPWatch;
  CNetworkPorts* m_networkPorts = nullptr;
  std::function<void()> m_languageChanged;
};
