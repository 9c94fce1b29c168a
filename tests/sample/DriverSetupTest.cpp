// The sample product's driver installer, drvsetup.exe, run as setup.exe runs
// it on a copy of the medium's driver folder: it adds the driver and a
// printer that the spooler then lists, a second run changes nothing, the
// uninstall takes both away, and a command line it cannot use fails with its
// code and a line in its log.
#include "support/TestSupport.h"

#include <winspool.h>

#include <string>
#include <vector>

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

const std::string kSample = HALVORN_SAMPLE_DIR;
constexpr char kModel[] = "Halvorn LaserLine 420";
constexpr char kPrinter[] = "HalvornTests LaserLine";

std::string LogPath() {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + "HvDrvSetup.log";
}

bool IsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// The environments the driver has to be in: the spooler's own on 64-bit
// Windows, and the 32-bit one, which is ours.
std::vector<std::string> Environments() {
  if (IsWow64()) return {"Windows x64", "Windows NT x86"};
  return {"Windows NT x86"};
}

std::vector<DRIVER_INFO_3A> Drivers(const std::string& environment, std::vector<BYTE>* buffer) {
  DWORD needed = 0;
  DWORD count = 0;
  char* name = const_cast<char*>(environment.c_str());
  EnumPrinterDriversA(nullptr, name, 3, nullptr, 0, &needed, &count);
  buffer->assign(needed + 1, 0);
  if (!EnumPrinterDriversA(nullptr, name, 3, buffer->data(), needed, &needed, &count)) return {};
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_3A*>(buffer->data());
  return std::vector<DRIVER_INFO_3A>(drivers, drivers + count);
}

bool HasDriver(const std::string& environment) {
  std::vector<BYTE> buffer;
  for (const DRIVER_INFO_3A& driver : Drivers(environment, &buffer))
    if (lstrcmpiA(driver.pName, kModel) == 0) return true;
  return false;
}

// The names of the local printers that use the model's driver.
std::vector<std::string> PrintersOfTheModel() {
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  std::vector<std::string> names;
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (lstrcmpiA(printers[i].pDriverName, kModel) == 0) names.emplace_back(printers[i].pPrinterName);
  return names;
}

struct PrinterSettings {
  std::string driver;
  std::string port;
  std::string processor;
  std::string datatype;
};

bool GetPrinterSettings(const std::string& name, PrinterSettings* settings) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name.c_str()), &printer, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed + 1);
  const bool read = GetPrinterA(printer, 2, buffer.data(), needed, &needed);
  ClosePrinter(printer);
  if (!read) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  *settings = {info->pDriverName, info->pPortName, info->pPrintProcessor, info->pDatatype};
  return true;
}

std::string DefaultPrinter() {
  char name[512] = {};
  DWORD size = sizeof name;
  return GetDefaultPrinterA(name, &size) ? name : "";
}

// Takes out of the spooler whatever a test left there, without drvsetup's help.
void RemoveFromSpooler() {
  for (const std::string& name : PrintersOfTheModel()) {
    PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterA(const_cast<char*>(name.c_str()), &printer, &access)) continue;
    DeletePrinter(printer);
    ClosePrinter(printer);
  }
  for (const std::string& environment : Environments())
    DeletePrinterDriverA(nullptr, const_cast<char*>(environment.c_str()), const_cast<char*>(kModel));
}

class DriverSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh prefix has no such driver: what the tests find, drvsetup made.
    RemoveFromSpooler();
    ASSERT_TRUE(PrintersOfTheModel().empty());
    for (const std::string& environment : Environments()) ASSERT_FALSE(HasDriver(environment)) << environment;
    ASSERT_TRUE(CreateDirectoryA(medium.File("Driver").c_str(), nullptr));
    for (const char* file : {"hvll420.inf", "hvll420.ppd"})
      ASSERT_TRUE(CopyFileA((kSample + "\\data\\Driver\\" + file).c_str(), Inf(file).c_str(), FALSE)) << file;
    ASSERT_TRUE(FileExists(Program())) << Program();
  }
  void TearDown() override { RemoveFromSpooler(); }

  static std::string Program() { return testing_support::BuildTreeFile("sample-programs\\drvsetup.exe"); }
  std::string Inf(const char* file = "hvll420.inf") const { return medium.File(std::string("Driver\\") + file); }
  std::string QuotedInf() const { return "\"" + Inf() + "\""; }

  // Runs drvsetup.exe with the arguments (in the folder, when one is given),
  // waits for it and returns its exit code; what it wrote to its log in the
  // run goes to logText.
  DWORD Run(const std::string& arguments, const std::string& folder = std::string()) {
    const std::string before = ReadFileBytes(LogPath());
    std::string line = "\"" + Program() + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(Program().c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
      ADD_FAILURE() << "CreateProcess: " << GetLastError();
      return 0xFFFFFFFF;
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0) << arguments;
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::string after = ReadFileBytes(LogPath());
    logText = after.size() >= before.size() ? after.substr(before.size()) : after;
    return code;
  }

  TempDir medium;
  std::string logText;
};

