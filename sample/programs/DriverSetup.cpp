// The sample product's printer driver installer: setup.exe runs it for the
// driver items whose INF is of the Printer class.
//
//   drvsetup.exe "<inf>" /O "<model>" [/I <n>] [/P"<printer>"] [/T "<port>"] [/D]
//       adds the model's driver (updating one that is there) and a printer
//       that uses it: named /P or else after the model, on port /T or else
//       LPT1:; /D makes it the default printer. A printer of that name that is
//       already there is kept. /I picks the n-th model of the INF (from 0)
//       instead of naming it; /O wins when both are given.
//   drvsetup.exe "<inf>" /U [/O "<model>"] [/I <n>]
//       deletes every local printer that uses the model's driver, then the
//       driver; every model of the INF when none is named. Nothing to remove
//       is success.
//
// Switches are case-insensitive; a value follows its switch with or without
// a blank, quoted or not. Every step goes to %TEMP%\HvDrvSetup.log. No window
// is ever shown: the program runs in silent installs.
//
// Exit code 0 on success; 160 (ERROR_BAD_ARGUMENTS) for a command line it
// cannot use; 1797 (ERROR_UNKNOWN_PRINTER_DRIVER) when the INF has no such
// model; else the system error that stopped it.
//
// Driver environments: a 32-bit process on 64-bit Windows installs for the
// 64-bit spooler ("Windows x64", the INF's NTamd64 models), and adds the
// 32-bit driver ("Windows NT x86", NTx86) beside it when its files are there:
// Windows hands that one to 32-bit clients, and Wine's spooler, which runs
// inside this 32-bit process, looks a printer's driver up there only.
//
// A PostScript model names no driver files of its own (it Needs PSCRIPT): it
// gets the system's PostScript driver, PSCRIPT5.DLL with PS5UI.DLL, where
// they are in the environment's driver directory (or, for the 32-bit
// environment, in the system directory); else Wine's PostScript driver,
// wineps.drv, which Wine keeps in its driver directories. When neither is
// there the install fails with ERROR_FILE_NOT_FOUND rather than register a
// driver without its renderer.
#include <windows.h>
#include <setupapi.h>
#include <winspool.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr char kLogName[] = "HvDrvSetup.log";
constexpr DWORD kBadArguments = ERROR_BAD_ARGUMENTS;
constexpr DWORD kUnknownModel = ERROR_UNKNOWN_PRINTER_DRIVER;

// ---------------------------------------------------------------- log

