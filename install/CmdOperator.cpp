/*
 * Carries out the setup's commands: records of a type and five text fields that come from direct
 * calls, from posts to the wizard's window, from command lines or from profile sections. Every
 * route ends in CallCommand, which copies the record, cuts each field at its last byte, logs it
 * and hands the known types to Dispatch. Dispatch runs programs and documents, opens pages through
 * the wizard, writes and removes registry records and calls the helper libraries. PostCommand
 * fills m_shared and posts a pointer to it; RunPostedCommand copies the record and clears the
 * buffer. Waits for started programs and the remote install run on their own threads, kept in
 * m_waitThread and m_remoteThread.
 */
#include "install/CmdOperator.h"

#include "app/HelperLibraries.h"
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/SystemError.h"
#include "app/SystemUtil.h"
#include "app/WinApp.h"
#include "fileops/FileEngine.h"
#include "fileops/InstallHistory.h"
#include "install/ItemList.h"
#include "install/NetworkPorts.h"
#include "install/PrinterTable.h"
#include "install/RemoteInstall.h"
#include "install/Shortcuts.h"
#include "install/SystemCommands.h"
#include "install/TestPages.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"
#include "wizard/MessageBox.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The error of a failed ShellExecuteExA, taken before any other call can
// reset it. Where the shell left no last error, its own result code says
// what failed (the low SE_ERR_ codes are the system's error numbers).
DWORD ShellExecuteError(const SHELLEXECUTEINFOA& execute) {
  // Read at once, before any other call can overwrite the thread's last error.
  const DWORD error = GetLastError();
  if (error != ERROR_SUCCESS) return error;
  // After a failure the shell leaves an SE_ERR_ code in hInstApp, cast to a handle.
  const auto code = static_cast<DWORD>(reinterpret_cast<INT_PTR>(execute.hInstApp));
  switch (code) {
    case SE_ERR_NOASSOC:
      return ERROR_NO_ASSOCIATION;
    case SE_ERR_ASSOCINCOMPLETE:
      // Both association failures map to the same system error.
      return ERROR_NO_ASSOCIATION;
    case SE_ERR_DLLNOTFOUND:
      return ERROR_DLL_NOT_FOUND;
    case SE_ERR_SHARE:
      return ERROR_SHARING_VIOLATION;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY:
      return ERROR_DDE_FAIL;
    default:
      // Other codes up to 32 are system error numbers already (SE_ERR_FNF is 2,
      // ERROR_FILE_NOT_FOUND) and pass through unchanged; 0 or anything above 32 becomes
      // ERROR_GEN_FAILURE.
      return code != 0 && code <= 32 ? code : ERROR_GEN_FAILURE;
  }
}

}  // namespace

// What a wait thread needs; each wait has its own, freed by its thread, so
// that neither a second wait nor the end of the interpreter pulls it away.
struct CCmdOperator::WaitInfo {
  HWND wizard = nullptr;
  HANDLE process = nullptr;
  // Passed as the WPARAM of WM_USER_END_WAIT: 1 when the command asked for the wizard to come to
  // the front, otherwise 0.
  BYTE bringToFront = 0;
};

// m_shared is bound to the buffer that PostCommand fills and posts to the wizard.
CCmdOperator::CCmdOperator(CInstallEnv& env, CHelperLibraries& externals, CCommandHost& host, CMD_STRUCT& sharedBuffer)
    : m_env(env), m_externals(externals), m_host(host), m_shared(sharedBuffer) {}

// A program still being waited for is left running; its thread ends with it.
CCmdOperator::~CCmdOperator() { FinishRemoteInstall(); }

// Does nothing when no remote install was started; otherwise blocks until its thread ends and then
// releases the handle, so a new run never overlaps the old one.
void CCmdOperator::FinishRemoteInstall() {
  if (!m_remoteThread) return;
  // Its reports are sent to the wizard on this thread: they are answered
  // while waiting.
  for (;;) {
    HANDLE thread = m_remoteThread.get();
    // QS_SENDMESSAGE wakes the wait when another thread sends a message to this thread's windows;
    // waiting on the handle alone would leave the remote thread's SendMessage calls unanswered and
    // neither side would finish.
    const DWORD waited = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
    // The thread's end (WAIT_OBJECT_0) or a failed wait ends the loop; only the message wake-up
    // goes round again.
    if (waited != WAIT_OBJECT_0 + 1) break;
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // lets the sent messages in
  }
  m_remoteThread.reset();
}

