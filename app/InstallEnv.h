// CInstallEnv: the single environment of a run.
//
// Opens the four script profiles (data, configuration, command, string),
// reads the options, identifies the product and the system, chooses the
// language, computes directories, registry key names, destination, port and
// the operating-system key, and offers the two lookups the script-driven
// parts rest on: section variants and defined strings ($DEST_DIR$ ...).
#pragma once

#include "app/OsIdentity.h"
#include "app/ScriptProfile.h"
#include "app/ScriptNames.h"

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

class CLog;

struct InstallOptions {
  bool usbOnly = false;
  bool network = false;
  bool wireless = false;
  bool deviceInstall = true;
  bool showInstError = false;
  bool rightAlign = false;
  bool precreateDlg = true;
  bool mainOnly = false;
  bool autoPrinterCmd = false;
  bool setSourcePath = false;
  bool usePublicOid = false;
  bool useIpx = false;
  bool stopFirewall = false;
  bool zaze = false;
  bool zazePresent = false;  // the ZAZE key was there at all
  int remoteInstall = 0;     // set by CT_SET_REMOTE_INSTALL
};

// "0X%04X%02X%02X" of platform, major and minor version.
std::string OsVersionKey(const OsVersion& version);

class CInstallEnv : public CScriptContext {
 public:
  static constexpr const char* kDefaultProgramName = "Halvorn Printer Installer Program";

  // Makes a directory chain and records each directory it made in the
  // history key (may be null); the file engine's, which lies above this layer.
  using DirectoryMaker = bool (*)(const char* path, const char* historyKey);

  // sourceDirectory and programFile default to those of the running program.
  // makeDirectory creates the destination directory.
  CInstallEnv(CLog& log, DirectoryMaker makeDirectory);
  CInstallEnv(const CInstallEnv&) = delete;
  CInstallEnv& operator=(const CInstallEnv&) = delete;

  // For tests and tools: the program file the environment takes as its own.
  void SetProgramFile(const std::string& path) { m_programFile = path; }
  // For tests and tools, before Initialize: the run takes this system as its
  // own. Identity, OS define string and OS key are computed from it as from
  // the running system's version; nothing else of the system is asked.
  void SetOsVersion(const OsVersion& version, bool is64Bit);

  // The whole initialisation; loadLibraries runs at the step where the
  // helper libraries are loaded. False after a logged, fatal failure.
  bool Initialize(const std::function<void()>& loadLibraries = nullptr);

  // CScriptContext
  std::string ExpandDefinedStrings(const std::string& text, WORD lcid = 0, const char* abbreviation = nullptr,
                                   const char* directory = nullptr) const override;
  std::vector<std::string> SectionVariants(const char* name) const override;
  // Logged once per run: the string file is read beside every script.
  void ReportFinding(const PROFILE_FINDING& finding) const override;

  // A path of the scripts made absolute against the source directory; with
  // mustExist a missing file is logged and gives "".
  std::string ResolvePath(const char* path, bool mustExist) const;

  // Switches the run to a language (0: the one stored or the system's).
  bool SetLanguage(WORD id, bool onlyIfChanged);
  void SetDestination(const char* directory);
  void SetPort(const char* port);
  void SetIP(const char* address);
  void SetPrinterInstalled(bool installed);
  void SetCommandLinePort(bool set) { m_commandLinePort = set; }
  void SetNetworkPort(bool set) { m_networkPort = set; }
  void SetInstalledBefore(bool set) { m_installedBefore = set; }

  // Reads the OPTION flags (again) and logs each.
  void ReadOptions();
  // The default printer port: DEFAULT_PORT when it exists, else FILE: with
  // USB_ONLY, else LPT1: when it exists, else FILE:.
  std::string DefaultPort() const;

  const CScriptProfile& DataProfile() const { return m_data; }
  const CScriptProfile& ConfigProfile() const { return m_config; }
  const CScriptProfile& CommandProfile() const { return m_command; }
  const CScriptProfile& StringProfile() const { return m_strings; }
  const InstallOptions& Options() const { return m_options; }
  void SetRemoteInstall(int value) { m_options.remoteInstall = value; }
  // Switched on when a PCL driver item loads and ZAZE was not configured.
  void SetZaze(bool on) { m_options.zaze = on; }
  // The use-parameter-2 choice of the item-selection page.
  void SetUseParam2(bool on) { m_useParam2 = on; }
  bool UseParam2() const { return m_useParam2; }
  const OsIdentity& Os() const { return m_os; }
  bool Is64Bit() const { return m_is64Bit; }

