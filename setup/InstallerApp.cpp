/*
 * The installer's application object runs setup.exe from start to end. InitInstance wraps StartUp,
 * which works in this order: it reads the silent flag, loads the scripts and external libraries,
 * claims a single-instance mutex, checks administrator rights and the command line mode, and runs
 * the minimum requirement check. A silent run then does its install or uninstall, stores the exit
 * code and returns false, so no message loop runs. Otherwise the wizard window, backdrop and items
 * are set up and m_ready is set, and OnIdle then starts the first page and builds the rest one at
 * a time. ExitInstance tears everything down in a fixed order that ends with unloading the
 * libraries.
 */
#include "setup/InstallerApp.h"

#include "app/CommandLine.h"
#include "app/SystemError.h"
#include "app/SystemUtil.h"
#include "app/UserMessage.h"
#include "fileops/FileEngine.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"
#include "setup/SilentRun.h"
#include "setup/StartSection.h"
#include "install/CmdOperator.h"
#include "wizard/BackgroundWindow.h"
#include "wizard/ProgressWindow.h"
#include "wizard/SystemRequirement.h"
#include "wizard/Wizard.h"

#include <commctrl.h>

namespace {

// Set by the constructor and returned by GetApp; the destructor clears it only while it still
// points at that object.
CInstallerApp* g_app = nullptr;

// When this is false, StartCompressPnP and StartActivePnP return true without starting a thread.
bool WatchersAllowed(const OsIdentity& os) {
  // Windows 95 and NT 3 and 4 have no new-hardware dialogs to watch.
  return !(os.id == 3 || os.id == 4 || os.id == 11 || os.id == 12);
}

}  // namespace

CInstallerApp* GetApp() { return g_app; }

CInstallerApp::CInstallerApp()
    : m_log(CInstallEnv::kDefaultProgramName),
      m_env(m_log, &CreateDirectoryChain),
      m_printers(m_env, m_externals),
      m_network(m_env, m_externals, m_printers),
      m_items(m_env, m_externals, m_printers),
      m_pages(m_env, m_items, m_externals, m_printers),
      m_commandBuffer(new CMD_STRUCT()) {
  // The wizard's page factory gets the printer and network objects here, before any page exists.
  g_app = this;
  m_pages.SetMyPrinter(&m_printers);
  m_pages.SetNetworkSetup(&m_network);
}

CInstallerApp::~CInstallerApp() {
  // The watcher threads run callbacks into m_externals, so they are stopped before the members go.
  StopPnPWatchers();
  if (g_app == this) g_app = nullptr;
}

std::string CInstallerApp::InstanceName() const { return m_env.ProgramName() + " Installer Program"; }

// Returns true only when the wizard is up and the message loop should run.
bool CInstallerApp::InitInstance() {
  bool started = false;
  // Nothing the library throws may end the program without a word.
  try {
    started = StartUp();
  } catch (const std::exception& error) {
    m_log.Write("Start-up failed : %s", error.what());
  } catch (...) {
    m_log.Write("Start-up failed : unexpected error");
  }
  // A silent run ends here too, with its own code; a start-up that
  // stopped with a code of its own keeps it.
  if (!started && !m_ranSilently && ExitCode() == kExitSuccess) SetExitCode(kExitFailure);
  return started;
}

