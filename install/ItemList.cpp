/*
 * Builds the item list from the data script. Load reads the listed item sections and drops items
 * that are unsupported on this OS or that lack a usable INF or command. For each kept item it
 * settles the language, the installed state and the check state, which may come from asking the
 * connected device. Installer types from ITEM_TYPE_INFO are loaded first so that INF items can
 * match one. Before a run, WriteItemRecords fills the printer table from the selected items, then
 * writes item, copy-file and shortcut records under the Installing key, where CInstallRun points
 * the installer library. Failures are kept under Installing\InstallFail as a Count plus numbered
 * names.
 */
#include "install/ItemList.h"

#include "app/HelperLibraries.h"
#include "app/InstallEnv.h"
#include "app/Language.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/SystemUtil.h"
#include "install/InfInfo.h"
#include "install/PrinterTable.h"
#include "install/Shortcuts.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"
#include "wizard/CommandHost.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Size in characters of the device identification buffer and the port list buffer.
constexpr DWORD kDeviceTextSize = 16 * 1024;
// The answers of the device test.
constexpr int kDeviceMatch = 1;
// DeviceCheckState uses 0 when the device could not be identified; that answer becomes
// CHECK_UNCHK.
constexpr int kDeviceMismatch = 2;

// Texts of kMaxItemText characters or fewer are untouched; longer ones are resized to the length
// mbcs::CutLength returns for that limit.
void Cut(std::string& text) {
  if (text.size() > kMaxItemText) text.resize(mbcs::CutLength(text.data(), text.size(), kMaxItemText));
}

// The section names a list section holds, one a line ("SECTION" or "KEY = SECTION").
std::vector<std::string> ListedSections(const CScriptProfile& profile, const char* section, bool* exists = nullptr) {
  // For a line such as "1 = PRINTER" the name is "PRINTER", taken right of the first '='; blank
  // names are dropped. exists reports whether the section was found, even when it yields no names.
  std::vector<std::string> lines;
  std::vector<std::string> names;
  const bool found = profile.GetAllPathKeys(section, lines);
  if (exists != nullptr) *exists = found;
  for (const std::string& line : lines) {
    const size_t equals = line.find('=');
    std::string name = equals == std::string::npos ? line : line.substr(equals + 1);
    TrimBlanks(name);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// Blank parts are skipped, so "A, ,B," gives {"A","B"}. The condition pos <= size visits the empty
// tail after a final comma once, and an empty list runs one pass that yields nothing.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    std::string part = list.substr(pos, end - pos);
    TrimBlanks(part);
    if (!part.empty()) parts.push_back(part);
    pos = end + 1;
  }
  return parts;
}

// Callers trim the text first; the comparison ignores letter case.
bool IsDeviceCheck(const std::string& text) { return mbcs::EqualNoCase(text.c_str(), "DEVCHK"); }

// A string value, or an empty text when there is none.
std::string StringValue(const std::string& key, const char* name) {
  // Any failure gives an empty text, so a missing value and an empty one look the same to callers.
  char text[CRegistry::kMaxString] = {};
  if (CRegistry::GetValue(key.c_str(), name, text, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS) return std::string();
  return text;
}

// A string value of a record when there is a text, else none: a record
// written again must not keep what an earlier writing said.
void SetOrDelete(const std::string& key, const char* name, const std::string& text) {
  if (text.empty()) CRegistry::DeleteValue(key.c_str(), name, HKEY_LOCAL_MACHINE);
  else CRegistry::SetValue(key.c_str(), name, text.c_str(), HKEY_LOCAL_MACHINE);
}

// Reads the keys of one item section, with the item's language once it is known.
class CItemReader {
 public:
  // Holds references only. langId, langAbbr and langDir are read on each call, so a reader made
  // before SetItemLanguage reads in the item's language once that is set.
  CItemReader(const CInstallEnv& env, const CItem& item) : m_env(env), m_item(item) {}

  // On failure text keeps its earlier value, which lets callers preset defaults; a found value is
  // cut to kMaxItemText first.
  bool Text(const char* key, std::string& text) const {
    std::string value;
    if (!m_env.DataProfile().GetString(m_item.name.c_str(), key, value, true, m_item.langId, m_item.langAbbr.c_str(),
                                       m_item.langDir.c_str()))
      return false;
    Cut(value);
    text = value;
    return true;
  }
  // The key with the OS suffix first.
  bool OsText(const char* key, std::string& text) const {
    // With OsDefine "XP", INST_CMD.XP is tried before INST_CMD; an empty OsDefine reads only the
    // plain key.
    const std::string& os = m_env.OsDefine();
    if (!os.empty() && Text((std::string(key) + "." + os).c_str(), text)) return true;
    return Text(key, text);
  }
  // Reads without the item's language fields, unlike Text.
  bool Number(const char* key, DWORD* value) const {
    return m_env.DataProfile().GetNumber(m_item.name.c_str(), key, value);
  }

 private:
  const CInstallEnv& m_env;
  const CItem& m_item;
};

// The key with the OS suffix first, without an item (installer types).
bool OsText(const CInstallEnv& env, const std::string& section, const char* key, std::string& text, bool expand) {
  // Same suffix-first order as CItemReader::OsText, but for any section, with the caller choosing
  // expansion.
  const std::string& os = env.OsDefine();
  if (!os.empty() && env.DataProfile().GetString(section.c_str(), (std::string(key) + "." + os).c_str(), text, expand))
    return true;
  return env.DataProfile().GetString(section.c_str(), key, text, expand);
}

}  // namespace

