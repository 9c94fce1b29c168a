/*
 * Gathers the installer's environment from the system, the registry and the data profile next to
 * the program, then expands $TOKEN$ strings against it. That environment covers directories, OS
 * identity, options, model, language, destination and port. Initialize runs the steps in a fixed
 * order, because each step reads fields the earlier ones filled. The constructor gives the four
 * profile objects this object as context, and the data profile names the configure, command and
 * string files. SetLanguage and SetDestination later change the state and record it under the
 * Installing registry key.
 */
#include "app/InstallEnv.h"

#include "app/Language.h"
#include "app/Log.h"
#include "app/SystemUtil.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"

#include <cstdio>
#include <cstring>

namespace {

// The default paths below are relative. ResolvePath anchors them at the source directory. In the
// string format, the placeholder receives a language abbreviation through ReplaceFirstPlaceholder.
constexpr char kDefaultConfigFile[] = ".\\data\\rorevi.hvi";
constexpr char kDefaultCommandFile[] = ".\\data\\rorevi.cmd";
constexpr char kDefaultStringFormat[] = ".\\data\\String\\Lang_%s.str";

// Cuts at the last dot: "setup.bin" becomes "setup", and a name without a dot is returned
// unchanged.
std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The size > 3 test keeps a drive root such as "C:\" whole, while "C:\Dir\\" becomes "C:\Dir".
void TrimTrailingBackslash(std::string& path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
}

// Replaces every occurrence of token, without regard to case.
void ReplaceToken(std::string& text, const char* token, const std::string& value) {
  const std::string needle(token);
  size_t pos = 0;
  // The search resumes after the inserted value, so a value that contains the token is not
  // expanded again and the loop always ends.
  while ((pos = mbcs::FindNoCase(text, needle, pos)) != std::string::npos) {
    text.replace(pos, needle.size(), value);
    pos += value.size();
  }
}

// Four upper-case hex digits; for example, 0x409 becomes "0409".
std::string Hex4(WORD id) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(id));
  return text;
}

}  // namespace

// For example, platform 2, major 5 and minor 1 give "0X00020501", the form of the keys looked up
// in OS_DEFINE.
std::string OsVersionKey(const OsVersion& version) {
  char key[32];
  std::snprintf(key, sizeof key, "0X%04X%02X%02X", static_cast<unsigned>(version.platform & 0xFFFF),
                static_cast<unsigned>(version.major & 0xFF), static_cast<unsigned>(version.minor & 0xFF));
  return key;
}

// m_makeDirectory is kept for CreateDestination, which calls it for each new destination.
CInstallEnv::CInstallEnv(CLog& log, DirectoryMaker makeDirectory) : m_log(log), m_makeDirectory(makeDirectory) {
  m_data.SetContext(this);
  m_config.SetContext(this);
  m_command.SetContext(this);
  m_strings.SetContext(this);
}

// Setting m_osGiven makes Initialize skip reading the running system's version, and makes
// ComputeOsDefine skip its ME test.
void CInstallEnv::SetOsVersion(const OsVersion& version, bool is64Bit) {
  m_osVersion = version;
  m_is64Bit = is64Bit;
  m_osGiven = true;
}

