/*
 * Keeps a fixed table of printer records filled from driver items, builds the command lines handed
 * to each driver's installer, and afterwards makes the spooler match the table. AddRecord fills a
 * slot, MarkInstalled flags the records whose driver item was installed, and the Apply methods
 * then walk the flagged records to set ports, names, shares and the default printer. Every change
 * to a printer's settings runs through ChangePrinter, which reads the printer's PRINTER_INFO_2 and
 * writes it back once edited. SpoolerName picks the name the spooler knows at that moment, since a
 * printer may already have been renamed. The system's default printer is read once, on the first
 * ClearRecords or SystemDefaultPrinter call.
 */
#include "printer/MyPrinter.h"

#include "app/HelperLibraries.h"
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/SystemLibrary.h"
#include "app/SystemUtil.h"
#include "fileops/FileEngine.h"
#include "fileops/InstallHistory.h"
#include "printer/PrinterHandle.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"
#include "profile/Win32Holders.h"

#include <setupapi.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

// The name under which a record's printer stands in the spooler now: a
// driver installer that is handed the chosen name creates the printer under
// it, not under the driver's own.
std::string SpoolerName(const PRINTER_RECORD& record) {
  // installedName is tried before printerName, and the first name the spooler can open wins. For
  // example, if installedName "Drv X" no longer opens but printerName "Office" does, the result is
  // "Office".
  for (const std::string* name : {&record.installedName, &record.printerName}) {
    if (name->empty()) continue;
    HANDLE raw = nullptr;
    // The printer is opened only to learn whether the name exists, with no defaults, and the
    // handle is closed at once. The const_cast is there because OpenPrinterA takes a non-const
    // string.
    if (OpenPrinterA(const_cast<char*>(name->c_str()), &raw, nullptr)) {
      ClosePrinter(raw);
      return *name;
    }
  }
  // When neither name opens, the result is installedName, even if it is empty.
  return record.installedName;
}

// This is the per-user registry key that SetDefaultPrinterNt reads a printer's driver and port
// from.
constexpr const char* kDevicesKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices";

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }
// Maps null to "" so that std::string and the mbcs helpers never receive a null pointer.
const char* Text(const char* text) { return text != nullptr ? text : ""; }

// Records keep at most kMaxText characters, never half a double-byte one.
std::string Cut(const std::string& text) {
  return text.substr(0, mbcs::CutLength(text.c_str(), text.size(), CMyPrinter::kMaxText));
}
// A null text becomes an empty field.
std::string Cut(const char* text) { return Cut(std::string(Text(text))); }

bool EqualNoCase(const std::string& a, const char* b) { return mbcs::EqualNoCase(a.c_str(), Text(b)); }

template <typename Function>
Function LoadFunction(HMODULE module, const char* name) {
  // GetProcAddress returns FARPROC, so the result passes through void* on its way to the wanted
  // pointer type. A null module gives a null function, which means callers only need to test the
  // function pointer.
  return module != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                           : nullptr;
}

// Appends name with its NUL at used; false when it would reach the end of
// the buffer, which keeps room for the list's closing NUL.
bool PackName(char* buffer, size_t size, size_t& used, const char* name) {
  const size_t length = std::strlen(name);
  // Example: with size 10 and used 0, the name "ABCD" needs 0+4+1=5 < 10 and is packed, leaving
  // used at 5. A second "ABCD" would need 5+5=10 >= 10, so it is refused and byte 9 stays zero.
  // Callers zero the buffer beforehand, so the list always ends in two NULs.
  if (used + length + 1 >= size) return false;
  std::memcpy(buffer + used, name, length + 1);
  used += length + 1;
  return true;
}

// The result of a spooler enumeration: a size query, then the listing into
// a zero-filled buffer of that size.
struct SpoolerList {
  std::vector<BYTE> data;
  DWORD count = 0;
  bool sized = false;   // the size query reported bytes
  bool listed = false;  // the listing succeeded
  DWORD error = 0;      // of the call that failed
};

template <typename Enumerate>
SpoolerList EnumerateSpooler(Enumerate enumerate) {
  SpoolerList list;
  DWORD needed = 0;
  DWORD count = 0;
  // The size query with a null buffer normally fails. Its error is kept only for the log, because
  // whether any bytes were reported is what decides the next step.
  if (!enumerate(nullptr, 0, &needed, &count)) list.error = GetLastError();
  // If no bytes are reported, the list is neither sized nor listed. The error is 0 when the query
  // itself succeeded.
  if (needed == 0) return list;
  list.sized = true;
  try {
    list.data.assign(needed, 0);
  } catch (const std::bad_alloc&) {
    list.error = ERROR_NOT_ENOUGH_MEMORY;
    return list;
  }
  // The same needed value is passed again as the buffer size, and the entry count goes straight
  // into list.count.
  if (enumerate(list.data.data(), needed, &needed, &list.count)) {
    list.listed = true;
  } else {
    list.error = GetLastError();
    // The count is reset so that callers walking count entries never read a buffer whose listing
    // failed.
    list.count = 0;
  }
  return list;
}

