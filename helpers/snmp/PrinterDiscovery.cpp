/*
 * Finds SNMP printers on the local networks and hands them out as packed records. SearchPrinters
 * sends one GET on a UDP socket to every target and collects answers for the configured timeout.
 * It then asks each answering agent in turn, through SnmpGet, whether it is a printer, and fills
 * in its name, MAC, mask and gateway. GetNetPrinterRecords wraps a search in a count-then-fill
 * call pair and keeps the last result in a process-wide store behind a lazily made critical
 * section, so the fill call can reuse it. IsPrinterAt and QueryDescription ask one known address
 * without a search.
 */
#include "helpers/snmp/PrinterDiscovery.h"

#include "helpers/snmp/SnmpClient.h"

#include <iphlpapi.h>

#include <cstring>
#include <map>

namespace netlib {
namespace {

const char kSysName[] = "1.3.6.1.2.1.1.5.0";
const char kSysDescr[] = "1.3.6.1.2.1.1.1.0";
const char kHrDeviceDescr[] = "1.3.6.1.2.1.25.3.2.1.3.1";
const char kHrDeviceType[] = "1.3.6.1.2.1.25.3.2.1.2.1";
const char kHrDevicePrinter[] = "1.3.6.1.2.1.25.3.1.5";
const char kPrtGeneralConfigChanges[] = "1.3.6.1.2.1.43.5.1.1.1.1";
const char kIfPhysAddress[] = "1.3.6.1.2.1.2.2.1.6.1";
const char kIpAdEntNetMask[] = "1.3.6.1.2.1.4.20.1.3";
const char kIpRouteNextHopDefault[] = "1.3.6.1.2.1.4.21.1.7.0.0.0.0";
constexpr int kRetries = 1;

// The parse result is not checked, so bad text yields an empty Oid; every constant above starts
// with 1.3 and parses.
snmp::Oid Id(const char* text) {
  snmp::Oid oid;
  snmp::ParseOid(text, &oid);
  return oid;
}

// The broadcast address of every local IPv4 interface that is up (not loopback).
std::vector<Endpoint> LocalBroadcasts(uint16_t port) {
  std::vector<Endpoint> broadcasts;
  ULONG size = 0;
  // The first call with no buffer only learns the size; any other outcome, or a zero size, gives
  // no broadcasts.
  if (GetIpAddrTable(nullptr, &size, FALSE) != ERROR_INSUFFICIENT_BUFFER || size == 0) return broadcasts;
  std::vector<BYTE> buffer(size);
  auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.data());
  if (GetIpAddrTable(table, &size, FALSE) != NO_ERROR) return broadcasts;
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const uint32_t address = table->table[i].dwAddr;
    const uint32_t mask = table->table[i].dwMask;
    const auto first = static_cast<uint8_t>(address & 0xFF);  // network order: the first octet is the low byte
    if (address == 0 || first == 127 || mask == 0) continue;
    const uint32_t broadcast = (address & mask) | ~mask;
    bool known = false;
    for (const Endpoint& seen : broadcasts) known = known || seen.address == broadcast;
    if (!known) broadcasts.push_back({broadcast, port});
  }
  return broadcasts;
}

// True only when SnmpGet reports kAnswered, and then the first binding's value is taken; silence,
// an agent error or a socket failure all give false.
bool GetOne(const Endpoint& agent, const NetworkSettings& settings, const snmp::Oid& name, snmp::Value* value) {
  std::vector<snmp::VarBind> values;
  if (SnmpGet(agent.address, agent.port, {name}, settings.timeoutMs, kRetries, &values) != SnmpResult::kAnswered) {
    return false;
  }
  *value = values[0].value;
  return true;
}

// Accepts only a four-byte IpAddress; the bytes are copied as received, in network order like the
// FoundPrinter fields.
bool AddressValue(const snmp::Value& value, uint32_t* address) {
  if (value.tag != snmp::kTagIpAddress || value.bytes.size() != 4) return false;
  memcpy(address, value.bytes.data(), 4);
  return true;
}