bool CInstallEnv::Initialize(const std::function<void()>& loadLibraries) {
  // A program file set beforehand is kept; otherwise the path of the running executable is used.
  if (m_programFile.empty()) {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    m_programFile = module;
  }
  m_sourceDirectory = DirectoryOf(m_programFile);
  // Relative paths opened later through the file system resolve against the source directory from
  // here on.
  SetCurrentDirectoryA(m_sourceDirectory.c_str());
  // For example, "Setup.bin" gives "Setup.exe", the value of $INSTALLER_EXE$.
  m_installerFile = WithoutExtension(NameOf(m_programFile)) + ".exe";
  if (!m_osGiven) {
    ReadOsVersion(m_osVersion);
    m_is64Bit = Is64BitWindows();
  }
  m_os = ComputeOsIdentity(m_osVersion, m_is64Bit);
  // Needs nothing from the profiles. It must run before ReadDestinationAndPort, which builds the
  // default destination from m_programFilesDirectory.
  ReadDirectories();

  if (!OpenProfiles()) {
    m_log.Write("Initialize Profiles fail!!");
    return false;
  }
  ReadVersion();
  ReadOptions();
  // With MAIN_ONLY set, incomplete program information and an empty manufacturer do not stop
  // Initialize.
  if (!ReadProgramInfo() && !m_options.mainOnly) {
    m_log.Write("Initialize Model Variable fail!!");
    return false;
  }
  MakeRegistryKeys();
  if (m_manufacturer.empty() && !m_options.mainOnly) {
    m_log.Write("Initialize Registry Variable fail!!");
    return false;
  }
  // Needs m_installedKey from MakeRegistryKeys and m_stringFileFormat from OpenProfiles. Passing
  // id 0 picks the stored or system language, and onlyIfChanged false always reloads the profiles
  // for it.
  SetLanguage(0, false);
  ReadDestinationAndPort();
  // The libraries are loaded only after language, destination and port are known, and before the
  // environment is logged.
  if (loadLibraries) loadLibraries();
  WriteEnvironmentLog();
  return true;
}

// With source "D:\Setup": "C:" and "\\host\x" are kept as they are; ".\data\a" and "data\a" both
// become "D:\Setup\data\a"; "..\x" appends "\x" to DirectoryOf the source directory. A null or
// empty path gives an empty result.
std::string CInstallEnv::ResolvePath(const char* path, bool mustExist) const {
  if (path == nullptr || *path == '\0') return std::string();
  // $SRC_DIR$ first: a path written with it is absolute, not relative.
  std::string text(path);
  ReplaceToken(text, "$SRC_DIR$", m_sourceDirectory);
  std::string resolved;
  if ((text.size() == 2 && text[1] == ':') || (text.size() >= 3 && text[1] == ':' && text[2] == '\\') ||
      text[0] == '\\') {
    resolved = text;
  } else if (text.rfind("..", 0) == 0) {
    resolved = DirectoryOf(m_sourceDirectory) + text.substr(2);
  } else if (text[0] == '.') {
    resolved = m_sourceDirectory + text.substr(1);
  } else {
    resolved = m_sourceDirectory + "\\" + text;
  }
  // With mustExist set, a missing file is logged and gives an empty string, which callers treat as
  // failure.
  if (mustExist && !FileExists(resolved.c_str())) {
    m_log.Write("(%s) file does not exist.", resolved.c_str());
    return std::string();
  }
  return resolved;
}

// Tries the language-specific key first, for example CONFIGURE_FILE.EN, then the plain key, then
// the default. During OpenProfiles the abbreviation is still empty, so only the plain key is
// tried.
std::string CInstallEnv::ConfigFileName() const {
  std::string name;
  if (!m_languageAbbr.empty()) {
    const std::string key = "CONFIGURE_FILE." + m_languageAbbr;
    if (m_data.GetString("INSTALLER_FILE_INFO", key.c_str(), name, false) && !name.empty()) return name;
  }
  if (m_data.GetString("INSTALLER_FILE_INFO", "CONFIGURE_FILE", name, false) && !name.empty()) return name;
  return kDefaultConfigFile;
}