SpoolerList EnumerateLocalPrinters() {
  return EnumerateSpooler([](BYTE* data, DWORD size, DWORD* needed, DWORD* returned) {
    // Level 2 yields PRINTER_INFO_2A entries at the start of data. Their string pointers point
    // into the same buffer, so names must be used or copied while the list is alive.
    return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, data, size, needed, returned);
  });
}

// Opens a printer for a change; logs a failure.
UniquePrinter OpenForChange(const char* name, CLog& log) {
  // This is a writable array because the data type field of PRINTER_DEFAULTSA is a non-const
  // string.
  char dataType[] = "RAW";
  PRINTER_DEFAULTSA defaults = {dataType, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name), &printer, &defaults)) {
    const DWORD error = GetLastError();
    log.WriteError(error, "OpenPrinter (%s)", name);
    // An empty holder tests false, and ChangePrinter stops on it.
    return UniquePrinter();
  }
  return UniquePrinter(printer);
}

// Reads the printer's PRINTER_INFO_2, lets change edit it and writes it back
// at level 2. Each failing step is logged with the printer name; the printer
// stays as it was.
template <typename Change>
bool ChangePrinter(const char* name, CLog& log, Change change) {
  UniquePrinter printer = OpenForChange(name, log);
  if (!printer) return false;
  DWORD needed = 0;
  // The first call only asks for the size. Its error is kept for the log in case no buffer can be
  // made.
  GetPrinterA(printer.get(), 2, nullptr, 0, &needed);
  DWORD error = GetLastError();
  std::vector<BYTE> buffer;
  if (needed != 0) {
    try {
      buffer.assign(needed, 0);
    } catch (const std::bad_alloc&) {
      error = ERROR_NOT_ENOUGH_MEMORY;
    }
  }
  // A size of zero and a failed allocation both end here with the error already saved. Only a
  // failed second GetPrinterA replaces that error.
  if (buffer.empty() || !GetPrinterA(printer.get(), 2, buffer.data(), needed, &needed)) {
    if (!buffer.empty()) error = GetLastError();
    log.WriteError(error, "GetPrinter (%s)", name);
    return false;
  }
  // The entry is edited in place. Any pointer the change stores must stay valid until SetPrinterA;
  // the lambdas store caller arguments, which outlive this call.
  change(*reinterpret_cast<PRINTER_INFO_2A*>(buffer.data()));
  // Command 0 applies the edited level-2 data without any other printer command.
  if (!SetPrinterA(printer.get(), 2, buffer.data(), 0)) {
    error = GetLastError();
    log.WriteError(error, "SetPrinter (%s)", name);
    return false;
  }
  return true;
}

// The path with a leading directory replaced by another; unchanged when it
// does not start with that directory.
std::string ReplaceDirectory(const std::string& path, const std::string& from, const std::string& to) {
  // The path must be longer than from, with a backslash right after it. "C:\Src\a.inf" with from
  // "C:\Src" and to "C:\Dst" gives "C:\Dst\a.inf", while "C:\Srcx\a.inf" is returned as it is. A
  // from that ends in a backslash never matches.
  if (from.empty() || path.size() <= from.size() || path[from.size()] != '\\') return path;
  if (!mbcs::EqualNoCase(path.substr(0, from.size()).c_str(), from.c_str())) return path;
  return to + path.substr(from.size());
}