bool CInstallerApp::StartUp() {
  // A silent run never shows a message box, from the very first step.
  m_silent = CommandLineSilent(SplitCommandLine(CommandLine().c_str()));
  SetSilentMessages(m_silent, &m_log);
  // Nor a window: the control classes are for the wizard only (the license
  // page loads its rich edit itself).
  if (!m_silent) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
  }
  m_network.SetMessagesLogged(m_silent);

  // The callback loads the external libraries inside Initialize, so they are present before the
  // start-up steps below use m_externals.
  if (!m_env.Initialize([this] { m_externals.Load(m_env, m_log); })) {
    m_log.Write("Initilize global variable fail");
    return false;
  }
  SetMessageRightAlign(m_env.Options().rightAlign);

  if (!SingleInstanceTest()) {
    m_log.Write("There is a previous running instance of this application, so it is terminated.");
    return false;
  }

  const OsIdentity& os = m_env.Os();
  // Only device installs on the NT family need rights. The run stops only when the data file has a
  // MSG_IS_NOT_ADMIN text; without it, a non-administrator carries on.
  if (m_env.Options().deviceInstall && !IsWin9xFamily(os) && !IsAdministrator()) {
    std::string message;
    if (m_env.DataProfile().GetString("SYSTEM_REQUIREMENT", "MSG_IS_NOT_ADMIN", message)) {
      ShowUserMessage(nullptr, message.c_str(), m_env.ProgramName().c_str(), MB_OK | MB_ICONSTOP);
      return false;
    }
  }

  // Mode 1 installs, 2 uninstalls and 3 reinstalls (see the silent branch), mode 6 removes
  // everything in InitWizard, and 0 is an invalid command line.
  m_setupMode = ParseCommandLine(CommandLine().c_str());

  if (m_setupMode == 1) {
    char destination[CRegistry::kMaxString] = {};
    // A Dest_Dir under the installed key marks an existing installation, and an install over one
    // skips the requirement check.
    if (CRegistry::GetValue(m_env.InstalledKey().c_str(), "Dest_Dir", destination, HKEY_LOCAL_MACHINE) !=
        ERROR_SUCCESS) {
      CSystemRequirement requirement(m_env, m_externals);
      if (!requirement.Check(m_env.Options().usbOnly)) {
        m_log.Write("This system could not satisfy the installer Minimum Requirement!");
        return false;
      }
    }
  }

  if (m_silent) {
    char destination[CRegistry::kMaxString] = {};
    if (CRegistry::GetValue(m_env.InstalledKey().c_str(), "Dest_Dir", destination, HKEY_LOCAL_MACHINE) ==
        ERROR_SUCCESS)
      m_env.SetDestination(destination);
    // The run's values (destination, language, system) are what a later run
    // and the uninstall read from the Installed key, as after the wizard.
    WriteRunValues(true);
    int code = kExitSuccess;
    // Any mode other than 1, 2 or 3 ends the silent run with kExitSuccess.
    if (m_setupMode == 1) code = RunSilentInstall(false);
    else if (m_setupMode == 2) code = RunSilentUninstall();
    else if (m_setupMode == 3) code = RunSilentInstall(true);
    m_log.Write("Silent run ends with exit code %d", code);
    m_ranSilently = true;
    SetExitCode(code);
    return false;
  }

  // The backdrop and InitWizard both dereference m_wizard, so the window must exist before them.
  if (!CreateWizardWindow()) return false;

  WaitForPnP();
  CreateBackdrop();

  if (!InitWizard()) {
    m_log.Write("Initialize fail");
    return false;
  }
  // The compress watcher runs only for a device install in install mode. If it fails to start,
  // this is only logged.
  if (m_env.Options().deviceInstall && m_setupMode == 1) StartCompressPnP();
  SetMainWindow(m_wizardWindow);
  // Written again because InitWizard may have changed the mode and language.
  WriteRunValues(true);
  // OnIdle posts the start message only once this is set.
  m_ready = true;
  if (m_background) UpdateWindow(m_background->Handle());
  return true;
}

void CInstallerApp::CreateBackdrop() {
  // The colour of every dialog first: the backdrop is painted as soon as
  // it is made and must not show the system's colour until it is remade.
  const CScriptProfile& config = m_env.ConfigProfile();
  DWORD dialogColour = 0;
  if (config.GetNumber("DLG_COMMON", "DLG_BACK_COLOR", &dialogColour))
    CDialog::SetDialogColour(static_cast<COLORREF>(dialogColour));
  std::string background;
  // Without a BACKGROUND_DLG entry, or when the window fails, m_background stays empty and every
  // later use checks for it.
  if (config.GetString("DLG_COMMON", "BACKGROUND_DLG", background)) CreateBackgroundWindow(background);
}

bool CInstallerApp::CreateBackgroundWindow(const std::string& section) {
  // No owner: an owned window would always stand in front of its owner.
  auto background = std::make_unique<CBackgroundWindow>(m_env, *m_wizard);
  // m_background is assigned only after Create succeeds, so a failed window is never kept.
  if (!background->Create(section.c_str(), nullptr)) return false;
  m_background = std::move(background);
  m_background->SetFront(m_wizardWindow);
  m_wizard->SetBackgroundWindow(m_background->Handle());
  ShowWindow(m_background->Handle(), SW_SHOW);
  UpdateWindow(m_background->Handle());
  return true;
}

void CInstallerApp::RepaintBackground() {
  if (m_background) UpdateWindow(m_background->Handle());
}