bool CInstallEnv::OpenProfiles() {
  // For example, "D:\Setup\setup.exe" gives "D:\Setup\setup.dat".
  m_dataFile = m_sourceDirectory + "\\" + WithoutExtension(NameOf(m_programFile)) + ".dat";
  if (!FileExists(m_dataFile.c_str())) {
    m_log.Write("(%s) file does not exist.", m_dataFile.c_str());
    return false;
  }
  // Created first: the other three profiles are created with m_dataFile, and command and strings
  // also with &m_config.
  m_data.Create(m_dataFile.c_str(), nullptr, nullptr, false);
  if (!m_data.Profile().IsLoaded()) return false;

  m_configFile = ResolvePath(ConfigFileName().c_str(), true);
  if (m_configFile.empty() || !m_config.Create(m_configFile.c_str(), m_dataFile.c_str(), nullptr, false) ||
      !m_config.Profile().IsLoaded())
    return false;

  std::string command;
  if (!m_data.GetString("INSTALLER_FILE_INFO", "COMMAND_FILE", command, false) || command.empty())
    command = kDefaultCommandFile;
  m_commandFile = ResolvePath(command.c_str(), true);
  if (m_commandFile.empty() ||
      !m_command.Create(m_commandFile.c_str(), m_dataFile.c_str(), nullptr, false, &m_config) ||
      !m_command.Profile().IsLoaded())
    return false;

  std::string format;
  if (!m_data.GetString("INSTALLER_FILE_INFO", "STRING_FILE_FORMAT", format, false) || format.empty())
    format = kDefaultStringFormat;
  m_stringFileFormat = ResolvePath(format.c_str(), false);
  // Starts with the EN file; SetLanguageProfiles later switches to the chosen language's file.
  m_stringFile = ReplaceFirstPlaceholder(m_stringFileFormat, "EN");
  m_stringFileName = NameOf(m_stringFile);
  m_strings.Create(m_stringFile.c_str(), m_dataFile.c_str(), nullptr, true, &m_config);
  return true;
}

void CInstallEnv::ReadVersion() {
  // When the data profile has no version, Autorun.inf is read instead; the version is empty if
  // neither has one.
  if (m_data.GetString("VERSION", "VERSION", m_version, false)) return;
  char version[256] = {};
  const std::string autorun = m_sourceDirectory + "\\Autorun.inf";
  GetPrivateProfileStringA("INFOMATION", "VERSION", "", version, sizeof version, autorun.c_str());
  m_version = version;
}

// The variant section is tried first, then OPTION. When both lack the key, the flag is either
// forced off or keeps its current value. Returns whether the key was found.
bool CInstallEnv::ReadOption(const std::string& section, const char* key, bool* flag, bool offWhenAbsent) {
  DWORD value = 0;
  if (m_data.GetNumber(section.c_str(), key, &value) || m_data.GetNumber("OPTION", key, &value)) {
    *flag = value != 0;
    return true;
  }
  if (offWhenAbsent) *flag = false;
  return false;
}

void CInstallEnv::ReadOptions() {
  std::string section = "OPTION";
  // On failure a log line is written and the options are still read from section.
  if (!m_data.FindVariant("OPTION", section)) m_log.Write("Get Option fail");

  struct Row {
    const char* key;
    bool* flag;
    bool offWhenAbsent;
    const char* text;
  };
  InstallOptions& o = m_options;
  const Row rows[] = {
      {"USB_ONLY", &o.usbOnly, true, "USB ONLY Option is %s"},
      {"NETWORK", &o.network, true, "NETWORK Option is %s"},
      {"WIRELESS", &o.wireless, true, "WIRELESS Option is %s"},
      {"DEVICE_INSTALL", &o.deviceInstall, false, "INSTALL DEVICE Option is %s"},
      {"SHOW_INST_ERROR", &o.showInstError, false, "SHOW INSTALL ERROR Option is %s"},
      {"RIGHT_ALIGN", &o.rightAlign, true, "RIGHT ALIGN Option is %s"},
      {"PRECREATE_DLG", &o.precreateDlg, false, "PRECREATE DIALOG option is %s"},
      {"MAIN_ONLY", &o.mainOnly, false, "JUST MAIN option is %s"},
      {"AUTO_PRINTER_CMD", &o.autoPrinterCmd, false, "AUTO PRINTER COMMAND option is %s"},
      {"SET_SOURCE_PATH", &o.setSourcePath, false, "SET SOURCE PATH option is %s"},
      {"USE_PUBLIC_OID", &o.usePublicOid, false, "USE PUBLIC OID option is %s"},
      {"USE_IPX", &o.useIpx, false, "USE IPX option is %s"},
      {"STOP_FIREWALL", &o.stopFirewall, false, "Stop Firewall option is %s"},
      {"ZAZE", &o.zaze, false, "ZAZE option is %s"},
  };
  for (const Row& row : rows) {
    const bool present = ReadOption(section, row.key, row.flag, row.offWhenAbsent);
    // Records whether ZAZE was present at all, apart from its value.
    if (row.flag == &o.zaze) o.zazePresent = present;
    // Right-to-left reading is not offered by Windows 95 and NT 3 and 4.
    if (row.flag == &o.rightAlign) {
      // The override follows the read, so it wins over the profile and the log line below shows
      // OFF.
      const int id = m_os.id;
      if (id == 3 || id == 4 || id == 5 || id == 11 || id == 12) o.rightAlign = false;
    }
    m_log.Write(row.text, *row.flag ? "ON" : "OFF");
  }
}