// The CatalogFile entry of the INF's version information.
bool ReadCatalogName(HINF inf, char* catalog, DWORD size) {
  DWORD infoSize = 0;
  // The first call, with no buffer, only asks for the size. An empty answer goes straight to the
  // [Version] lookup.
  if (SetupGetInfInformationA(inf, INFINFO_INF_SPEC_IS_HINF, nullptr, 0, &infoSize) && infoSize != 0) {
    std::vector<BYTE> buffer;
    try {
      buffer.assign(infoSize, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    auto* info = reinterpret_cast<PSP_INF_INFORMATION>(buffer.data());
    // Index 0 is the only INF in the information block, since it was built from a single handle.
    if (SetupGetInfInformationA(inf, INFINFO_INF_SPEC_IS_HINF, info, infoSize, nullptr) &&
        SetupQueryInfVersionInformationA(info, 0, "CatalogFile", catalog, size, nullptr))
      return true;
  }
  // Some SetupAPI versions answer no version query: the [Version] line itself.
  INFCONTEXT line;
  // Field 1 of the CatalogFile line in [Version] holds the file name.
  return SetupFindFirstLineA(inf, "Version", "CatalogFile", &line) &&
         SetupGetStringFieldA(&line, 1, catalog, size, nullptr);
}

}  // namespace

// The log is bound once, to the environment's log.
CMyPrinter::CMyPrinter(CInstallEnv& env, CHelperLibraries& helpers) : m_env(env), m_helpers(helpers), m_log(env.Log()) {
  m_records.fill(PRINTER_RECORD());
  // The system's default printer is noted when the table is first filled,
  // not here: the table is made before the program's first window, and a
  // spooler call that early keeps Wine from creating that window.
}

const std::string& CMyPrinter::SystemDefaultPrinter() {
  NoteSystemDefault();
  return m_systemDefault;
}

void CMyPrinter::NoteSystemDefault() {
  // The flag is set before the query, so a failed lookup is not repeated and m_systemDefault stays
  // empty.
  if (m_systemDefaultNoted) return;
  m_systemDefaultNoted = true;
  MyGetDefaultPrinter(m_systemDefault);
}

bool CMyPrinter::IsDriverInstalled(const char* driverName) const {
  return IsPrinterDriverInstalled(driverName, false, &m_log);
}

// ---------------------------------------------------------------------------
// The table

void CMyPrinter::ClearRecords() {
  // Noting the default before the table is cleared captures the printer that was default before
  // this run changed anything.
  NoteSystemDefault();
  m_records.fill(PRINTER_RECORD());
  m_count = 0;
}

bool CMyPrinter::AddRecord(const PRINTER_SOURCE& source) {
  // Once the table is full, the source is logged as dropped and the table is left unchanged.
  if (m_count >= kMaxRecords) {
    m_log.Write("Printer Data buffer full!!!");
    return false;
  }
  PRINTER_RECORD& record = m_records[static_cast<size_t>(m_count)];
  record.installedName = Cut(source.installedName);
  record.printerName = Cut(source.printerName);
  record.shareName = Cut(source.shareName);
  record.infPath = Cut(source.infPath);
  record.signedOs = Cut(source.signedOs);
  // Every new record takes the environment's port, not one from the source; SetAllPorts may
  // replace it later.
  record.port = Cut(m_env.Port());
  record.makeDefault = source.makeDefault;
  record.share = source.share;
  // Only MarkInstalled sets this flag, after the driver item has run.
  record.installed = false;
  // The port is to be bound when the environment reports either a command-line port or a network
  // port.
  record.setPort = m_env.CommandLinePort() || m_env.NetworkPort();
  // The slot index travels with the copy that GetRecord returns, so PutRecord can write it back to
  // the same slot.
  record.recordIndex = m_count;
  record.itemIndex = source.itemIndex;
  ++m_count;
  return true;
}

bool CMyPrinter::GetRecord(int index, PRINTER_RECORD& record) const {
  // The range check uses the array size, not m_count. Indices from m_count to 9 therefore return a
  // default record together with true.
  if (index < 0 || index >= kMaxRecords) {
    record = PRINTER_RECORD();
    return false;
  }
  record = m_records[static_cast<size_t>(index)];
  return true;
}

bool CMyPrinter::PutRecord(const PRINTER_RECORD& record) {
  // Only slots that AddRecord filled can be overwritten.
  if (record.recordIndex < 0 || record.recordIndex >= m_count) return false;
  PRINTER_RECORD& target = m_records[static_cast<size_t>(record.recordIndex)];
  target = record;
  // The texts are cut again because the caller may have lengthened them in its copy.
  for (std::string* text :
       {&target.installedName, &target.printerName, &target.shareName, &target.infPath, &target.port, &target.signedOs})
    *text = Cut(*text);
  return true;
}

const PRINTER_RECORD* CMyPrinter::RecordOfItem(int itemIndex) const {
  if (itemIndex < 0) return nullptr;
  // If two records share an item, the first one wins.
  for (int i = 0; i < m_count; ++i) {
    if (m_records[static_cast<size_t>(i)].itemIndex == itemIndex) return &m_records[static_cast<size_t>(i)];
  }
  return nullptr;
}

const PRINTER_RECORD* CMyPrinter::DefaultInstalledRecord() const {
  const PRINTER_RECORD* found = nullptr;
  for (int i = 0; i < m_count; ++i) {
    const PRINTER_RECORD& record = m_records[static_cast<size_t>(i)];
    // The loop keeps overwriting found, so the last matching record is returned, while
    // DefaultPrinterName returns the first.
    if (record.makeDefault && record.installed) found = &record;
  }
  return found;
}

std::string CMyPrinter::PrinterNameOfItem(int itemIndex) const {
  const PRINTER_RECORD* record = RecordOfItem(itemIndex);
  return record != nullptr ? record->printerName : std::string();
}

bool CMyPrinter::PortOfItem(int itemIndex, std::string& port) const {
  const PRINTER_RECORD* record = RecordOfItem(itemIndex);
  if (record == nullptr) return false;
  port = record->port;
  return true;
}

bool CMyPrinter::InstallParameterLine(int itemIndex, const char* languageAbbr, std::string& line) const {
  const PRINTER_RECORD* record = RecordOfItem(itemIndex);
  if (record == nullptr) return false;
  // Example result: "C:\d\x.inf" /M"Model" /V"VidPid" /L"en" /N"Office" /D /S"Share" /P"FILE:".
  // The /D and /S parts appear only when the record asks for them.
  line = "\"" + record->infPath + "\"";
  line += " /M\"" + m_env.Model() + "\"";
  line += " /V\"" + m_env.VidPid() + "\"";
  line += " /L\"" + std::string(Text(languageAbbr)) + "\"";
  line += " /N\"" + record->printerName + "\"";
  if (record->makeDefault) line += " /D";
  if (record->share) line += " /S\"" + record->shareName + "\"";
  // When the record does not bind its port, the installer is given FILE: instead of the record's
  // port.
  line += " /P\"" + (record->setPort ? record->port : std::string("FILE:")) + "\"";
  return true;
}

bool CMyPrinter::UninstallParameterLine(int itemIndex, std::string& line) const {
  const PRINTER_RECORD* record = RecordOfItem(itemIndex);
  if (record == nullptr) return false;
  // Uninstalling passes only the INF path and /U.
  line = "\"" + record->infPath + "\" /U";
  return true;
}

bool CMyPrinter::MarkInstalled(const char* installedName) {
  if (IsEmpty(installedName)) return false;
  for (int i = 0; i < m_count; ++i) {
    PRINTER_RECORD& record = m_records[static_cast<size_t>(i)];
    // Only the first record whose installedName matches, in any case, is flagged. A later record
    // with the same installed name stays unflagged.
    if (EqualNoCase(record.installedName, installedName)) {
      record.installed = true;
      return true;
    }
  }
  return false;
}

bool CMyPrinter::AnyInstalled() const {
  for (int i = 0; i < m_count; ++i) {
    if (m_records[static_cast<size_t>(i)].installed) return true;
  }
  return false;
}

std::vector<std::string> CMyPrinter::InstalledPrinterNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < m_count; ++i) {
    const PRINTER_RECORD& record = m_records[static_cast<size_t>(i)];
    // Installed records with an empty printer name are left out.
    if (record.installed && !record.printerName.empty()) names.push_back(record.printerName);
  }
  return names;
}

