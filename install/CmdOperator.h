// CCmdOperator: the interpreter of the scripts' commands.
//
// Validates a command record, writes it to the log, finds its handler in the
// command table (install/CommandTable.h) and runs it on the calling thread.
// It reaches the wizard only through CCommandHost, so that it also runs
// without windows (silent runs, tests).
#pragma once

#include "app/Win32Holders.h"
#include "install/CommandStruct.h"
#include "install/CommandTable.h"

#include <windows.h>

#include <memory>
#include <string>

class CInstallEnv;
class CExternalFnt;

// What the interpreter needs from the wizard and the application.
class CCommandHost {
 public:
  virtual ~CCommandHost() = default;
  // The wizard window; null in a silent run (page commands then do nothing).
  virtual HWND WizardWindow() const = 0;
  // The background window, null when there is none.
  virtual HWND BackgroundWindow() const = 0;
  // Shows a page as a modal dialog; false when no page of that name can be made.
  virtual bool RunModalPage(const char* name) = 0;
  // Shows or hides objects of the current page; false when no page is current.
  virtual bool ToggleObjects(const char* names) = 0;
  // Every page again in the current language.
  virtual void RefreshPages() = 0;
  // The program's message box: 1 for its first button, 2 for its second;
  // a null or empty caption is the program name.
  virtual int ShowMessage(const char* text, const char* caption, UINT style) = 0;
  // Ends the message loop; the program's exit code.
  virtual void Quit(int exitCode) = 0;
};

// Cancel types of CANCEL_TYPE in DLG_COMMON.
enum CancelType { CANCEL_RESUME_EXIT = 0, CANCEL_OK_CANCEL = 1, CANCEL_NULL = 2 };

class CCmdOperator {
 public:
  // sharedBuffer is the one record through which commands are posted.
  CCmdOperator(CInstallEnv& env, CExternalFnt& externals, CCommandHost& host, CMD_STRUCT& sharedBuffer);
  ~CCmdOperator();
  CCmdOperator(const CCmdOperator&) = delete;
  CCmdOperator& operator=(const CCmdOperator&) = delete;

  // Reads CANCEL_TYPE of DLG_COMMON (when the wizard window was created).
  void ReadCancelType();
  int GetCancelType() const { return m_cancelType; }

  bool CallCommand(const CMD_STRUCT* command);
  bool SendCommand(const char* type, const char* p1 = nullptr, const char* p2 = nullptr, const char* p3 = nullptr,
                   const char* p4 = nullptr, const char* p5 = nullptr);
  bool PostCommand(const char* type, const char* p1 = nullptr, const char* p2 = nullptr, const char* p3 = nullptr,
                   const char* p4 = nullptr, const char* p5 = nullptr);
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

  struct WaitInfo;
  static DWORD WINAPI WaitThread(void* info);

  CInstallEnv& m_env;
  CExternalFnt& m_externals;
  CCommandHost& m_host;
  CMD_STRUCT& m_shared;
  int m_cancelType = CANCEL_RESUME_EXIT;
  UniqueHandle m_waitThread;
  UniqueHandle m_remoteThread;  // the remote installation, while it runs
};
