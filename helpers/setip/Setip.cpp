// The set-IP library of the family (Setip.dll): finds the printers on the
// network by SNMP (GetNetPrinter; see helpers/snmp/PrinterDiscovery.h for the
// requests, the record layout and the settings that point the search at
// addresses beyond the local broadcasts).
//
// SetIP does not set anything. Giving a printer its address by its MAC
// address has no standard protocol: SNMP can only reach a device that already
// has a usable address, and reserving an address for a MAC address is the
// job of the network's BOOTP/DHCP server. SetIP checks its arguments and
// then reports ERROR_NOT_SUPPORTED, so that the caller says the address was
// not set instead of believing it was.
#include "helpers/HelperApi.h"
#include "helpers/snmp/NetworkSettings.h"
#include "helpers/snmp/PrinterDiscovery.h"

#include <windows.h>

#include <cstring>

namespace {

bool IsMac(const char* text) {
  // Twelve hexadecimal digits, optionally in pairs separated by '-' or ':'.
  int digits = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
      ++digits;
    } else if ((c != '-' && c != ':') || digits == 0 || digits % 2 != 0) {
      return false;
    }
  }
  return digits == 12;
}

}  // namespace

extern "C" {

__declspec(dllexport) DWORD WINAPI SetIP(const char* ip, const char* gateway, const char* mask, const char* mac) {
  uint32_t address = 0;
  uint32_t router = 0;
  uint32_t netmask = 0;
  if (ip == nullptr || gateway == nullptr || mask == nullptr || mac == nullptr || !netlib::ParseIpv4(ip, &address) ||
      !netlib::ParseIpv4(gateway, &router) || !netlib::ParseIpv4(mask, &netmask) || !IsMac(mac)) {
    netlib::Trace("SetIP: bad argument");
    return ERROR_INVALID_PARAMETER;
  }
  netlib::Trace("SetIP: setting %s on %s is not supported: no standard protocol sets an address by MAC", ip, mac);
  return ERROR_NOT_SUPPORTED;
}

__declspec(dllexport) DWORD WINAPI GetNetPrinter(void* records, DWORD* size, DWORD* count) {
  return netlib::GetNetPrinterRecords(records, size, count);
}

__declspec(dllexport) int WINAPI VerifyNetworkPrinter(const char* ip) {
  uint32_t address = 0;
  if (ip == nullptr || !netlib::ParseIpv4(ip, &address)) return 0;
  return netlib::IsPrinterAt(address, netlib::ReadNetworkSettings()) ? 1 : 0;
}

}  // extern "C"