  const std::string& Version() const { return m_version; }
  const std::string& InstallerFile() const { return m_installerFile; }
  const std::string& SourceDirectory() const { return m_sourceDirectory; }
  const std::string& DataFile() const { return m_dataFile; }
  const std::string& ConfigFile() const { return m_configFile; }
  const std::string& CommandFile() const { return m_commandFile; }
  const std::string& StringFile() const { return m_stringFile; }
  const std::string& StringFileFormat() const { return m_stringFileFormat; }
  const std::string& StringFileName() const { return m_stringFileName; }
  WORD LanguageId() const { return m_languageId; }
  WORD SystemLanguageId() const { return m_systemLanguageId; }
  WORD OrgLanguageId() const { return m_orgLanguageId; }
  const std::string& LanguageAbbr() const { return m_languageAbbr; }
  const std::string& OrgLanguageAbbr() const { return m_orgLanguageAbbr; }
  const std::string& LanguageDir() const { return m_languageDir; }
  const std::string& OrgLanguageDir() const { return m_orgLanguageDir; }
  const std::string& Manufacturer() const { return m_manufacturer; }
  const std::string& Model() const { return m_model; }
  const std::string& VidPid() const { return m_vidPid; }
  const std::string& ProgramName() const { return m_programName; }
  const std::string& WindowsDirectory() const { return m_windowsDirectory; }
  const std::string& SystemDirectory() const { return m_systemDirectory; }
  const std::string& InfDirectory() const { return m_infDirectory; }
  const std::string& ProgramFilesDirectory() const { return m_programFilesDirectory; }
  const std::string& TempDirectory() const { return m_tempDirectory; }
  const std::string& InstallingKey() const { return m_installingKey; }
  const std::string& InstallingHistoryKey() const { return m_installingHistoryKey; }
  const std::string& InstalledKey() const { return m_installedKey; }
  const std::string& InstalledHistoryKey() const { return m_installedHistoryKey; }
  const std::string& UninstallInfoKey() const { return m_uninstallInfoKey; }
  const std::string& Destination() const { return m_destination; }
  const std::string& InstallDirectory() const { return m_installDirectory; }
  const std::string& OsDefine() const { return m_osDefine; }
  const std::string& OsDirectory() const { return m_osDirectory; }
  const std::string& Port() const { return m_port; }
  const std::string& IP() const { return m_ip; }
  bool InstalledBefore() const { return m_installedBefore; }
  bool CommandLinePort() const { return m_commandLinePort; }
  bool NetworkPort() const { return m_networkPort; }
  bool PrinterInstalled() const { return m_printerInstalled; }
  // Setup_Type of the Installing key: 1 install, 2 uninstall, 3 to 5
  // reinstall, 6 delete all; 1 when it is not there.
  DWORD SetupType() const;
  CLog& Log() const { return m_log; }

 private:
  bool OpenProfiles();
  void ReadVersion();
  bool ReadProgramInfo();
  void MakeRegistryKeys();
  void ReadDirectories();
  void ReadDestinationAndPort();
  // Makes the destination and records what it made; a failure is logged.
  void CreateDestination();
  void ComputeOsDefine();
  std::string ConfigFileName() const;
  void WriteEnvironmentLog() const;
  void SetLanguageProfiles();
  bool ReadOption(const std::string& section, const char* key, bool* flag, bool offWhenAbsent);

  CLog& m_log;
  DirectoryMaker m_makeDirectory;
  mutable std::set<std::string> m_reportedFindings;  // file, line and text of each logged finding
  std::string m_programFile;
  InstallOptions m_options;
  OsIdentity m_os;
  OsVersion m_osVersion;
  bool m_is64Bit = false;
  bool m_osGiven = false;  // SetOsVersion was called

  CScriptProfile m_data;
  CScriptProfile m_config;
  CScriptProfile m_command;
  CScriptProfile m_strings;

  std::string m_version;
  std::string m_installerFile;
  std::string m_sourceDirectory;
  std::string m_dataFile;
  std::string m_configFile;
  std::string m_commandFile;
  std::string m_stringFile;
  std::string m_stringFileFormat;
  std::string m_stringFileName;

  WORD m_languageId = 0;
  WORD m_systemLanguageId = 0;
  WORD m_orgLanguageId = 0;
  std::string m_languageAbbr;
  std::string m_orgLanguageAbbr;
  std::string m_languageDir;
  std::string m_orgLanguageDir;

  std::string m_manufacturer;
  std::string m_model;
  std::string m_vidPid;
  std::string m_programName = kDefaultProgramName;

  std::string m_windowsDirectory;
  std::string m_systemDirectory;
  std::string m_infDirectory;
  std::string m_programFilesDirectory;
  std::string m_tempDirectory;

  std::string m_installingKey;
  std::string m_installingHistoryKey;
  std::string m_installedKey;
  std::string m_installedHistoryKey;
  std::string m_uninstallInfoKey;

  std::string m_destination;
  std::string m_installDirectory;
  std::string m_osDefine;
  std::string m_osDirectory;
  std::string m_port;
  std::string m_ip;

  bool m_installedBefore = false;
  bool m_commandLinePort = false;
  bool m_networkPort = false;
  bool m_printerInstalled = false;
  bool m_useParam2 = false;
};
