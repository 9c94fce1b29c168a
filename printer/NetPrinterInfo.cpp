/*
 * Finds the printers a network install can use and prepares their ports. SearchPrinter fills
 * m_entries with the helper library's network records, each matched by CheckIP against the
 * configured id strings, followed by the local device ports unless the install is remote,
 * optionally with the firewall service paused. Ports made through the helper library are recorded
 * in the registry under InstallingKey\Port so that DeleteNetworkPorts can remove earlier ones
 * before a new one is made. ConnectUNC connects a shared printer, adds its local port and compares
 * its driver with the installed one. ReadSettings and ReadMessages fill the monitor names, id
 * strings and message texts the later calls use.
 */
#include "printer/NetPrinterInfo.h"

#include "app/FaultGuard.h"
#include "app/HelperLibraries.h"
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/SystemLibrary.h"
#include "app/SystemUtil.h"
#include "app/UserMessage.h"
#include "install/SystemCommands.h"
#include "printer/MyPrinter.h"
#include "printer/PrinterHandle.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"

#include <winnetwk.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <new>

// The spooler header's SetPort (SetPortA) would rename CInstallEnv::SetPort here.
#undef SetPort

namespace {

const char* const kSection = "NETWORK_PRINTER_INFO";
// Indexed by message id: the same index picks the key here and the text in m_messages.
const char* const kMessageKeys[] = {"FIXED_UNC_ERROR", "FIXED_IP_ERROR", "FIXED_PRINT_NOT_MACHED",
                                    "FIXED_MONITOR_ERROR"};
// A registry count beyond this is damage, not ports of ours.
const DWORD kMaxRecordedPorts = 4096;

// Runs one risky call under the fault guard; false when a processor fault
// ended it. The call's own frame makes no objects: the way back skips them.
template <typename Work>
bool RunGuarded(Work work) {
  // A fault inside the call is caught by CallGuarded and turned into a false return instead of
  // ending the program.
  return CallGuarded(work);
}

// Splits at commas and runs each part through TrimChars with trim; empty parts are dropped, so
// "A,,B," gives two parts.
std::vector<std::string> SplitList(const std::string& text, const char* trim) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Using <= also takes the piece after the last comma; for "a,b" the second pass reads "b" and
  // the loop ends at start 4.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string part = text.substr(start, comma - start);
    TrimChars(part, trim);
    if (!part.empty()) parts.push_back(part);
    start = comma + 1;
  }
  return parts;
}