void CCmdOperator::ReadCancelType() {
  std::string text;
  // Resume/Exit stays the choice when CANCEL_TYPE is missing or holds any other text.
  m_cancelType = CANCEL_RESUME_EXIT;
  if (!m_env.ConfigProfile().GetString("DLG_COMMON", "CANCEL_TYPE", text, false)) return;
  if (mbcs::EqualNoCase(text.c_str(), "OK_CANCEL")) m_cancelType = CANCEL_OK_CANCEL;
  else if (mbcs::EqualNoCase(text.c_str(), "NULL")) m_cancelType = CANCEL_NULL;
}

bool CCmdOperator::CallCommand(const CMD_STRUCT* command) {
  // The wait cursor lasts for the whole command, including anything Dispatch runs synchronously.
  CWaitCursor wait;
  CLog& log = m_env.Log();
  if (command == nullptr) {
    log.Write("Command Structure is invalid");
    return false;
  }
  // The record may be the shared buffer that the next post overwrites.
  std::unique_ptr<CMD_STRUCT> local(new CMD_STRUCT(*command));
  // A field filled to its very end is cut at its last byte, so the log line and the lookups below
  // never run past the field.
  local->type[kCommandFieldSize - 1] = '\0';
  for (char* field : {local->param1, local->param2, local->param3, local->param4, local->param5})
    field[kCommandFieldSize - 1] = '\0';
  log.Write("Call Command : Type = %s, Param1=%s,Param2=%s,Param3=%s,Param4=%s,Param5=%s", local->type,
            local->param1, local->param2, local->param3, local->param4, local->param5);
  const CommandId id = FindCommand(local->type);
  // The line above still logs it; returning true lets a command section go on.
  if (id == CT_UNKNOWN) return true;  // unknown types are accepted
  return Dispatch(id, *local);
}

bool CCmdOperator::SendCommand(const char* type, const char* p1, const char* p2, const char* p3, const char* p4,
                               const char* p5) {
  // Runs synchronously on the caller's thread, unlike PostCommand, and the record lives only for
  // the call.
  if (type == nullptr || *type == '\0') return false;
  std::unique_ptr<CMD_STRUCT> command(new CMD_STRUCT);
  MakeCommand(*command, type, p1, p2, p3, p4, p5);
  return CallCommand(command.get());
}

bool CCmdOperator::PostCommand(const char* type, const char* p1, const char* p2, const char* p3, const char* p4,
                               const char* p5) {
  // The buffer is filled even when there is no wizard; until RunPostedCommand copies it, another
  // PostCommand overwrites the record the earlier message points at.
  MakeCommand(m_shared, type, p1, p2, p3, p4, p5);
  HWND wizard = m_host.WizardWindow();
  if (wizard == nullptr) return false;  // a silent run has no one to post to
  return PostMessageA(wizard, WM_USER_COMMAND, 0, reinterpret_cast<LPARAM>(&m_shared)) != FALSE;
}

bool CCmdOperator::RunPostedCommand(LPARAM record) {
  const auto* posted = reinterpret_cast<const CMD_STRUCT*>(record);
  if (posted == nullptr) return false;
  std::unique_ptr<CMD_STRUCT> command(new CMD_STRUCT(*posted));
  // Copy first, then clear: the command run below may post again and refill m_shared.
  std::memset(&m_shared, 0, sizeof m_shared);
  return CallCommand(command.get());
}

bool CCmdOperator::RunCommandLine(const char* line) {
  if (line == nullptr) return false;
  std::unique_ptr<CMD_STRUCT> command(new CMD_STRUCT);
  MakeCommandFromLine(*command, line);
  return CallCommand(command.get());
}

bool CCmdOperator::RunCommandSection(const char* section) {
  if (section == nullptr || *section == '\0') return false;
  std::vector<std::string> lines;
  // The config profile's section is used when it exists and can be read; otherwise the command
  // profile's section of the same name is tried.
  if (!m_env.ConfigProfile().SectionExists(section) || !m_env.ConfigProfile().GetAllKeys(section, lines)) {
    if (!m_env.CommandProfile().GetAllKeys(section, lines)) return false;
  }
  for (const std::string& line : lines) {
    // Each line's own result is ignored: the section returns true once read, even when a command
    // in it failed.
    if (!line.empty()) RunCommandLine(line.c_str());
  }
  return true;
}

HANDLE CCmdOperator::ExecuteFile(const CMD_STRUCT& command) {
  const std::string program = m_env.ResolvePath(m_env.ExpandDefinedStrings(command.param1).c_str(), true);
  if (program.empty()) return nullptr;
  std::string directory = program;
  // Blanks and quotes are trimmed only for working out the folder; the program path keeps them for
  // the shell. "\"C:\\Tools\\a.exe\"" gives the folder C:\Tools, and a bare name gives no folder.
  TrimChars(directory, " \t\"");
  const size_t slash = directory.find_last_of('\\');
  directory = slash == std::string::npos ? std::string() : directory.substr(0, slash);
  const std::string arguments = m_env.ExpandDefinedStrings(command.param2);

  HANDLE process = nullptr;
  // On success the caller owns the handle and must close it; it can still be nullptr when the
  // shell started no process of its own.
  const DWORD error = StartWithShell(program, arguments, directory, &process);
  if (error != ERROR_SUCCESS) {
    m_env.Log().WriteError(error, "Execute %s", program.c_str());
    ShowStartError(error, program);
    return nullptr;
  }
  return process;
}

