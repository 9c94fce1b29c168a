// The network library of the family (HvNetMan.dll): asks a network printer
// for its description by SNMP, creates and deletes the TCP/IP port of a
// network printer, and searches the network for printers (the same search as
// Setip.dll's).
//
// Ports are made through a port monitor's XcvData interface: the system's
// Standard TCP/IP Port monitor (a RAW port on 9100 with SNMP "public",
// device index 1), or the product's own monitor, added from its DLL in the
// system folder when it is not installed yet. All port work of one caller
// family is serialised by the named mutex the caller passes; the time it
// waits for that mutex is the MutexWaitMs setting (see
// helpers/snmp/NetworkSettings.h for the settings and their key).
//
// Every failure leaves its Windows error code for GetLastError and writes a
// debug line (OutputDebugStringA).
#include "helpers/HelperApi.h"
#include "helpers/snmp/NetworkSettings.h"
#include "helpers/snmp/PrinterDiscovery.h"

#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using netlib::Trace;

constexpr char kStandardMonitor[] = "Standard TCP/IP Port";

// The Standard TCP/IP Port monitor's XcvData records, laid out as the
// system's tcpxcv.h declares them (the toolchain has no such header).
constexpr DWORD kMaxPortName = 64;
constexpr DWORD kMaxNetworkName = 49;
constexpr DWORD kMaxCommunity = 33;
constexpr DWORD kMaxQueueName = 33;
constexpr DWORD kMaxIpAddress = 16;
constexpr DWORD kReservedBytes = 540;
constexpr DWORD kProtocolRaw = 1;
constexpr DWORD kRawPort = 9100;

struct PORT_DATA_1 {
  WCHAR sztPortName[kMaxPortName];
  DWORD dwVersion;
  DWORD dwProtocol;
  DWORD cbSize;
  DWORD dwReserved;
  WCHAR sztHostAddress[kMaxNetworkName];
  WCHAR sztSNMPCommunity[kMaxCommunity];
  DWORD dwDoubleSpool;
  WCHAR sztQueue[kMaxQueueName];
  WCHAR sztIPAddress[kMaxIpAddress];
  BYTE Reserved[kReservedBytes];
  DWORD dwPortNumber;
  DWORD dwSNMPEnabled;
  DWORD dwSNMPDevIndex;
};
static_assert(sizeof(PORT_DATA_1) == 964, "PORT_DATA_1 as the monitor expects it");

struct DELETE_PORT_DATA_1 {
  WCHAR psztName[kMaxPortName];
  WCHAR psztServerName[kMaxNetworkName];
  DWORD dwVersion;
  DWORD dwReserved;
};
static_assert(sizeof(DELETE_PORT_DATA_1) == 236, "DELETE_PORT_DATA_1 as the monitor expects it");

bool Given(const char* text) { return text != nullptr && *text != '\0'; }

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

// Copies into a fixed field; false when it does not fit with its NUL.
bool CopyField(WCHAR* field, DWORD capacity, const std::wstring& text) {
  if (text.size() >= capacity) return false;
  memcpy(field, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return true;
}

// The caller's named mutex, held for the object's life. An empty name means
// the caller wants no serialisation.
class PortLock {
 public:
  PortLock(const char* name, DWORD waitMs) {
    if (!Given(name)) {
      m_held = true;
      return;
    }
    m_mutex = CreateMutexA(nullptr, FALSE, name);
    if (m_mutex == nullptr) {
      Trace("port: mutex \"%s\" cannot be made (%lu)", name, GetLastError());
      return;
    }
    const DWORD waited = WaitForSingleObject(m_mutex, waitMs);
    // An owner that died without releasing it left nothing half done that we depend on.
    m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    m_owned = m_held;
    if (!m_held) {
      Trace("port: mutex \"%s\" not had within %lu ms", name, waitMs);
      SetLastError(waited == WAIT_TIMEOUT ? WAIT_TIMEOUT : GetLastError());
    }
  }
  ~PortLock() {
    if (m_owned) ReleaseMutex(m_mutex);
    if (m_mutex != nullptr) CloseHandle(m_mutex);
  }
  PortLock(const PortLock&) = delete;
  PortLock& operator=(const PortLock&) = delete;
  bool Held() const { return m_held; }

 private:
  HANDLE m_mutex = nullptr;
  bool m_held = false;
  bool m_owned = false;
};

// An XcvMonitor handle of a port monitor.
class MonitorHandle {
 public:
  explicit MonitorHandle(const std::string& monitor) {
    std::string name = ",XcvMonitor " + monitor;
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    if (!OpenPrinterA(&name[0], &m_handle, &defaults)) {
      const DWORD error = GetLastError();
      Trace("port: monitor \"%s\" cannot be opened (%lu)", monitor.c_str(), error);
      m_handle = nullptr;
      SetLastError(error);
    }
  }
  ~MonitorHandle() {
    if (m_handle != nullptr) ClosePrinter(m_handle);
  }
  MonitorHandle(const MonitorHandle&) = delete;
  MonitorHandle& operator=(const MonitorHandle&) = delete;

  // Runs one XcvData command; true when the monitor reports success.
  bool Run(const wchar_t* command, const void* data, DWORD size) {
    if (m_handle == nullptr) return false;
    DWORD needed = 0;
    DWORD status = ERROR_SUCCESS;
    BYTE output[4] = {};
    if (!XcvDataW(m_handle, command, static_cast<BYTE*>(const_cast<void*>(data)), size, output, 0, &needed, &status)) {
      const DWORD error = GetLastError();
      Trace("port: XcvData %ls failed (%lu)", command, error);
      SetLastError(error);
      return false;
    }
    if (status != ERROR_SUCCESS) {
      Trace("port: XcvData %ls reported %lu", command, status);
      SetLastError(status);
      return false;
    }
    return true;
  }

 private:
  HANDLE m_handle = nullptr;
};

// The port's monitor name when the port exists ("" when the system does not say).
bool FindPort(const char* port, std::string* monitor) {
  DWORD needed = 0;
  DWORD returned = 0;
  EnumPortsA(nullptr, 2, nullptr, 0, &needed, &returned);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!EnumPortsA(nullptr, 2, buffer.data(), needed, &needed, &returned)) return false;
  const auto* ports = reinterpret_cast<const PORT_INFO_2A*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    if (ports[i].pPortName != nullptr && lstrcmpiA(ports[i].pPortName, port) == 0) {
      *monitor = ports[i].pMonitorName != nullptr ? ports[i].pMonitorName : "";
      return true;
    }
  }
  return false;
}