std::string Dotted(const BYTE* bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

std::wstring Wide(const char* text) {
  // The first call returns the length including the terminator; it is written and then cut off,
  // and a failed conversion gives an empty string.
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

void EraseAll(std::string& text, const char* part) {
  const size_t length = std::strlen(part);
  // Each pass searches again from the start, so a match formed by an erasure is removed as well.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part)) text.erase(at, length);
}

DWORD DefaultServiceControl(CNetPrinterInfo::ServiceAction action, const char* name, DWORD* state) {
  switch (action) {
    case CNetPrinterInfo::kStopService:
      return StopServiceByName(name, state);
    case CNetPrinterInfo::kStartService:
      return StartServiceByName(name, state);
    default:
      // Any action besides stop and start only queries the service state.
      return QueryServiceByName(name, state);
  }
}

DWORD DefaultConnect(HWND owner, const char* unc) {
  NETRESOURCEA resource = {};
  resource.dwScope = RESOURCE_GLOBALNET;
  resource.dwType = RESOURCETYPE_PRINT;
  resource.dwDisplayType = RESOURCEDISPLAYTYPE_SHARE;
  resource.dwUsage = RESOURCEUSAGE_CONNECTABLE;
  resource.lpRemoteName = const_cast<char*>(unc);
  // CONNECT_INTERACTIVE lets the system ask for credentials, and CONNECT_UPDATE_PROFILE keeps the
  // connection for later logons.
  return WNetAddConnection3A(owner, &resource, nullptr, nullptr, CONNECT_INTERACTIVE | CONNECT_UPDATE_PROFILE);
}

// The firewall service of the system, stopped for a search and started
// again on every way out of it.
class CFirewallPause {
 public:
  // The control is held by reference; SearchPrinter passes m_service, which outlives this object.
  CFirewallPause(const CNetPrinterInfo::ServiceControl& control, CLog& log) : m_control(control), m_log(log) {}
  ~CFirewallPause() {
    if (!m_stopped) return;
    DWORD state = 0;
    const DWORD result = m_control(CNetPrinterInfo::kStartService, m_name, &state);
    m_log.Write("Start Firewall (%s) again ==> %lu", m_name, result);
  }
  CFirewallPause(const CFirewallPause&) = delete;
  CFirewallPause& operator=(const CFirewallPause&) = delete;

  void Stop(const char* name) {
    DWORD state = 0;
    // A service that cannot be queried or is not running is left alone, and the destructor then
    // does nothing.
    if (m_control(CNetPrinterInfo::kQueryService, name, &state) != ERROR_SUCCESS || state != SERVICE_RUNNING) return;
    m_name = name;
    // Even a stop that did not finish in time may have stopped it.
    m_stopped = true;
    const DWORD result = m_control(CNetPrinterInfo::kStopService, name, &state);
    m_log.Write("Stop Firewall (%s) ==> %lu", name, result);
  }

 private:
  const CNetPrinterInfo::ServiceControl& m_control;
  CLog& m_log;
  const char* m_name = "";
  bool m_stopped = false;
};

}  // namespace

CNetPrinterInfo::CNetPrinterInfo(CInstallEnv& env, CHelperLibraries& helpers, CMyPrinter& printers)
    : m_env(env),
      m_helpers(helpers),
      m_printers(printers),
      m_log(env.Log()),
      m_service(&DefaultServiceControl),
      m_connect(&DefaultConnect) {
  // The default shower passes IDNO as the last argument for a yes/no message and IDOK for any
  // other.
  m_show = [](HWND owner, const char* text, const char* caption, UINT type) {
    return ShowUserMessage(owner, text, caption, type, (type & MB_YESNO) == MB_YESNO ? IDNO : IDOK);
  };
}

// ---------------------------------------------------------------------------
// Settings and messages

void CNetPrinterInfo::ReadSettings() {
  // The platform name from OsDefine is appended to the per-platform keys, as in "MONITOR_FILE_"
  // followed by it.
  const CScriptProfile& config = m_env.ConfigProfile();
  const std::string platform = m_env.OsDefine();
  // Everything is cleared first, so a key missing from the configuration leaves no value from an
  // earlier call.
  m_idStrings.clear();
  m_monitorFile.clear();
  m_monitorName.clear();
  m_snmpFile.clear();
  m_copySections.clear();
  m_mutexName.clear();

  std::string value;
  if (config.GetString(kSection, "NET_ID_STRING", value)) {
    m_idStrings = SplitList(value, " \t\"'");
    // Extra id strings are dropped; CheckIP demands each one that is kept.
    if (m_idStrings.size() > kMaxIdStrings) {
      m_log.Write("NET_ID_STRING : only the first %d strings are used", kMaxIdStrings);
      m_idStrings.resize(kMaxIdStrings);
    }
  }
  if (!config.GetString(kSection, ("MONITOR_FILE_" + platform).c_str(), value)) value.clear();
  m_monitorFile = m_env.ResolvePath(value.c_str(), false);
  // With no monitor file the monitor name, SNMP file, copy sections and mutex name all stay empty.
  if (m_monitorFile.empty()) return;  // the standard monitor needs nothing more

  // The platform key is tried before the general one.
  if (config.GetString(kSection, ("MONITOR_NAME_" + platform).c_str(), value) ||
      config.GetString(kSection, "MONITOR_NAME", value))
    m_monitorName = value;
  if (config.GetString(kSection, ("SNMP_FILE_" + platform).c_str(), value) ||
      config.GetString(kSection, "SNMP_FILE", value))
    m_snmpFile = m_env.ResolvePath(value.c_str(), false);
  if (config.GetString(kSection, "COPY_FILE", value)) m_copySections = SplitList(value, " \t");
  // An empty mutex name counts as missing.
  if (!config.GetString(kSection, "NET_MUTEX_NAME", m_mutexName) || m_mutexName.empty())
    m_mutexName = kDefaultMutexName;
}

void CNetPrinterInfo::ReadMessages() {
  for (int id = 0; id < kMessageCount; ++id) {
    std::string text;
    // The string profile comes first, then the configuration; when neither has the key the text
    // names the section and the key.
    if (!m_env.StringProfile().GetString("COMMON_MESSAGES", kMessageKeys[id], text) &&
        !m_env.ConfigProfile().GetString("COMMON_MESSAGES", kMessageKeys[id], text))
      text = std::string("[COMMON_MESSAGES]\r\n") + kMessageKeys[id];
    m_messages[id] = text;
  }
}

std::string CNetPrinterInfo::Message(const char* key) const {
  for (int id = 0; id < kMessageCount; ++id)
    if (key != nullptr && mbcs::EqualNoCase(key, kMessageKeys[id])) return m_messages[id];
  return std::string();
}

int CNetPrinterInfo::Show(const std::string& text, UINT type, int loggedAnswer) {
  // When messages are only logged, or no shower is set, nothing is shown and loggedAnswer stands
  // for the user's answer.
  if (m_messagesLogged || !m_show) {
    m_log.Write("Silent run, message not shown : %s", text.c_str());
    return loggedAnswer;
  }
  if (m_env.Options().rightAlign) type |= MB_RTLREADING;
  return m_show(m_owner, text.c_str(), m_env.ProgramName().c_str(), type);
}

void CNetPrinterInfo::ShowWarning(MessageId id, const char* argument) {
  Show(ReplaceFirstPlaceholder(m_messages[id], argument != nullptr ? argument : ""), MB_OK | MB_ICONWARNING, IDOK);
}

bool CNetPrinterInfo::AskYesNo(MessageId id, const char* argument) {
  const std::string text = ReplaceFirstPlaceholder(m_messages[id], argument != nullptr ? argument : "");
  // In a silent run the logged answer IDNO makes this false.
  return Show(text, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2, IDNO) == IDYES;
}

// ---------------------------------------------------------------------------
// The search

void CNetPrinterInfo::ClearList() {
  m_entries.clear();
  // shrink_to_fit also releases the memory of the previous search.
  m_entries.shrink_to_fit();
  m_networkCount = 0;
}

bool CNetPrinterInfo::SearchPrinter() {
  // m_matched is reset here and set again by AddRecord for each matching network printer.
  m_matched = false;
  ClearList();
  try {
    // Made inside the try, so its destructor starts the firewall again however the block is left,
    // by exception included.
    CFirewallPause firewall(m_service, m_log);
    const int os = m_env.Os().id;
    // A firewall service is known only for Os().id 14 and 18; for any other id it is not touched.
    const char* service = os == 14 ? "SharedAccess" : os == 18 ? "mpssvc" : nullptr;
    if (service != nullptr && m_env.Options().stopFirewall && !RunGuarded([&] { firewall.Stop(service); }))
      m_log.Write("GPF occurred in SearchPrinter");
    SearchNetwork();
    // Local ports are added after the network records, so the network entries always occupy the
    // first m_networkCount places.
    if (m_env.Options().remoteInstall == 0) SearchLocal();
  } catch (const std::bad_alloc&) {
    m_log.Write("Search printer : out of memory, the list is empty");
    // A search cut short by memory leaves no partial list.
    ClearList();
  } catch (...) {
    m_log.Write("GPF occurred in SearchPrinter");
  }
  return !m_entries.empty();
}

void CNetPrinterInfo::SearchNetwork() {
  DWORD size = 0;
  DWORD count = 0;
  DWORD asked = 1;
  CHelperLibraries& helpers = m_helpers;
  // The first call, with no buffer, only reports how many printers there are.
  if (!RunGuarded([&] { asked = helpers.GetNetPrinter(nullptr, &size, &count); })) {
    m_log.Write("\r\n GPF occurred in Search Network Printer \r\n");
    asked = 1;
  }
  // 1 is the library's failure (or its absence): no count to trust.
  if (asked == 1) count = 0;
  // The library's answer sizes the list; a count no search can find is damage.
  const DWORD kMostPrinters = 0x10000;
  if (count > kMostPrinters) {
    m_log.Write("Search Network Printer : %lu printers is not believable, none are taken", count);
    count = 0;
  }
  // The buffer allows for twice the reported count plus 256 records: 10 printers give room for
  // 276.
  const DWORD capacity = count > 0 ? 2 * count + 256 : 256;
  m_entries.reserve(capacity);
  if (count == 0) return;

  std::vector<BYTE> records(static_cast<size_t>(capacity) * kRecordSize, 0);
  size = static_cast<DWORD>(records.size());
  DWORD found = 0;
  DWORD result = 1;
  BYTE* buffer = records.data();
  if (!RunGuarded([&] { result = helpers.GetNetPrinter(buffer, &size, &found); })) {
    m_log.Write("\r\n GPF occurred in Search Network Printer \r\n");
    return;
  }
  if (result != 0) return;
  m_log.Write("Get Set IP Printer list success [%lu]", capacity);
  // A report larger than the buffer is cut to the records that fit.
  if (found > capacity) {
    m_log.Write("Search Network Printer : %lu records reported, %lu fit the list", found, capacity);
    found = capacity;
  }
  for (DWORD index = 0; index < found; ++index) {
    const BYTE* record = records.data() + static_cast<size_t>(index) * kRecordSize;
    AddRecord(record, static_cast<int>(index));
  }
}

void CNetPrinterInfo::AddRecord(const BYTE* record, int index) {
  // Bytes 7-46 the name (NUL-terminated within them), 47-52 the MAC
  // address, then IP address, subnet mask and gateway, four bytes each.
  char name[41] = {};
  // The name is copied into a 41-byte zeroed buffer so it is terminated even when it fills all 40
  // bytes.
  std::memcpy(name, record + 7, 40);
  const BYTE* mac = record + 47;
  const BYTE* ip = record + 53;
  const BYTE* mask = record + 57;
  const BYTE* gateway = record + 61;
  m_log.Write(
      "Main ==> Printer %02d = %20s,(%02X%02X%02X%02X%02X%02X),(%3d.%3d.%3d.%3d),(%3d.%3d.%3d.%3d),(%3d,%3d,%3d,%3d)",
      index, name, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], ip[0], ip[1], ip[2], ip[3], mask[0], mask[1],
      mask[2], mask[3], gateway[0], gateway[1], gateway[2], gateway[3]);
  NET_PRINTER_ENTRY entry;
  // The entry keeps at most the first 20 characters of the name.
  entry.name.assign(name, strnlen(name, 20));
  entry.address = Dotted(ip);
  BytesToHex(mac, 6, entry.mac);
  entry.subnetMask = Dotted(mask);
  entry.gateway = Dotted(gateway);
  entry.network = true;
  // With showMessages false no warning window is shown; only a CheckIP match makes the entry
  // selectable.
  entry.match = CheckIP(entry.address.c_str(), false, false) == kCheckIpMatch;
  if (entry.match) m_matched = true;
  m_entries.push_back(entry);
  ++m_networkCount;
}