DWORD CCmdOperator::StartWithShell(const std::string& file, const std::string& arguments,
                                   const std::string& directory, HANDLE* process) {
  SHELLEXECUTEINFOA execute = {};
  execute.cbSize = sizeof execute;
  // No box of the shell's own: ours says why (and a silent run shows none).
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_DDEWAIT | SEE_MASK_FLAG_NO_UI;
  // The wizard parents anything the shell shows; nullptr in a silent run.
  execute.hwnd = m_host.WizardWindow();
  execute.lpVerb = "open";
  execute.lpFile = file.c_str();
  execute.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
  execute.lpDirectory = directory.empty() ? nullptr : directory.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&execute)) return ShellExecuteError(execute);
  if (process != nullptr) *process = execute.hProcess;
  else if (execute.hProcess != nullptr) CloseHandle(execute.hProcess);
  return ERROR_SUCCESS;
}

void CCmdOperator::ShowStartError(DWORD error, const std::string& path) {
  std::string text = GetSystemErrorText(error);
  // Falls back to the number when the system has no text for the error.
  if (text.empty()) text = "Error code " + std::to_string(error);
  m_host.ShowMessage(text.c_str(), path.c_str(), MB_OK | MB_ICONWARNING);
}

bool CCmdOperator::IsWaiting() const {
  // True only while the last wait thread runs; a finished thread's handle stays in m_waitThread
  // until the next RunAndWait replaces it.
  return m_waitThread && WaitForSingleObject(m_waitThread.get(), 0) == WAIT_TIMEOUT;
}

void CCmdOperator::EnableWindows(bool enable) {
  if (m_host.WizardWindow() != nullptr) EnableWindow(m_host.WizardWindow(), enable);
  if (m_host.BackgroundWindow() != nullptr) EnableWindow(m_host.BackgroundWindow(), enable);
}

DWORD WINAPI CCmdOperator::WaitThread(void* context) {
  // The thread owns info and the process handle and frees both itself, so RunAndWait can return at
  // once.
  std::unique_ptr<WaitInfo> info(static_cast<WaitInfo*>(context));
  WaitForSingleObject(info->process, INFINITE);
  CloseHandle(info->process);
  // The wizard may have been destroyed while the program ran; SendMessage then blocks until the
  // wizard has handled the end of the wait.
  if (IsWindow(info->wizard)) SendMessageA(info->wizard, WM_USER_END_WAIT, info->bringToFront, 0);
  return 0;
}

bool CCmdOperator::RunAndWait(const CMD_STRUCT& command, bool bringToFront) {
  HANDLE process = ExecuteFile(command);
  // A program that did not start returns true: the error was already logged and shown, and the
  // script goes on.
  if (process == nullptr) return true;
  HWND wizard = m_host.WizardWindow();
  if (wizard == nullptr) {
    // Silent: nobody to re-enable, so wait here.
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    return true;
  }
  // The windows stay disabled after RunAndWait returns; only a thread that fails to start enables
  // them again below.
  EnableWindows(false);
  auto* info = new WaitInfo{wizard, process, static_cast<BYTE>(bringToFront ? 1 : 0)};
  DWORD id = 0;
  // Replacing the handle does not stop an earlier wait thread, which still holds its own WaitInfo.
  m_waitThread.reset(CreateThread(nullptr, 0, &CCmdOperator::WaitThread, info, 0, &id));
  if (!m_waitThread) {
    m_env.Log().WriteError(GetLastError(), "Create Wait Thread error!!");
    // The thread never started, so info and the process handle are still this function's to free.
    delete info;
    CloseHandle(process);
    EnableWindows(true);
  }
  return true;
}

