// The settings of the family's network libraries (HvNetMan.dll, Setip.dll),
// read on every call from HKEY_LOCAL_MACHINE\Software\Halvorn\Network (the
// 32-bit view). Every value is optional:
//   SnmpPort         DWORD   UDP port the printers' SNMP agents listen on (161)
//   TimeoutMs        DWORD   how long one SNMP request waits for its answer (1500)
//   MutexWaitMs      DWORD   how long port work waits for the caller's mutex (30000)
//   SearchAddresses  string  comma-separated IPv4 addresses, each optionally with
//                            ":port" (else SnmpPort), that the printer search
//                            asks besides the broadcast address of every local
//                            interface, for networks where broadcasts do not
//                            cross routers
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace netlib {

constexpr char kSettingsKey[] = "Software\\Halvorn\\Network";
constexpr DWORD kDefaultSnmpPort = 161;
constexpr DWORD kDefaultTimeoutMs = 1500;
constexpr DWORD kDefaultMutexWaitMs = 30000;
// Bounds that keep a mistyped value from stalling a search for minutes.
constexpr DWORD kMinTimeoutMs = 50;
constexpr DWORD kMaxTimeoutMs = 30000;
constexpr DWORD kMaxMutexWaitMs = 300000;

struct Endpoint {
  uint32_t address = 0;  // network byte order
  uint16_t port = 0;
  bool operator==(const Endpoint& other) const { return address == other.address && port == other.port; }
};

struct NetworkSettings {
  uint16_t snmpPort = kDefaultSnmpPort;
  DWORD timeoutMs = kDefaultTimeoutMs;
  DWORD mutexWaitMs = kDefaultMutexWaitMs;
  std::vector<Endpoint> searchAddresses;

  bool operator==(const NetworkSettings& other) const;
};

NetworkSettings ReadNetworkSettings();

// "a.b.c.d" (blanks around it allowed) to network byte order; false for
// anything else, including the empty text and the limited broadcast address.
bool ParseIpv4(const std::string& text, uint32_t* address);
std::string Ipv4Text(uint32_t address);

// Diagnostics of the libraries: one OutputDebugStringA line, prefixed.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace netlib
