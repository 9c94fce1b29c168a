/*
 * Loads the helper libraries, finds their exports and wraps each export in a method that runs it
 * only when present and under a fault guard. Load frees any earlier set, builds each path with
 * ComponentPath, loads it with LoadOne into m_modules, then ResolveExports fills the function
 * slots from those handles. The wrappers share one pattern: Missing returns the fallback for a
 * null slot, most log their arguments with Text covering null strings, and Guarded returns the
 * fallback when the call faults. A slot is non-null only after Load has set m_log, so a wrapper
 * reaches its direct m_log->Write only then.
 */
#include "printer/ExternalFnt.h"

#include "app/FaultGuard.h"
#include "app/InstallEnv.h"
#include "app/Log.h"

#include <cstring>

namespace {

// A null module gives a null slot, so every export of a library that did not load counts as
// missing. The address goes through void* into the slot's own function-pointer type; nothing here
// checks that the export really has that signature.
template <typename Pointer>
void Resolve(HMODULE module, const char* name, Pointer& slot) {
  slot = module != nullptr ? reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                           : nullptr;
}

// Stands in for null strings so that no %s in a log line is handed a null pointer.
const char* Text(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

// Frees every loaded library, so no handle outlives the object.
CExternalFnt::~CExternalFnt() { Unload(); }

// Looks in the platform section, then in INSTALLER_FILE_INFO, then takes the fallback; a key that
// is present but empty counts as absent. Example: the platform section lacks INSTALLER_DLL and
// INSTALLER_FILE_INFO has it empty, so the value becomes .\\data\\Hvrun.dll. When the platform
// section is INSTALLER_FILE_INFO itself, the second lookup repeats the first. The chosen value is
// then passed to env.ResolvePath.
std::string CExternalFnt::ComponentPath(const CInstallEnv& env, const std::string& platformSection, const char* key,
                                        const char* fallback) const {
  std::string value;
  const CScriptProfile& data = env.DataProfile();
  if (!(data.GetString(platformSection.c_str(), key, value, false) && !value.empty()) &&
      !(data.GetString("INSTALLER_FILE_INFO", key, value, false) && !value.empty()))
    value = fallback;
  return env.ResolvePath(value.c_str(), false);
}

HMODULE CExternalFnt::LoadOne(const std::string& path, const char* failure) {
  HMODULE module = nullptr;
  // Reported when the path is empty, since then no load is tried that could set an error.
  DWORD error = ERROR_FILE_NOT_FOUND;
  if (!path.empty()) {
    // Its own dependencies are found beside it.
    module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Read at once, before a later call can overwrite the thread's last error.
    if (module == nullptr) error = GetLastError();
  }
  // A failure is logged with the caller's format, whose %s receives the path, or with the bare
  // path when no format is given; the null handle is still returned and stored, so that library's
  // exports stay missing.
  if (module == nullptr) {
    if (failure != nullptr) m_log->WriteError(error, failure, path.c_str());
    else m_log->WriteError(error, "%s", path.c_str());
  }
  return module;
}

// Unload comes first so that a repeated Load does not keep the earlier handles, and m_log is set
// before any LoadOne, which logs through it. The libraries are loaded in a fixed order and the
// exports are resolved only after all of them.
void CExternalFnt::Load(const CInstallEnv& env, CLog& log) {
  Unload();
  m_log = &log;
  // Starts as INSTALLER_FILE_INFO, so when FindVariant leaves it unchanged ComponentPath reads
  // that one section for both its lookups.
  std::string platform = "INSTALLER_FILE_INFO";
  env.DataProfile().FindVariant("INSTALLER_FILE_INFO", platform);
  auto path = [&](const char* key, const char* fallback) { return ComponentPath(env, platform, key, fallback); };

  m_modules[kInstaller] = LoadOne(path("INSTALLER_DLL", ".\\data\\Hvrun.dll"), "Load installer DLL fail (%s)");
  m_modules[kUtility] = LoadOne(path("UTILITY_DLL", ".\\data\\Hvutil.dll"), "Load Utility DLL fail (%s)");
  m_modules[kRemote] = LoadOne(path("REMOTE_INSTALL_DLL", ".\\data\\Hvrmtint.dll"), "Load Remote DLL fail (%s)");
  m_modules[kDiagnosis] = LoadOne(path("DIAGNOSIS_DLL", ".\\data\\Hvdiag.dll"), "Load Diagnosis DLL fail (%s)");
  // The test-page library defaults to the diagnosis library as named in INSTALLER_FILE_INFO alone,
  // not in the platform section. When both resolve to one file, LoadLibraryEx returns the same
  // module with its reference count raised, and each of Unload's two FreeLibrary calls lowers it
  // once.
  std::string diagnosis;
  if (!env.DataProfile().GetString("INSTALLER_FILE_INFO", "DIAGNOSIS_DLL", diagnosis, false) || diagnosis.empty())
    diagnosis = ".\\data\\Hvdiag.dll";
  m_modules[kTestPage] = LoadOne(path("TESTPAGE_DLL", diagnosis.c_str()), "Load TestPage DLL fail (%s)");
  m_networkPath = path("NETWORKMAN_DLL", ".\\data\\HvNetMan.dll");
  // With a non-empty fallback, an empty path can only come from ResolvePath; the slot then stays
  // null as Unload left it.
  if (m_networkPath.empty()) log.Write("Get network Netmanager DLL fail");
  else m_modules[kNetwork] = LoadOne(m_networkPath, "Load Netmanager DLL fail (%s)");
  m_resourcePath = path("RESOURCE_DLL", ".\\HVres.dll");
  m_modules[kResource] = LoadOne(m_resourcePath, "Load Resource DLL fail (%s)");
  // The uninstaller and the open helper are executables: only their paths are kept, nothing is
  // loaded.
  m_uninstallerPath = path("UNINSTALLER_EXE", ".\\data\\HVDelAll.exe");
  m_openHelperPath = path("HVOPEN_EXE", ".\\data\\Hvopen.exe");
  // No format is given, so a failure here logs just the path.
  m_modules[kPreinstaller] = LoadOne(path("PREINSTALLER_DLL", ".\\data\\HVpre.dll"), nullptr);
  m_modules[kSetIP] = LoadOne(path("SETIP_DLL", ".\\data\\Setip.dll"), "Load SetIP DLL fail (%s)");
  // Must follow every LoadOne, since it reads m_modules.
  ResolveExports();
}

void CExternalFnt::ResolveExports() {
  const HMODULE installer = m_modules[kInstaller];
  Resolve(installer, "MyInstall", m_MyInstall);
  Resolve(installer, "MyCreateShortCut", m_MyCreateShortCut);

  const HMODULE utility = m_modules[kUtility];
  Resolve(utility, "GetDevicePort", m_GetDevicePort);
  Resolve(utility, "StartPreventPnP", m_StartPreventPnP);
  Resolve(utility, "EndPreventPnP", m_EndPreventPnP);
  Resolve(utility, "RemoveHardwareWizardDialog", m_RemoveHardwareWizardDialog);
  Resolve(utility, "MySetForegroundNHWdDialog", m_MySetForegroundNHWdDialog);
  Resolve(utility, "SystemRefresh", m_SystemRefresh);
  Resolve(utility, "SaveFile", m_SaveFile);
  Resolve(utility, "RemoveUnknownDev", m_RemoveUnknownDev);
  Resolve(utility, "SystemRefreshOnly", m_SystemRefreshOnly);
  Resolve(utility, "GetDiskFreeSpaceHV", m_GetDiskFreeSpaceHV);
  Resolve(utility, "MyGetDeviceIDFromPort", m_MyGetDeviceIDFromPort);

  const HMODULE remote = m_modules[kRemote];
  Resolve(remote, "DoRemoteInstall", m_DoRemoteInstall);
  Resolve(remote, "CheckRemoteAdmin", m_CheckRemoteAdmin);
  Resolve(remote, "CheckLogonUser", m_CheckLogonUser);

  Resolve(m_modules[kDiagnosis], "Diagnosis", m_Diagnosis);
  Resolve(m_modules[kDiagnosis], "DiagnosisEx", m_DiagnosisEx);
  Resolve(m_modules[kTestPage], "PrintTestPage", m_PrintTestPage);
  Resolve(m_modules[kTestPage], "MetaTestPage", m_MetaTestPage);
  Resolve(m_modules[kTestPage], "PrintPrnFile", m_PrintPrnFile);

  const HMODULE network = m_modules[kNetwork];
  Resolve(network, "GetNetworkPrinter", m_GetNetworkPrinter);
  Resolve(network, "MySetNetworkPort", m_MySetNetworkPort);
  Resolve(network, "MySetNetworkPortEx", m_MySetNetworkPortEx);
  Resolve(network, "MyDelNetworkPort", m_MyDelNetworkPort);
  Resolve(network, "MyDelNetworkMonitor", m_MyDelNetworkMonitor);
  Resolve(network, "MyVerifyPrinter", m_MyVerifyPrinter);
  Resolve(network, "MyGetPrinterDesc", m_MyGetPrinterDesc);
  Resolve(network, "MyGetIPX", m_MyGetIPX);

  Resolve(m_modules[kPreinstaller], "Preinstall", m_Preinstall);
  Resolve(m_modules[kSetIP], "SetIP", m_SetIP);
  Resolve(m_modules[kSetIP], "VerifyNetworkPrinter", m_VerifyNetworkPrinter);
  Resolve(m_modules[kSetIP], "GetNetPrinter", m_GetNetPrinter);
}

void CExternalFnt::Unload() {
  // Every slot back to null first, so that no caller reaches a freed library.
  m_MyInstall = nullptr;
  m_MyCreateShortCut = nullptr;
  m_GetDevicePort = nullptr;
  m_StartPreventPnP = nullptr;
  m_EndPreventPnP = nullptr;
  m_RemoveHardwareWizardDialog = nullptr;
  m_MySetForegroundNHWdDialog = nullptr;
  m_SystemRefresh = nullptr;
  m_SaveFile = nullptr;
  m_RemoveUnknownDev = nullptr;
  m_SystemRefreshOnly = nullptr;
  m_GetDiskFreeSpaceHV = nullptr;
  m_MyGetDeviceIDFromPort = nullptr;
  m_DoRemoteInstall = nullptr;
  m_CheckRemoteAdmin = nullptr;
  m_CheckLogonUser = nullptr;
  m_Diagnosis = nullptr;
  m_DiagnosisEx = nullptr;
  m_PrintTestPage = nullptr;
  m_MetaTestPage = nullptr;
  m_PrintPrnFile = nullptr;
  m_GetNetworkPrinter = nullptr;
  m_MySetNetworkPort = nullptr;
  m_MySetNetworkPortEx = nullptr;
  m_MyDelNetworkPort = nullptr;
  m_MyDelNetworkMonitor = nullptr;
  m_MyVerifyPrinter = nullptr;
  m_MyGetPrinterDesc = nullptr;
  m_MyGetIPX = nullptr;
  m_Preinstall = nullptr;
  m_SetIP = nullptr;
  m_VerifyNetworkPrinter = nullptr;
  m_GetNetPrinter = nullptr;
  // Each handle is reset after freeing, so the destructor's call after an explicit Unload frees
  // nothing twice; m_log is kept.
  for (HMODULE& module : m_modules) {
    if (module != nullptr) FreeLibrary(module);
    module = nullptr;
  }
}

// False for a present function. For a missing one it logs only when Load has set m_log; with a
// flag, exchange(true) returns the earlier value, so only the first caller across all threads
// logs. Example: the first missing RemoveHardwareWizardDialog call turns the flag from false to
// true and logs; every later call sees true and stays silent. Unload and Load do not reset the
// flags.
bool CExternalFnt::Missing(const void* function, const char* name, std::atomic<bool>* loggedOnce) {
  if (function != nullptr) return false;
  if (m_log != nullptr && (loggedOnce == nullptr || !loggedOnce->exchange(true))) m_log->Write("Call %s ==> NULL", name);
  return true;
}

// result keeps the fallback unless the call returns; when CallGuarded reports a failure the fault
// is logged and the fallback is returned. Result is deduced from fallback, so its type decides
// what the export's return value is converted into.
template <typename Result, typename Call>
Result CExternalFnt::Guarded(const char* name, Result fallback, Call call) {
  Result result = fallback;
  auto run = [&result, &call] { result = call(); };
  if (!CallGuarded(run)) {
    if (m_log != nullptr) m_log->Write("Call %s() ==> GPF!!!!", name);
    return fallback;
  }
  return result;
}

// FALSE when missing or faulting; only the input strings are logged, not the output buffers.
BOOL CExternalFnt::GetDevicePort(const char* mfg, const char* mdl, const char* vidpid, char* ports, DWORD* count) {
  if (Missing(reinterpret_cast<const void*>(m_GetDevicePort), "GetDevicePort")) return FALSE;
  m_log->Write("Call GetDevicePort(%s,%s,%s,lpPort,lpdwPortNum)", Text(mfg), Text(mdl), Text(vidpid));
  return Guarded("GetDevicePort", FALSE, [&] { return m_GetDevicePort(mfg, mdl, vidpid, ports, count); });
}

BOOL CExternalFnt::StartPreventPnP(const char* mfgMdl) {
  if (Missing(reinterpret_cast<const void*>(m_StartPreventPnP), "StartPreventPnP")) return FALSE;
  m_log->Write("Call StartPreventPnP(%s)", Text(mfgMdl));
  return Guarded("StartPreventPnP", FALSE, [&] { return m_StartPreventPnP(mfgMdl); });
}

BOOL CExternalFnt::EndPreventPnP(const char* mfgMdl) {
  if (Missing(reinterpret_cast<const void*>(m_EndPreventPnP), "EndPreventPnP")) return FALSE;
  m_log->Write("Call EndPreventPnP(%s)", Text(mfgMdl));
  return Guarded("EndPreventPnP", FALSE, [&] { return m_EndPreventPnP(mfgMdl); });
}

BOOL CExternalFnt::RemoveHardwareWizardDialog() {
  // These two log nothing per call and log a missing function only once, through their own flags.
  if (Missing(reinterpret_cast<const void*>(m_RemoveHardwareWizardDialog), "RemoveHardwareWizardDialog",
              &m_removeDialogMissingLogged))
    return FALSE;
  return Guarded("RemoveHardwareWizardDialog", FALSE, [&] { return m_RemoveHardwareWizardDialog(); });
}

BOOL CExternalFnt::MySetForegroundNHWdDialog() {
  if (Missing(reinterpret_cast<const void*>(m_MySetForegroundNHWdDialog), "MySetForegroundNHWdDialog",
              &m_foregroundMissingLogged))
    return FALSE;
  return Guarded("MySetForegroundNHWdDialog", FALSE, [&] { return m_MySetForegroundNHWdDialog(); });
}

BOOL CExternalFnt::SystemRefresh(const char* mfgMdl, const char* vidpid) {
  if (Missing(reinterpret_cast<const void*>(m_SystemRefresh), "SystemRefresh")) return FALSE;
  m_log->Write("Call SystemRefresh(%s,%s)", Text(mfgMdl), Text(vidpid));
  return Guarded("SystemRefresh", FALSE, [&] { return m_SystemRefresh(mfgMdl, vidpid); });
}

BOOL CExternalFnt::RemoveUnknownDev(const char* mfgMdl, const char* vidpid) {
  if (Missing(reinterpret_cast<const void*>(m_RemoveUnknownDev), "RemoveUnknownDev")) return FALSE;
  m_log->Write("Call RemoveUnknownDev(%s,%s)", Text(mfgMdl), Text(vidpid));
  return Guarded("RemoveUnknownDev", FALSE, [&] { return m_RemoveUnknownDev(mfgMdl, vidpid); });
}

int CExternalFnt::MyGetDeviceIDFromPort(const char* port, char* deviceId) {
  // Logs only the name; neither the port nor the result is written out.
  if (Missing(reinterpret_cast<const void*>(m_MyGetDeviceIDFromPort), "MyGetDeviceIDFromPort")) return 0;
  m_log->Write("Call MyGetDeviceIDFromPort");
  return Guarded("MyGetDeviceIDFromPort", 0, [&] { return m_MyGetDeviceIDFromPort(port, deviceId); });
}

int CExternalFnt::SaveFile(const char* targetFile, const char* keyPath, int flag) {
  if (Missing(reinterpret_cast<const void*>(m_SaveFile), "SaveFile")) return 0;
  m_log->Write("Call SaveFile(%s,%s,%d)", Text(targetFile), Text(keyPath), flag);
  return Guarded("SaveFile", 0, [&] { return m_SaveFile(targetFile, keyPath, flag); });
}

int CExternalFnt::DoRemoteInstall(REMOTE_INSTALL_PARAM* param) {
  // A null param returns 0 before Missing, so that case is not logged at all.
  if (param == nullptr || Missing(reinterpret_cast<const void*>(m_DoRemoteInstall), "DoRemoteInstall")) return 0;
  // The log lies in the temporary directory, readable by others.
  const std::string hidden(std::strlen(param->password), '*');
  m_log->Write("Call DoRemoteInstall(%s,%s,%s,%s,%s,%s,%s,%s)", param->remoteComputer, param->localIp,
               param->userName, hidden.c_str(), param->domain, param->sourceDirectory, param->registryFile,
               param->commandLine);
  return Guarded("DoRemoteInstall", 0, [&] { return m_DoRemoteInstall(param); });
}

int CExternalFnt::MyInstall(HWND owner, const char* programKey, const char* itemKey, int installedFlag) {
  if (Missing(reinterpret_cast<const void*>(m_MyInstall), "MyInstall")) return 0;
  // The window handle is logged as its numeric value narrowed to int.
  m_log->Write("Call MyInstall(%d,%s,%s,%d)", static_cast<int>(reinterpret_cast<INT_PTR>(owner)), Text(programKey),
               Text(itemKey), installedFlag);
  return Guarded("MyInstall", 0, [&] { return m_MyInstall(owner, programKey, itemKey, installedFlag); });
}

int CExternalFnt::MyCreateShortCut(HWND owner, const char* programKey, const char* shortcutKey) {
  if (Missing(reinterpret_cast<const void*>(m_MyCreateShortCut), "MyCreateShortCut")) return 0;
  m_log->Write("Call MyCreateShortCut(%d,%s,%s)", static_cast<int>(reinterpret_cast<INT_PTR>(owner)),
               Text(programKey), Text(shortcutKey));
  return Guarded("MyCreateShortCut", 0, [&] { return m_MyCreateShortCut(owner, programKey, shortcutKey); });
}

int CExternalFnt::PrintTestPage(const char* printer, const char* text, const char* url, const char* resourceFile,
                                const char* bitmap) {
  // -1 is the fallback of every test-page wrapper, whether the function is missing or faults.
  if (Missing(reinterpret_cast<const void*>(m_PrintTestPage), "PrintTestPage")) return -1;
  m_log->Write("Call PrintTestPage(%s,%s,%s,%s,%s)", Text(printer), Text(text), Text(url), Text(resourceFile),
               Text(bitmap));
  return Guarded("PrintTestPage", -1, [&] { return m_PrintTestPage(printer, text, url, resourceFile, bitmap); });
}

int CExternalFnt::MetaTestPage(const char* printer, const char* file) {
  if (Missing(reinterpret_cast<const void*>(m_MetaTestPage), "MetaTestPage")) return -1;
  m_log->Write("Call MetaTestPage(%s,%s)", Text(printer), Text(file));
  return Guarded("MetaTestPage", -1, [&] { return m_MetaTestPage(printer, file); });
}

int CExternalFnt::PrintPrnFile(const char* printer, const char* file) {
  // Nothing printed when the library cannot: -1, like the other test pages,
  // so that the caller prints the system's test page instead of reporting one.
  if (Missing(reinterpret_cast<const void*>(m_PrintPrnFile), "PrintPrnFile")) return -1;
  m_log->Write("Call PrintPrnFile(%s,%s)", Text(printer), Text(file));
  return Guarded("PrintPrnFile", -1, [&] { return m_PrintPrnFile(printer, file); });
}

int CExternalFnt::Diagnosis(const char* mfg, const char* printer, const char* mdl, const char* vidpid) {
  // A missing or faulting Diagnosis returns 1, unlike the 0 of most wrappers.
  if (Missing(reinterpret_cast<const void*>(m_Diagnosis), "Diagnosis")) return 1;
  m_log->Write("Call Diagnosis(%s,%s,%s,%s)", Text(mfg), Text(printer), Text(mdl), Text(vidpid));
  return Guarded("Diagnosis", 1, [&] { return m_Diagnosis(mfg, printer, mdl, vidpid); });
}

int CExternalFnt::DiagnosisEx(const char* mfg, const char* printer, const char* mdl, const char* vidpid, int flag) {
  if (Missing(reinterpret_cast<const void*>(m_DiagnosisEx), "DiagnosisEx")) return 1;
  m_log->Write("Call DiagnosisEx(%s,%s,%s,%s,%d)", Text(mfg), Text(printer), Text(mdl), Text(vidpid), flag);
  return Guarded("DiagnosisEx", 1, [&] { return m_DiagnosisEx(mfg, printer, mdl, vidpid, flag); });
}

DWORD CExternalFnt::MyGetPrinterDesc(const char* ip, char* description, int usePublicOid) {
  if (Missing(reinterpret_cast<const void*>(m_MyGetPrinterDesc), "MyGetPrinterDesc")) return 4096;
  m_log->Write("Call MyGetPrinterDesc(%s)", Text(ip));
  // static_cast makes Result DWORD, matching the export; a plain 4096 would deduce int. Missing
  // and faulting both give 4096.
  return Guarded("MyGetPrinterDesc", static_cast<DWORD>(4096),
                 [&] { return m_MyGetPrinterDesc(ip, description, usePublicOid); });
}

int CExternalFnt::MyGetIPX(const char* ip, char* ipx) {
  if (Missing(reinterpret_cast<const void*>(m_MyGetIPX), "MyGetIPX")) return 0;
  m_log->Write("Call MyGetIPX(%s)", Text(ip));
  return Guarded("MyGetIPX", 0, [&] { return m_MyGetIPX(ip, ipx); });
}

int CExternalFnt::Preinstall(const char* commandLine, HWND window) {
  if (Missing(reinterpret_cast<const void*>(m_Preinstall), "Preinstall")) return -1;
  m_log->Write("Call Preinstall(%s,%d)", Text(commandLine), static_cast<int>(reinterpret_cast<INT_PTR>(window)));
  return Guarded("Preinstall", -1, [&] { return m_Preinstall(commandLine, window); });
}

int CExternalFnt::MySetNetworkPort(const char* port, const char* ip, const char* monitor, const char* monitorFile,
                                   const char* mutexName, int standardMonitor) {
  if (Missing(reinterpret_cast<const void*>(m_MySetNetworkPort), "MySetNetworkPort")) return 0;
  m_log->Write("Call MySetNetworkPort(%s,%s,%s,%s,%s,%d)", Text(port), Text(ip), Text(monitor), Text(monitorFile),
               Text(mutexName), standardMonitor);
  return Guarded("MySetNetworkPort", 0,
                 [&] { return m_MySetNetworkPort(port, ip, monitor, monitorFile, mutexName, standardMonitor); });
}

int CExternalFnt::MySetNetworkPortEx(const char* port, const char* ip, const char* mac, const char* ipx,
                                     const char* monitor, const char* monitorFile, const char* mutexName,
                                     int standardMonitor) {
  if (Missing(reinterpret_cast<const void*>(m_MySetNetworkPortEx), "MySetNetworkPortEx")) return 0;
  m_log->Write("Call MySetNetworkPortEx(%s,%s,%s,%s,%s,%s,%s,%d)", Text(port), Text(ip), Text(mac), Text(ipx),
               Text(monitor), Text(monitorFile), Text(mutexName), standardMonitor);
  return Guarded("MySetNetworkPortEx", 0, [&] {
    return m_MySetNetworkPortEx(port, ip, mac, ipx, monitor, monitorFile, mutexName, standardMonitor);
  });
}

int CExternalFnt::MyDelNetworkPort(const char* port, const char* mutexName, int standardMonitor) {
  if (Missing(reinterpret_cast<const void*>(m_MyDelNetworkPort), "MyDelNetworkPort")) return 0;
  m_log->Write("Call MyDelNetworkPort(%s,%s,%d)", Text(port), Text(mutexName), standardMonitor);
  return Guarded("MyDelNetworkPort", 0, [&] { return m_MyDelNetworkPort(port, mutexName, standardMonitor); });
}

DWORD CExternalFnt::GetDiskFreeSpaceHV(const char* path) {
  // 0 both when missing and when faulting, so a caller cannot tell those from a real result of 0.
  if (Missing(reinterpret_cast<const void*>(m_GetDiskFreeSpaceHV), "GetDiskFreeSpaceHV")) return 0;
  m_log->Write("Call GetDiskFreeSpaceHV(%s)", Text(path));
  return Guarded("GetDiskFreeSpaceHV", static_cast<DWORD>(0), [&] { return m_GetDiskFreeSpaceHV(path); });
}

DWORD CExternalFnt::SetIP(const char* ip, const char* gateway, const char* mask, const char* mac) {
  // The fallback is 1, cast to DWORD so that Result matches the export's type.
  if (Missing(reinterpret_cast<const void*>(m_SetIP), "SetIP")) return 1;
  m_log->Write("Call SetIP(%s,%s,%s,%s)", Text(ip), Text(gateway), Text(mask), Text(mac));
  return Guarded("SetIP", static_cast<DWORD>(1), [&] { return m_SetIP(ip, gateway, mask, mac); });
}

DWORD CExternalFnt::GetNetPrinter(void* records, DWORD* size, DWORD* count) {
  if (Missing(reinterpret_cast<const void*>(m_GetNetPrinter), "GetNetPrinter")) return 1;
  // Logs the buffer address and the values of *size and *count before the call, with 0 standing in
  // for a null pointer.
  m_log->Write("Call GetNetPrinter(%d,%d,%d)", static_cast<int>(reinterpret_cast<INT_PTR>(records)),
               size != nullptr ? static_cast<int>(*size) : 0, count != nullptr ? static_cast<int>(*count) : 0);
  return Guarded("GetNetPrinter", static_cast<DWORD>(1), [&] { return m_GetNetPrinter(records, size, count); });
}