bool CInstallEnv::ReadProgramInfo() {
  bool complete = true;
  // &= does not short-circuit, so all three keys are read even when an earlier one is missing.
  complete &= m_data.GetString("PROGRAM_INFO", "MFG", m_manufacturer, false);
  complete &= m_data.GetString("PROGRAM_INFO", "MDL", m_model, false);
  complete &= m_data.GetString("PROGRAM_INFO", "VIDPID", m_vidPid, false);
  std::string name;
  // An empty or absent PROGRAM_NAME keeps the current m_programName.
  if (m_data.GetString("PROGRAM_INFO", "PROGRAM_NAME", name, false) && !name.empty()) m_programName = name;
  return complete;
}

void CInstallEnv::MakeRegistryKeys() {
  // For example, manufacturer "Mfg" and program "Prog" give "Software\Mfg\Prog\Installed" for
  // m_installedKey.
  const std::string base = "Software\\" + m_manufacturer + "\\" + m_programName;
  m_installingKey = base + "\\Installing";
  m_installingHistoryKey = base + "\\Installing\\InstHistory";
  m_installedKey = base + "\\Installed";
  m_installedHistoryKey = base + "\\Installed\\InstHistory";
  m_uninstallInfoKey = base + "\\UninstallInfo";
}

void CInstallEnv::ReadDirectories() {
  char path[MAX_PATH + 1] = {};
  GetSystemDirectoryA(path, MAX_PATH);
  m_systemDirectory = path;

  OSVERSIONINFOEXA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  // Only a multi-user Terminal Server takes the registry path; a single-user one is treated like
  // any other system.
  const bool terminalServer = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version)) &&
                              (version.wSuiteMask & VER_SUITE_TERMINAL) != 0 &&
                              (version.wSuiteMask & VER_SUITE_SINGLEUSERTS) == 0;
  if (terminalServer) {
    // A Terminal Server hands each user a Windows directory of their own.
    char root[CRegistry::kMaxString] = {};
    // Falls back to the parent of the system directory when SystemRoot is missing or empty.
    if (CRegistry::GetValue("Software\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot", root,
                            HKEY_LOCAL_MACHINE) == ERROR_SUCCESS && root[0] != '\0')
      m_windowsDirectory = root;
    else
      m_windowsDirectory = DirectoryOf(m_systemDirectory);
  } else {
    GetWindowsDirectoryA(path, MAX_PATH);
    m_windowsDirectory = path;
  }
  TrimTrailingBackslash(m_windowsDirectory);
  m_infDirectory = m_windowsDirectory + "\\Inf";

  char programFiles[CRegistry::kMaxString] = {};
  if (CRegistry::GetValue("Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", programFiles,
                          HKEY_LOCAL_MACHINE) == ERROR_SUCCESS && programFiles[0] != '\0')
    m_programFilesDirectory = programFiles;
  else
    m_programFilesDirectory = m_windowsDirectory.substr(0, 2) + "\\Program Files";
  TrimTrailingBackslash(m_programFilesDirectory);

  // GetTempPathA returns 0 on failure, or a length above the buffer size when the path does not
  // fit. Both cases fall back to the Temp folder under the Windows directory.
  const DWORD length = GetTempPathA(sizeof path, path);
  m_tempDirectory = length > 0 && length <= MAX_PATH ? path : m_windowsDirectory + "\\Temp";
  TrimTrailingBackslash(m_tempDirectory);
}