bool CCmdOperator::OpenDocument(const CMD_STRUCT& command) {
  const std::string document = m_env.ResolvePath(m_env.ExpandDefinedStrings(command.param1).c_str(), true);
  if (document.empty()) return false;
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(m_host.WizardWindow(), "open", document.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteA returns a value above 32 on success; a failure is only logged and the command
  // still counts as done.
  if (result <= 32) m_env.Log().WriteError(static_cast<DWORD>(result), "Open %s", document.c_str());
  return true;
}

bool CCmdOperator::OpenManual(const CMD_STRUCT& command) {
  const std::string manual = m_env.ResolvePath(m_env.ExpandDefinedStrings(command.param1).c_str(), true);
  if (manual.empty()) return false;
  const std::string argument = m_env.ExpandDefinedStrings(command.param2);
  // Through the open helper, which knows how the manual wants to be opened.
  const std::string& helper = m_externals.OpenHelperPath();
  // The helper gets "/T", the manual and the argument; with no helper path this counts as file not
  // found, so the manual is then opened directly.
  DWORD error = helper.empty() ? ERROR_FILE_NOT_FOUND : StartWithShell(helper, "/T " + manual + " " + argument, "", nullptr);
  if (error == ERROR_SUCCESS) return true;
  m_env.Log().WriteError(error, "Open Manual");
  error = StartWithShell(manual, "", "", nullptr);
  if (error == ERROR_SUCCESS) return true;
  // Only the failure of the direct open is shown to the user; the helper's was logged above.
  ShowStartError(error, manual);
  return false;
}

bool CCmdOperator::OpenUrl(const char* address) {
  auto logFailure = [this](INT_PTR code, const char* title) {
    // ShellExecuteA returns 0 when the system ran out of memory or resources.
    if (code == 0) m_env.Log().Write("The system is out of memory or resources.\r\n");
    else if (code == SE_ERR_NOASSOC) m_env.Log().Write("There is no association for the specified file type.\r\n");
    else m_env.Log().WriteError(static_cast<DWORD>(code), "%s", title);
  };
  // IEXPLORE.EXE is tried first with the address as its argument; failing that, the address is
  // opened through its own association.
  INT_PTR result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(m_host.WizardWindow(), "open", "IEXPLORE.EXE", address, nullptr, SW_SHOWNORMAL));
  if (result > 32) return true;
  logFailure(result, "Open IEXPLORE.EXE");
  result = reinterpret_cast<INT_PTR>(ShellExecuteA(m_host.WizardWindow(), "open", address, nullptr, nullptr,
                                                   SW_SHOWNORMAL));
  if (result > 32) return true;
  logFailure(result, "Open");
  return false;
}

bool CCmdOperator::OpenBrowse(const char* folder) {
  std::string path = m_env.ResolvePath(m_env.ExpandDefinedStrings(folder).c_str(), false);
  // When the folder resolves to nothing, the first three characters of the source directory are
  // used, a drive root such as "D:\".
  if (path.empty()) path = m_env.SourceDirectory().substr(0, 3);
  // A trailing backslash makes the shell open the path as a folder.
  if (path.empty() || path.back() != '\\') path += '\\';
  m_env.Log().Write("Open Browse : %s", path.c_str());
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(m_host.WizardWindow(), "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) {
    // The thread's last error is preferred; the shell's result code is shown when it left none.
    const DWORD error = GetLastError();
    m_host.ShowMessage(GetSystemErrorText(error != 0 ? error : static_cast<DWORD>(result)).c_str(), nullptr,
                       MB_OK | MB_ICONWARNING);
  }
  return true;
}

bool CCmdOperator::Cancel() {
  std::string text;
  if (!m_env.ConfigProfile().GetString("CANCEL_DLG", "CANCEL_MSG", text)) text = kDefaultCancelMessage;
  // CANCEL_NULL ends the setup at once, without asking.
  if (m_cancelType == CANCEL_NULL) return TerminateApp(true);
  if (m_cancelType == CANCEL_OK_CANCEL) {
    if (m_host.ShowMessage(text.c_str(), nullptr, 0x34) == 1) TerminateApp(true);  // Yes
    return true;
  }
  // Resume / Exit: Exit answers 2.
  if (m_host.ShowMessage(text.c_str(), nullptr, 0x36) == 2) TerminateApp(true);
  return true;
}

bool CCmdOperator::SetSetupType(const char* text) {
  // Any text other than the three known ones writes type 0.
  DWORD type = 0;
  if (mbcs::EqualNoCase(text, "INSTALL")) type = 1;
  else if (mbcs::EqualNoCase(text, "UNINST")) type = 2;
  else if (mbcs::EqualNoCase(text, "REINST")) type = 3;
  CRegistry::SetValue(m_env.InstallingKey().c_str(), "Setup_Type", type, HKEY_LOCAL_MACHINE);
  return true;
}