void CNetPrinterInfo::SearchLocal() {
  // Two spare bytes beyond the size given to the library keep the scan below inside the buffer.
  std::vector<char> ports(kLocalPortsSize + 2, '\0');
  DWORD count = 0;
  BOOL found = FALSE;
  if (!RunGuarded([&] {
        found = m_helpers.GetDevicePort(m_env.Manufacturer().c_str(), m_env.Model().c_str(), m_env.VidPid().c_str(),
                                        ports.data(), &count);
      })) {
    m_log.Write("\r\n GPF occurred in Search Local Printer \r\n");
    return;
  }
  m_log.Write("Num Of Local Printer = %lu", count);
  // Nothing is taken when the library reports failure or a count outside 1 to 255.
  if (!found || count < 1 || count > 255) return;
  // The library fills at most the buffer; the names end inside it.
  ports[kLocalPortsSize] = '\0';
  const char* end = ports.data() + kLocalPortsSize;
  const char* name = ports.data();
  for (DWORD n = 0; n < count; ++n) {
    while (name < end && *name == '\0') ++name;
    if (name >= end) break;
    NET_PRINTER_ENTRY entry;
    entry.name = m_env.Manufacturer() + " " + m_env.Model();
    entry.address = name;
    entry.network = false;
    // Local ports are always offered as matching and are named after the install's manufacturer
    // and model.
    entry.match = true;
    m_log.Write("Found local port[%d]  = %s", static_cast<int>(m_entries.size()), name);
    m_entries.push_back(entry);
    name += std::strlen(name);
  }
}