// The order is: the data profile's DEFAULT_PORT if that port exists, FILE: for USB-only setups,
// LPT1: if it exists, and otherwise FILE:.
std::string CInstallEnv::DefaultPort() const {
  std::string port;
  if (m_data.GetString("PROGRAM_INFO", "DEFAULT_PORT", port, false) && PortExists(port.c_str())) return port;
  if (m_options.usbOnly) return "FILE:";
  if (PortExists("LPT1:")) return "LPT1:";
  return "FILE:";
}

void CInstallEnv::ReadDestinationAndPort() {
  char stored[CRegistry::kMaxString] = {};
  std::string destination;
  // A Dest_Dir left by an earlier installation wins. Next comes DESTINATION_DIR, and last Program
  // Files\<manufacturer>\<program>.
  if (CRegistry::GetValue(m_installedKey.c_str(), "Dest_Dir", stored, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS &&
      stored[0] != '\0') {
    destination = stored;
  } else if (!m_data.GetString("PROGRAM_INFO", "DESTINATION_DIR", destination, true) || destination.empty()) {
    destination = m_programFilesDirectory + "\\" + m_manufacturer + "\\" + m_programName;
  }
  TrimTrailingBackslash(destination);
  m_destination = destination;
  m_installDirectory = m_destination + "\\Install";
  // A failed creation is only logged; port and OS define are still computed.
  CreateDestination();

  m_port = DefaultPort();
  ComputeOsDefine();
}

void CInstallEnv::ComputeOsDefine() {
  std::string key = OsVersionKey(m_osVersion);
  std::string value;
  bool found = false;
  if (m_is64Bit) {
    // Candidates are tried in order and the first found wins. A 64-bit domain controller tries
    // ".64", then ".64.DOM", then ".64.SER".
    std::vector<std::string> keys = {key + ".64"};
    if (m_osVersion.extended) {
      if (m_osVersion.productType == VER_NT_WORKSTATION) keys.push_back(key + ".64.PRO");
      if (m_osVersion.productType == VER_NT_DOMAIN_CONTROLLER) {
        keys.push_back(key + ".64.DOM");
        keys.push_back(key + ".64.SER");
      }
      if (m_osVersion.productType == VER_NT_SERVER) keys.push_back(key + ".64.SER");
    }
    for (const std::string& candidate : keys) {
      if (m_data.GetString("OS_DEFINE", candidate.c_str(), value, false)) {
        found = true;
        break;
      }
    }
  }
  if (!found) {
    // A given system is taken as it is, without the registry's version number.
    if (m_osVersion.platform == VER_PLATFORM_WIN32_WINDOWS && !m_osGiven && IsWindowsME()) key = "0X0001045A";
    found = m_data.GetString("OS_DEFINE", key.c_str(), value, false);
  }
  // The last fallbacks depend on the family and id from ComputeOsIdentity. If none is found, the
  // define stays empty.
  if (!found) {
    if (m_os.family == 10) {
      found = m_data.GetString("OS_DEFINE", "0X0001040A", value, false);
    } else if (m_os.id == 12) {
      found = m_data.GetString("OS_DEFINE", "0X00020400", value, false);
    } else {
      found = m_data.GetString("OS_DEFINE", "DEF_WIN2KS", value, false) ||
              m_data.GetString("OS_DEFINE", "0X00020500", value, false);
    }
  }
  m_osDefine = found ? value : std::string();
  m_log.Write("OS Define String = %s", m_osDefine.c_str());
  // OS_DIR maps the define to a directory name; without an entry, the define itself is used as the
  // name.
  if (m_osDefine.empty() || !m_data.GetString("OS_DIR", m_osDefine.c_str(), m_osDirectory, false) ||
      m_osDirectory.empty())
    m_osDirectory = m_osDefine;
  m_log.Write("OS Directory = %s", m_osDirectory.c_str());
}

// Id 0 takes the LangCode stored under the Installed key, or else the system default. An id equal
// to the current original language counts as unchanged. With onlyIfChanged set, that case returns
// after logging, with no registry write and no reload.
bool CInstallEnv::SetLanguage(WORD id, bool onlyIfChanged) {
  // The previous cursor is restored on both return paths.
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  bool changed = true;
  WORD wanted = id;
  m_systemLanguageId = GetSystemDefaultLangID();
  if (id == 0) {
    DWORD stored = 0;
    wanted = CRegistry::GetValue(m_installedKey.c_str(), "LangCode", &stored, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS
                 ? static_cast<WORD>(stored)
                 : m_systemLanguageId;
  } else if (id == m_orgLanguageId) {
    changed = false;
  }
  ResolveLanguage(m_data, wanted, &m_languageId, &m_orgLanguageId);
  m_languageAbbr = LanguageAttribute(m_data, "LANGUAGE_ABBR", m_languageId);
  m_orgLanguageAbbr = LanguageAttribute(m_data, "LANGUAGE_ABBR", m_orgLanguageId);
  m_languageDir = LanguageAttribute(m_data, "LANGUAGE_DIR", m_languageId);
  m_orgLanguageDir = LanguageAttribute(m_data, "LANGUAGE_DIR", m_orgLanguageId);

  m_log.Write("Set Language : Language ID\t\t= 0X%04X", m_languageId);
  m_log.Write("Set Language : Language Abbr\t\t= %s", m_languageAbbr.c_str());
  m_log.Write("Set Language : System Language ID\t= 0X%04X", m_systemLanguageId);
  m_log.Write("Set Language : Language Directory\t= %s", m_languageDir.c_str());
  m_log.Write("Set Language : Org Language ID\t\t= 0X%04X", m_orgLanguageId);
  m_log.Write("Set Language : Org Language Abbr\t= %s", m_orgLanguageAbbr.c_str());
  m_log.Write("Set Language : Org Language Directory\t= %s", m_orgLanguageDir.c_str());

  if (onlyIfChanged && !changed) {
    SetCursor(previous);
    return true;
  }
  // Records the original language id, the abbreviation and the current string file under the
  // Installing key.
  CRegistry::SetValue(m_installingKey.c_str(), "LangCode", static_cast<DWORD>(m_orgLanguageId), HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(m_installingKey.c_str(), "LangAbbr", m_languageAbbr.c_str(), HKEY_LOCAL_MACHINE);
  CRegistry::SetValue(m_installingKey.c_str(), "STR_FILE", m_stringFile.c_str(), HKEY_LOCAL_MACHINE);
  SetLanguageProfiles();
  // Options are read again with the reloaded profiles, and the right-align override is applied
  // again.
  ReadOptions();
  SetCursor(previous);
  return true;
}

void CInstallEnv::SetLanguageProfiles() {
  std::string stringFile = ReplaceFirstPlaceholder(m_stringFileFormat, m_languageAbbr);
  // Falls back to the English string file when the chosen language has none; the English file's
  // existence is not checked.
  if (!FileExists(stringFile.c_str()))
    stringFile = ReplaceFirstPlaceholder(m_stringFileFormat, LanguageAttribute(m_data, "LANGUAGE_ABBR", kEnglish));
  m_stringFile = stringFile;
  m_stringFileName = NameOf(stringFile);

  const std::string config = ResolvePath(ConfigFileName().c_str(), true);
  if (!config.empty()) {
    m_configFile = config;
    // The configure file changes only when the new language's file exists; otherwise the previous
    // one stays loaded.
    m_config.Reload(config.c_str());
  }
  // The data profile reads its tokens from no other file; the other three
  // from the data file, so one reading of the string file serves them all,
  // and the string profile itself.
  m_data.ReloadMessages(m_stringFile.c_str());
  m_config.ReloadMessages(m_stringFile.c_str());
  // Must follow m_config.ReloadMessages, since both take m_config's freshly read messages.
  m_command.ShareMessages(m_config);
  m_strings.ShareMessages(m_config);
  m_strings.ReloadSharing(m_stringFile.c_str(), m_config);
  m_log.Write("Set Language : String file\t\t= %s", m_stringFile.c_str());
  m_log.Write("Set Language : Configure file\t\t= %s", m_configFile.c_str());
}

// A null or empty argument re-expands tokens in the current destination. A target equal to the
// current one, ignoring case, changes nothing. Otherwise the old chain is removed, Dest_Dir is
// recorded under the Installing key, and the new directory is created.
void CInstallEnv::SetDestination(const char* directory) {
  std::string target;
  if (directory != nullptr && *directory != '\0') {
    target = directory;
  } else {
    target = ExpandDefinedStrings(m_destination);
    m_log.Write("Reset Destination Directory [%s]", target.c_str());
  }
  TrimTrailingBackslash(target);
  if (mbcs::EqualNoCase(target.c_str(), m_destination.c_str())) return;
  // The old destination goes only where it was left empty.
  if (!m_destination.empty()) RemoveDirectoryChain(m_destination.c_str());
  m_log.Write("Set Destination ==> %s", target.c_str());
  m_destination = target;
  m_installDirectory = m_destination + "\\Install";
  CRegistry::SetValue(m_installingKey.c_str(), "Dest_Dir", m_destination.c_str(), HKEY_LOCAL_MACHINE);
  CreateDestination();
}

void CInstallEnv::CreateDestination() {
  // The callable also receives the installing history key. GetLastError is read at once so that
  // the logged error is the callable's.
  if (m_makeDirectory(m_destination.c_str(), m_installingHistoryKey.c_str())) return;
  const DWORD error = GetLastError();
  m_log.WriteError(error, "Create destination directory fail : %s", m_destination.c_str());
}

void CInstallEnv::SetPort(const char* port) {
  // A null or empty port falls back to DefaultPort, not to an empty string.
  m_port = port != nullptr && *port != '\0' ? std::string(port) : DefaultPort();
  m_log.Write("Set Port : %s", m_port.c_str());
}

void CInstallEnv::SetIP(const char* address) {
  m_ip = address != nullptr ? address : "";
  m_log.Write("Set IP : %s", m_ip.c_str());
}

DWORD CInstallEnv::SetupType() const {
  DWORD type = 1;
  // Type 1 is the result whenever the registry read fails.
  if (CRegistry::GetValue(m_installingKey.c_str(), "Setup_Type", &type, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS) type = 1;
  return type;
}

void CInstallEnv::SetPrinterInstalled(bool installed) {
  m_printerInstalled = installed;
  if (installed) m_log.Write("Printer was installed");
}

// Tokens are replaced in this order, ignoring case. A value inserted early is scanned for the
// later tokens, so a destination containing "$WIN_DIR$" ends up expanded. Text without '$' is
// returned at once. A zero lcid, or a null or empty abbreviation or directory, uses the current
// language's value.
std::string CInstallEnv::ExpandDefinedStrings(const std::string& text, WORD lcid, const char* abbreviation,
                                              const char* directory) const {
  if (text.find('$') == std::string::npos) return text;
  std::string result = text;
  const bool hasAbbreviation = abbreviation != nullptr && *abbreviation != '\0';
  const bool hasDirectory = directory != nullptr && *directory != '\0';
  ReplaceToken(result, "$LANG_ABBR$", hasAbbreviation ? abbreviation : m_languageAbbr);
  ReplaceToken(result, "$ORG_LANG_ABBR$", m_orgLanguageAbbr);
  ReplaceToken(result, "$SRC_DIR$", m_sourceDirectory);
  ReplaceToken(result, "$DEST_DIR$", m_destination);
  ReplaceToken(result, "$DEST_INST_DIR$", m_installDirectory);
  ReplaceToken(result, "$WIN_DIR$", m_windowsDirectory);
  ReplaceToken(result, "$SYS_DIR$", m_systemDirectory);
  ReplaceToken(result, "$INF_DIR$", m_infDirectory);
  ReplaceToken(result, "$OS_DIR$", m_osDirectory);
  ReplaceToken(result, "$PROGRAM_FILES_DIR$", m_programFilesDirectory);
  ReplaceToken(result, "$LANG_DIR$", hasDirectory ? directory : m_languageDir);
  ReplaceToken(result, "$ORG_LANG_DIR$", m_orgLanguageDir);
  ReplaceToken(result, "$DATA_FILE$", m_dataFile);
  ReplaceToken(result, "$CONFIG_FILE$", m_configFile);
  ReplaceToken(result, "$STRING_FILE$", m_stringFile);
  ReplaceToken(result, "$VERSION$", m_version);
  ReplaceToken(result, "$INSTALLER_EXE$", m_installerFile);
  ReplaceToken(result, "$IP$", m_ip);
  ReplaceToken(result, "$STRING_FILE_NAME$", m_stringFileName);
  ReplaceToken(result, "$PORT$", m_port);
  // For example, lcid 0x0412 gives "0412".
  ReplaceToken(result, "$LCID$", Hex4(lcid != 0 ? lcid : m_languageId));
  ReplaceToken(result, "$ORG_LCID$", Hex4(m_orgLanguageId));
  ReplaceToken(result, "$BOOL_INSTALLED$", m_installedBefore ? "1" : "0");
  ReplaceToken(result, "$BOOL_!INSTALLED$", m_installedBefore ? "0" : "1");
  return result;
}

std::vector<std::string> CInstallEnv::SectionVariants(const char* name) const {
  // A null name is passed on as an empty one.
  return SectionVariantCandidates(name != nullptr ? name : "", m_osDefine, m_languageAbbr, m_options.network,
                                  m_options.usbOnly);
}

void CInstallEnv::ReportFinding(const PROFILE_FINDING& finding) const {
  const std::string said = finding.file + "|" + std::to_string(finding.line) + "|" + finding.what;
  // Each file, line and message triple is logged once; later repeats return here.
  if (!m_reportedFindings.insert(said).second) return;
  if (finding.error != ERROR_SUCCESS)
    m_log.WriteError(finding.error, "Script file [%s] %s", finding.file.c_str(), finding.what.c_str());
  else if (finding.line == 0)
    m_log.Write("Script file [%s] %s", finding.file.c_str(), finding.what.c_str());
  else
    m_log.Write("Script file [%s] line %u : %s", finding.file.c_str(), static_cast<unsigned>(finding.line),
                finding.what.c_str());
}

// One log line per environment field, written at the end of Initialize.
void CInstallEnv::WriteEnvironmentLog() const {
  m_log.Write(" m_cstrDataFile file name is [%s]\n", m_dataFile.c_str());
  m_log.Write(" Configure file Name is [%s] \n", m_configFile.c_str());
  m_log.Write(" String file Name is [%s] \n", m_stringFile.c_str());
  m_log.Write(" Source Directroy = %s\n", m_sourceDirectory.c_str());
  m_log.Write(" Destination Directroy = %s\n", m_destination.c_str());
  m_log.Write(" Inf Directroy = %s\n", m_infDirectory.c_str());
  m_log.Write(" Language Abbreviation = %s\n", m_languageAbbr.c_str());
  m_log.Write(" Original Language Abbreviation = %s\n", m_orgLanguageAbbr.c_str());
  m_log.Write(" Language directory = %s\n", m_languageDir.c_str());
  m_log.Write(" Original Language directory = %s\n", m_orgLanguageDir.c_str());
  m_log.Write(" OS Directroy = %s\n", m_osDirectory.c_str());
  m_log.Write(" OS String = %s\n", m_osDefine.c_str());
  m_log.Write(" System Directroy = %s\n", m_systemDirectory.c_str());
  m_log.Write(" Windows Directroy = %s\n", m_windowsDirectory.c_str());
  m_log.Write(" Language ID = 0x%04X\n", m_languageId);
  m_log.Write(" Program files directory = %s\n", m_programFilesDirectory.c_str());
  m_log.Write(" Current Installing registry root key = %s\n", m_installingKey.c_str());
  m_log.Write(" Current Installed registry root key = %s\n", m_installedKey.c_str());
  m_log.Write(" Temporary directory = %s\n", m_tempDirectory.c_str());
}