bool CMyPrinter::SetAllPorts(const char* port, bool setPort) {
  if (IsEmpty(port)) return false;
  // The cut port is kept as well, for TablePort.
  m_port = Cut(port);
  for (int i = 0; i < m_count; ++i) {
    m_records[static_cast<size_t>(i)].port = m_port;
    m_records[static_cast<size_t>(i)].setPort = setPort;
  }
  m_log.Write("Set all printer port as %s , %d", m_port.c_str(), setPort ? 1 : 0);
  return true;
}

void CMyPrinter::ClearSetPortFlags() {
  // This clears all kMaxRecords slots, including unused ones.
  for (PRINTER_RECORD& record : m_records) record.setPort = false;
}

bool CMyPrinter::RenameInTable(const char* oldName, const char* newName) {
  if (IsEmpty(oldName)) return false;
  for (int i = 0; i < m_count; ++i) {
    PRINTER_RECORD& record = m_records[static_cast<size_t>(i)];
    if (EqualNoCase(record.printerName, oldName)) {
      // A null newName leaves the record with an empty printer name.
      record.printerName = Cut(newName);
      return true;
    }
  }
  return false;
}

std::string CMyPrinter::DefaultPrinterName() const {
  for (int i = 0; i < m_count; ++i) {
    if (m_records[static_cast<size_t>(i)].makeDefault) return m_records[static_cast<size_t>(i)].printerName;
  }
  return std::string();
}