// ---------------------------------------------------------------------------
// Addresses and TCP/IP ports

int CNetPrinterInfo::CheckIP(const char* ip, bool showMessages, bool quiet) {
  const char* address = ip != nullptr ? ip : "";
  std::vector<char> description(kDescriptionSize + 1, '\0');
  const DWORD result = m_helpers.MyGetPrinterDesc(address, description.data(), m_env.Options().usePublicOid ? 1 : 0);
  // Read right after the call, before logging can change the last error.
  const DWORD error = GetLastError();
  if (result == 0) {
    description[kDescriptionSize] = '\0';
    m_log.Write("Check IP ==> %s", description.data());
    std::string text = description.data();
    mbcs::MakeUpper(text);
    for (const std::string& id : m_idStrings) {
      std::string wanted = id;
      mbcs::MakeUpper(wanted);
      // Every id string has to appear in the printer's description, ignoring case; with no id
      // strings any description that was read matches.
      if (text.find(wanted) == std::string::npos) {
        m_log.Write("This IP is mismatched with %s", id.c_str());
        return kCheckIpMismatch;
      }
    }
    return kCheckIpMatch;
  }
  // Only these results count as no answer and bring up the warning; any other failure is logged
  // and its code returned.
  const bool noAnswer = result == 1 || result == 2 || result == kCheckIpNoAnswer;
  if (noAnswer && showMessages && !quiet) {
    ShowWarning(kIpErrorMessage, address);
    m_log.WriteError(error, "Check IP Error (%s)", address);
  } else {
    m_log.Write("Check IP ==> fail");
  }
  return static_cast<int>(result);
}