bool CCmdOperator::ChangeLanguage(const char* id) {
  m_env.SetLanguage(static_cast<WORD>(StringToDword(id)), true);
  if (m_items != nullptr) {
    // The items' texts follow the language; a choice already made stays.
    std::vector<std::string> checked;
    // Chosen items are remembered by name, not index, because Load rebuilds the list; a name that
    // is no longer found is dropped.
    for (int index = 0; index < m_items->GetCount(); ++index)
      if (m_items->GetItem(index)->checked) checked.push_back(m_items->GetItemName(index));
    m_items->Load();
    for (const std::string& name : checked) {
      const int index = m_items->FindItem(name.c_str());
      if (index >= 0) m_items->GetItem(index)->checked = true;
    }
  }
  // The language callback is optional.
  if (m_languageChanged) m_languageChanged();
  // The pages are redrawn last, after the items have their new texts and choices.
  m_host.RefreshPages();
  return true;
}

bool CCmdOperator::ProductInstalled() const {
  // A product of items is installed while one of them is; a product without
  // items is its files, there while its destination is recorded.
  if (m_items != nullptr && m_items->GetCount() > 0) return m_items->ProductInstalled();
  // Zeroed so that a failed read leaves an empty string, which counts as not installed.
  char destination[CRegistry::kMaxString] = {};
  return CRegistry::GetValue(m_env.InstalledKey().c_str(), "Dest_Dir", destination, HKEY_LOCAL_MACHINE) ==
             ERROR_SUCCESS &&
         destination[0] != '\0';
}

bool CCmdOperator::DeleteAll() {
  // Items that still count as installed keep everything.
  if (m_items != nullptr && m_items->AnyInstalled()) {
    m_env.Log().Write("Delete all : items are still installed, nothing is removed");
    return false;
  }
  // The uninstaller runs from a copy that outlives this program's folder.
  const std::string& uninstaller = m_externals.UninstallerPath();
  std::string copy;
  if (!uninstaller.empty()) {
    std::string temporary = m_env.TempDirectory();
    // A temporary path without a trailing backslash gets one before the file name is appended.
    if (!temporary.empty() && temporary.back() != '\\') temporary += '\\';
    temporary += NameOf(uninstaller);
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    // When the copy into the temporary folder fails, a copy under the Windows folder is tried.
    const std::string fallback = std::string(windows) + "\\UnInstEE.exe";
    if (CopyFileOver(uninstaller.c_str(), temporary.c_str())) copy = temporary;
    else if (CopyFileOver(uninstaller.c_str(), fallback.c_str())) copy = fallback;
  }
  if (copy.empty()) {
    m_env.Log().Write("Copy uninstaller fail. create uninstall process fail!!");
  } else {
    char arguments[MAX_PATH * 2];
    // The form the uninstaller reads: /P"destination" /I0x<this process id>. It waits for this
    // process to end before deleting, so the files can still be in use here.
    std::snprintf(arguments, sizeof arguments, "/P\"%s\" /I0x%lx", m_env.ExpandDefinedStrings("$DEST_INST_DIR$").c_str(),
                  static_cast<unsigned long>(GetCurrentProcessId()));
    auto run = std::make_unique<CMD_STRUCT>();
    MakeCommand(*run, "CT_EXE_FILE_NOWAIT", copy.c_str(), arguments);
    // The handle is closed at once: the uninstaller is never waited for, since it is waiting for
    // this process.
    if (HANDLE process = ExecuteFile(*run)) CloseHandle(process);
  }
  // The history, the item registry section and the installed key are removed even when the
  // uninstaller could not be started.
  CInstallHistory(&m_env.Log()).Uninstall(m_env.InstalledHistoryKey().c_str());
  SendCommand("CT_DELREG", ItemRegistrySection().c_str());
  CRegistry::DeleteKey(m_env.InstalledKey().c_str(), false, HKEY_LOCAL_MACHINE);
  RestoreSetupSourcePath(m_env.Is64Bit());
  return true;
}

std::string CCmdOperator::ItemRegistrySection() const {
  std::string section;
  if (!m_env.DataProfile().GetString("PROGRAM_INFO", "OS_UNINST_REG_KEY", section) || section.empty())
    section = "ADD_REG.UNINSTKEY";
  return section;
}

bool CCmdOperator::WriteItemRecords() {
  if (m_items == nullptr) {
    // Without an item list only the shortcuts' records are written.
    CShortcuts(m_env, m_externals).WriteRecords();
    return true;
  }
  for (int index = 0; index < m_items->GetCount(); ++index) {
    const int state = m_items->GetInstallType(index, false);
    // An item counts as chosen when its install state is CHECK_ALL, CHECK_CHK or CHECK_GRAYCHK;
    // every other state clears it.
    m_items->GetItem(index)->checked = state == CHECK_ALL || state == CHECK_CHK || state == CHECK_GRAYCHK;
  }
  m_items->WriteItemRecords();
  return true;
}