std::vector<std::string> InstalledMonitors() {
  std::vector<std::string> names;
  DWORD needed = 0;
  DWORD returned = 0;
  EnumMonitorsA(nullptr, 1, nullptr, 0, &needed, &returned);
  if (needed == 0) return names;
  std::vector<BYTE> buffer(needed);
  if (!EnumMonitorsA(nullptr, 1, buffer.data(), needed, &needed, &returned)) return names;
  const auto* monitors = reinterpret_cast<const MONITOR_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    if (monitors[i].pName != nullptr) names.push_back(monitors[i].pName);
  }
  return names;
}

bool MonitorInstalled(const char* monitor) {
  for (const std::string& name : InstalledMonitors()) {
    if (lstrcmpiA(name.c_str(), monitor) == 0) return true;
  }
  return false;
}

bool AddStandardPort(const char* port, const char* ip) {
  PORT_DATA_1 data = {};
  data.dwVersion = 1;
  data.dwProtocol = kProtocolRaw;
  data.cbSize = sizeof data;
  data.dwPortNumber = kRawPort;
  data.dwSNMPEnabled = 1;
  data.dwSNMPDevIndex = 1;
  if (!CopyField(data.sztPortName, kMaxPortName, Wide(port)) ||
      !CopyField(data.sztHostAddress, kMaxNetworkName, Wide(ip)) ||
      !CopyField(data.sztSNMPCommunity, kMaxCommunity, L"public")) {
    Trace("port: \"%s\" or \"%s\" is too long for a TCP/IP port", port, ip);
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  MonitorHandle monitor(kStandardMonitor);
  return monitor.Run(L"AddPort", &data, sizeof data);
}

bool AddOwnPort(const char* port, const char* monitorName, const char* monitorFile) {
  if (!Given(monitorName)) {
    Trace("port: no monitor named for \"%s\"", port);
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!MonitorInstalled(monitorName)) {
    if (!Given(monitorFile)) {
      Trace("port: monitor \"%s\" is not installed and no file is given", monitorName);
      SetLastError(ERROR_UNKNOWN_PORT);
      return false;
    }
    MONITOR_INFO_2A info = {const_cast<char*>(monitorName), nullptr, const_cast<char*>(monitorFile)};
    if (!AddMonitorA(nullptr, 2, reinterpret_cast<BYTE*>(&info)) &&
        GetLastError() != ERROR_PRINT_MONITOR_ALREADY_INSTALLED) {
      const DWORD error = GetLastError();
      Trace("port: AddMonitor \"%s\" (%s) failed (%lu)", monitorName, monitorFile, error);
      SetLastError(error);
      return false;
    }
  }
  const std::wstring name = Wide(port);
  MonitorHandle monitor(monitorName);
  return monitor.Run(L"AddPort", name.c_str(), static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR)));
}

int SetPort(const char* port, const char* ip, const char* monitor, const char* monitorFile, const char* mutexName,
            int standardMonitor) {
  uint32_t address = 0;
  if (!Given(port) || ip == nullptr || !netlib::ParseIpv4(ip, &address)) {
    Trace("port: bad port name or address (\"%s\", \"%s\")", port != nullptr ? port : "(null)",
          ip != nullptr ? ip : "(null)");
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  PortLock lock(mutexName, netlib::ReadNetworkSettings().mutexWaitMs);
  if (!lock.Held()) return 0;
  std::string owner;
  if (FindPort(port, &owner)) {
    Trace("port: \"%s\" exists already (%s)", port, owner.c_str());
    return 1;
  }
  const bool made = standardMonitor != 0 ? AddStandardPort(port, ip) : AddOwnPort(port, monitor, monitorFile);
  const DWORD error = GetLastError();
  if (!made) {
    Trace("port: \"%s\" for %s not made (%lu)", port, ip, error);
    SetLastError(error);
    return 0;
  }
  Trace("port: \"%s\" for %s made", port, ip);
  return 1;
}

}  // namespace