std::string CMyPrinter::DefaultPageName() const {
  for (int i = 0; i < m_count; ++i) {
    // The printer as the spooler knows it now: after the installation it may
    // already carry its chosen name.
    if (m_records[static_cast<size_t>(i)].makeDefault) return SpoolerName(m_records[static_cast<size_t>(i)]);
  }
  // With no record marked default, the first record's printerName is returned as stored, without
  // asking the spooler.
  return m_count > 0 ? m_records[0].printerName : std::string();
}

// ---------------------------------------------------------------------------
// Spooler changes

bool CMyPrinter::MySetPrinterPort(const char* installedName, const char* port) {
  if (IsEmpty(installedName) || IsEmpty(port)) return false;
  const bool done = ChangePrinter(installedName, m_log, [port](PRINTER_INFO_2A& info) {
    // The lambda stores the caller's pointer, which stays valid for the whole ChangePrinter call.
    info.pPortName = const_cast<char*>(port);
    // Written back as read, the descriptor could fail the change for want of
    // the right to alter security; the port needs none.
    info.pSecurityDescriptor = nullptr;
  });
  if (done) m_log.Write("Set %s Printer port as %s successfully!", installedName, port);
  return done;
}

bool CMyPrinter::MySetPrinterName(const char* currentName, const char* newName) {
  if (IsEmpty(currentName) || IsEmpty(newName)) return false;
  // When the names match in any case, the spooler is never opened.
  if (mbcs::EqualNoCase(currentName, newName)) return true;
  const bool done = ChangePrinter(currentName, m_log,
                                  [newName](PRINTER_INFO_2A& info) { info.pPrinterName = const_cast<char*>(newName); });
  if (done) m_log.Write("Set %s Printer name as %s successfully!", currentName, newName);
  return done;
}

bool CMyPrinter::MySharePrinter(const char* installedName, const char* shareName) {
  if (IsEmpty(installedName) || IsEmpty(shareName)) return false;
  // The attempt is logged before it is made, so a failure line that follows belongs to it.
  m_log.Write("Share Printer %s with share name %s", installedName, shareName);
  const bool done = ChangePrinter(installedName, m_log, [shareName](PRINTER_INFO_2A& info) {
    info.pShareName = const_cast<char*>(shareName);
    // The flag is ORed in, so the printer's other attribute bits are kept.
    info.Attributes |= PRINTER_ATTRIBUTE_SHARED;
  });
  if (done) m_log.Write("Share %s Printer with %s share name successfully!", installedName, shareName);
  return done;
}

// ---------------------------------------------------------------------------
// The default printer

bool CMyPrinter::SetDefaultPrinter9x(const char* name) {
  // The default is marked through the printer's own attribute word, at level 2.
  return ChangePrinter(name, m_log, [](PRINTER_INFO_2A& info) { info.Attributes |= PRINTER_ATTRIBUTE_DEFAULT; });
}

bool CMyPrinter::SetDefaultPrinterNt(const char* name) {
  m_log.Write("Set Default Printer NT (%s)", name);
  // The Devices value is "driver,port" of the printer; Device joins the name to it.
  char device[MAX_PATH] = {};
  // The value is read under the user's key with the printer name as the value name, into at most
  // MAX_PATH bytes.
  const DWORD result = CRegistry::GetValue(kDevicesKey, name, device, HKEY_CURRENT_USER, sizeof device);
  if (result != ERROR_SUCCESS) {
    m_log.WriteError(result, "Get Value Fail (%s , %s)", kDevicesKey, name);
    return false;
  }
  if (device[0] == '\0') {
    m_log.Write("Get Device Info Fail (%s , %s)", kDevicesKey, name);
    return false;
  }
  // Example: name "P1" with a Devices value "drv,LPT1:" writes "P1,drv,LPT1:" as Device in the
  // [Windows] section.
  const std::string entry = std::string(name) + "," + device;
  if (!WriteProfileStringA("Windows", "Device", entry.c_str())) {
    const DWORD error = GetLastError();
    m_log.WriteError(error, "WriteProfileString (%s)", name);
    return false;
  }
  return true;
}