std::string ErrorText(DWORD error) {
  char* buffer = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = length != 0 && buffer != nullptr ? std::string(buffer, length) : "unknown error";
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class Log {
 public:
  Log() {
    char folder[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(length != 0 && length < MAX_PATH ? folder : "C:\\") + kLogName;
    m_file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~Log() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  }
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void Line(const std::string& text) {
    if (m_file == INVALID_HANDLE_VALUE) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u [%lu] ", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond, GetCurrentProcessId());
    const std::string line = stamp + text + "\r\n";
    DWORD written = 0;
    WriteFile(m_file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  // One step and how it ended; returns the error for the caller to pass on.
  DWORD Step(const std::string& step, DWORD error) {
    if (error == ERROR_SUCCESS) {
      Line(step + ": ok");
    } else {
      Line(step + ": failed, error " + std::to_string(error) + ": " + ErrorText(error));
    }
    return error;
  }

 private:
  HANDLE m_file = INVALID_HANDLE_VALUE;
};

// ---------------------------------------------------------------- command line

struct Options {
  std::string inf;
  std::string model;
  long index = -1;
  std::string printer;
  std::string port;
  bool makeDefault = false;
  bool uninstall = false;
};

// Splits as the C run-time does: blanks separate, quotes group and go.
std::vector<std::string> Tokens(const char* line) {
  std::vector<std::string> tokens;
  std::string token;
  bool quoted = false;
  bool inToken = false;
  for (const char* c = line; *c != '\0'; ++c) {
    if (*c == '"') {
      quoted = !quoted;
      inToken = true;
    } else if (!quoted && (*c == ' ' || *c == '\t')) {
      if (inToken) tokens.push_back(token);
      token.clear();
      inToken = false;
    } else {
      token += *c;
      inToken = true;
    }
  }
  if (inToken) tokens.push_back(token);
  return tokens;
}

bool ParseIndex(const std::string& text, long* index) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) return false;
  *index = strtol(text.c_str(), nullptr, 10);
  return true;
}

// Returns an empty string when the line is usable, else what is wrong with it.
std::string ParseOptions(const char* line, Options* options) {
  const std::vector<std::string> tokens = Tokens(line);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (token.size() < 2 || token[0] != '/') {
      if (!options->inf.empty()) return "a second INF path: " + token;
      options->inf = token;
      continue;
    }
    const char name = static_cast<char>(toupper(static_cast<unsigned char>(token[1])));
    std::string value = token.substr(2);
    if (name == 'U' || name == 'D') {
      if (!value.empty()) return "unknown switch " + token;
      (name == 'U' ? options->uninstall : options->makeDefault) = true;
      continue;
    }
    if (name != 'O' && name != 'I' && name != 'P' && name != 'T') return "unknown switch " + token;
    if (value.empty()) {
      if (i + 1 >= tokens.size()) return "no value after " + token;
      value = tokens[++i];
    }
    if (value.empty()) return "an empty value for " + token;
    switch (name) {
      case 'O':
        options->model = value;
        break;
      case 'I':
        if (!ParseIndex(value, &options->index)) return "not a model number: " + value;
        break;
      case 'P':
        options->printer = value;
        break;
      default:
        options->port = value;
        break;
    }
  }
  if (options->inf.empty()) return "no INF path";
  // SetupAPI looks for a bare file name in the system's INF folder; the one
  // meant is in the current folder.
  char full[MAX_PATH] = {};
  char* name = nullptr;
  const DWORD length = GetFullPathNameA(options->inf.c_str(), MAX_PATH, full, &name);
  if (length == 0 || length >= MAX_PATH) return "an INF path that is not one: " + options->inf;
  options->inf = full;
  if (!options->uninstall && options->model.empty() && options->index < 0) return "no model (/O or /I)";
  if (options->uninstall && (options->makeDefault || !options->printer.empty() || !options->port.empty()))
    return "/D, /P and /T belong to an install, not to /U";
  return std::string();
}

// ---------------------------------------------------------------- environments

struct Environment {
  const char* name;        // the spooler's
  const char* decoration;  // the INF's
};

constexpr Environment kX86 = {"Windows NT x86", "NTx86"};
constexpr Environment kX64 = {"Windows x64", "NTamd64"};

bool IsWow64() {
  using Function = BOOL(WINAPI*)(HANDLE, PBOOL);
  const auto isWow64 = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
  BOOL wow64 = FALSE;
  return isWow64 != nullptr && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

// The spooler's own environment first; the 32-bit one beside it on 64-bit Windows.
std::vector<Environment> Environments() {
  if (IsWow64()) return {kX64, kX86};
  return {kX86};
}

std::string DriverDirectory(const Environment& environment) {
  char folder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, const_cast<char*>(environment.name), 1, reinterpret_cast<BYTE*>(folder),
                                  sizeof folder, &needed))
    return std::string();
  return folder;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// ---------------------------------------------------------------- INF

class Inf {
 public:
  explicit Inf(const std::string& path) {
    UINT errorLine = 0;
    m_handle = SetupOpenInfFileA(path.c_str(), nullptr, INF_STYLE_WIN4, &errorLine);
    m_error = m_handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  }
  ~Inf() {
    if (m_handle != INVALID_HANDLE_VALUE) SetupCloseInfFile(m_handle);
  }
  Inf(const Inf&) = delete;
  Inf& operator=(const Inf&) = delete;

  DWORD Error() const { return m_error; }
  HINF Handle() const { return m_handle; }
  bool HasSection(const std::string& section) const { return SetupGetLineCountA(m_handle, section.c_str()) >= 0; }

  static std::string Field(INFCONTEXT* context, DWORD index) {
    char text[MAX_PATH * 2] = {};
    DWORD size = 0;
    if (!SetupGetStringFieldA(context, index, text, sizeof text, &size)) return std::string();
    return text;
  }
  std::string Value(const std::string& section, const char* key) const {
    INFCONTEXT context;
    if (!SetupFindFirstLineA(m_handle, section.c_str(), key, &context)) return std::string();
    return Field(&context, 1);
  }
  // Every field of every line of the key in the section ("a,b" and a second line "c" give a, b, c).
  std::vector<std::string> Values(const std::string& section, const char* key) const {
    std::vector<std::string> values;
    INFCONTEXT context;
    if (!SetupFindFirstLineA(m_handle, section.c_str(), key, &context)) return values;
    do {
      const DWORD count = SetupGetFieldCount(&context);
      for (DWORD i = 1; i <= count; ++i) {
        const std::string value = Field(&context, i);
        if (!value.empty()) values.push_back(value);
      }
    } while (SetupFindNextMatchLineA(&context, key, &context));
    return values;
  }

 private:
  HINF m_handle = INVALID_HANDLE_VALUE;
  DWORD m_error = ERROR_SUCCESS;
};

struct Model {
  std::string name;
  std::string section;  // its install section
};

// The models section of a [Manufacturer] line for the decoration: the most
// specific "NTx86[.major[.minor]]" the running system meets, else the plain one.
std::string ModelsSection(INFCONTEXT* line, const Environment& environment) {
  const std::string base = Inf::Field(line, 1);
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  const std::string wanted = environment.decoration;
  std::string best;
  DWORD bestVersion = 0;
  const DWORD count = SetupGetFieldCount(line);
  for (DWORD i = 2; i <= count; ++i) {
    const std::string decoration = Inf::Field(line, i);
    if (decoration.size() < wanted.size() || lstrcmpiA(decoration.substr(0, wanted.size()).c_str(), wanted.c_str()))
      continue;
    DWORD major = 0;
    DWORD minor = 0;
    if (decoration.size() > wanted.size()) {
      if (decoration[wanted.size()] != '.') continue;
      if (sscanf(decoration.c_str() + wanted.size(), ".%lu.%lu", &major, &minor) < 1) continue;
    }
    const DWORD packed = (major << 16) | minor;
    if (packed > ((version.dwMajorVersion << 16) | version.dwMinorVersion)) continue;
    if (best.empty() || packed >= bestVersion) {
      best = decoration;
      bestVersion = packed;
    }
  }
  return best.empty() ? base : base + "." + best;
}

std::vector<Model> Models(const Inf& inf, const Environment& environment) {
  std::vector<Model> models;
  INFCONTEXT manufacturer;
  if (!SetupFindFirstLineA(inf.Handle(), "Manufacturer", nullptr, &manufacturer)) return models;
  do {
    const std::string section = ModelsSection(&manufacturer, environment);
    INFCONTEXT line;
    if (!SetupFindFirstLineA(inf.Handle(), section.c_str(), nullptr, &line)) continue;
    do {
      Model model{Inf::Field(&line, 0), Inf::Field(&line, 1)};
      if (!model.name.empty() && !model.section.empty()) models.push_back(model);
    } while (SetupFindNextLine(&line, &line));
  } while (SetupFindNextLine(&manufacturer, &manufacturer));
  return models;
}

// The model that /O names, or else the /I-th one; false when there is none.
bool FindModel(const std::vector<Model>& models, const Options& options, Model* found) {
  for (size_t i = 0; i < models.size(); ++i) {
    const bool match = options.model.empty() ? static_cast<long>(i) == options.index
                                             : lstrcmpiA(models[i].name.c_str(), options.model.c_str()) == 0;
    if (match) {
      *found = models[i];
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- install

struct DriverFiles {
  std::string driver;
  std::string config;
  std::string data;
  std::string help;
  std::vector<std::string> dependent;
  std::vector<std::string> fromInf;     // names to copy from the INF's folder
  std::vector<std::string> fromSystem;  // full paths to copy into the driver directory
};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& entry : names)
    if (lstrcmpiA(entry.c_str(), name.c_str()) == 0) return true;
  return false;
}

void AddOnce(std::vector<std::string>* names, const std::string& name) {
  if (!name.empty() && !Contains(*names, name)) names->push_back(name);
}

// Finds the system's PostScript driver for the environment (see the top of this file).
DWORD PostScriptDriver(const Environment& environment, const std::string& driverDirectory, DriverFiles* files,
                       Log& log) {
  std::vector<std::string> folders = {driverDirectory + "\\3", driverDirectory};
  if (lstrcmpiA(environment.name, kX86.name) == 0) {
    char system[MAX_PATH] = {};
    if (GetSystemDirectoryA(system, MAX_PATH) != 0) folders.push_back(system);
  }
  struct Pair {
    const char* driver;
    const char* config;
  };
  for (const Pair& pair : {Pair{"PSCRIPT5.DLL", "PS5UI.DLL"}, Pair{"wineps.drv", "wineps.drv"}}) {
    for (const std::string& folder : folders) {
      if (!FileExists(folder + "\\" + pair.driver) || !FileExists(folder + "\\" + pair.config)) continue;
      files->driver = pair.driver;
      files->config = pair.config;
      // The PostScript driver's font metrics go with it where it has them.
      const bool withFonts = FileExists(folder + "\\PSCRIPT.NTF");
      if (withFonts) AddOnce(&files->dependent, "PSCRIPT.NTF");
      if (folder != folders[0] && folder != folders[1]) {
        files->fromSystem.push_back(folder + "\\" + pair.driver);
        if (lstrcmpiA(pair.config, pair.driver) != 0) files->fromSystem.push_back(folder + "\\" + pair.config);
        if (withFonts) files->fromSystem.push_back(folder + "\\PSCRIPT.NTF");
      }
      log.Line(std::string("PostScript driver for ") + environment.name + ": " + folder + "\\" + pair.driver);
      return ERROR_SUCCESS;
    }
  }
  return log.Step(std::string("find the system's PostScript driver for ") + environment.name, ERROR_FILE_NOT_FOUND);
}

// Reads the model's install section into the files of its driver.
DWORD ReadInstallSection(const Inf& inf, const std::string& section, const Environment& environment,
                         const std::string& driverDirectory, DriverFiles* files, Log& log) {
  // A section decorated for the platform wins over the plain one.
  const std::string decorated = section + "." + environment.decoration;
  const std::string install = inf.HasSection(decorated) ? decorated : section;
  if (!inf.HasSection(install)) return log.Step("find the install section [" + install + "]", ERROR_SECTION_NOT_FOUND);
  files->data = inf.Value(install, "DataFile");
  if (files->data.empty()) files->data = section;  // as Windows does when the section names none
  files->driver = inf.Value(install, "DriverFile");
  files->config = inf.Value(install, "ConfigFile");
  files->help = inf.Value(install, "HelpFile");
  for (const std::string& entry : inf.Values(install, "CopyFiles")) {
    if (entry[0] == '@') {
      AddOnce(&files->fromInf, entry.substr(1));
      continue;
    }
    INFCONTEXT line;
    if (!SetupFindFirstLineA(inf.Handle(), entry.c_str(), nullptr, &line)) continue;
    do {
      const std::string source = Inf::Field(&line, 2);
      AddOnce(&files->fromInf, source.empty() ? Inf::Field(&line, 1) : source);
    } while (SetupFindNextLine(&line, &line));
  }
  AddOnce(&files->fromInf, files->data);
  if (files->driver.empty() && files->config.empty()) {
    bool postScript = false;
    for (const std::string& need : inf.Values(install, "Needs"))
      if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, need.c_str(), 7, "PSCRIPT", 7) == CSTR_EQUAL)
        postScript = true;
    if (!postScript) return log.Step("find the driver file in [" + install + "]", ERROR_FILE_NOT_FOUND);
    const DWORD error = PostScriptDriver(environment, driverDirectory, files, log);
    if (error != ERROR_SUCCESS) return error;
  } else {
    if (files->config.empty()) files->config = files->driver;
    AddOnce(&files->fromInf, files->driver);
    AddOnce(&files->fromInf, files->config);
  }
  for (const std::string& name : files->fromInf) {
    if (lstrcmpiA(name.c_str(), files->driver.c_str()) && lstrcmpiA(name.c_str(), files->config.c_str()) &&
        lstrcmpiA(name.c_str(), files->data.c_str()) && lstrcmpiA(name.c_str(), files->help.c_str()))
      AddOnce(&files->dependent, name);
  }
  return ERROR_SUCCESS;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// Adds (or updates) the model's driver in one environment. Its files go into
// the spooler's driver directory first, where AddPrinterDriver takes them
// from on every system; the spooler moves them on into its version folder.
DWORD AddDriver(const Inf& inf, const Options& options, const Model& model, const Environment& environment, Log& log) {
  const std::string driverDirectory = DriverDirectory(environment);
  if (driverDirectory.empty())
    return log.Step(std::string("get the driver directory for ") + environment.name, GetLastError());
  DriverFiles files;
  DWORD error = ReadInstallSection(inf, model.section, environment, driverDirectory, &files, log);
  if (error != ERROR_SUCCESS) return error;

  std::vector<std::string> placed;
  std::vector<std::string> sources;
  for (const std::string& name : files.fromInf) sources.push_back(Folder(options.inf) + "\\" + name);
  for (const std::string& path : files.fromSystem) sources.push_back(path);
  for (const std::string& source : sources) {
    const std::string target = driverDirectory + "\\" + FileName(source);
    error = CopyFileA(source.c_str(), target.c_str(), FALSE) ? ERROR_SUCCESS : GetLastError();
    log.Step("copy " + source + " to " + target, error);
    if (error != ERROR_SUCCESS) break;
    placed.push_back(target);
  }

  if (error == ERROR_SUCCESS) {
    std::string dependent;
    for (const std::string& name : files.dependent) dependent += name + '\0';
    dependent += '\0';
    DRIVER_INFO_3A info = {};
    info.cVersion = 3;
    info.pName = const_cast<char*>(model.name.c_str());
    info.pEnvironment = const_cast<char*>(environment.name);
    info.pDriverPath = const_cast<char*>(files.driver.c_str());
    info.pDataFile = const_cast<char*>(files.data.c_str());
    info.pConfigFile = const_cast<char*>(files.config.c_str());
    info.pHelpFile = files.help.empty() ? nullptr : const_cast<char*>(files.help.c_str());
    info.pDependentFiles = dependent.size() > 1 ? &dependent[0] : nullptr;
    info.pDefaultDataType = const_cast<char*>("RAW");
    // Newer files replace those of a driver of this name that is there already.
    error = AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES) ? ERROR_SUCCESS
                                                                                                : GetLastError();
    log.Step("add the driver \"" + model.name + "\" for " + environment.name + " (" + files.driver + ", " +
                 files.config + ", " + files.data + ")",
             error);
  }
  // What the spooler did not move on stays out of its driver directory.
  for (const std::string& path : placed) DeleteFileA(path.c_str());
  return error;
}

