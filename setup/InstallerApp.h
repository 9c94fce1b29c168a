// CInstallerApp: the program's application object.
//
// Owns the log, the installation environment and the helper-library table
// for the whole run. Start-up decides in a fixed order whether the run may
// proceed (environment, single instance, administrator rights, minimum
// requirements), which setup mode it has and whether it is silent; exit
// tears down in a fixed order. Steps that need the wizard, the item list or
// the command interpreter sit behind the functions named for them.
#pragma once

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/PnPWatcher.h"
#include "app/WinApp.h"
#include "profile/Win32Holders.h"
#include "install/CommandStruct.h"
#include "install/ItemList.h"
#include "printer/ExternalFnt.h"
#include "printer/MyPrinter.h"
#include "printer/NetPrinterInfo.h"
#include "setup/ExitCodes.h"
#include "setup/InstallerPages.h"

#include <memory>
#include <string>

class CBackgroundWindow;
class CWizard;
class CCmdOperator;


class CInstallerApp : public CWinApp {
 public:
  CInstallerApp();
  ~CInstallerApp() override;

  CLog& Log() { return m_log; }
  CInstallEnv& Env() { return m_env; }
  CExternalFnt& Externals() { return m_externals; }
  CItemList& Items() { return m_items; }
  CMyPrinter& Printers() { return m_printers; }
  CNetPrinterInfo& Network() { return m_network; }
  CInstallerPages& Pages() { return m_pages; }
  int SetupMode() const { return m_setupMode; }
  bool IsSilent() const { return m_silent; }
  const std::string& StartSection() const { return m_startSection; }

  // "%s Installer Program" of the program name: the mutex and the wizard's
  // window class.
  std::string InstanceName() const;
  // Creates the single-instance mutex; false when another instance is
  // starting (the mutex exists but no wizard window yet). A running
  // wizard is brought to the front.
  bool SingleInstanceTest();
  // Applies the command-line switches in order; returns the setup mode.
  int ParseCommandLine(const char* text);
  // Start-section choice for a mode; the final mode, 0 when none exists.
  int ChooseStartSection(int mode);
  // MFG, MDL, VIDPID, Printer_Port and Program_Name (withIdentity), then
  // LangCode, LangAbbr, Dest_Dir, Win_Dir, Temp_Dir, STR_FILE and OS_Ver.
  void WriteRunValues(bool withIdentity);
  // The two Plug and Play watchers; not started on Windows 95 and NT 3/4.
  bool StartCompressPnP();
  bool StartActivePnP();
  void StopPnPWatchers();
  // The pre-installer on a worker thread, with messages dispatched while
  // it runs; the command text it was given.
  std::string RunPreinstaller(HWND window);

  // The silent runs; their exit code.
  int RunSilentInstall(bool reinstall);
  int RunSilentUninstall();
  // The wizard window; false (logged) when it failed or another instance runs.
  bool CreateWizardWindow();
  // The wizard's start: start section, its pages, the pre-installer.
  bool InitWizard();
  CWizard* Wizard() const { return m_wizard.get(); }
  // The backdrop of BACKGROUND_DLG; false when it could not be made.
  bool CreateBackgroundWindow(const std::string& section);
  // The program's dialog colour (DLG_BACK_COLOR), then the backdrop that
  // BACKGROUND_DLG names, if any.
  void CreateBackdrop();
  CBackgroundWindow* Background() const { return m_background.get(); }

 protected:
  bool InitInstance() override;
  bool OnIdle(long count) override;
  int ExitInstance() override;
  bool PreTranslateMessage(MSG& message) override;

 private:
  bool StartUp();
  void ReleaseMutex();
  void RepaintBackground();

  CLog m_log;
  CInstallEnv m_env;
  CExternalFnt m_externals;
  // The printers and items live as long as the run; the pages that use
  // them go before them, with the wizard.
  CMyPrinter m_printers;
  CNetPrinterInfo m_network;
  CItemList m_items;
  CInstallerPages m_pages;
  UniqueHandle m_mutex;
  CPnPWatcher m_compressPnP;
  CPnPWatcher m_activePnP;
  int m_setupMode = 1;
  bool m_silent = false;
  bool m_ranSilently = false;
  bool m_ready = false;
  bool m_started = false;
  bool m_wizardCreated = false;
  HWND m_wizardWindow = nullptr;
  std::unique_ptr<CMD_STRUCT> m_commandBuffer;  // the one record through which commands are posted
  std::unique_ptr<CWizard> m_wizard;
  std::unique_ptr<CCmdOperator> m_operator;  // after the wizard: it goes first, while its host still stands
  std::unique_ptr<CBackgroundWindow> m_background;  // only while it is shown
  std::string m_startSection;
};

// The one application object of the run.
CInstallerApp* GetApp();