bool CMyPrinter::MySetDefaultPrinter(const char* name) {
  if (IsEmpty(name)) return false;
  bool done = false;
  // Family 10 uses the attribute word and family 15 the profile string. Family 17 tries
  // SetDefaultPrinterA and falls back to the profile string. Any other family fails.
  switch (m_env.Os().family) {
    case 10:
      done = SetDefaultPrinter9x(name);
      break;
    case 15:
      done = SetDefaultPrinterNt(name);
      break;
    case 17: {
      using SetDefault = BOOL(WINAPI*)(LPCSTR);
      // The function is looked up at run time, so a spooler without that export still reaches the
      // fallback.
      UniqueLibrary spooler(LoadSystemLibrary("WinSpool.drv"));
      const auto setDefault = LoadFunction<SetDefault>(spooler.get(), "SetDefaultPrinterA");
      if (setDefault != nullptr) {
        done = setDefault(name) != FALSE;
        if (!done) {
          const DWORD error = GetLastError();
          m_log.WriteError(error, "SetDefaultPrinter (%s)", name);
        }
      }
      // The fallback also runs when the export could not be found, in which case nothing was
      // logged for it.
      if (!done) done = SetDefaultPrinterNt(name);
      break;
    }
    default:
      break;
  }
  if (!done) {
    m_log.Write("Set Default Printer (%s) fail", name);
    return false;
  }
  // Running programs are told that the [Windows] section changed. SendNotifyMessageA returns
  // without waiting for them.
  SendNotifyMessageA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("Windows"));
  m_log.Write("Set Default Printer (%s) Success", name);
  return true;
}

std::string CMyPrinter::FindDefaultByAttributes(const PRINTER_INFO_2A* printers, DWORD count) {
  if (printers == nullptr) return std::string();
  for (DWORD i = 0; i < count; ++i) {
    // Only a printer marked default and nothing else counts.
    if (printers[i].Attributes == PRINTER_ATTRIBUTE_DEFAULT && printers[i].pPrinterName != nullptr)
      return printers[i].pPrinterName;
  }
  return std::string();
}

