// The functions of the family's helper libraries, shared by setup.exe and
// the libraries themselves.
//
// Calling convention: every export is __stdcall (WINAPI) and exported under
// its plain, undecorated name (the libraries link with --kill-at), so that
// the program finds it with GetProcAddress by the name below. Strings are
// narrow and NUL-terminated. Output buffers have the sizes given here; a
// library never writes more.
#pragma once

#include <windows.h>

// Output buffer sizes.
constexpr DWORD kHelperPortBuffer = 4096;     // GetDevicePort: names one after another, each NUL-terminated
constexpr DWORD kHelperTextBuffer = 16384;    // MyGetDeviceIDFromPort, MyGetPrinterDesc
constexpr DWORD kHelperAddressBuffer = 64;    // MyGetIPX
constexpr DWORD kRemoteFieldSize = 256;       // each field of REMOTE_INSTALL_PARAM

// The parameter block of DoRemoteInstall: eight fields in this order.
struct REMOTE_INSTALL_PARAM {
  char remoteComputer[kRemoteFieldSize];
  char localIp[kRemoteFieldSize];
  char userName[kRemoteFieldSize];
  char password[kRemoteFieldSize];
  char domain[kRemoteFieldSize];
  char sourceDirectory[kRemoteFieldSize];
  char registryFile[kRemoteFieldSize];
  char commandLine[kRemoteFieldSize];
};

extern "C" {
// Installer library (INSTALLER_DLL).
// Installs (or by the program key's Setup_Type and the flag, uninstalls or
// reinstalls) the item whose record is at itemKey; nonzero on success.
typedef int(WINAPI* PFN_MyInstall)(HWND owner, const char* programKey, const char* itemKey, int installedFlag);
// Creates the shortcut described at shortcutKey; nonzero when created.
typedef int(WINAPI* PFN_MyCreateShortCut)(HWND owner, const char* programKey, const char* shortcutKey);

// Utility library (UTILITY_DLL).
typedef BOOL(WINAPI* PFN_GetDevicePort)(const char* mfg, const char* mdl, const char* vidpid, char* ports,
                                        DWORD* portCount);
typedef BOOL(WINAPI* PFN_PreventPnP)(const char* mfgMdl);  // StartPreventPnP, EndPreventPnP
typedef BOOL(WINAPI* PFN_DialogWatch)(void);               // RemoveHardwareWizardDialog, MySetForegroundNHWdDialog
typedef BOOL(WINAPI* PFN_DeviceRefresh)(const char* mfgMdl, const char* vidpid);  // SystemRefresh, RemoveUnknownDev
typedef int(WINAPI* PFN_SaveFile)(const char* targetFile, const char* keyPath, int flag);
typedef DWORD(WINAPI* PFN_GetDiskFreeSpaceHV)(const char* path);  // free megabytes, 0 unknown
typedef int(WINAPI* PFN_MyGetDeviceIDFromPort)(const char* port, char* deviceId);

// Diagnosis and test-page libraries (DIAGNOSIS_DLL, TESTPAGE_DLL).
typedef int(WINAPI* PFN_PrintTestPage)(const char* printer, const char* text, const char* url,
                                       const char* resourceFile, const char* bitmap);
typedef int(WINAPI* PFN_PrinterFile)(const char* printer, const char* file);  // MetaTestPage, PrintPrnFile
typedef int(WINAPI* PFN_Diagnosis)(const char* mfg, const char* printer, const char* mdl, const char* vidpid);
typedef int(WINAPI* PFN_DiagnosisEx)(const char* mfg, const char* printer, const char* mdl, const char* vidpid,
                                     int flag);

// The diagnosis library's report: a top-level window of this class whose
// control kDiagnosisReportId holds the report text; its OK button (IDOK)
// closes it, and it closes by itself after kDiagnosisAutoCloseMs so that an
// unattended run is never held up by it.
constexpr char kDiagnosisWindowClass[] = "HvdiagReport";
constexpr int kDiagnosisReportId = 100;
constexpr UINT kDiagnosisAutoCloseMs = 120000;
// DiagnosisEx flag: no window, only the verdict (0 ready, 2 needs attention,
// 1 no such printer).
constexpr int kDiagnosisCheckOnly = 1;

// Network library (NETWORKMAN_DLL).
typedef int(WINAPI* PFN_MySetNetworkPort)(const char* port, const char* ip, const char* monitor,
                                          const char* monitorFile, const char* mutexName, int standardMonitor);
typedef int(WINAPI* PFN_MySetNetworkPortEx)(const char* port, const char* ip, const char* mac, const char* ipx,
                                            const char* monitor, const char* monitorFile, const char* mutexName,
                                            int standardMonitor);
typedef int(WINAPI* PFN_MyDelNetworkPort)(const char* port, const char* mutexName, int standardMonitor);
typedef DWORD(WINAPI* PFN_MyGetPrinterDesc)(const char* ip, char* description, int usePublicOid);
typedef int(WINAPI* PFN_MyGetIPX)(const char* ip, char* ipx);
// GetNetworkPrinter: the same search and records as GetNetPrinter of the set-IP library.
typedef DWORD(WINAPI* PFN_GetNetworkPrinter)(void* records, DWORD* size, DWORD* count);
typedef int(WINAPI* PFN_MyDelNetworkMonitor)(const char* monitorName);           // nonzero = deleted
typedef int(WINAPI* PFN_MyVerifyPrinter)(const char* ip, const char* idString);  // 1 = description holds idString

// Pre-installer library (PREINSTALLER_DLL).
typedef int(WINAPI* PFN_Preinstall)(const char* commandLine, HWND window);

// Set-IP library (SETIP_DLL).
typedef DWORD(WINAPI* PFN_SetIP)(const char* ip, const char* gateway, const char* mask, const char* mac);
typedef DWORD(WINAPI* PFN_GetNetPrinter)(void* records, DWORD* size, DWORD* count);
typedef int(WINAPI* PFN_VerifyNetworkPrinter)(const char* ip);  // 1 = a printer answers at ip

// Remote-installation library (REMOTE_INSTALL_DLL).
typedef int(WINAPI* PFN_DoRemoteInstall)(REMOTE_INSTALL_PARAM* param);
typedef int(WINAPI* PFN_CheckRemoteAdmin)(const char* computer);  // 1 = ADMIN$ can be connected
typedef int(WINAPI* PFN_CheckLogonUser)(const char* user, const char* password, const char* domain);  // 1 = valid
}
