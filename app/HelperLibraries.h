// CHelperLibraries: what the program asks of its family's helper libraries.
//
// The table that loads them (CExternalFnt) lives with the printer subsystem;
// the layers below it (wizard, commands) reach the libraries through this
// interface, which the application object hands them. Every call returns
// the function's fallback result when its library or export is missing or
// faults, and may be made from any thread.
#pragma once

#include "helpers/HelperApi.h"

#include <windows.h>

#include <string>

class CHelperLibraries {
 public:
  enum Library { kInstaller, kUtility, kRemote, kDiagnosis, kTestPage, kNetwork, kResource, kPreinstaller, kSetIP,
                 kLibraryCount };

  virtual ~CHelperLibraries() = default;

  virtual HMODULE Module(Library library) const = 0;
  virtual const std::string& ResourcePath() const = 0;
  virtual const std::string& NetworkPath() const = 0;
  virtual const std::string& UninstallerPath() const = 0;
  virtual const std::string& OpenHelperPath() const = 0;
  // The remote-installation worker calls this one itself.
  virtual PFN_DoRemoteInstall DoRemoteInstallFunction() const = 0;

  virtual BOOL GetDevicePort(const char* mfg, const char* mdl, const char* vidpid, char* ports, DWORD* portCount) = 0;
  virtual BOOL StartPreventPnP(const char* mfgMdl) = 0;
  virtual BOOL EndPreventPnP(const char* mfgMdl) = 0;
  virtual BOOL RemoveHardwareWizardDialog() = 0;
  virtual BOOL MySetForegroundNHWdDialog() = 0;
  virtual BOOL SystemRefresh(const char* mfgMdl, const char* vidpid) = 0;
  virtual BOOL RemoveUnknownDev(const char* mfgMdl, const char* vidpid) = 0;
  virtual int MyGetDeviceIDFromPort(const char* port, char* deviceId) = 0;
  virtual int SaveFile(const char* targetFile, const char* keyPath, int flag) = 0;
  // The remote installation of one computer; the log shows the password as
  // asterisks. 0 when the library or the function is missing or faults.
  virtual int DoRemoteInstall(REMOTE_INSTALL_PARAM* param) = 0;
  virtual int MyInstall(HWND owner, const char* programKey, const char* itemKey, int installedFlag) = 0;
  virtual int MyCreateShortCut(HWND owner, const char* programKey, const char* shortcutKey) = 0;
  virtual int PrintTestPage(const char* printer, const char* text, const char* url, const char* resourceFile,
                            const char* bitmap) = 0;
  virtual int MetaTestPage(const char* printer, const char* file) = 0;
  virtual int PrintPrnFile(const char* printer, const char* file) = 0;
  virtual int Diagnosis(const char* mfg, const char* printer, const char* mdl, const char* vidpid) = 0;
  virtual int DiagnosisEx(const char* mfg, const char* printer, const char* mdl, const char* vidpid, int flag) = 0;
  virtual DWORD MyGetPrinterDesc(const char* ip, char* description, int usePublicOid) = 0;
  virtual int MyGetIPX(const char* ip, char* ipx) = 0;
  virtual int Preinstall(const char* commandLine, HWND window) = 0;
  virtual int MySetNetworkPort(const char* port, const char* ip, const char* monitor, const char* monitorFile,
                               const char* mutexName, int standardMonitor) = 0;
  virtual int MySetNetworkPortEx(const char* port, const char* ip, const char* mac, const char* ipx,
                                 const char* monitor, const char* monitorFile, const char* mutexName,
                                 int standardMonitor) = 0;
  virtual int MyDelNetworkPort(const char* port, const char* mutexName, int standardMonitor) = 0;
  virtual DWORD GetDiskFreeSpaceHV(const char* path) = 0;
  virtual DWORD SetIP(const char* ip, const char* gateway, const char* mask, const char* mac) = 0;
  virtual DWORD GetNetPrinter(void* records, DWORD* size, DWORD* count) = 0;
};