// Two chances: hrDeviceType naming the printer type, or else any real value for
// prtGeneralConfigChanges. Tags of 0x80 and above are the no-such-object markers Decode accepts,
// and they, like Null, count as absent.
bool SaysPrinter(const Endpoint& address, const NetworkSettings& settings) {
  snmp::Value value;
  if (GetOne(address, settings, Id(kHrDeviceType), &value) && value.tag == snmp::kTagOid &&
      value.oid == Id(kHrDevicePrinter)) {
    return true;
  }
  return GetOne(address, settings, Id(kPrtGeneralConfigChanges), &value) && value.tag != snmp::kTagNull &&
         value.tag < 0x80;
}

// Adds what the printer tells about its MAC address, mask and gateway.
void AskDetails(FoundPrinter* printer, uint16_t port, const NetworkSettings& settings) {
  const Endpoint agent = {printer->address, port};
  snmp::Value value;
  if (GetOne(agent, settings, Id(kIfPhysAddress), &value) && value.tag == snmp::kTagOctetString &&
      value.bytes.size() == 6) {
    memcpy(printer->mac, value.bytes.data(), 6);
  }
  snmp::Oid maskId = Id(kIpAdEntNetMask);
  uint8_t octets[4];
  memcpy(octets, &printer->address, 4);
  for (uint8_t octet : octets) maskId.push_back(octet);
  // Each detail is optional; a failed or wrongly typed answer leaves the field zero.
  if (GetOne(agent, settings, maskId, &value)) AddressValue(value, &printer->mask);
  if (GetOne(agent, settings, Id(kIpRouteNextHopDefault), &value)) AddressValue(value, &printer->gateway);
}

// The last successful search, with its tick count and the settings it used; valid stays false
// until the first one.
struct KeptSearch {
  bool valid = false;
  DWORD madeAt = 0;
  NetworkSettings settings;
  std::vector<FoundPrinter> printers;
};

// Initializes once without relying on static constructor order: the first caller moves state from
// 0 to 1 and initializes, and any concurrent caller yields until state is 2.
CRITICAL_SECTION* KeptLock() {
  static CRITICAL_SECTION lock;
  static volatile LONG state = 0;  // 0 not made, 1 being made, 2 ready
  if (InterlockedCompareExchange(&state, 1, 0) == 0) {
    InitializeCriticalSection(&lock);
    InterlockedExchange(&state, 2);
  }
  while (state != 2) Sleep(0);
  return &lock;
}

KeptSearch& Kept() {
  static KeptSearch kept;
  return kept;
}

}  // namespace

