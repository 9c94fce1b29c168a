// Starts the tests' SNMP agent (SnmpResponder.exe, beside the test programs)
// for one simulated network device and stops it again, and points the
// network libraries at it.
//
//   testing_support::SnmpDevice printer;            // a printer on 127.0.0.1
//   printer.sysDescr = "Halvorn HV-2000 Series";
//   testing_support::SnmpResponderProcess agent(printer);   // a free port of its own
//   ASSERT_TRUE(agent.Ready());
//   testing_support::NetworkSettingsOverride settings(agent.Port(), "127.0.0.1");
//   ... HvNetMan.dll / Setip.dll now talk to the agent ...
//
// Several devices run on ports of their own (Wine binds every loopback
// address as 127.0.0.1); the printer search reaches them all when they are
// listed as "127.0.0.1:<port>,127.0.0.1:<port>" in the search addresses.
// NetworkSettingsOverride writes the libraries' settings
// key (HKEY_LOCAL_MACHINE\Software\Halvorn\Network, in the test run's own
// prefix) and deletes it when it goes.
#pragma once

#include "support/TestSupport.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

constexpr char kHrDevicePrinter[] = "1.3.6.1.2.1.25.3.1.5";

struct SnmpDevice {
  std::string address = "127.0.0.1";
  std::string sysName = "HV-Laser";
  std::string sysDescr = "Halvorn HV-2000 Series";
  std::string hrDeviceDescr = "Halvorn HV-2000";
  std::string hrDeviceType = kHrDevicePrinter;  // empty: not in the table
  std::string mac = "0011223344AA";             // 12 hex digits; empty: not in the table
  std::string mask = "255.255.255.0";           // empty: not in the table
  std::string gateway = "127.0.0.254";          // empty: not in the table
  std::string mode = "normal";                  // normal, silent, wrongid, garbage, decoy
  std::vector<std::string> extraLines;          // further table lines ("<oid> <type> <value>")
};

class SnmpResponderProcess {
 public:
  // port 0 picks a free one.
  explicit SnmpResponderProcess(const SnmpDevice& device, uint16_t port = 0) {
    WSADATA data;
    m_winsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    m_port = port != 0 ? port : FreePort(device.address);
    static LONG counter = 0;
    const std::string base = "HalvornSnmpResponder-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(InterlockedIncrement(&counter));
    m_ready = CreateEventA(nullptr, TRUE, FALSE, (base + "-ready").c_str());
    m_quit = CreateEventA(nullptr, TRUE, FALSE, (base + "-quit").c_str());
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    m_table = std::string(temp) + base + ".txt";
    WriteTable(device);
    std::string command = "\"" + TestProgramDirectory() + "\\SnmpResponder.exe\" " + device.address + " " +
                          std::to_string(m_port) + " \"" + m_table + "\" " + base + "-ready " + base + "-quit " +
                          std::to_string(GetCurrentProcessId());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (m_port != 0 && m_ready != nullptr && m_quit != nullptr &&
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      CloseHandle(process.hThread);
      m_process = process.hProcess;
      const HANDLE either[] = {m_ready, m_process};
      m_isReady = WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
    }
  }
  ~SnmpResponderProcess() {
    if (m_quit != nullptr) SetEvent(m_quit);
    if (m_process != nullptr) {
      if (WaitForSingleObject(m_process, 10000) != WAIT_OBJECT_0) TerminateProcess(m_process, 1);
      CloseHandle(m_process);
    }
    if (m_ready != nullptr) CloseHandle(m_ready);
    if (m_quit != nullptr) CloseHandle(m_quit);
    DeleteFileA(m_table.c_str());
    if (m_winsock) WSACleanup();
  }
  SnmpResponderProcess(const SnmpResponderProcess&) = delete;
  SnmpResponderProcess& operator=(const SnmpResponderProcess&) = delete;

  bool Ready() const { return m_isReady; }
  uint16_t Port() const { return m_port; }

 private:
  static uint16_t FreePort(const std::string& address) {
    SOCKET probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (probe == INVALID_SOCKET) return 0;
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr(address.c_str());
    int size = sizeof local;
    uint16_t port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
      port = ntohs(local.sin_port);
    }
    closesocket(probe);
    return port;
  }

  void WriteTable(const SnmpDevice& device) const {
    std::ofstream table(m_table, std::ios::binary);
    table << "mode " << device.mode << "\n";
    if (!device.sysName.empty()) table << "1.3.6.1.2.1.1.5.0 s " << device.sysName << "\n";
    if (!device.sysDescr.empty()) table << "1.3.6.1.2.1.1.1.0 s " << device.sysDescr << "\n";
    if (!device.hrDeviceDescr.empty()) table << "1.3.6.1.2.1.25.3.2.1.3.1 s " << device.hrDeviceDescr << "\n";
    if (!device.hrDeviceType.empty()) table << "1.3.6.1.2.1.25.3.2.1.2.1 o " << device.hrDeviceType << "\n";
    if (!device.mac.empty()) table << "1.3.6.1.2.1.2.2.1.6.1 x " << device.mac << "\n";
    if (!device.mask.empty()) table << "1.3.6.1.2.1.4.20.1.3." << device.address << " a " << device.mask << "\n";
    if (!device.gateway.empty()) table << "1.3.6.1.2.1.4.21.1.7.0.0.0.0 a " << device.gateway << "\n";
    for (const std::string& line : device.extraLines) table << line << "\n";
  }

  bool m_winsock = false;
  uint16_t m_port = 0;
  HANDLE m_ready = nullptr;
  HANDLE m_quit = nullptr;
  HANDLE m_process = nullptr;
  bool m_isReady = false;
  std::string m_table;
};

// The network libraries' settings for the length of a test.
class NetworkSettingsOverride {
 public:
  NetworkSettingsOverride(uint16_t snmpPort, const std::string& searchAddresses, DWORD timeoutMs = 400,
                          DWORD mutexWaitMs = 30000) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    const DWORD port = snmpPort;
    RegSetValueExA(key, "SnmpPort", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port), sizeof port);
    RegSetValueExA(key, "TimeoutMs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&timeoutMs), sizeof timeoutMs);
    RegSetValueExA(key, "MutexWaitMs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mutexWaitMs), sizeof mutexWaitMs);
    RegSetValueExA(key, "SearchAddresses", 0, REG_SZ, reinterpret_cast<const BYTE*>(searchAddresses.c_str()),
                   static_cast<DWORD>(searchAddresses.size() + 1));
    RegCloseKey(key);
  }
  ~NetworkSettingsOverride() {
    DeleteTree(HKEY_LOCAL_MACHINE, kKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Halvorn");  // only when nothing else is in it
  }
  NetworkSettingsOverride(const NetworkSettingsOverride&) = delete;
  NetworkSettingsOverride& operator=(const NetworkSettingsOverride&) = delete;

 private:
  static constexpr char kKey[] = "Software\\Halvorn\\Network";
};

}  // namespace testing_support