void CNetPrinterInfo::CopyMonitorFiles() {
  CSystemCommands commands(m_env);
  // The copy sections run first, then the monitor and SNMP files go into the system directory.
  for (const std::string& section : m_copySections) commands.CopyFiles(section.c_str());
  for (const std::string* file : {&m_monitorFile, &m_snmpFile}) {
    if (file->empty()) continue;
    const std::string target = m_env.SystemDirectory() + "\\" + NameOf(*file);
    // One already there stays: the network library may be using it.
    if (!CopyFileA(file->c_str(), target.c_str(), TRUE) && GetLastError() != ERROR_FILE_EXISTS)
      m_log.WriteError(GetLastError(), "Copy monitor file (%s) fail", file->c_str());
  }
}

bool CNetPrinterInfo::CreateTCPIPPort(const char* port, const char* ip, const char* mac) {
  if (port == nullptr || *port == '\0' || ip == nullptr || *ip == '\0') {
    m_log.Write("Create TCP/IP Port Error (%s) : no port name or address", ip != nullptr ? ip : "");
    return false;
  }
  // Files are in place and earlier recorded ports removed before the new port is made; it is
  // recorded only when it was made.
  CopyMonitorFiles();
  DeleteNetworkPorts();
  const std::string monitorFile = NameOf(m_monitorFile);
  const int standard = StandardMonitor() ? 1 : 0;
  int made = 0;
  // With the IPX option the helper also gets the IPX address; a failed lookup is logged but the
  // port is still made.
  if (m_env.Options().useIpx) {
    char ipx[MAX_PATH + 1] = {};
    if (m_helpers.MyGetIPX(ip, ipx) == 0) m_log.Write("Get IPX address with IP(%s) fail!!!", ip);
    ipx[MAX_PATH] = '\0';
    made = m_helpers.MySetNetworkPortEx(port, ip, mac != nullptr ? mac : "", ipx, m_monitorName.c_str(),
                                        monitorFile.c_str(), m_mutexName.c_str(), standard);
  } else {
    made =
        m_helpers.MySetNetworkPort(port, ip, m_monitorName.c_str(), monitorFile.c_str(), m_mutexName.c_str(), standard);
  }
  if (made == 0) {
    ShowWarning(kMonitorErrorMessage, port);
    m_log.Write("Create TCP/IP Port Error (%s)", ip);
    return false;
  }
  RecordNetworkPort(port);
  return true;
}