bool PrinterExists(const std::string& name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name.c_str()), &printer, nullptr)) return false;
  ClosePrinter(printer);
  return true;
}

DWORD SetDefault(const std::string& printer, const std::string& driver, const std::string& port) {
  using Function = BOOL(WINAPI*)(LPCSTR);
  const auto setDefault = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("winspool.drv"), "SetDefaultPrinterA")));
  if (setDefault != nullptr) return setDefault(printer.c_str()) ? ERROR_SUCCESS : GetLastError();
  // Older systems keep the default printer in WIN.INI.
  const std::string device = printer + "," + driver + "," + port;
  if (!WriteProfileStringA("windows", "device", device.c_str())) return GetLastError();
  SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("windows"), SMTO_NORMAL, 1000,
                      nullptr);
  return ERROR_SUCCESS;
}

DWORD Install(const Options& options, Log& log) {
  Inf inf(options.inf);
  if (log.Step("open the INF " + options.inf, inf.Error()) != ERROR_SUCCESS) return inf.Error();
  const std::vector<Environment> environments = Environments();
  Model model;
  for (size_t i = 0; i < environments.size(); ++i) {
    const Environment& environment = environments[i];
    Model found;
    const bool known = FindModel(Models(inf, environment), options, &found);
    const std::string wanted =
        options.model.empty() ? "model number " + std::to_string(options.index) : "model \"" + options.model + "\"";
    if (!known) {
      // The spooler's own environment must have the model; the 32-bit one beside it may lack it.
      if (i == 0) return log.Step("find the " + wanted + " for " + environment.decoration, kUnknownModel);
      log.Line("no " + wanted + " for " + environment.decoration + ": skipped");
      continue;
    }
    log.Line("model \"" + found.name + "\" for " + environment.decoration + ": install section [" + found.section +
             "]");
    const DWORD error = AddDriver(inf, options, found, environment, log);
    if (i == 0) {
      if (error != ERROR_SUCCESS) return error;
      model = found;
    } else if (error != ERROR_SUCCESS) {
      log.Line(std::string("the driver for ") + environment.name + " is left out");
    }
  }

  const std::string name = options.printer.empty() ? model.name : options.printer;
  const std::string port = options.port.empty() ? "LPT1:" : options.port;
  if (PrinterExists(name)) {
    log.Line("the printer \"" + name + "\" is there already: kept");
  } else {
    PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<char*>(name.c_str());
    info.pPortName = const_cast<char*>(port.c_str());
    info.pDriverName = const_cast<char*>(model.name.c_str());
    info.pPrintProcessor = const_cast<char*>("winprint");
    info.pDatatype = const_cast<char*>("RAW");
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE printer = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    const DWORD error = printer != nullptr ? ERROR_SUCCESS : GetLastError();
    if (printer != nullptr) ClosePrinter(printer);
    if (log.Step("add the printer \"" + name + "\" on " + port, error) != ERROR_SUCCESS) return error;
  }
  if (options.makeDefault) {
    const DWORD error = SetDefault(name, model.name, port);
    if (log.Step("make \"" + name + "\" the default printer", error) != ERROR_SUCCESS) return error;
  }
  return ERROR_SUCCESS;
}