bool CInstallerApp::InitWizard() {
  CWaitCursor wait;
  CProgressWindow initWindow(m_env, *m_wizard);
  // If the window fails to be created, the run continues with a null handle passed on as the
  // owner.
  if (initWindow.Create("INIT_WINDOW", m_background ? m_background->Handle() : nullptr)) {
    ShowWindow(initWindow.Handle(), SW_SHOW);
    UpdateWindow(initWindow.Handle());
  }
  RepaintBackground();
  if (!m_items.Load("ITEM_INFO", initWindow.Handle())) {
    m_log.Write("Initialize installed item information fail");
    // With mainOnly set, a failed item load is tolerated and the run goes on.
    if (!m_env.Options().mainOnly) return false;
  }
  RepaintBackground();
  if (initWindow.Handle() != nullptr) SetForegroundWindow(initWindow.Handle());
  const int mode = ChooseStartSection(m_setupMode);
  // mainOnly forces install mode whatever section was chosen. Otherwise a result of 0 reaches the
  // invalid-parameter stop below.
  m_setupMode = m_env.Options().mainOnly ? 1 : mode;
  if (!m_env.Options().mainOnly) {
    // The printers the items name, then the network settings and messages.
    m_items.FillPrinterTable(false);
    m_network.ReadSettings();
    m_network.ReadMessages();
  }
  if (m_setupMode == 0) {
    ShowUserMessage(nullptr, GetSystemErrorText(ERROR_INVALID_PARAMETER).c_str(), m_env.ProgramName().c_str(),
                    MB_OK | MB_ICONSTOP);
    m_log.Write("Invalid Parameter");
    return false;
  }
  // The no-item stop applies only to a full install, and it sets exit code 2 for the caller.
  if (m_setupMode == 1 && !m_env.Options().mainOnly && m_items.GetCount() == 0) {
    std::string message;
    if (m_env.DataProfile().GetString("SYSTEM_REQUIREMENT", "MSG_NOT_SUPPORTED_OS", message))
      ShowUserMessage(nullptr, message.c_str(), m_env.ProgramName().c_str(), MB_OK | MB_ICONSTOP);
    m_log.Write("There is no valid item!!!");
    SetExitCode(kExitNoValidItem);
    return false;
  }
  RepaintBackground();
  if (!m_wizard->SetStartSection(m_startSection.c_str(), initWindow.Handle())) {
    ShowUserMessage(nullptr, GetSystemErrorText(ERROR_INVALID_PARAMETER).c_str(), m_env.ProgramName().c_str(),
                    MB_OK | MB_ICONSTOP);
    m_log.Write("Init Wizard fail!! [%s]", m_startSection.c_str());
    return false;
  }
  RepaintBackground();
  // This blocks until the pre-installer thread ends. The command string it returns is not used
  // here.
  if (m_setupMode == 1) RunPreinstaller(initWindow.Handle());
  if (m_setupMode == 6) m_items.SetDeleteAll();
  if (m_background) SetForegroundWindow(m_background->Handle());
  return true;  // the initialisation window goes with this scope
}

bool CInstallerApp::SingleInstanceTest() {
  const std::string name = InstanceName();
  // Cleared so that error reflects only CreateMutexA: 0 means a new mutex, which m_mutex holds
  // until ReleaseMutex.
  SetLastError(0);
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  const DWORD error = GetLastError();
  if (mutex != nullptr && error == 0) {
    m_mutex.reset(mutex);
    return true;
  }
  // Not ours to own: let it go instead of keeping a handle nobody uses.
  if (mutex != nullptr) CloseHandle(mutex);
  // A failure other than an existing mutex does not block the run; it simply goes on without one.
  if (error != ERROR_ALREADY_EXISTS) return true;
  HWND running = FindWindowA(name.c_str(), nullptr);
  // Another instance's mutex exists but no window with the instance name as its class was found,
  // so start-up is refused.
  if (running == nullptr) return false;
  SendMessageA(running, WM_USER_ACTIVATE, 0, 0);
  return true;
}

// Switches are applied in command line order, so a repeated switch is applied last. Letters other
// than A, L, P and S are ignored here, and the mode comes from the whole list.
int CInstallerApp::ParseCommandLine(const char* text) {
  m_log.Write("Parameter : %s", text != nullptr ? text : "");
  const std::vector<CommandSwitch> switches = SplitCommandLine(text);
  for (const CommandSwitch& s : switches) {
    switch (s.letter) {
      case 'A':
        m_env.SetDestination(s.value.c_str());
        break;
      case 'L':
        // The value is read as a number and truncated to a WORD before it becomes the language id.
        m_env.SetLanguage(static_cast<WORD>(StringToDword(s.value.c_str())), false);
        break;
      case 'P':
        m_env.SetPort(s.value.c_str());
        m_env.SetCommandLinePort(true);
        break;
      case 'S':
        m_silent = true;
        break;
      default:
        break;
    }
  }
  return CommandLineMode(switches);
}