bool CCmdOperator::LocalPrinterFound() {
  std::vector<char> ports(16384, '\0');
  DWORD count = 0;
  // A nonzero answer with a count of 0 still means no printer was found; only a count of at least
  // one does.
  return m_externals.GetDevicePort(m_env.Manufacturer().c_str(), m_env.Model().c_str(), m_env.VidPid().c_str(),
                                   ports.data(), &count) != FALSE &&
         count >= 1;
}

bool CCmdOperator::CheckItem(const CMD_STRUCT& command) {
  const int valid = m_items != nullptr ? m_items->GetCount() : 0;
  const char* choice = command.param2;
  // With no items the message is shown and param2 is still followed; one item follows param1,
  // several follow param2.
  if (valid == 0) m_host.ShowMessage("There is no item to be installed!!!!", nullptr, MB_OK | MB_ICONEXCLAMATION);
  else if (valid == 1) choice = command.param1;
  return PageRule(choice);
}

bool CCmdOperator::FindLocalPrinter(const CMD_STRUCT& command) {
  return PageRule(LocalPrinterFound() ? command.param1 : command.param2);
}

bool CCmdOperator::OpenTestPage(const CMD_STRUCT& command) {
  const bool printable = LocalPrinterFound() && m_env.PrinterInstalled();
  // param1 is also used when param2 is empty, so a command with one page always opens it.
  const char* page = printable || command.param2[0] == '\0' ? command.param1 : command.param2;
  // Posted rather than sent, so the page opens after the current command has returned.
  PostCommand("CT_OPEN_DLG", page);
  return true;
}

bool CCmdOperator::Diagnose(const char* requested) {
  const std::vector<std::string> installed =
      m_printers != nullptr ? m_printers->InstalledPrinterNames() : std::vector<std::string>();
  const std::string firstInstalled = installed.empty() ? std::string() : installed.front();
  std::string printer = requested != nullptr ? requested : "";
  TrimBlanks(printer);
  const bool named = !printer.empty();
  // With no name given, the first installed printer is diagnosed.
  if (!named) printer = firstInstalled;
  if (printer.empty()) {
    m_env.Log().Write("Diagnosis fail!! (Printer Name not found)");
    return false;
  }
  m_env.Log().Write("Diagnose [%s]", printer.c_str());
  const std::string& mfg = m_env.Manufacturer();
  const std::string& mdl = m_env.Model();
  const std::string& vidpid = m_env.VidPid();
  // A named printer other than the first installed one is checked with DiagnosisEx first; any
  // answer but 1 ends the command there, still returning true.
  if (named && !mbcs::EqualNoCase(printer.c_str(), firstInstalled.c_str()) &&
      m_externals.DiagnosisEx(mfg.c_str(), printer.c_str(), mdl.c_str(), vidpid.c_str(), 0) != 1)
    return true;
  m_externals.Diagnosis(mfg.c_str(), printer.c_str(), mdl.c_str(), vidpid.c_str());
  return true;
}

bool CCmdOperator::InstallUpdate() {
  CShortcuts(m_env, m_externals).CreateAll();
  SendCommand("CT_ADDREG", ItemRegistrySection().c_str());
  m_env.Log().Write("Save Installed Registry Key");
  RecordHistory(m_env.ExpandDefinedStrings("$DEST_INST_DIR$").c_str(), HISTORY_DEST_DIR,
                m_env.InstallingHistoryKey().c_str());
  if (m_env.Options().deviceInstall && m_printers != nullptr) {
    // Default and shares are set here only when printers are not set by their own command and one
    // is installed.
    const bool setPrinters = !m_env.Options().autoPrinterCmd && m_env.PrinterInstalled();
    if (setPrinters) m_printers->ApplyDefaultAndShares();
    if (LocalPrinterFound()) {
      // The printer is connected: let Plug and Play settle on it first.
      SendCommand("CT_REFRESH_SYSTEM");
      if (m_restartPnPWatch) m_restartPnPWatch();
      WaitForPnP();
      if (m_env.PrinterInstalled()) m_printers->Diagnose();
    }
    // Ports, names and the default are applied after the device settled, with the same condition
    // as the defaults above.
    if (setPrinters) m_printers->ApplyPortsNamesAndDefault();
  }
  // Published last, once every record of this run is written.
  PublishRecords();
  return true;
}