// ---------------------------------------------------------------- uninstall

DWORD DeletePrinters(const std::string& driver, Log& log) {
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
    return log.Step("list the printers", GetLastError());
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  DWORD result = ERROR_SUCCESS;
  for (DWORD i = 0; i < count; ++i) {
    if (printers[i].pDriverName == nullptr || lstrcmpiA(printers[i].pDriverName, driver.c_str()) != 0) continue;
    PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    DWORD error = ERROR_SUCCESS;
    if (!OpenPrinterA(printers[i].pPrinterName, &printer, &access)) {
      error = GetLastError();
    } else {
      if (!DeletePrinter(printer)) error = GetLastError();
      ClosePrinter(printer);
    }
    log.Step(std::string("delete the printer \"") + printers[i].pPrinterName + "\"", error);
    if (result == ERROR_SUCCESS) result = error;
  }
  return result;
}

bool DriverExists(const std::string& driver, const Environment& environment) {
  DWORD needed = 0;
  DWORD count = 0;
  char* name = const_cast<char*>(environment.name);
  EnumPrinterDriversA(nullptr, name, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumPrinterDriversA(nullptr, name, 1, buffer.data(), needed, &needed, &count)) return false;
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (lstrcmpiA(drivers[i].pName, driver.c_str()) == 0) return true;
  return false;
}