extern "C" {

__declspec(dllexport) DWORD WINAPI MyGetPrinterDesc(const char* ip, char* description, int usePublicOid) {
  if (description == nullptr) return netlib::kDescBadArgument;
  description[0] = '\0';
  std::string text;
  const DWORD result = netlib::QueryDescription(ip, usePublicOid != 0, &text);
  if (result != netlib::kDescOk) return result;
  const size_t length = text.size() < kHelperTextBuffer - 1 ? text.size() : kHelperTextBuffer - 1;
  memcpy(description, text.data(), length);
  description[length] = '\0';
  return netlib::kDescOk;
}

__declspec(dllexport) int WINAPI MySetNetworkPort(const char* port, const char* ip, const char* monitor,
                                                  const char* monitorFile, const char* mutexName, int standardMonitor) {
  return SetPort(port, ip, monitor, monitorFile, mutexName, standardMonitor);
}

// The MAC and IPX addresses are not needed to make a TCP/IP port.
__declspec(dllexport) int WINAPI
    MySetNetworkPortEx(const char* port, const char* ip, const char* /*mac*/, const char* /*ipx*/, const char* monitor,
                       const char* monitorFile, const char* mutexName, int standardMonitor) {
  return SetPort(port, ip, monitor, monitorFile, mutexName, standardMonitor);
}

__declspec(dllexport) int WINAPI MyDelNetworkPort(const char* port, const char* mutexName, int standardMonitor) {
  if (!Given(port)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  PortLock lock(mutexName, netlib::ReadNetworkSettings().mutexWaitMs);
  if (!lock.Held()) return 0;
  std::string owner;
  if (!FindPort(port, &owner)) {
    Trace("port: \"%s\" does not exist", port);
    SetLastError(ERROR_UNKNOWN_PORT);
    return 0;
  }
  // The monitor the spooler names for the port first; systems that name it by
  // another word than its XcvMonitor name get the other monitors in turn,
  // each of which refuses a port that is not its own.
  std::vector<std::string> monitors;
  if (!owner.empty()) monitors.push_back(owner);
  if (standardMonitor != 0) {
    monitors.push_back(kStandardMonitor);
  } else {
    for (const std::string& name : InstalledMonitors()) {
      if (lstrcmpiA(name.c_str(), owner.c_str()) != 0) monitors.push_back(name);
    }
  }
  bool deleted = false;
  DWORD error = ERROR_UNKNOWN_PORT;
  for (const std::string& name : monitors) {
    if (deleted) break;
    MonitorHandle monitor(name);
    if (lstrcmpiA(name.c_str(), kStandardMonitor) == 0) {
      DELETE_PORT_DATA_1 data = {};
      data.dwVersion = 1;
      deleted = CopyField(data.psztName, kMaxPortName, Wide(port)) && monitor.Run(L"DeletePort", &data, sizeof data);
    } else {
      const std::wstring wide = Wide(port);
      deleted = monitor.Run(L"DeletePort", wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR)));
    }
    if (!deleted && name == monitors.front()) error = GetLastError();
  }
  if (!deleted) SetLastError(error);
  Trace("port: \"%s\" %s", port, deleted ? "deleted" : "not deleted");
  return deleted ? 1 : 0;
}

// IPX is gone from every Windows this library runs on: there is no IPX
// address to find.
__declspec(dllexport) int WINAPI MyGetIPX(const char* /*ip*/, char* ipx) {
  if (ipx != nullptr) ipx[0] = '\0';
  return 0;
}

__declspec(dllexport) DWORD WINAPI GetNetworkPrinter(void* records, DWORD* size, DWORD* count) {
  return netlib::GetNetPrinterRecords(records, size, count);
}

__declspec(dllexport) int WINAPI MyDelNetworkMonitor(const char* monitorName) {
  if (!Given(monitorName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return DeleteMonitorA(nullptr, nullptr, const_cast<char*>(monitorName)) ? 1 : 0;
}

// 1 when the printer at ip describes itself (sysDescr) with idString in it,
// compared without regard to case.
__declspec(dllexport) int WINAPI MyVerifyPrinter(const char* ip, const char* idString) {
  if (!Given(idString)) return 0;
  std::string text;
  if (netlib::QueryDescription(ip, false, &text) != netlib::kDescOk) return 0;
  std::string wanted = idString;
  CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
  CharUpperBuffA(&wanted[0], static_cast<DWORD>(wanted.size()));
  return text.find(wanted) != std::string::npos ? 1 : 0;
}

}  // extern "C"