CItemList::CItemList(CInstallEnv& env, CHelperLibraries& helpers, CPrinterTable& printers)
    : m_env(env), m_helpers(helpers), m_printers(printers) {}

CItemList::~CItemList() = default;

// Out-of-range indexes, including the -1 from FindItem, give null, so GetItem(FindItem(name)) is
// null for an unknown name.
CItem* CItemList::GetItem(int index) {
  return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

const CItem* CItemList::GetItem(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

std::string CItemList::GetItemName(int index) const {
  const CItem* item = GetItem(index);
  return item != nullptr ? item->name : std::string();
}

// Returns the first case-insensitive match, or -1 for null or no match.
int CItemList::FindItem(const char* name) const {
  if (name == nullptr) return -1;
  for (int i = 0; i < GetCount(); ++i)
    if (mbcs::EqualNoCase(m_items[static_cast<size_t>(i)]->name.c_str(), name)) return i;
  return -1;
}

// Blanks, tabs and quotes are trimmed first, so a quoted path is tested unquoted. An empty path
// counts as no file, which is how an unset INF or command fails the validity checks.
bool CItemList::FileOfScriptExists(const std::string& path) const {
  std::string text = path;
  TrimChars(text, " \t\"");
  if (text.empty()) return false;
  return FileExists(m_env.ResolvePath(text.c_str(), false).c_str());
}

// Rebuilt from scratch on each call. A type is kept only when it has a nonempty CLASS and an
// existing installer file. The kept installer is stored unquoted and resolved to a full path.
void CItemList::LoadInstallerTypes() {
  m_types.clear();
  for (const std::string& section : ListedSections(m_env.DataProfile(), "ITEM_TYPE_INFO")) {
    INSTALLER_TYPE type;
    m_env.DataProfile().GetString(section.c_str(), "CLASS", type.className);
    TrimBlanks(type.className);
    OsText(m_env, section, "INSTALLER", type.installer, true);
    // The templates keep their tokens: they are filled per item, in its language.
    OsText(m_env, section, "INST_PARAM", type.installParam, false);
    OsText(m_env, section, "UNINST_PARAM", type.uninstallParam, false);
    OsText(m_env, section, "REINST_PARAM", type.reinstallParam, false);
    // The existence test trims the raw text itself; the stored copy is trimmed below.
    if (type.className.empty() || !FileOfScriptExists(type.installer)) {
      m_env.Log().Write("Installer type [%s] is not available: class [%s], installer [%s]", section.c_str(),
                        type.className.c_str(), type.installer.c_str());
      continue;
    }
    TrimChars(type.installer, " \t\"");
    type.installer = m_env.ResolvePath(type.installer.c_str(), false);
    m_types.push_back(type);
  }
}

// A null or empty section means ITEM_INFO. Items and types are cleared first, so Load can be
// repeated. Returns whether the list section exists, not whether any item survived.
bool CItemList::Load(const char* section, HWND progress) {
  m_section = section != nullptr && *section != '\0' ? section : "ITEM_INFO";
  m_items.clear();
  LoadInstallerTypes();

  bool exists = false;
  const std::vector<std::string> names = ListedSections(m_env.DataProfile(), m_section.c_str(), &exists);
  // The first message carries the count of listed sections before filtering. Each section then
  // sends one step whether or not its item is kept, so the steps match that count.
  if (progress != nullptr && exists) {
    SendMessageA(progress, WM_USER_PROGRESS, m_env.Options().precreateDlg ? 10 : 70, static_cast<LPARAM>(names.size()));
  }
  for (const std::string& name : names) {
    std::unique_ptr<CItem> item = LoadItem(name);
    if (item != nullptr) m_items.push_back(std::move(item));
    if (progress != nullptr) {
      SendMessageA(progress, WM_USER_PROGRESS, 0, 0);
      InvalidateRect(progress, nullptr, FALSE);
      UpdateWindow(progress);
    }
  }

  // A missing or empty OS_UNINST_REG_KEY falls back to ADD_REG.UNINSTKEY; AddRegistry and
  // DeleteRegistry send this section name.
  if (!m_env.DataProfile().GetString("PROGRAM_INFO", "OS_UNINST_REG_KEY", m_registrySection) ||
      m_registrySection.empty())
    m_registrySection = "ADD_REG.UNINSTKEY";
  return exists;
}

// Starts from the environment's language. When the ITEM_LANG section exists, it tries the current
// language, its primary language, the original language and that one's primary, in that order. The
// first key found supplies the id, and the abbreviation and directory are then looked up for that
// id.
void CItemList::SetItemLanguage(CItem& item) const {
  const CScriptProfile& data = m_env.DataProfile();
  WORD id = m_env.LanguageId();
  if (!item.itemLangSection.empty() && data.SectionExists(item.itemLangSection.c_str())) {
    const WORD candidates[] = {m_env.LanguageId(), PrimaryLanguage(m_env.LanguageId()), m_env.OrgLanguageId(),
                               PrimaryLanguage(m_env.OrgLanguageId())};
    for (WORD candidate : candidates) {
      char key[16];
      // Four uppercase hex digits after "0X": id 0x1234 looks up key "0X1234".
      std::snprintf(key, sizeof key, "0X%04X", static_cast<unsigned>(candidate));
      DWORD value = 0;
      if (data.GetNumber(item.itemLangSection.c_str(), key, &value)) {
        id = static_cast<WORD>(value);
        break;
      }
    }
  }
  item.langId = id;
  item.langAbbr = LanguageAttribute(data, "LANGUAGE_ABBR", id);
  item.langDir = LanguageAttribute(data, "LANGUAGE_DIR", id);
}

// ITEM_LANG and UNSUPPORTED_OS are read before SetItemLanguage, so they use langId 0 and empty
// language texts; every later key is read in the item's language. Returns null for an item that is
// unsupported on this OS or invalid.
std::unique_ptr<CItem> CItemList::LoadItem(const std::string& name) {
  CLog& log = m_env.Log();
  std::unique_ptr<CItem> item(new CItem);
  item->name = name;
  const CItemReader read(m_env, *item);
  read.Text("ITEM_LANG", item->itemLangSection);
  TrimBlanks(item->itemLangSection);

  read.Text("UNSUPPORTED_OS", item->unsupportedOs);
  const std::string& os = m_env.OsDefine();
  // An UNSUPPORTED_OS comma list naming the current OsDefine drops the item before anything else
  // is read.
  if (!os.empty() && TokenListContains(item->unsupportedOs.c_str(), os.c_str(), ",")) {
    log.Write(" %s is not available in this OS(%s)", name.c_str(), os.c_str());
    return nullptr;
  }
  SetItemLanguage(*item);

  read.OsText("INST_CMD", item->installCmd);
  read.OsText("UNINST_CMD", item->uninstallCmd);
  read.OsText("REINST_CMD", item->reinstallCmd);
  read.OsText("INF_FILE", item->infFile);
  read.Text("INF_9X", item->inf9x);
  read.Text("INF_NT", item->infNt);
  read.Text("INF_2K", item->inf2k);
  read.Text("DISPLAY_NAME", item->displayName);
  std::string description;
  read.Text("DESCRIPTION", description);
  // DESCRIPTION fills whichever of the three specific descriptions is missing.
  if (!read.Text("INST_DESC", item->installDesc)) item->installDesc = description;
  if (!read.Text("REMOVE_DESC", item->removeDesc)) item->removeDesc = description;
  if (!read.Text("REPAIR_DESC", item->repairDesc)) item->repairDesc = description;
  read.Text("TOOLTIP", item->tooltip);
  read.Text("COPY_FILE", item->copyFileSections);
  read.Text("UNINST_KEY", item->uninstallKey);
  read.Text("REINST_KEY", item->reinstallKey);
  std::string checkState;
  // A missing DEFAULT_INST_TYPE keeps the CHECK_UNCHK default; DEVCHK is resolved later, once the
  // device string is read.
  const bool hasCheckState = read.Text("DEFAULT_INST_TYPE", checkState);
  TrimBlanks(checkState);
  if (hasCheckState && !IsDeviceCheck(checkState)) item->checkState = ParseCheckState(checkState.c_str());
  read.Number("SUCCESS_RET_VAL", &item->successReturn);
  read.Text("WAIT_FILE", item->waitFile);
  read.Text("REG_WAIT_KEY", item->waitRegKey);
  read.Text("REG_WAIT_VALUE", item->waitRegValue);
  read.Number("REG_WAIT_INT_DATA", &item->waitRegIntData);
  read.Text("REG_WAIT_STR_DATA", item->waitRegStrData);
  read.Text("CALL_CMD", item->callCmd);
  read.Text("PRINTER_NAME", item->printerName);
  read.Text("DRIVER_NAME", item->driverName);
  read.Text("SHARE_NAME", item->shareName);
  read.Text("INF_XP", item->infXp);
  DWORD number = 0;
  // Read as DWORD but compared as int, so 0xFFFFFFFF (-1) counts as off, like 0.
  if (read.Number("DEFAULT_PRINTER", &number)) item->defaultPrinter = static_cast<int>(number) > 0;
  if (read.Number("SHARE_PRINTER", &number)) item->sharePrinter = static_cast<int>(number) > 0;
  if (read.Number("INDEX", &number)) item->index = static_cast<int>(number);

  // Installed state is settled before validity, so an invalid item is dropped even when it is
  // installed.
  if (IsInstalled(*item)) {
    item->installed = true;
    log.Write("%s is installed", name.c_str());
  }
  read.Text("DEVICE_STRING", item->deviceString);
  // The device is asked only now that the item knows its device string.
  if (hasCheckState && IsDeviceCheck(checkState)) item->checkState = DeviceCheckState(*item);

  if (!IsValid(*item)) {
    log.Write("%s item is not available!!", name.c_str());
    return nullptr;
  }
  log.Write("%s item is available!!", name.c_str());
  // A driver name containing " PCL", leading blank included, turns the ZAZE option on unless the
  // options already mark it present.
  if (!m_env.Options().zazePresent && item->driverName.find(" PCL") != std::string::npos) {
    m_env.SetZaze(true);
    log.Write("ZAZE Option is ON");
  }
  return item;
}

// The identification comes from one of three sources. With an IP set, MyGetPrinterDesc is used and
// 0 means success. With a command-line or network port, MyGetDeviceIDFromPort reads the
// environment's port and nonzero means success. Otherwise GetDevicePort looks up a port by
// manufacturer, model and VidPid, and the first port is asked when one is returned. An empty
// device string returns CHECK_UNCHK without asking.
int CItemList::DeviceCheckState(const CItem& item) {
  if (item.deviceString.empty()) return CHECK_UNCHK;
  std::vector<char> identification(kDeviceTextSize);
  bool known = false;
  if (!m_env.IP().empty()) {
    known = m_helpers.MyGetPrinterDesc(m_env.IP().c_str(), identification.data(), 0) == 0;
  } else if (m_env.CommandLinePort() || m_env.NetworkPort()) {
    known = m_helpers.MyGetDeviceIDFromPort(m_env.Port().c_str(), identification.data()) != 0;
  } else {
    std::vector<char> ports(kDeviceTextSize);
    DWORD count = 0;
    if (m_helpers.GetDevicePort(m_env.Manufacturer().c_str(), m_env.Model().c_str(), m_env.VidPid().c_str(),
                                ports.data(), &count) &&
        count >= 1 && ports[0] != '\0')
      known = m_helpers.MyGetDeviceIDFromPort(ports.data(), identification.data()) != 0;
  }
  // Forces termination in case a helper filled the whole buffer.
  identification.back() = '\0';
  int answer = 0;
  if (known) {
    std::string found(identification.data());
    // A case-insensitive substring test: device string "ABC" matches an identification containing
    // "xabcx".
    answer = mbcs::FindNoCase(found, item.deviceString) != std::string::npos ? kDeviceMatch : kDeviceMismatch;
  }
  m_env.Log().Write("Device check of %s [%s] : %d", item.name.c_str(), item.deviceString.c_str(), answer);
  if (answer == kDeviceMatch) return CHECK_CHK;
  if (answer == kDeviceMismatch) return CHECK_NO;
  return CHECK_UNCHK;
}

// cached returns the stored state. Otherwise a missing Install_Type value also keeps it. The
// item's key named by Install_Type wins over DEFAULT_INST_TYPE: with Install_Type "TYPICAL" and
// "TYPICAL = CHK" in the section, the result is CHECK_CHK. When neither key exists, the stored
// state is kept. Any new state is stored back on the item.
int CItemList::GetInstallType(int index, bool cached) {
  CItem* item = GetItem(index);
  if (item == nullptr) return CHECK_NO;
  if (cached) return item->checkState;
  char installType[CRegistry::kMaxString] = {};
  if (CRegistry::GetValue(m_env.InstallingKey().c_str(), "Install_Type", installType, HKEY_LOCAL_MACHINE) !=
      ERROR_SUCCESS)
    return item->checkState;
  const CItemReader read(m_env, *item);
  std::string text;
  if ((installType[0] != '\0' && read.Text(installType, text)) || read.Text("DEFAULT_INST_TYPE", text)) {
    TrimBlanks(text);
    item->checkState = IsDeviceCheck(text) ? DeviceCheckState(*item) : ParseCheckState(text.c_str());
  }
  return item->checkState;
}

// Checks in order: a driver item asks the printer table; an item with an uninstall key looks for
// that value under UninstallInfoKey; any other item needs InstallNow equal to 2 in its record
// under the Installed key.
bool CItemList::IsInstalled(const CItem& item) const {
  if (!item.driverName.empty()) return m_printers.IsDriverInstalled(item.driverName.c_str());
  if (!item.uninstallKey.empty()) return CRegistry::ValueExists(m_env.UninstallInfoKey().c_str(), item.uninstallKey.c_str());
  DWORD now = 0;
  const std::string key = m_env.InstalledKey() + "\\Items\\" + item.name;
  return CRegistry::GetValue(key.c_str(), "InstallNow", &now, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS && now == 2;
}

bool CItemList::IsInstalled(const char* name) const {
  const CItem* item = GetItem(FindItem(name));
  return item != nullptr && IsInstalled(*item);
}

// Asks the live state of each item rather than the cached installed flags.
bool CItemList::AnyInstalled() const {
  for (const std::unique_ptr<CItem>& item : m_items)
    if (IsInstalled(*item)) return true;
  return false;
}

// Requires a Dest_Dir value under the Installed key. Then any item whose cached installed flag is
// set and that has an installer type, an uninstall command or an uninstall key makes the product
// count as installed.
bool CItemList::ProductInstalled() const {
  char destination[CRegistry::kMaxString] = {};
  if (CRegistry::GetValue(m_env.InstalledKey().c_str(), "Dest_Dir", destination, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS)
    return false;
  for (const std::unique_ptr<CItem>& item : m_items) {
    if (item->installed && (item->installerType || !item->uninstallCmd.empty() || !item->uninstallKey.empty()))
      return true;
  }
  return false;
}

// When all three of INF, install command and display name are empty, the item is invalid. An
// existing INF is valid with an existing install command, else only through an installer type
// match. Without an INF, the install command file must exist, so an item with only a display name
// fails at the log below.
bool CItemList::IsValid(CItem& item) {
  if (item.infFile.empty() && item.installCmd.empty() && item.displayName.empty()) {
    m_env.Log().Write("%s item is invalid because inf, install command and display name are empty", item.name.c_str());
    return false;
  }
  if (FileOfScriptExists(item.infFile)) {
    if (FileOfScriptExists(item.installCmd)) return true;
    return CInfInfo(m_env).MatchInstallerType(m_types, item, false);
  }
  if (FileOfScriptExists(item.installCmd)) return true;
  m_env.Log().Write("[%s] Inf name[%s] and installation command[%s] are invalid!!!", item.displayName.c_str(),
                    item.infFile.c_str(), item.installCmd.c_str());
  return false;
}

// Follows IsValid with the uninstall command, and asks MatchInstallerType with true. Its last
// fallback is a nonempty string under UninstallInfoKey named by the uninstall key.
bool CItemList::CanUninstall(CItem& item) {
  CLog& log = m_env.Log();
  log.Write("Verify Uninstall Item(%s)", item.displayName.c_str());
  log.Write("Inf[%s],UninstallCmd[%s],Uninstallkey[%s],Display Name[%s]", item.infFile.c_str(),
            item.uninstallCmd.c_str(), item.uninstallKey.c_str(), item.displayName.c_str());
  if (item.infFile.empty() && item.uninstallCmd.empty() && item.uninstallKey.empty() && item.displayName.empty())
    return false;
  if (FileOfScriptExists(item.infFile)) {
    if (FileOfScriptExists(item.uninstallCmd)) return true;
    return CInfInfo(m_env).MatchInstallerType(m_types, item, true);
  }
  if (FileOfScriptExists(item.uninstallCmd)) return true;
  return !item.uninstallKey.empty() && !StringValue(m_env.UninstallInfoKey(), item.uninstallKey.c_str()).empty();
}

// Clears the table, then adds one record per item with a printer name. itemIndex is the item's
// position in the list, the index the printer-line calls below expect. onlySelected filters by
// check state (ALL, CHK, GRAYCHK), not by the checked flag.
void CItemList::FillPrinterTable(bool onlySelected) {
  m_printers.ClearRecords();
  for (int i = 0; i < GetCount(); ++i) {
    const CItem& item = *m_items[static_cast<size_t>(i)];
    if (item.printerName.empty()) continue;
    if (onlySelected && !CheckStateSelects(item.checkState)) continue;
    PRINTER_SOURCE source;
    source.itemIndex = i;
    source.installedName = item.printerName;
    source.printerName = item.printerName;
    source.shareName = item.shareName;
    source.infPath = m_env.ResolvePath(item.infFile.c_str(), false);
    source.makeDefault = item.defaultPrinter;
    source.share = item.sharePrinter;
    m_printers.AddRecord(source);
  }
}

// Clears all six fields, then appends every matching line in the order the section holds them. Two
// INST_PARAM lines "/a" and "/b" give "/a /b". Keys are uppercased, so key case does not matter.
void CItemList::ReadParameters(CItem& item) const {
  struct Field {
    const char* key;
    std::string* text;
    bool* present;
  };
  const Field fields[] = {
      {"INST_PARAM", &item.installParam, nullptr},
      {"UNINST_PARAM", &item.uninstallParam, nullptr},
      {"REINST_PARAM", &item.reinstallParam, nullptr},
      {"INST_PARAM2", &item.installParam2, &item.hasInstallParam2},
      {"UNINST_PARAM2", &item.uninstallParam2, &item.hasUninstallParam2},
      {"REINST_PARAM2", &item.reinstallParam2, &item.hasReinstallParam2},
  };
  for (const Field& field : fields) {
    field.text->clear();
    if (field.present != nullptr) *field.present = false;
  }
  // The lines as they stand, so that a path keeps its backslashes; then the
  // defined strings of the item's language.
  std::vector<char> area(CScriptProfile::kValueArea);
  DWORD result = m_env.DataProfile().Profile().GetAllKey(item.name.c_str(), area.data(),
                                                         static_cast<DWORD>(area.size()), false, false);
  // The area grows from one to four to sixteen times kValueArea, so there are at most three reads.
  // A read that still fails leaves the fields empty.
  while (result == ERROR_OUTOFMEMORY && area.size() < 16 * CScriptProfile::kValueArea) {
    area.resize(area.size() * 4);
    result = m_env.DataProfile().Profile().GetAllKey(item.name.c_str(), area.data(), static_cast<DWORD>(area.size()),
                                                     false, false);
  }
  if (result != ERROR_SUCCESS) return;
  // Entries are NUL-separated, and an empty entry ends the list.
  for (const char* entry = area.data(); entry < area.data() + area.size() && *entry != '\0';
       entry += std::string(entry).size() + 1) {
    const std::string line(entry);
    const size_t equals = line.find('=');
    // "INST_PARAM=x" has 12 characters and is kept; "INST_PARAM=" has 11 and is skipped.
    // "INST_PARAM2=" has 12, so it sets its present flag with an empty text. With UseParam2, that
    // empty text then deletes InstParam from the record.
    if (line.size() < 12 || equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    TrimBlanks(key);
    TrimBlanks(value);
    mbcs::MakeUpper(key);
    for (const Field& field : fields) {
      if (key != field.key) continue;
      *field.text += m_env.ExpandDefinedStrings(value, item.langId, item.langAbbr.c_str(), item.langDir.c_str());
      *field.text += ' ';
      if (field.present != nullptr) *field.present = true;
    }
  }
  for (const Field& field : fields) {
    // Drops the separator left after the last value, then cuts to kMaxItemText.
    if (!field.text->empty() && field.text->back() == ' ') field.text->pop_back();
    Cut(*field.text);
  }
}

// The same path CInstallRun::ItemKey builds, so both sides meet at one record.
std::string CItemList::ItemKey(const CItem& item) const { return m_env.InstallingKey() + "\\Items\\" + item.name; }

// Installer-type items are matched again. Other items re-read their commands and parameters from
// the script in their language. Printer lines come from the printer table, so the table must be
// filled first, as WriteItemRecords does. If Item_Name cannot be written, nothing else is written
// and false is returned.
bool CItemList::WriteItemRecord(int index) {
  CItem* found = GetItem(index);
  if (found == nullptr) return false;
  CItem& item = *found;
  if (item.installerType) {
    CInfInfo(m_env).MatchInstallerType(m_types, item, false);
  } else {
    const CItemReader read(m_env, item);
    item.installCmd.clear();
    item.uninstallCmd.clear();
    item.reinstallCmd.clear();
    read.OsText("INST_CMD", item.installCmd);
    read.OsText("UNINST_CMD", item.uninstallCmd);
    read.OsText("REINST_CMD", item.reinstallCmd);
    ReadParameters(item);
  }
  if (m_env.Options().autoPrinterCmd && !item.printerName.empty()) {
    std::string line;
    if (m_printers.InstallParameterLine(index, item.langAbbr.c_str(), line))
      item.installParam = AppendArgument(item.installParam, line);
    if (m_printers.UninstallParameterLine(index, line)) item.uninstallParam = AppendArgument(item.uninstallParam, line);
  }
  // A PARAM2 variant replaces the plain parameter only when UseParam2 is on and the item defined
  // that variant.
  const bool useParam2 = m_env.UseParam2();

  const std::string key = ItemKey(item);
  if (CRegistry::SetValue(key.c_str(), "Item_Name", item.name.c_str(), HKEY_LOCAL_MACHINE) != ERROR_SUCCESS) {
    m_env.Log().Write("Write item record fail [%s]", key.c_str());
    return false;
  }
  SetOrDelete(key, "InstCmd", item.installCmd);
  SetOrDelete(key, "UninstCmd", item.uninstallCmd);
  SetOrDelete(key, "ReinstCmd", item.reinstallCmd);
  SetOrDelete(key, "InstParam", useParam2 && item.hasInstallParam2 ? item.installParam2 : item.installParam);
  SetOrDelete(key, "UninstParam", useParam2 && item.hasUninstallParam2 ? item.uninstallParam2 : item.uninstallParam);
  SetOrDelete(key, "ReinstParam", useParam2 && item.hasReinstallParam2 ? item.reinstallParam2 : item.reinstallParam);
  SetOrDelete(key, "Uninstall_Value_Name", item.uninstallKey);
  SetOrDelete(key, "Reinstall_Value_Name", item.reinstallKey);
  CRegistry::SetValue(key.c_str(), "LangCode", static_cast<DWORD>(item.langId), HKEY_LOCAL_MACHINE);
  SetOrDelete(key, "LangAbbr", item.langAbbr);
  SetOrDelete(key, "WaitFile", item.waitFile);
  SetOrDelete(key, "WaitRegKey", item.waitRegKey);
  SetOrDelete(key, "WaitRegValue", item.waitRegValue);
  SetOrDelete(key, "WaitRegStrData", item.waitRegStrData);
  // kNoWaitIntData marks a missing REG_WAIT_INT_DATA; the value is then deleted rather than
  // written.
  if (item.waitRegIntData != kNoWaitIntData)
    CRegistry::SetValue(key.c_str(), "WaitRegIntData", item.waitRegIntData, HKEY_LOCAL_MACHINE);
  else CRegistry::DeleteValue(key.c_str(), "WaitRegIntData", HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(key.c_str(), "Success_Return", item.successReturn, HKEY_LOCAL_MACHINE);
  // An unchecked item keeps what the installation said of it (2 once installed).
  if (item.checked) CRegistry::SetValue(key.c_str(), "InstallNow", 1u, HKEY_LOCAL_MACHINE);

  // A non-driver item has every printer value deleted, so a rewritten record keeps no printer data
  // from an earlier writing.
  const bool driver = !item.driverName.empty();
  const std::string none;
  SetOrDelete(key, "Driver_Name", item.driverName);
  if (driver) CRegistry::SetValue(key.c_str(), "Printer", 1u, HKEY_LOCAL_MACHINE);
  else CRegistry::DeleteValue(key.c_str(), "Printer", HKEY_LOCAL_MACHINE);
  SetOrDelete(key, "Printer_Name", driver ? item.printerName : none);
  SetOrDelete(key, "Inf_Path", driver ? item.infFile : none);
  SetOrDelete(key, "Win_9x_Inf", driver ? item.inf9x : none);
  SetOrDelete(key, "Win_NT_Inf", driver ? item.infNt : none);
  SetOrDelete(key, "Win_2K_Inf", driver ? item.inf2k : none);
  SetOrDelete(key, "Share_Name", driver ? item.shareName : none);
  if (driver) CRegistry::SetValue(key.c_str(), "Share", item.sharePrinter ? 1u : 0u, HKEY_LOCAL_MACHINE);
  else CRegistry::DeleteValue(key.c_str(), "Share", HKEY_LOCAL_MACHINE);
  // Written on the Installing key itself, so with several default printer items the last one
  // written wins; nothing here deletes it.
  if (driver && item.defaultPrinter)
    CRegistry::SetValue(m_env.InstallingKey().c_str(), "Default_Printer", item.printerName.c_str(), HKEY_LOCAL_MACHINE);
  return true;
}

// Reads the command script. The OS-suffixed section is preferred when it exists, and the record
// key takes that section name, for example FILES.XP. A missing section is logged and writes
// nothing.
void CItemList::WriteCopyFileRecord(const std::string& name) {
  const CScriptProfile& commands = m_env.CommandProfile();
  std::string section = name;
  const std::string& os = m_env.OsDefine();
  if (!os.empty() && commands.SectionExists((name + "." + os).c_str())) section = name + "." + os;
  if (!commands.SectionExists(section.c_str())) {
    m_env.Log().Write("Copy file section [%s] does not exist", section.c_str());
    return;
  }
  const std::string key = m_env.InstallingKey() + "\\CopyFiles\\" + section;
  struct TextValue {
    const char* scriptKey;
    const char* value;
  };
  static const TextValue kTexts[] = {{"DESCRIPTION", "Description"}, {"SOURCE", "Src"}, {"DESTINATION", "Dest"}};
  for (const TextValue& text : kTexts) {
    std::string value;
    commands.GetString(section.c_str(), text.scriptKey, value);
    // Written even when the key is missing, as an empty text.
    CRegistry::SetValue(key.c_str(), text.value, value.c_str(), HKEY_LOCAL_MACHINE);
  }
  DWORD number = 0;
  if (commands.GetNumber(section.c_str(), "COPY_SUBDIR", &number))
    CRegistry::SetValue(key.c_str(), "CopySubDir", number, HKEY_LOCAL_MACHINE);
  // 1 is written whenever GetNumber leaves the value unchanged.
  DWORD removeWithProduct = 1;
  commands.GetNumber(section.c_str(), "DELETE", &removeWithProduct);
  CRegistry::SetValue(key.c_str(), "Delete", removeWithProduct, HKEY_LOCAL_MACHINE);
}

// Writes every item's record, checked or not, then copy-file records for checked items and for
// COPY_FILE_INFO, then shortcut records. A section listed twice is written twice with the same
// values. Returns false if any item record failed.
bool CItemList::WriteItemRecords() {
  // The printer arguments of the items come from the table of the chosen items.
  FillPrinterTable(true);
  bool written = true;
  // The call comes before &&, so each item is still written after an earlier failure.
  for (int i = 0; i < GetCount(); ++i) written = WriteItemRecord(i) && written;
  for (const std::unique_ptr<CItem>& item : m_items) {
    if (!item->checked) continue;
    for (const std::string& name : SplitList(item->copyFileSections)) WriteCopyFileRecord(name);
  }
  for (const std::string& name : ListedSections(m_env.CommandProfile(), "COPY_FILE_INFO")) WriteCopyFileRecord(name);
  CShortcuts(m_env, m_helpers).WriteRecords();
  return written;
}

// Each item with a cached installed flag is checked and rewritten, which sets its InstallNow to 1.
// Other items are left alone, and UNINST goes to the runner only when one is set.
void CItemList::SetDeleteAll() {
  for (int i = 0; i < GetCount(); ++i) {
    CItem& item = *m_items[static_cast<size_t>(i)];
    if (!item.installed) continue;
    item.checked = true;
    WriteItemRecord(i);
  }
  if (m_runner != nullptr) m_runner->SendCommand("CT_SET_SETUP_TYPE", "UNINST");
}

// A missing Setup_Type gives false. Setup types 0, 2 and 6, and items without a driver, succeed
// unchanged. Otherwise the table's printer name for this index is needed, and an empty name gives
// false. Any /P switch is then replaced by /P with the quoted name, in memory and in the record.
bool CItemList::SetPrinterArgument(int index) {
  CItem* item = GetItem(index);
  if (item == nullptr) return false;
  DWORD setupType = 0;
  if (CRegistry::GetValue(m_env.InstallingKey().c_str(), "Setup_Type", &setupType, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS)
    return false;
  if (setupType == 0 || setupType == 2 || setupType == 6 || item->driverName.empty()) return true;
  const std::string printer = m_printers.PrinterNameOfItem(index);
  if (printer.empty()) return false;
  const std::string old = item->installParam;
  const std::string changed = AppendArgument(RemoveSwitch(old, "/P"), "/P\"" + printer + "\"");
  m_env.Log().Write("Modify install param of printer[%s] from [%s] to [%s]", item->displayName.c_str(), old.c_str(),
                    changed.c_str());
  item->installParam = changed;
  return CRegistry::SetValue(ItemKey(*item).c_str(), "InstParam", changed.c_str(), HKEY_LOCAL_MACHINE) == ERROR_SUCCESS;
}

// False when no runner is set; otherwise the runner's result for the section chosen in Load.
bool CItemList::AddRegistry() {
  return m_runner != nullptr && m_runner->SendCommand("CT_ADDREG", m_registrySection.c_str());
}

bool CItemList::DeleteRegistry() {
  return m_runner != nullptr && m_runner->SendCommand("CT_DELREG", m_registrySection.c_str());
}

std::string CItemList::FailureKey() const { return m_env.InstallingKey() + "\\InstallFail"; }

// Entries are numbered from 0 and Count holds the next number: two failures give values "0" and
// "1" with Count 2. A missing Count starts at 0, and repeated failures of one item add separate
// entries.
void CItemList::AddFailure(int index) {
  const CItem* item = GetItem(index);
  if (item == nullptr) return;
  const std::string key = FailureKey();
  DWORD count = 0;
  CRegistry::GetValue(key.c_str(), "Count", &count, HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(key.c_str(), std::to_string(count).c_str(), item->name.c_str(), HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(key.c_str(), "Count", count + 1, HKEY_LOCAL_MACHINE);
}

// 0 when nothing has been recorded.
int CItemList::FailureCount() const {
  DWORD count = 0;
  CRegistry::GetValue(FailureKey().c_str(), "Count", &count, HKEY_LOCAL_MACHINE);
  return static_cast<int>(count);
}

// n counts from 0. An entry whose name is missing or no longer in the list gives an empty text.
std::string CItemList::FailureDisplayName(int n) const {
  if (n < 0) return std::string();
  const CItem* item = GetItem(FindItem(StringValue(FailureKey(), std::to_string(n).c_str()).c_str()));
  return item != nullptr ? item->displayName : std::string();
}