TEST_F(DriverSetupTest, InstallsDriverAndDefaultPrinterOnceAndUninstallRemovesBoth) {
  ASSERT_EQ(Run(QuotedInf() + " /O \"" + kModel + "\" /P\"" + kPrinter + "\" /T \"FILE:\" /D"), 0u) << logText;

  for (const std::string& environment : Environments()) {
    std::vector<BYTE> buffer;
    bool found = false;
    for (const DRIVER_INFO_3A& driver : Drivers(environment, &buffer)) {
      if (lstrcmpiA(driver.pName, kModel) != 0) continue;
      found = true;
      // The driver's files are where the spooler says they are: the PPD, and
      // the PostScript driver that renders for it.
      const std::string data = driver.pDataFile;
      EXPECT_EQ(lstrcmpiA(data.substr(data.find_last_of('\\') + 1).c_str(), "hvll420.ppd"), 0) << data;
      EXPECT_EQ(ReadFileBytes(data), ReadFileBytes(Inf("hvll420.ppd"))) << data;
      EXPECT_TRUE(FileExists(driver.pDriverPath)) << driver.pDriverPath;
      EXPECT_TRUE(FileExists(driver.pConfigFile)) << driver.pConfigFile;
    }
    EXPECT_TRUE(found) << environment;
  }
  PrinterSettings settings;
  ASSERT_TRUE(GetPrinterSettings(kPrinter, &settings));
  EXPECT_EQ(settings.driver, kModel);
  EXPECT_EQ(settings.port, "FILE:");
  EXPECT_EQ(lstrcmpiA(settings.processor.c_str(), "winprint"), 0) << settings.processor;
  EXPECT_EQ(settings.datatype, "RAW");
  EXPECT_EQ(DefaultPrinter(), kPrinter);
  EXPECT_EQ(PrintersOfTheModel(), std::vector<std::string>{kPrinter});

  // Again, spelled differently: the printer is kept, not doubled.
  EXPECT_EQ(Run(QuotedInf() + " /o\"halvorn laserline 420\" /p \"" + kPrinter + "\" /t FILE: /d"), 0u) << logText;
  EXPECT_EQ(PrintersOfTheModel(), std::vector<std::string>{kPrinter});
  EXPECT_NE(logText.find("kept"), std::string::npos) << logText;
  for (const std::string& environment : Environments()) EXPECT_TRUE(HasDriver(environment)) << environment;

  EXPECT_EQ(Run(QuotedInf() + " /U /O \"" + kModel + "\""), 0u) << logText;
  EXPECT_TRUE(PrintersOfTheModel().empty());
  EXPECT_FALSE(GetPrinterSettings(kPrinter, &settings));
  for (const std::string& environment : Environments()) EXPECT_FALSE(HasDriver(environment)) << environment;

  // Nothing left to remove is no failure.
  EXPECT_EQ(Run(QuotedInf() + " /u"), 0u) << logText;
}

TEST_F(DriverSetupTest, ModelByNumberNamesThePrinterAfterItOnLpt1AndUninstallTakesEveryPrinterOfIt) {
  const std::string before = DefaultPrinter();
  // An INF named without its folder is the one in the current folder.
  ASSERT_EQ(Run("hvll420.inf /I 0", medium.File("Driver")), 0u) << logText;
  PrinterSettings settings;
  ASSERT_TRUE(GetPrinterSettings(kModel, &settings)) << logText;
  EXPECT_EQ(settings.driver, kModel);
  EXPECT_EQ(settings.port, "LPT1:");
  EXPECT_EQ(DefaultPrinter(), before);  // no /D

  // A second printer of the same driver under a name of its own.
  ASSERT_EQ(Run(QuotedInf() + " /i0 /P " + "\"" + kPrinter + "\" /T LPT2:"), 0u) << logText;
  ASSERT_TRUE(GetPrinterSettings(kPrinter, &settings));
  EXPECT_EQ(settings.port, "LPT2:");
  EXPECT_EQ(PrintersOfTheModel().size(), 2u);

  // Every model of the INF when none is named.
  EXPECT_EQ(Run(QuotedInf() + " /U"), 0u) << logText;
  EXPECT_TRUE(PrintersOfTheModel().empty()) << logText;
  for (const std::string& environment : Environments()) EXPECT_FALSE(HasDriver(environment)) << environment;
}

TEST_F(DriverSetupTest, CommandLinesItCannotUseFailWithTheirCodeAndALogLine) {
  struct Case {
    const char* what;
    std::string arguments;
    DWORD code;
  };
  const std::string missing = "\"" + medium.File("Driver\\missing.inf") + "\"";
  const Case cases[] = {
      {"no arguments", "", ERROR_BAD_ARGUMENTS},
      {"no model", QuotedInf(), ERROR_BAD_ARGUMENTS},
      {"a switch without its value", QuotedInf() + " /O", ERROR_BAD_ARGUMENTS},
      {"an unknown switch", QuotedInf() + " /O \"" + kModel + "\" /X", ERROR_BAD_ARGUMENTS},
      {"a model number that is no number", QuotedInf() + " /I first", ERROR_BAD_ARGUMENTS},
      {"a missing INF", missing + " /O \"" + kModel + "\"", ERROR_FILE_NOT_FOUND},
      {"a missing INF on uninstall by number", missing + " /U /I 0", ERROR_FILE_NOT_FOUND},
      {"an unknown model", QuotedInf() + " /O \"Halvorn LaserLine 999\"", ERROR_UNKNOWN_PRINTER_DRIVER},
      {"a model number past the last", QuotedInf() + " /I 1", ERROR_UNKNOWN_PRINTER_DRIVER},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Run(test.arguments), test.code) << test.what << "\n" << logText;
    EXPECT_NE(logText.find("failed, error " + std::to_string(test.code) + ": "), std::string::npos) << test.what << "\n"
                                                                                                    << logText;
    EXPECT_TRUE(PrintersOfTheModel().empty()) << test.what;
    for (const std::string& environment : Environments()) EXPECT_FALSE(HasDriver(environment)) << test.what;
  }
}

}  // namespace