bool CNetPrinterInfo::SetTCPIPPort(const char* ip, const char* port, bool quiet) {
  if (ip == nullptr || *ip == '\0') {
    ShowWarning(kIpErrorMessage, "");
    m_log.Write("Set TCP/IP .. IP is empty!!");
    return false;
  }
  // Also read right after CheckIP, for the log line below.
  const int checked = CheckIP(ip, true, quiet);
  const DWORD error = GetLastError();
  if (checked == kCheckIpMatch) return CreateTCPIPPort(port, ip, "");
  // Only a mismatch goes on: with no confirm text the port is made without asking, otherwise the
  // user decides.
  if (checked != kCheckIpMismatch) return false;
  bool made = false;
  if (m_messages[kNotMatchedMessage].empty() || AskYesNo(kNotMatchedMessage, ip)) made = CreateTCPIPPort(port, ip, "");
  m_log.WriteError(error, "[%s] IP is not matched with this printer driver", ip);
  return made;
}

bool CNetPrinterInfo::CreatePortForEntry(int index, std::string& port) {
  // Only network entries can have a port made this way; they come before the local ones in the
  // list.
  if (index < 0 || index >= m_networkCount || index >= TotalCount()) {
    m_log.Write("Create port for printer %d : no such network printer", index);
    return false;
  }
  const NET_PRINTER_ENTRY& entry = m_entries[static_cast<size_t>(index)];
  CopyMonitorFiles();
  const std::string name = "IP_" + entry.address;
  // The standard-monitor flag is passed only when the OS family is 17.
  const int standard = StandardMonitor() && m_env.Os().family == 17 ? 1 : 0;
  if (m_helpers.MySetNetworkPort(name.c_str(), entry.address.c_str(), m_monitorName.c_str(),
                                 NameOf(m_monitorFile).c_str(), m_mutexName.c_str(), standard) == 0) {
    m_log.Write("Create TCP/IP Port Error (%s)", entry.address.c_str());
    return false;
  }
  // Recorded like every port made here, so that a cancelled run takes it back.
  RecordNetworkPort(name.c_str());
  port = name;
  return true;
}

bool CNetPrinterInfo::SetPrinterIP(const char* mac, const char* ip, const char* mask, const char* gateway) {
  // All four values must be given and non-empty, or the helper is not called.
  for (const char* part : {mac, ip, mask, gateway}) {
    if (part == nullptr || *part == '\0') {
      m_log.Write("SetIP : MAC address, IP address, subnet mask and gateway are all needed");
      return false;
    }
  }
  // The helper takes ip, gateway, mask and mac in that order; its nonzero result is logged as an
  // error code.
  const DWORD result = m_helpers.SetIP(ip, gateway, mask, mac);
  if (result != 0) m_log.WriteError(result, "SetIP");
  return result == 0;
}

// ---------------------------------------------------------------------------
// The registry list of ports

std::string CNetPrinterInfo::PortListKey() const { return m_env.InstallingKey() + "\\Port"; }