DWORD SearchPrinters(const NetworkSettings& settings, std::vector<FoundPrinter>* printers) {
  // Cleared first, so every failure return leaves an empty list.
  printers->clear();
  WinsockSession winsock;
  if (!winsock.Ok()) {
    Trace("search: WSAStartup failed");
    return kNetworkFailure;
  }
  UdpSocket udp;
  if (!udp.Ok()) {
    Trace("search: socket failed (%d)", WSAGetLastError());
    return kNetworkFailure;
  }
  udp.EnableBroadcast();
  // Local broadcasts come first, then the configured addresses; an address in both lists is sent
  // to twice.
  std::vector<Endpoint> targets = LocalBroadcasts(settings.snmpPort);
  targets.insert(targets.end(), settings.searchAddresses.begin(), settings.searchAddresses.end());

  const std::vector<snmp::Oid> names = {Id(kSysName), Id(kSysDescr)};
  // One request id and one encoded request serve both sends, so an answer to either passes
  // IsAnswerTo.
  const int32_t requestId = NextRequestId();
  const std::string request = snmp::EncodeGetRequest(requestId, names);
  // Sent twice, at the start and halfway, so that one lost datagram loses no printer.
  int sent = 0;
  for (const Endpoint& target : targets) sent += udp.SendTo(target.address, target.port, request) ? 1 : 0;
  // Some sends may fail; only when none went out is the search a network failure.
  if (sent == 0) {
    Trace("search: no request could be sent to any of %u addresses", static_cast<unsigned>(targets.size()));
    return kNetworkFailure;
  }
  // Keyed by address and port: agents on other ports of one host are other devices.
  std::map<uint64_t, FoundPrinter> answered;
  std::vector<Endpoint> order;
  const DWORD start = GetTickCount();
  bool resent = false;
  // With timeoutMs 1500, receives wait at most until 750 ms, the request is then resent, and
  // receives continue until 1500 ms.
  for (;;) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= settings.timeoutMs) break;
    if (!resent && spent >= settings.timeoutMs / 2) {
      for (const Endpoint& target : targets) udp.SendTo(target.address, target.port, request);
      resent = true;
    }
    const DWORD wait = resent ? settings.timeoutMs - spent : settings.timeoutMs / 2 - spent;
    std::string bytes;
    Endpoint from;
    // A zero wait is raised to 1 ms; a failed or timed-out receive loops back to the time check.
    if (!udp.Receive(wait == 0 ? 1 : wait, &bytes, &from.address, &from.port)) continue;
    snmp::Message answer;
    if (!snmp::Decode(bytes.data(), bytes.size(), &answer) || !IsAnswerTo(answer, requestId, names)) {
      Trace("search: dropped a datagram of %u bytes from %s", static_cast<unsigned>(bytes.size()),
            Ipv4Text(from.address).c_str());
      continue;
    }
    // Address in the upper bits and port in the low 16 give each agent a distinct key.
    const uint64_t key = (static_cast<uint64_t>(from.address) << 16) | from.port;
    // The second answer an agent gives to the resend is ignored, as is every new agent once
    // kMaxPrinters are held.
    if (answered.count(key) != 0 || answered.size() >= kMaxPrinters) continue;
    FoundPrinter printer;
    printer.address = from.address;
    // An agent that lacks one of the two answers with an error: it is there all the same.
    if (answer.errorStatus == snmp::kNoError) {
      printer.name = ValueText(answer.bindings[0].value);
      // An empty sysName falls back to sysDescr.
      if (printer.name.empty()) printer.name = ValueText(answer.bindings[1].value);
    }
    // order keeps arrival order, which becomes the order of the results.
    answered[key] = printer;
    order.push_back(from);
  }
  // Runs after the collection window closes, asking one agent at a time, so its length grows with
  // the number of agents that answered.
  for (const Endpoint& agent : order) {
    FoundPrinter& printer = answered[(static_cast<uint64_t>(agent.address) << 16) | agent.port];
    if (!SaysPrinter(agent, settings)) {
      Trace("search: %s:%u is no printer", Ipv4Text(agent.address).c_str(), agent.port);
      continue;
    }
    snmp::Value value;
    // Names still empty, such as from an agent that answered with an error, are asked for one by
    // one.
    if (printer.name.empty() && GetOne(agent, settings, Id(kSysName), &value)) printer.name = ValueText(value);
    if (printer.name.empty() && GetOne(agent, settings, Id(kSysDescr), &value)) printer.name = ValueText(value);
    AskDetails(&printer, agent.port, settings);
    printers->push_back(printer);
  }
  Trace("search: %u answers, %u printers", static_cast<unsigned>(order.size()),
        static_cast<unsigned>(printers->size()));
  // Returns 0 also when no printer was found.
  return 0;
}

void PackRecord(const FoundPrinter& printer, uint8_t* record) {
  memset(record, 0, kRecordSize);
  // At most 39 name bytes are copied; the memset leaves the terminating zero.
  const size_t length = printer.name.size() < kRecordNameSize - 1 ? printer.name.size() : kRecordNameSize - 1;
  memcpy(record + kRecordNameOffset, printer.name.data(), length);
  memcpy(record + kRecordMacOffset, printer.mac, 6);
  // Addresses are copied as stored, in network order, so their octets land most significant first.
  memcpy(record + kRecordIpOffset, &printer.address, 4);
  memcpy(record + kRecordMaskOffset, &printer.mask, 4);
  memcpy(record + kRecordGatewayOffset, &printer.gateway, 4);
}