bool CMyPrinter::MyGetDefaultPrinter(std::string& name) {
  name.clear();
  using GetDefault = BOOL(WINAPI*)(LPSTR, LPDWORD);
  UniqueLibrary spooler(LoadSystemLibrary("Winspool.drv"));
  const auto getDefault = LoadFunction<GetDefault>(spooler.get(), "GetDefaultPrinterA");
  if (getDefault != nullptr) {
    char buffer[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    // A success with an empty name is treated like a failure and falls through to the enumeration.
    if (getDefault(buffer, &size) && buffer[0] != '\0') {
      name = buffer;
      return true;
    }
  }
  // This fallback runs when GetDefaultPrinterA is missing, fails, or names nothing.
  const SpoolerList list = EnumerateLocalPrinters();
  // No printers at all also ends here, and is logged even when the error is 0.
  if (!list.sized) {
    m_log.WriteError(list.error, "CMyPrinter-MyGetDefaultPrinter-EnumPrinters1");
    return false;
  }
  if (!list.listed) {
    m_log.WriteError(list.error, "CMyPrinter-MyGetDefaultPrinter-EnumPrinters2");
    return false;
  }
  name = FindDefaultByAttributes(reinterpret_cast<const PRINTER_INFO_2A*>(list.data.data()), list.count);
  // True only when some printer's attribute word is exactly the default flag.
  return !name.empty();
}

// ---------------------------------------------------------------------------
// Printer and port lists

int CMyPrinter::MyGetPrinterInPC(char* names, size_t size) {
  if (names == nullptr || size == 0) return -1;
  // Zeroing the buffer first makes sure the packed list ends in two NULs.
  std::memset(names, 0, size);
  const SpoolerList list = EnumerateLocalPrinters();
  // No bytes with error 0 gives 0 printers, while no bytes with an error gives -1.
  if (!list.sized) return list.error == 0 ? 0 : -1;  // no bytes and no error: no printers
  if (!list.listed) return -1;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(list.data.data());
  size_t used = 0;
  int count = 0;
  for (DWORD i = 0; i < list.count; ++i) {
    if (printers[i].pPrinterName == nullptr) continue;
    // When the buffer runs out the whole call gives -1, though the names already packed stay in
    // the buffer.
    if (!PackName(names, size, used, printers[i].pPrinterName)) {
      m_log.Write("\t\tCMyPrinter-MyGetPrinterInPC The buffer size is small/r/n");
      return -1;
    }
    ++count;
  }
  return count;
}

int CMyPrinter::MyGetInstalledPrinter(char* names, size_t size) {
  if (names == nullptr || size == 0) return -1;
  std::memset(names, 0, size);
  size_t used = 0;
  int count = 0;
  for (int i = 0; i < m_count; ++i) {
    const PRINTER_RECORD& record = m_records[static_cast<size_t>(i)];
    // A record counts only when it is installed and its installed name is not empty. Its
    // printerName, not its installedName, is the one packed.
    if (!record.installed || record.installedName.empty()) continue;
    if (!PackName(names, size, used, record.printerName.c_str())) {
      m_log.Write("\t\tCMyPrinter-MyGetInstalledPrinter The buffer size is small/r/n");
      return -1;
    }
    ++count;
  }
  return count;
}

bool CMyPrinter::MyEnumPorts(char* ports, DWORD& count, size_t size) {
  // The count is reset first, so every early false leaves it at 0.
  count = 0;
  if (ports == nullptr || size == 0) return false;
  std::memset(ports, 0, size);
  const SpoolerList list = EnumerateSpooler([](BYTE* data, DWORD bytes, DWORD* needed, DWORD* returned) {
    return EnumPortsA(nullptr, 1, data, bytes, needed, returned);
  });
  // Only the size query is checked. A failed listing leaves the count at 0, so the result is true
  // with an empty list.
  if (!list.sized) {
    m_log.WriteError(list.error, "EnumPorts");
    return false;
  }
  const auto* infos = reinterpret_cast<const PORT_INFO_1A*>(list.data.data());
  size_t used = 0;
  for (DWORD i = 0; i < list.count; ++i) {
    if (infos[i].pName == nullptr) continue;
    // Serial ports are no choice for these printers.
    if (mbcs::FindNoCase(infos[i].pName, "COM") != std::string::npos) continue;
    // Unlike the printer lists, an overflow here stops the loop and keeps the ports that fit,
    // still returning true.
    if (!PackName(ports, size, used, infos[i].pName)) break;
    ++count;
  }
  return true;
}

bool CMyPrinter::MyIsPrinterNameUsed(const char* candidate, const char* ownName) {
  if (IsEmpty(candidate)) return false;
  for (int i = 0; i < m_count; ++i) {
    const PRINTER_RECORD& record = m_records[static_cast<size_t>(i)];
    // Records that are not installed, and the record under ownName, are skipped before the
    // candidate is compared.
    if (!record.installed || EqualNoCase(record.installedName, ownName)) continue;
    if (EqualNoCase(record.installedName, candidate)) return true;
  }
  // If enumeration fails, the count is 0 and only the table has been checked.
  const SpoolerList list = EnumerateLocalPrinters();
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(list.data.data());
  for (DWORD i = 0; i < list.count; ++i) {
    const char* name = printers[i].pPrinterName;
    // A null ownName is compared as "", so no local printer is skipped on its account.
    if (name == nullptr || mbcs::EqualNoCase(name, Text(ownName))) continue;
    if (mbcs::EqualNoCase(name, candidate)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The driver's INF

bool CMyPrinter::MyIsInfSigned(const char* infPath) {
  if (IsEmpty(infPath)) return false;
  // The INF is opened as a Windows 4 style file of class Printer.
  HINF inf = SetupOpenInfFileA(infPath, "Printer", INF_STYLE_WIN4, nullptr);
  if (inf == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    m_log.WriteError(error, "Check Inf fail!!  [OpenInf(%s)]", infPath);
    m_log.Write("[%s] inf is unsigned", infPath);
    return false;
  }
  char catalog[MAX_PATH] = {};
  const bool found = ReadCatalogName(inf, catalog, sizeof catalog);
  // The handle is closed before the catalog file is looked for, whatever the lookup found.
  SetupCloseInfFile(inf);

  bool isSigned = false;
  if (found && catalog[0] != '\0') {
    // The catalog name is joined with a backslash to the INF's directory, and the INF counts as
    // signed only if that file exists.
    const std::string path = DirectoryOf(infPath) + "\\" + catalog;
    isSigned = FileExists(path.c_str());
  }
  m_log.Write(isSigned ? "[%s] inf is signed" : "[%s] inf is unsigned", infPath);
  return isSigned;
}

bool CMyPrinter::MyCopyInfFile(const char* infPath, const char* signedOs) {
  const int family = m_env.Os().family;
  m_log.Write("Copy Inf file: OS = %d,SignedOS = [%s], Current OS = [%s]", family, Text(signedOs),
              m_env.OsDefine().c_str());
  if (IsEmpty(infPath)) return false;
  const bool nt5 = family == 17;
  // The signature is checked only for family 17. Every other family takes the plain copy paths
  // below.
  const bool isSigned = nt5 && MyIsInfSigned(infPath);
  // What is placed in the system's folders is recorded in the run's history:
  // the uninstall takes it away with the rest of the product.
  const char* history = m_env.InstallingHistoryKey().c_str();

  if (isSigned) {
    // The signed copy is the one in the installation folder, beside its catalog.
    const std::string installed = ReplaceDirectory(infPath, m_env.SourceDirectory(), m_env.InstallDirectory());
    char placed[MAX_PATH] = {};
    // SPOST_PATH keeps the source location. With SP_COPY_NOOVERWRITE an INF already present fails
    // with ERROR_FILE_EXISTS, which counts as success below. The name of the placed copy comes
    // back in placed.
    if (SetupCopyOEMInfA(installed.c_str(), nullptr, SPOST_PATH, SP_COPY_NOOVERWRITE, placed, MAX_PATH, nullptr,
                         nullptr)) {
      if (placed[0] != '\0') RecordHistory(placed, HISTORY_FILE, history);
      return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS) return true;
    m_log.WriteError(error, "SetupCopyOEMInf (%s)", installed.c_str());
    return false;
  }

  // The target keeps the INF's own file name inside the system's INF folder.
  const std::string target = m_env.InfDirectory() + "\\" + NameOf(infPath);
  const bool windows2000 = m_env.Os().id == 13;
  // This branch needs family 17, an OS id other than 13, and the setSourcePath option. The three
  // steps run in order, and any failure stops the rest.
  if (nt5 && !windows2000 && m_env.Options().setSourcePath) {
    // An unsigned driver: the system asks for its files again, from the
    // setup source path, so they are kept under the system's drivers folder.
    const std::string drivers = m_env.SystemDirectory() + "\\drivers\\" + m_env.Manufacturer();
    if (!CopyDirectory(DirectoryOf(infPath).c_str(), drivers.c_str(), true, history)) {
      m_log.Write("copy directory fail!! [%s]", drivers.c_str());
      return false;
    }
    if (!CopyFileOver(infPath, target.c_str(), history)) {
      const DWORD error = GetLastError();
      m_log.WriteError(error, "Copy %s to %s fail", infPath, target.c_str());
      return false;
    }
    // The drivers folder becomes the setup source path, with the environment's Is64Bit value
    // passed along.
    const DWORD error = SetSetupSourcePath(drivers.c_str(), m_env.Is64Bit());
    if (error != ERROR_SUCCESS) {
      m_log.WriteError(error, "Set Source Path fail!! [%s]", drivers.c_str());
      return false;
    }
    return true;
  }

  // Every other case only copies the INF into the system's INF folder.
  if (!CopyFileOver(infPath, target.c_str(), history)) {
    const DWORD error = GetLastError();
    m_log.WriteError(error, "Copy %s to %s fail", infPath, target.c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Applying the table

void CMyPrinter::ApplyDefaultAndShares() {
  if (const PRINTER_RECORD* record = DefaultInstalledRecord()) {
    // The spooler's current name is used because this may run before the printers are renamed.
    // Only the default record's INF is placed.
    MySetDefaultPrinter(SpoolerName(*record).c_str());
    MyCopyInfFile(record->infPath.c_str(), record->signedOs.c_str());
  }
  for (int i = 0; i < m_count; ++i) {
    const PRINTER_RECORD& record = m_records[static_cast<size_t>(i)];
    // Sharing needs the share flag, an installed driver and a share name. Failures are left to
    // MySharePrinter's log.
    if (record.share && record.installed && !record.shareName.empty())
      MySharePrinter(SpoolerName(record).c_str(), record.shareName.c_str());
  }
}

void CMyPrinter::Diagnose() {
  for (int i = 0; i < m_count; ++i) {
    const PRINTER_RECORD& record = m_records[static_cast<size_t>(i)];
    // Each installed record gets one DiagnosisEx call with the environment's manufacturer, model
    // and VidPid.
    if (record.installed)
      m_helpers.DiagnosisEx(m_env.Manufacturer().c_str(), record.printerName.c_str(), m_env.Model().c_str(),
                            m_env.VidPid().c_str(), 0);
  }
}

void CMyPrinter::ApplyPortsNamesAndDefault() {
  for (int i = 0; i < m_count; ++i) {
    const PRINTER_RECORD& record = m_records[static_cast<size_t>(i)];
    // This test does not look at the installed flag, so any record asking for a port is tried.
    if (!record.setPort) continue;
    const std::string name = SpoolerName(record);
    // Ports are set before renaming, through the name the spooler knows now. A failure is logged
    // and the loop goes on to the next record.
    if (!MySetPrinterPort(name.c_str(), record.port.c_str()))
      m_log.Write("Set %s printer port to %s => fail", name.c_str(), record.port.c_str());
  }
  for (int i = 0; i < m_count; ++i) {
    const PRINTER_RECORD& record = m_records[static_cast<size_t>(i)];
    if (record.installed && !record.printerName.empty())
      MySetPrinterName(SpoolerName(record).c_str(), record.printerName.c_str());
  }
  // The default is set after renaming and by printerName, which names the printer only if its
  // rename succeeded.
  if (const PRINTER_RECORD* record = DefaultInstalledRecord()) MySetDefaultPrinter(record->printerName.c_str());
}