void CNetPrinterInfo::RecordNetworkPort(const char* port) {
  if (port == nullptr || *port == '\0') return;
  const std::string key = PortListKey();
  DWORD count = 0;
  // A missing count starts the list at zero.
  if (CRegistry::GetValue(key.c_str(), "NumOfNetPort", &count, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS) count = 0;
  char name[32];
  // Names are numbered from the stored count: with 2 ports recorded the new one is written as
  // NetPort_2 and the count becomes 3.
  std::snprintf(name, sizeof name, "NetPort_%lu", count);
  CRegistry::SetValue(key.c_str(), name, port, HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(key.c_str(), "NumOfNetPort", count + 1, HKEY_LOCAL_MACHINE);
}

std::vector<std::string> CNetPrinterInfo::RecordedPorts() const {
  std::vector<std::string> ports;
  const std::string key = PortListKey();
  DWORD count = 0;
  if (CRegistry::GetValue(key.c_str(), "NumOfNetPort", &count, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS) return ports;
  if (count > kMaxRecordedPorts) {
    m_log.Write("NumOfNetPort = %lu is damaged, the first %lu ports are taken", count, kMaxRecordedPorts);
    count = kMaxRecordedPorts;
  }
  for (DWORD index = 0; index < count; ++index) {
    char name[32];
    std::snprintf(name, sizeof name, "NetPort_%lu", index);
    char port[CRegistry::kMaxString] = {};
    // Missing or empty entries are skipped, so the list can be shorter than the count.
    if (CRegistry::GetValue(key.c_str(), name, port, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS && port[0] != '\0')
      ports.push_back(port);
  }
  return ports;
}

void CNetPrinterInfo::DeleteNetworkPorts() {
  const int standard = StandardMonitor() ? 1 : 0;
  // The registry list itself is left as it is; only the ports are deleted.
  for (const std::string& port : RecordedPorts())
    m_helpers.MyDelNetworkPort(port.c_str(), m_mutexName.c_str(), standard);
}

// ---------------------------------------------------------------------------
// Shared printers

DWORD CNetPrinterInfo::AddConnection(const char* unc, bool* faulted) {
  // The caller must pass a faulted flag; it is set only when the call faulted.
  DWORD result = ERROR_GEN_FAILURE;
  const ConnectFunction& connect = m_connect;
  HWND owner = m_owner;
  if (!RunGuarded([&] { result = connect(owner, unc); })) {
    *faulted = true;
    return ERROR_GEN_FAILURE;
  }
  // A connection that already existed is not logged as an error.
  if (result != NO_ERROR && result != ERROR_ALREADY_ASSIGNED) m_log.WriteError(result, "Add Network Connection");
  return result;
}

bool CNetPrinterInfo::AddLocalPort(const char* unc, int family, bool* faulted) {
  bool fault = false;
  // faulted may be null; a local flag then takes the fault.
  if (faulted == nullptr) faulted = &fault;
  // For OS family 15 the port is added with AddPortExW looked up in the spooler library, which is
  // loaded when it is not already present.
  if (family == 15) {
    using AddPortExFunction = BOOL(WINAPI*)(LPWSTR, DWORD, LPBYTE, LPWSTR);
    HMODULE spooler = GetModuleHandleA("Winspool.drv");
    if (spooler == nullptr) spooler = LoadSystemLibrary("Winspool.drv");
    auto addPortEx =
        spooler != nullptr
            ? reinterpret_cast<AddPortExFunction>(reinterpret_cast<void*>(GetProcAddress(spooler, "AddPortExW")))
            : nullptr;
    std::wstring name = Wide(unc);
    wchar_t monitor[] = L"Local Port";
    PORT_INFO_1W info = {&name[0]};
    BOOL added = FALSE;
    if (addPortEx != nullptr &&
        !RunGuarded([&] { added = addPortEx(nullptr, 1, reinterpret_cast<LPBYTE>(&info), monitor); })) {
      *faulted = true;
      return false;
    }
    if (added) {
      m_log.Write("Add Local Port Success (%s)", unc);
      return true;
    }
    // A port that could not be added but already exists is accepted.
    if (PortExists(unc)) {
      m_log.Write("(%s) is valid port", unc);
      return true;
    }
    m_log.WriteError(GetLastError(), "Add Local Port fail (%s)", unc);
    return false;
  }
  if (family != 17) return true;  // the connection alone serves these systems

  // A server handle to the local port monitor's Xcv interface; its AddPort call takes the port
  // name as wide text, terminator included.
  char monitor[] = ",XcvMonitor Local Port";
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE raw = nullptr;
  if (!OpenPrinterA(monitor, &raw, &defaults)) {
    m_log.Write("Add Local Port fail (%s) [%d] [%lu]", unc, -1, GetLastError());
    return false;
  }
  // UniquePrinter takes the handle, so every return below closes it.
  UniquePrinter xcv(raw);
  const std::wstring name = Wide(unc);
  DWORD needed = 0;
  DWORD status = ERROR_GEN_FAILURE;
  BYTE* input = reinterpret_cast<BYTE*>(const_cast<wchar_t*>(name.c_str()));
  const DWORD inputSize = static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t));
  HANDLE handle = xcv.get();
  BOOL called = FALSE;
  if (!RunGuarded([&] { called = XcvDataW(handle, L"AddPort", input, inputSize, nullptr, 0, &needed, &status); })) {
    *faulted = true;
    return false;
  }
  const DWORD error = GetLastError();
  // A port of that name made earlier serves as well.
  if (called && (status == ERROR_SUCCESS || status == ERROR_ALREADY_EXISTS)) {
    m_log.Write("Add Local Port Success (%s) [%lu] [%lu]", unc, status, error);
    return true;
  }
  m_log.Write("Add Local Port fail (%s) [%lu] [%lu]", unc, status, error);
  return false;
}

bool CNetPrinterInfo::ConnectUNC(const char* unc) {
  if (unc == nullptr || *unc == '\0') {
    ShowWarning(kUncErrorMessage, "");
    m_log.Write("Connect UNC : no printer name");
    return false;
  }
  bool faulted = false;
  const DWORD connected = AddConnection(unc, &faulted);
  // An existing connection is taken as ready and skips adding the local port.
  bool ready = connected == ERROR_ALREADY_ASSIGNED;  // connected before: its port is there
  if (!faulted && connected == NO_ERROR) ready = AddLocalPort(unc, m_env.Os().family, &faulted);
  if (faulted) {
    m_log.Write("\r\n GPF occurred in ConnectUNC \r\n");
    return false;
  }
  if (!ready) {
    ShowWarning(kUncErrorMessage, unc);
    return false;
  }
  const int model = CheckUNCPort(unc);
  if (model == kUncError) {
    ShowWarning(kUncErrorMessage, unc);
    return false;
  }
  // A different driver needs the user's yes only when a confirm text is configured; with none the
  // connection is kept.
  if (model == kUncOtherModel && !m_messages[kNotMatchedMessage].empty() && !AskYesNo(kNotMatchedMessage, unc))
    return false;
  // Recorded TCP/IP ports are removed once the share is to be used.
  DeleteNetworkPorts();
  return true;
}

int CNetPrinterInfo::CheckUNCPort(const char* unc) {
  if (unc == nullptr || *unc == '\0') return kUncError;
  HANDLE raw = nullptr;
  BOOL opened = FALSE;
  char dataType[] = "RAW";
  PRINTER_DEFAULTSA defaults = {dataType, nullptr, PRINTER_ACCESS_USE};
  if (!RunGuarded([&] { opened = OpenPrinterA(const_cast<char*>(unc), &raw, &defaults); })) {
    m_log.Write("\r\n !!!! GPF in CheckUNCPort !!!! \r\n");
    return kUncError;
  }
  if (!opened) {
    m_log.WriteError(GetLastError(), "Open Printer(%s)", unc);
    return kUncError;
  }
  UniquePrinter printer(raw);
  HANDLE handle = printer.get();
  DWORD needed = 0;
  // The first call only reports the size level 2 data needs.
  if (!RunGuarded([&] { GetPrinterA(handle, 2, nullptr, 0, &needed); })) {
    m_log.Write("\r\n !!!! GPF in CheckUNCPort !!!! \r\n");
    return kUncError;
  }
  std::vector<BYTE> buffer;
  try {
    buffer.assign(needed > 0 ? needed : 1, 0);
  } catch (const std::bad_alloc&) {
    m_log.Write("Memory Allocation");
    return kUncError;
  }
  BYTE* data = buffer.data();
  BOOL read = FALSE;
  if (!RunGuarded([&] { read = needed > 0 && GetPrinterA(handle, 2, data, needed, &needed); })) {
    m_log.Write("\r\n !!!! GPF in CheckUNCPort !!!! \r\n");
    return kUncError;
  }
  if (!read) {
    m_log.WriteError(GetLastError(), "Open Printer(%s)", unc);
    return kUncError;
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(data);
  std::string driver = info->pDriverName != nullptr ? info->pDriverName : "";
  mbcs::MakeUpper(driver);
  // The driver name is uppercased and stripped of these suffixes and outer blanks: "MODEL X100 PCL
  // 6" becomes "MODEL X100", which counts as the same model when our installed name contains it.
  // An empty driver name is contained in any name.
  for (const char* suffix : {" PCL 6", " PCL6", " PS"}) EraseAll(driver, suffix);
  TrimBlanks(driver);
  std::string ours;
  GetPrinterDriverName(ours);
  mbcs::MakeUpper(ours);
  return ours.find(driver) != std::string::npos ? kUncSameModel : kUncOtherModel;
}

bool CNetPrinterInfo::GetPrinterDriverName(std::string& name) const {
  PRINTER_RECORD record;
  // The first record must have a printer name; the name given back is its installed name.
  if (!m_printers.GetRecord(0, record) || record.printerName.empty()) return false;
  name = record.installedName;
  return true;
}

bool CNetPrinterInfo::IsIPText(const char* text) {
  if (text == nullptr) return false;
  int parts = 0;
  const char* p = text;
  while (true) {
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      ++p;
      ++digits;
    }
    if (digits == 0) return false;
    ++parts;
    if (*p == '\0') return parts == 4;
    if (*p != '.' || parts == 4) return false;
    ++p;
  }
}