DWORD GetNetPrinterRecords(void* records, DWORD* size, DWORD* count) {
  // records may be null only when *size is 0, the count-only call.
  if (size == nullptr || count == nullptr || (*size != 0 && records == nullptr)) return ERROR_INVALID_PARAMETER;
  const NetworkSettings settings = ReadNetworkSettings();
  std::vector<FoundPrinter> printers;
  bool reuse = false;
  EnterCriticalSection(KeptLock());
  KeptSearch& kept = Kept();
  // Only a call with a buffer may reuse. The count call always searches afresh and stores its
  // result, so a fill call within kSearchKeptMs under unchanged settings gets the same printers.
  // The unsigned tick difference stays correct across GetTickCount wrap-around.
  if (*size != 0 && kept.valid && kept.settings == settings && GetTickCount() - kept.madeAt < kSearchKeptMs) {
    printers = kept.printers;
    reuse = true;
  }
  // The lock is not held during the search, so concurrent calls may each search, and the last to
  // store wins.
  LeaveCriticalSection(KeptLock());
  if (!reuse) {
    const DWORD result = SearchPrinters(settings, &printers);
    if (result != 0) return result;
    EnterCriticalSection(KeptLock());
    kept.valid = true;
    kept.madeAt = GetTickCount();
    kept.settings = settings;
    kept.printers = printers;
    LeaveCriticalSection(KeptLock());
  }
  const DWORD found = static_cast<DWORD>(printers.size());
  // At most kMaxPrinters records, so needed stays at or below 66560 bytes.
  const DWORD needed = found * kRecordSize;
  *count = found;
  if (*size == 0) return 0;
  // With 3 printers needed is 195; a smaller buffer gets *size set to 195 and *count set, and
  // nothing is written.
  if (*size < needed) {
    *size = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  auto* out = static_cast<uint8_t*>(records);
  for (DWORD i = 0; i < found; ++i) PackRecord(printers[i], out + i * kRecordSize);
  *size = needed;
  return 0;
}

bool IsPrinterAt(uint32_t address, const NetworkSettings& settings) {
  WinsockSession winsock;
  // The Winsock session lasts only for this one check.
  return winsock.Ok() && SaysPrinter({address, settings.snmpPort}, settings);
}

DWORD QueryDescription(const char* ip, bool usePublicOid, std::string* description) {
  uint32_t address = 0;
  // A null or unparsable ip is refused before any network use.
  if (ip == nullptr || !ParseIpv4(ip, &address)) {
    Trace("description: \"%s\" is no IPv4 address", ip != nullptr ? ip : "(null)");
    return kDescBadArgument;
  }
  const NetworkSettings settings = ReadNetworkSettings();
  WinsockSession winsock;
  if (!winsock.Ok()) return kDescSocketFailure;
  std::vector<snmp::VarBind> values;
  const snmp::Oid name = Id(usePublicOid ? kHrDeviceDescr : kSysDescr);
  switch (SnmpGet(address, settings.snmpPort, {name}, settings.timeoutMs, kRetries, &values)) {
    case SnmpResult::kAnswered:
      // Only an OCTET STRING counts as a description; any other type is reported as no answer.
      if (values[0].value.tag == snmp::kTagOctetString) {
        *description = ValueText(values[0].value);
        return kDescOk;
      }
      Trace("description: %s answered %s with no text", ip, snmp::OidText(name).c_str());
      return kDescNoAnswer;
    case SnmpResult::kError:
      // The device is there but has no such description: no description to check.
      Trace("description: %s has no %s", ip, snmp::OidText(name).c_str());
      return kDescNoAnswer;
    case SnmpResult::kSocketFailure:
      return kDescSocketFailure;
    case SnmpResult::kNoAnswer:
    default:
      Trace("description: no answer from %s", ip);
      return kDescNoAnswer;
  }
}

}  // namespace netlib