int CInstallerApp::ChooseStartSection(int mode) {
  const bool previousInstallation = m_items.AnyInstalled();
  const bool fromMedium = GetDriveClass(nullptr) == 3;
  const int result = ::ChooseStartSection(m_env, mode, previousInstallation, fromMedium, m_startSection);
  // A result of 0 leaves m_setupMode unchanged, and the caller still receives the 0.
  if (result != 0) m_setupMode = result;
  return result;
}

void CInstallerApp::WriteRunValues(bool withIdentity) {
  // mainOnly runs write nothing to the Installing key.
  if (m_env.Options().mainOnly) return;
  const char* key = m_env.InstallingKey().c_str();
  if (withIdentity) {
    CRegistry::SetValue(key, "MFG", m_env.Manufacturer().c_str(), HKEY_LOCAL_MACHINE);
    CRegistry::SetValue(key, "MDL", m_env.Model().c_str(), HKEY_LOCAL_MACHINE);
    CRegistry::SetValue(key, "VIDPID", m_env.VidPid().c_str(), HKEY_LOCAL_MACHINE);
    CRegistry::SetValue(key, "Printer_Port", m_env.VidPid().c_str(), HKEY_LOCAL_MACHINE);
    CRegistry::SetValue(key, "Program_Name", m_env.ProgramName().c_str(), HKEY_LOCAL_MACHINE);
  }
  CRegistry::SetValue(key, "LangCode", static_cast<DWORD>(m_env.LanguageId()), HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(key, "LangAbbr", m_env.LanguageAbbr().c_str(), HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(key, "Dest_Dir", m_env.Destination().c_str(), HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(key, "Win_Dir", m_env.WindowsDirectory().c_str(), HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(key, "Temp_Dir", m_env.TempDirectory().c_str(), HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(key, "STR_FILE", m_env.StringFile().c_str(), HKEY_LOCAL_MACHINE);
  const int family = m_env.Os().family;
  // The family maps to the stored value, for example 10 to 1, 15 to 2, and any other family to 3.
  CRegistry::SetValue(key, "OS_Ver", static_cast<DWORD>(family == 10 ? 1 : family == 15 ? 2 : 3), HKEY_LOCAL_MACHINE);
}

bool CInstallerApp::StartCompressPnP() {
  if (!WatchersAllowed(m_env.Os())) return true;
  DWORD error = 0;
  // The thread calls the callback. If the thread cannot start, the error is logged and false is
  // returned.
  if (!m_compressPnP.Start([this] { m_externals.RemoveHardwareWizardDialog(); }, &error)) {
    m_log.WriteError(error, "Create Compress PnP Thread error!!");
    return false;
  }
  return true;
}

bool CInstallerApp::StartActivePnP() {
  if (!WatchersAllowed(m_env.Os())) return true;
  DWORD error = 0;
  if (!m_activePnP.Start([this] { m_externals.MySetForegroundNHWdDialog(); }, &error)) {
    m_log.WriteError(error, "Create Active PnP Thread error!!");
    return false;
  }
  return true;
}

void CInstallerApp::StopPnPWatchers() {
  m_compressPnP.Stop();
  m_activePnP.Stop();
}

// The arguments go in the order /P /S /D /R /L /A, each followed by its value with no quoting. For
// example, a destination with spaces reaches the pre-installer split.
std::string CInstallerApp::RunPreinstaller(HWND window) {
  const std::string command = "/P " + m_env.DataFile() + " /S " + m_env.SourceDirectory() + " /D " +
                              m_env.Destination() + " /R " + m_env.InstallingHistoryKey() + " /L " +
                              m_env.LanguageDir() + " /A " + m_env.LanguageAbbr();
  m_log.Write("Call Pre-Installer : Command ==> %s", command.c_str());
  struct Job {
    CExternalFnt* externals;
    const char* command;
    HWND window;
  } job{&m_externals, command.c_str(), window};
  // The lambda captures nothing, so it converts to a plain thread routine pointer.
  LPTHREAD_START_ROUTINE body = [](void* context) WINAPI -> DWORD {
    auto* work = static_cast<Job*>(context);
    work->externals->Preinstall(work->command, work->window);
    return 0;
  };
  DWORD id = 0;
  UniqueHandle thread(CreateThread(nullptr, 0, body, &job, 0, &id));
  if (!thread) {
    m_log.WriteError(GetLastError(), "Create Pre-Installer Thread error!!");
    // When the thread cannot be created, the pre-installer is skipped and setup continues.
    return command;
  }
  // Keep the windows alive while the pre-installer works.
  while (WaitForSingleObject(thread.get(), 100) == WAIT_TIMEOUT) PumpMessages();
  return command;
}

int CInstallerApp::RunSilentInstall(bool reinstall) {
  // A new CSilentRun is built for each call and works on the application's shared environment,
  // items and printers.
  return CSilentRun(m_env, m_externals, m_items, m_printers, &m_network).Install(reinstall);
}

int CInstallerApp::RunSilentUninstall() {
  return CSilentRun(m_env, m_externals, m_items, m_printers, &m_network).Uninstall();
}

bool CInstallerApp::CreateWizardWindow() {
  m_wizard = std::make_unique<CWizard>(m_env, m_externals);
  m_operator = std::make_unique<CCmdOperator>(m_env, m_externals, *m_wizard, *m_commandBuffer);
  // The operator is wired to items, printers, network and the PnP restart callback before the
  // window exists, so every page created later can use it.
  m_operator->SetItems(&m_items, &m_printers);
  m_operator->SetPnPWatchRestart([this] { StartActivePnP(); });
  m_operator->SetNetworkPorts(&m_network);
  m_operator->SetLanguageChanged([this] { m_network.ReadMessages(); });
  m_wizard->SetCommandRunner(m_operator.get());
  m_items.SetCommandRunner(m_operator.get());
  m_pages.SetRunner(m_operator.get());
  m_pages.SetPnPWatchStart([this] { StartActivePnP(); });
  m_wizard->SetPageFactory(&m_pages);
  const int created = m_wizard->Create(m_env.ProgramName());
  if (created != CWizard::kCreated) {
    m_log.Write(created == CWizard::kAlreadyRunning ? "The installer is already running"
                                                    : "The installer initializing fail");
    m_wizardCreated = false;
    // The runners are cleared before the operator is destroyed, so that items and pages hold no
    // pointer to a freed operator.
    m_items.SetCommandRunner(nullptr);
    m_pages.SetRunner(nullptr);
    m_operator.reset();
    m_wizard.reset();
    // The mutex is let go so that a later start is not refused.
    ReleaseMutex();
    return false;
  }
  m_wizardCreated = true;
  m_wizardWindow = m_wizard->Handle();
  m_network.SetOwner(m_wizardWindow);
  return true;
}

bool CInstallerApp::OnIdle(long count) {
  if (m_ready && !m_started && m_wizardWindow != nullptr) {
    m_log.Write("Start installation");
    // This is posted on the first idle after start-up is complete, and exactly once, guarded by
    // m_started.
    PostMessageA(m_wizardWindow, WM_USER_START, 1, 0);
    m_started = true;
    return CWinApp::OnIdle(count);
  }
  // The rest of the page list, one page whenever nothing else waits, once
  // the first page is up.
  if (m_started && m_wizard && m_wizard->CreateQueuedPage()) return true;
  return CWinApp::OnIdle(count);
}

bool CInstallerApp::PreTranslateMessage(MSG& message) {
  // Keyboard navigation inside the page on show.
  CScriptDlg* page = m_wizard ? m_wizard->CurrentPage() : nullptr;
  // A message taken by the page's dialog handling is not dispatched again by the application.
  return page != nullptr && page->Handle() != nullptr && IsDialogMessageA(page->Handle(), &message) != FALSE;
}

void CInstallerApp::ReleaseMutex() {
  // ::ReleaseMutex is called before the handle is closed, so the mutex is released while this
  // thread still owns it.
  if (m_mutex) {
    ::ReleaseMutex(m_mutex.get());
    m_mutex.reset();
  }
}

int CInstallerApp::ExitInstance() {
  m_log.Write("End of installation");
  // The backdrop's objects talk to the wizard: it goes first.
  m_background.reset();
  // After a failed creation the wizard was already reset in CreateWizardWindow, so it is only
  // destroyed here when it was created.
  if (m_wizard && m_wizardCreated) {
    m_wizard.reset();
    m_wizardWindow = nullptr;
  }
  ReleaseMutex();
  if (m_env.Options().deviceInstall) StopPnPWatchers();
  // The watchers must have made their last call before the libraries go.
  m_compressPnP.Join();
  m_activePnP.Join();
  m_externals.Unload();
  return CWinApp::ExitInstance();
}