DWORD DeleteDriver(const std::string& driver, const Environment& environment, Log& log) {
  if (!DriverExists(driver, environment)) {
    log.Line("no driver \"" + driver + "\" for " + environment.name + ": nothing to delete");
    return ERROR_SUCCESS;
  }
  char* name = const_cast<char*>(driver.c_str());
  char* environmentName = const_cast<char*>(environment.name);
  using Function = BOOL(WINAPI*)(LPSTR, LPSTR, LPSTR, DWORD, DWORD);
  const auto deleteEx = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("winspool.drv"), "DeletePrinterDriverExA")));
  DWORD error = ERROR_NOT_SUPPORTED;
  if (deleteEx != nullptr) {
    error = deleteEx(nullptr, environmentName, name, DPD_DELETE_UNUSED_FILES, 0) ? ERROR_SUCCESS : GetLastError();
    // A spooler that cannot delete the files refuses the flag: the driver goes without them.
    if (error == ERROR_SUCCESS || error != ERROR_INVALID_PARAMETER)
      return log.Step("delete the driver \"" + driver + "\" for " + environment.name + " with its files", error);
    log.Line("the spooler refuses to delete the driver's files (error 87): deleting the driver alone");
  }
  error = DeletePrinterDriverA(nullptr, environmentName, name) ? ERROR_SUCCESS : GetLastError();
  return log.Step("delete the driver \"" + driver + "\" for " + environment.name, error);
}

