// CExternalFnt: the helper libraries of the program's family.
//
// Loads them once at start-up from the paths the data file names (platform
// section of INSTALLER_FILE_INFO, then INSTALLER_FILE_INFO, then the
// defaults), looks up their exports and offers one guarded wrapper per
// function. A missing library or export logs "Call <name> ==> NULL"; a
// processor fault inside a helper logs "Call <name>() ==> GPF!!!!"; both
// give the caller the function's fallback result, and the program goes on.
// The wrappers may be called from any thread.
#pragma once

#include "app/HelperLibraries.h"

#include <windows.h>

#include <atomic>
#include <string>

class CInstallEnv;
class CLog;

class CExternalFnt : public CHelperLibraries {
 public:
  CExternalFnt() = default;
  ~CExternalFnt() override;
  CExternalFnt(const CExternalFnt&) = delete;
  CExternalFnt& operator=(const CExternalFnt&) = delete;

  // Loads every library in the fixed order and resolves the exports.
  void Load(const CInstallEnv& env, CLog& log);
  // Frees the libraries; every function becomes missing.
  void Unload();

  HMODULE Module(Library library) const override { return m_modules[library]; }
  const std::string& ResourcePath() const override { return m_resourcePath; }
  const std::string& NetworkPath() const override { return m_networkPath; }
  const std::string& UninstallerPath() const override { return m_uninstallerPath; }
  const std::string& OpenHelperPath() const override { return m_openHelperPath; }
  // The remote-installation worker calls this one itself.
  PFN_DoRemoteInstall DoRemoteInstallFunction() const override { return m_DoRemoteInstall; }

  BOOL GetDevicePort(const char* mfg, const char* mdl, const char* vidpid, char* ports, DWORD* portCount) override;
  BOOL StartPreventPnP(const char* mfgMdl) override;
  BOOL EndPreventPnP(const char* mfgMdl) override;
  BOOL RemoveHardwareWizardDialog() override;
  BOOL MySetForegroundNHWdDialog() override;
  BOOL SystemRefresh(const char* mfgMdl, const char* vidpid) override;
  BOOL RemoveUnknownDev(const char* mfgMdl, const char* vidpid) override;
  int MyGetDeviceIDFromPort(const char* port, char* deviceId) override;
  int SaveFile(const char* targetFile, const char* keyPath, int flag) override;
  // The remote installation of one computer; the log shows the password as
  // asterisks. 0 when the library or the function is missing or faults.
  int DoRemoteInstall(REMOTE_INSTALL_PARAM* param) override;
  int MyInstall(HWND owner, const char* programKey, const char* itemKey, int installedFlag) override;
  int MyCreateShortCut(HWND owner, const char* programKey, const char* shortcutKey) override;
  int PrintTestPage(const char* printer, const char* text, const char* url, const char* resourceFile,
                    const char* bitmap) override;
  int MetaTestPage(const char* printer, const char* file) override;
  int PrintPrnFile(const char* printer, const char* file) override;
  int Diagnosis(const char* mfg, const char* printer, const char* mdl, const char* vidpid) override;
  int DiagnosisEx(const char* mfg, const char* printer, const char* mdl, const char* vidpid, int flag) override;
  DWORD MyGetPrinterDesc(const char* ip, char* description, int usePublicOid) override;
  int MyGetIPX(const char* ip, char* ipx) override;
  int Preinstall(const char* commandLine, HWND window) override;
  int MySetNetworkPort(const char* port, const char* ip, const char* monitor, const char* monitorFile,
                       const char* mutexName, int standardMonitor) override;
  int MySetNetworkPortEx(const char* port, const char* ip, const char* mac, const char* ipx, const char* monitor,
                         const char* monitorFile, const char* mutexName, int standardMonitor) override;
  int MyDelNetworkPort(const char* port, const char* mutexName, int standardMonitor) override;
  DWORD GetDiskFreeSpaceHV(const char* path) override;
  DWORD SetIP(const char* ip, const char* gateway, const char* mask, const char* mac) override;
  DWORD GetNetPrinter(void* records, DWORD* size, DWORD* count) override;

 private:
  std::string ComponentPath(const CInstallEnv& env, const std::string& platformSection, const char* key,
                            const char* fallback) const;
  HMODULE LoadOne(const std::string& path, const char* failure);
  void ResolveExports();
  // Logs the missing function once or every time, as the caller asks.
  bool Missing(const void* function, const char* name, std::atomic<bool>* loggedOnce = nullptr);
  template <typename Result, typename Call>
  Result Guarded(const char* name, Result fallback, Call call);

  CLog* m_log = nullptr;
  HMODULE m_modules[kLibraryCount] = {};
  std::string m_resourcePath;
  std::string m_networkPath;
  std::string m_uninstallerPath;
  std::string m_openHelperPath;
  // Called once a second by the watcher threads: a missing one is logged once.
  std::atomic<bool> m_removeDialogMissingLogged{false};
  std::atomic<bool> m_foregroundMissingLogged{false};

  PFN_MyInstall m_MyInstall = nullptr;
  PFN_MyCreateShortCut m_MyCreateShortCut = nullptr;
  PFN_GetDevicePort m_GetDevicePort = nullptr;
  PFN_PreventPnP m_StartPreventPnP = nullptr;
  PFN_PreventPnP m_EndPreventPnP = nullptr;
  PFN_DialogWatch m_RemoveHardwareWizardDialog = nullptr;
  PFN_DialogWatch m_MySetForegroundNHWdDialog = nullptr;
  PFN_DeviceRefresh m_SystemRefresh = nullptr;
  PFN_SaveFile m_SaveFile = nullptr;
  PFN_DeviceRefresh m_RemoveUnknownDev = nullptr;
  FARPROC m_SystemRefreshOnly = nullptr;
  PFN_GetDiskFreeSpaceHV m_GetDiskFreeSpaceHV = nullptr;
  PFN_MyGetDeviceIDFromPort m_MyGetDeviceIDFromPort = nullptr;
  PFN_DoRemoteInstall m_DoRemoteInstall = nullptr;
  FARPROC m_CheckRemoteAdmin = nullptr;
  FARPROC m_CheckLogonUser = nullptr;
  PFN_Diagnosis m_Diagnosis = nullptr;
  PFN_DiagnosisEx m_DiagnosisEx = nullptr;
  PFN_PrintTestPage m_PrintTestPage = nullptr;
  PFN_PrinterFile m_MetaTestPage = nullptr;
  PFN_PrinterFile m_PrintPrnFile = nullptr;
  FARPROC m_GetNetworkPrinter = nullptr;
  PFN_MySetNetworkPort m_MySetNetworkPort = nullptr;
  PFN_MySetNetworkPortEx m_MySetNetworkPortEx = nullptr;
  PFN_MyDelNetworkPort m_MyDelNetworkPort = nullptr;
  FARPROC m_MyDelNetworkMonitor = nullptr;
  FARPROC m_MyVerifyPrinter = nullptr;
  PFN_MyGetPrinterDesc m_MyGetPrinterDesc = nullptr;
  PFN_MyGetIPX m_MyGetIPX = nullptr;
  PFN_Preinstall m_Preinstall = nullptr;
  PFN_SetIP m_SetIP = nullptr;
  FARPROC m_VerifyNetworkPrinter = nullptr;
  PFN_GetNetPrinter m_GetNetPrinter = nullptr;
};