namespace {

// The names of the subkeys of a key under HKEY_LOCAL_MACHINE.
std::vector<std::string> SubkeyNames(const std::string& keyPath) {
  std::vector<std::string> names;
  UniqueRegKey key;
  // The key wrapper closes the key on every return.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return names;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD length = sizeof name;
    const LONG result = RegEnumKeyExA(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // A name too long for the buffer is skipped and the enumeration goes on with the next index.
    if (result == ERROR_MORE_DATA) continue;
    // ERROR_NO_MORE_ITEMS, or any other error, ends the list.
    if (result != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

std::string Text(const std::string& key, const char* value) {
  char text[CRegistry::kMaxString] = {};
  // The buffer is zeroed, so a failed read gives an empty string.
  CRegistry::GetValue(key.c_str(), value, text, HKEY_LOCAL_MACHINE);
  return text;
}

}  // namespace

void CCmdOperator::PublishRecords() {
  const std::string& installing = m_env.InstallingKey();
  const std::string& installed = m_env.InstalledKey();
  // The installing key is copied over first; items and shortcuts follow subkey by subkey.
  CRegistry::CopyKey(installing.c_str(), installed.c_str(), false, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE);

  // An item installed in this run that an uninstall can act on.
  const std::string& uninstallInfo = m_env.UninstallInfoKey();
  for (const std::string& item : SubkeyNames(installing + "\\Items")) {
    const std::string record = installing + "\\Items\\" + item;
    DWORD installNow = 0;
    CRegistry::GetValue(record.c_str(), "InstallNow", &installNow, HKEY_LOCAL_MACHINE);
    // Only records with InstallNow equal to 2 are considered; a missing value reads as 0 and is
    // skipped.
    if (installNow != 2) continue;
    bool removable = !Text(record, "UninstCmd").empty();
    if (!removable) {
      const std::string valueName = Text(record, "Uninstall_Value_Name");
      // An item is removable with an uninstall command of its own, or when the value it names
      // exists and is not empty under the uninstall information key.
      removable = !valueName.empty() && !Text(uninstallInfo, valueName.c_str()).empty();
    }
    if (!removable) continue;
    CRegistry::CopyKey(record.c_str(), (installed + "\\Items\\" + item).c_str(), false, HKEY_LOCAL_MACHINE,
                       HKEY_LOCAL_MACHINE);
  }
  // Every shortcut is copied, with no filter.
  for (const std::string& shortcut : SubkeyNames(installing + "\\Shortcut")) {
    CRegistry::CopyKey((installing + "\\Shortcut\\" + shortcut).c_str(),
                       (installed + "\\Shortcut\\" + shortcut).c_str(), false, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE);
  }
}

bool CCmdOperator::TerminateApp(bool cancelled) {
  // This run's history joins the installed one.
  MoveHistory(m_env.InstallingHistoryKey().c_str(), m_env.InstalledHistoryKey().c_str());
  if (!ProductInstalled()) {
    // Nothing counts as installed: all that was recorded goes again, and
    // the network ports a cancelled network run made go first.
    if (cancelled && m_env.Options().network && m_networkPorts != nullptr) m_networkPorts->DeleteNetworkPorts();
    CInstallHistory(&m_env.Log()).Uninstall(m_env.InstalledHistoryKey().c_str());
    CRegistry::DeleteKey(m_env.InstalledKey().c_str(), false, HKEY_LOCAL_MACHINE);
  }
  // The installing key goes in every case; only its published copy says what stays installed.
  CRegistry::DeleteKey(m_env.InstallingKey().c_str(), false, HKEY_LOCAL_MACHINE);
  // A setup the user cancelled ends with the system's code for that.
  m_host.Quit(cancelled ? ERROR_INSTALL_USEREXIT : 0);
  return true;
}

bool CCmdOperator::PageRule(const char* choice) {
  // A choice starting with "CT_" in any case runs as a command line; anything else, including
  // shorter text or nullptr, names a page.
  if (choice != nullptr && std::strlen(choice) >= 3 && mbcs::EqualNoCase(std::string(choice, 3).c_str(), "CT_"))
    return RunCommandLine(choice);
  return SendCommand("CT_OPEN_DLG", choice);
}

bool CCmdOperator::Dispatch(CommandId id, const CMD_STRUCT& command) {
  HWND wizard = m_host.WizardWindow();
  switch (id) {
    case CT_OPEN_DLG:
      // Sent, so the page is open before Dispatch returns; a silent run skips it.
      if (wizard != nullptr) SendMessageA(wizard, WM_USER_OPEN_DLG, 0, reinterpret_cast<LPARAM>(command.param1));
      return true;
    case CT_DLG_BACK:
      if (wizard != nullptr)
        SendMessageA(wizard, WM_USER_OPEN_DLG, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(command.param1));
      return true;
    case CT_EXE_FILE_WAIT:
      return RunAndWait(command, true);
    case CT_EXE_FILE_ACTIVE:
      return RunAndWait(command, false);
    case CT_EXE_FILE_NOWAIT: {
      HANDLE process = ExecuteFile(command);
      // Unlike the waiting forms, a program that did not start fails this command.
      if (process == nullptr) return false;
      CloseHandle(process);
      return true;
    }
    case CT_EXE_AND_TERMINATE: {
      HANDLE process = ExecuteFile(command);
      if (process != nullptr) {
        CloseHandle(process);
        // The setup ends only when the program started.
        TerminateApp(false);
      }
      return true;
    }
    case CT_RUNDLL:
    case CT_RUNDLL_AND_TERMINATE:
    case CT_DLG_HELP:
    case CT_VIEW_LICESNE:
      // These types are accepted and do nothing here.
      return true;
    case CT_OPEN_FILE_NOWAIT:
    case CT_OPEN_FILE_WAIT:
      return OpenDocument(command);
    case CT_OPEN_URL:
      return OpenUrl(command.param1);
    case CT_OPEN_BROWSE:
      return OpenBrowse(command.param1);
    case CT_APP_TERMINATE:
      return TerminateApp(false);
    case CT_DLG_CANCEL:
      return Cancel();
    case CT_COMMAND:
      return RunCommandSection(command.param1);
    case CT_DO_MODAL:
      m_host.RunModalPage(command.param1);
      return true;
    case CT_SET_INST_TYPE:
      CRegistry::SetValue(m_env.InstallingKey().c_str(), "Install_Type", command.param1, HKEY_LOCAL_MACHINE);
      return true;
    case CT_SET_SETUP_TYPE:
      return SetSetupType(command.param1);
    case CT_CHANGE_LANG:
      return ChangeLanguage(command.param1);
    case CT_SHOW_TOGGLE:
      return m_host.ToggleObjects(command.param1);
    case CT_RMHW_DLG:
      m_externals.RemoveHardwareWizardDialog();
      return true;
    case CT_REMOVE_DEV:
      m_externals.RemoveUnknownDev((m_env.Manufacturer() + m_env.Model()).c_str(), m_env.VidPid().c_str());
      return true;
    case CT_START_PREVENT_PNP:
      m_externals.StartPreventPnP((m_env.Manufacturer() + m_env.Model()).c_str());
      return true;
    case CT_END_PREVENT_PNP:
      m_externals.EndPreventPnP((m_env.Manufacturer() + m_env.Model()).c_str());
      return true;
    case CT_OPEN_MANUAL:
      return OpenManual(command);
    case CT_DELETE_ALL:
      return DeleteAll();
    case CT_SET_REMOTE_INSTALL: {
      std::string value = command.param1;
      TrimBlanks(value);
      // The value is trimmed first so blanks around the number do not affect the conversion.
      m_env.SetRemoteInstall(static_cast<int>(StringToDword(value.c_str())));
      return true;
    }
    case CT_RUN_REMOTE_INSTALL: {
      // Any earlier remote install is waited for before a new one starts.
      FinishRemoteInstall();
      HANDLE thread = StartRemoteInstall(m_env, m_externals, m_host.WizardWindow());
      if (thread == nullptr) return false;
      m_remoteThread.reset(thread);
      return true;
    }
    case CT_PRINT_TEST_PAGE:
      return CTestPages(m_env, m_externals, wizard).Print(CTestPages::kTextPage, command);
    case CT_PRINT_META_TEST_PAGE:
      return CTestPages(m_env, m_externals, wizard).Print(CTestPages::kMetaPage, command);
    case CT_PRINT_PRN_TEST_PAGE:
      return CTestPages(m_env, m_externals, wizard).Print(CTestPages::kPrnPage, command);
    case CT_WRITE_ITEM_INFO:
      return WriteItemRecords();
    case CT_CHECK_ITEM:
      return CheckItem(command);
    case CT_FIND_LOCAL_PRINTER:
      return FindLocalPrinter(command);
    case CT_OPEN_TEST_PAGE:
      return OpenTestPage(command);
    case CT_DIAGNOSIS:
      return Diagnose(command.param1);
    case CT_INSTALL_UPDATE:
      return InstallUpdate();
    case CT_ADDREG:
      return CSystemCommands(m_env).AddRegistry(command.param1);
    case CT_DELREG:
      return CSystemCommands(m_env).DeleteRegistry(command.param1);
    case CT_COPY_FILE:
      return CSystemCommands(m_env).CopyFiles(command.param1);
    case CT_DELETE_FILE:
      return CSystemCommands(m_env).DeleteFiles(command.param1);
    case CT_REFRESH_SYSTEM: {
      const int os = m_env.Os().id;
      // Operating system ids 11 and 12 skip the refresh; the command still succeeds.
      if (os != 11 && os != 12)
        m_externals.SystemRefresh((m_env.Manufacturer() + m_env.Model()).c_str(), m_env.VidPid().c_str());
      return true;
    }
    default:
      // Recognised; its handler comes with the part of the program it needs.
      m_env.Log().Write("%s is not available in this build", CommandName(id));
      return true;
  }
}