DWORD Uninstall(const Options& options, Log& log) {
  const std::vector<Environment> environments = Environments();
  std::vector<std::string> drivers;
  Inf inf(options.inf);
  const DWORD opened = log.Step("open the INF " + options.inf, inf.Error());
  if (opened != ERROR_SUCCESS) {
    // The model's name is all it takes to find what to remove.
    if (options.model.empty()) return opened;
    drivers.push_back(options.model);
  } else {
    for (const Environment& environment : environments) {
      const std::vector<Model> models = Models(inf, environment);
      Model found;
      if (!options.model.empty() || options.index >= 0) {
        if (FindModel(models, options, &found)) AddOnce(&drivers, found.name);
      } else {
        for (const Model& model : models) AddOnce(&drivers, model.name);
      }
    }
    if (drivers.empty() && options.index >= 0 && options.model.empty())
      return log.Step("find model number " + std::to_string(options.index), kUnknownModel);
    if (!options.model.empty() && drivers.empty()) {
      log.Line("the INF has no model \"" + options.model + "\": removing what goes by that name");
      drivers.push_back(options.model);
    }
  }
  DWORD result = ERROR_SUCCESS;
  for (const std::string& driver : drivers) {
    DWORD error = DeletePrinters(driver, log);
    if (result == ERROR_SUCCESS) result = error;
    if (error != ERROR_SUCCESS) continue;  // a driver in use cannot go
    for (const Environment& environment : environments) {
      error = DeleteDriver(driver, environment, log);
      if (result == ERROR_SUCCESS) result = error;
    }
  }
  return result;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  // Silent installs: no box for a missing medium or a failed load.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  Log log;
  const char* line = commandLine != nullptr ? commandLine : "";
  log.Line(std::string("drvsetup ") + line);
  Options options;
  const std::string problem = ParseOptions(line, &options);
  if (!problem.empty()) {
    log.Line("bad command line: " + problem);
    log.Step("read the command line", kBadArguments);
    return static_cast<int>(kBadArguments);
  }
  const DWORD result = options.uninstall ? Uninstall(options, log) : Install(options, log);
  log.Line(std::string(options.uninstall ? "uninstall" : "install") + " ended with " + std::to_string(result));
  return static_cast<int>(result);
}
