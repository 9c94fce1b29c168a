// The printer search of the network libraries, shared by GetNetPrinter of
// Setip.dll and GetNetworkPrinter of HvNetMan.dll.
//
// The search sends one SNMP GET for sysName and sysDescr to the broadcast
// address of every local IPv4 interface and to every address (and port) of
// the SearchAddresses setting, collects the answers for TimeoutMs, and then
// asks each device that answered (an address and port), one request at a time:
//   hrDeviceType.1          1.3.6.1.2.1.25.3.2.1.2.1    printer: 1.3.6.1.2.1.25.3.1.5
//   prtGeneralConfigChanges 1.3.6.1.2.1.43.5.1.1.1.1    any answer: the device has the
//                                                       Printer MIB (asked only when
//                                                       hrDeviceType is missing or
//                                                       names another kind of device)
//   ifPhysAddress.1         1.3.6.1.2.1.2.2.1.6.1       MAC address (six bytes)
//   ipAdEntNetMask.<ip>     1.3.6.1.2.1.4.20.1.3.<ip>   subnet mask of the address answered from
//   ipRouteNextHop.0.0.0.0  1.3.6.1.2.1.4.21.1.7.0.0.0.0  default gateway
// Only printers are kept; a missing MAC, mask or gateway is left zero.
//
// The record handed out is 65 bytes, packed: bytes 0-6 zero; 7-46 the name
// (sysName, else sysDescr), NUL-terminated; 47-52 the MAC; 53-56 the IP
// address; 57-60 the subnet mask; 61-64 the gateway; each address one byte
// per octet, most significant first.
#pragma once

#include "helpers/snmp/NetworkSettings.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace netlib {

constexpr DWORD kRecordSize = 65;
constexpr DWORD kRecordNameOffset = 7;
constexpr DWORD kRecordNameSize = 40;
constexpr DWORD kRecordMacOffset = 47;
constexpr DWORD kRecordIpOffset = 53;
constexpr DWORD kRecordMaskOffset = 57;
constexpr DWORD kRecordGatewayOffset = 61;
// No search keeps more printers than this.
constexpr size_t kMaxPrinters = 1024;
// A call with a buffer uses a search this recent made with the same
// settings, so that the count call and the records call see the same printers.
constexpr DWORD kSearchKeptMs = 10000;
// GetNetPrinter: the network could not be used.
constexpr DWORD kNetworkFailure = 1;

struct FoundPrinter {
  uint32_t address = 0;  // network byte order, as the three below
  std::string name;
  uint8_t mac[6] = {};
  uint32_t mask = 0;
  uint32_t gateway = 0;
};

// 0 and the printers that answered, or kNetworkFailure.
DWORD SearchPrinters(const NetworkSettings& settings, std::vector<FoundPrinter>* printers);
void PackRecord(const FoundPrinter& printer, uint8_t* record);
// GetNetPrinter's contract: records may be null when *size is 0.
DWORD GetNetPrinterRecords(void* records, DWORD* size, DWORD* count);
// True when the device at the address answers and says it is a printer.
bool IsPrinterAt(uint32_t address, const NetworkSettings& settings);

// The device description at ip: sysDescr, or hrDeviceDescr.1 with usePublicOid.
// 0 with the text, 1 bad address, 2 socket failure, 4096 no answer.
constexpr DWORD kDescOk = 0;
constexpr DWORD kDescBadArgument = 1;
constexpr DWORD kDescSocketFailure = 2;
constexpr DWORD kDescNoAnswer = 4096;
DWORD QueryDescription(const char* ip, bool usePublicOid, std::string* description);

}  // namespace netlib
