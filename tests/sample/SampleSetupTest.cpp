// setup.exe itself on a copy of the sample medium, as an administrator and
// a user run it: silently from the command line, and through its wizard by
// clicking its buttons. Each install must leave the driver and its printer in
// the spooler, the product's files, shortcuts and records; each uninstall
// must leave nothing of them. The product's keys are the sample's own: the
// prefix of a test run is made for it, and each test starts and ends with
// none of the product there.
#include "profile/Registry.h"
#include "support/TestSupport.h"

#include <windows.h>
#include <shlobj.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::BuildTreeFile;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::RemoveTree;
using testing_support::TempDir;


using testing_support::MachineNumber;
using testing_support::MachineText;
namespace {

using testing_support::CopyBuiltPrograms;
using testing_support::CopyTree;
using testing_support::KeyExists;
using testing_support::Replaced;

const std::string kSample = HALVORN_SAMPLE_DIR;
const char kPrinter[] = "Halvorn LaserLine 420";
const char kProductKey[] = "Software\\Halvorn";
const char kProgramKey[] = "Software\\Halvorn\\Halvorn Printer Installer Program";
const char kSettingsKey[] = "Software\\Halvorn\\LaserLine 420";
const char kUninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Halvorn LaserLine 420";
const char kWizardClass[] = "Halvorn Printer Installer Program Installer Program";
// Exit codes of setup.exe that these runs expect.
constexpr DWORD kExitNoValidItem = 2;
constexpr DWORD kExitItemsFailed = 3;

// The printer's driver and port; false when the spooler has no such printer.
bool FindPrinter(const char* name, std::string* driver, std::string* port) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name), &printer, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed > 0 ? needed : 1);
  const bool read = needed > 0 && GetPrinterA(printer, 2, buffer.data(), needed, &needed);
  ClosePrinter(printer);
  if (!read) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  *driver = info->pDriverName != nullptr ? info->pDriverName : "";
  *port = info->pPortName != nullptr ? info->pPortName : "";
  return true;
}

bool DriverInstalled(const char* name) {
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrinterDriversA(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!EnumPrinterDriversA(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (lstrcmpiA(drivers[i].pName, name) == 0) return true;
  return false;
}

// The files and folders below a folder, one per line.
std::string Listing(const std::string& folder) {
  std::string text;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return text;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    text += folder + "\\" + name + "\n";
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) text += Listing(folder + "\\" + name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return text;
}

std::string DefaultPrinter() {
  char name[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  return GetDefaultPrinterA(name, &size) ? name : "";
}

std::string ProgramsGroup() {
  char programs[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE);
  return std::string(programs) + "\\Halvorn LaserLine 420";
}

std::string InfDirectory() {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  return std::string(windows) + "\\inf";
}

// The newest log of setup.exe in the temporary folder.
std::string LatestLog() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(temp) + "setup*.log").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return "(no log)";
  std::string newest;
  FILETIME newestTime = {};
  do {
    if (CompareFileTime(&found.ftLastWriteTime, &newestTime) >= 0) {
      newestTime = found.ftLastWriteTime;
      newest = found.cFileName;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return ReadFileBytes(std::string(temp) + newest);
}

// A visible button of a window that shows text; null for none.
HWND FindButton(HWND wizard, const char* text) {
  struct Search {
    const char* text;
    HWND found;
  } search{text, nullptr};
  EnumChildWindows(
      wizard,
      [](HWND child, LPARAM context) WINAPI -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        char className[32] = {};
        char caption[256] = {};
        GetClassNameA(child, className, sizeof className);
        GetWindowTextA(child, caption, sizeof caption);
        if (lstrcmpiA(className, "Button") == 0 && lstrcmpA(caption, s->text) == 0 && IsWindowVisible(child) &&
            IsWindowEnabled(child)) {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class SampleSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveProduct();
    medium.Write("setup.dat", Replaced(ReadFileBytes(kSample + "\\setup.dat"),
                                       "DESTINATION_DIR = $PROGRAM_FILES_DIR$\\Halvorn\\LaserLine 420",
                                       "DESTINATION_DIR = " + Destination()));
    CopyTree(kSample + "\\data", medium.File("data"));
    ASSERT_TRUE(CopyBuiltPrograms(medium.Path()));
  }
  void TearDown() override { RemoveProduct(); }

  std::string Destination() const { return medium.File("Program Files\\LaserLine 420"); }

  // Whatever a run left: the printer, its driver, the product's keys and
  // shortcuts (the destination lies in the medium's folder).
  static void RemoveProduct() {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterA(const_cast<char*>(kPrinter), &printer, &access)) {
      DeletePrinter(printer);
      ClosePrinter(printer);
    }
    for (const char* environment : {"Windows x64", "Windows NT x86"})
      DeletePrinterDriverA(nullptr, const_cast<char*>(environment), const_cast<char*>(kPrinter));
    CRegistry::DeleteKey(kProductKey, false, HKEY_LOCAL_MACHINE);
    CRegistry::DeleteKey(kUninstallEntry, false, HKEY_LOCAL_MACHINE);
    RemoveTree(ProgramsGroup());
  }

  // Starts setup.exe on the medium; its process.
  HANDLE Start(const std::string& arguments) {
    return testing_support::StartProgram(medium.File("setup.exe"), arguments, medium.Path());
  }
  // Its exit code once it ended; STILL_ACTIVE when it did not within the
  // time (it is then ended).
  static DWORD Finish(HANDLE process, DWORD milliseconds = 180000) {
    return testing_support::FinishProgram(process, milliseconds);
  }
  DWORD RunSetup(const std::string& arguments) {
    HANDLE process = Start(arguments);
    return process != nullptr ? Finish(process) : GetLastError();
  }

  // A visible button that shows text in a window of the process (the
  // wizard's current page, or one of its message boxes); null for none.
  static HWND FindProcessButton(DWORD processId, const char* text) {
    struct Search {
      DWORD processId;
      const char* text;
      HWND found;
    } search{processId, text, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) WINAPI -> BOOL {
          auto* s = reinterpret_cast<Search*>(context);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (owner != s->processId || !IsWindowVisible(window)) return TRUE;
          s->found = FindButton(window, s->text);
          return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // Clicks the button that shows text once it is there (on the wizard's
  // current page or in a message box of setup.exe), and waits until it has
  // gone (the page went on, the box closed).
  static bool Click(HANDLE process, const char* text) {
    const DWORD processId = GetProcessId(process);
    for (int tick = 0; tick < 1800; ++tick) {  // at most three minutes: an item's installer may be slow
      if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return false;
      HWND button = FindProcessButton(processId, text);
      if (button != nullptr) {
        PostMessageA(button, BM_CLICK, 0, 0);
        for (int wait = 0; wait < 600 && IsWindow(button) && IsWindowVisible(button); ++wait) {
          if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) break;
          Sleep(100);
        }
        return true;
      }
      Sleep(100);
    }
    return false;
  }

  // Selects a radio button (it stays visible, unlike a button that moves on).
  static bool ClickRadio(HANDLE process, const char* text) {
    const DWORD processId = GetProcessId(process);
    for (int tick = 0; tick < 600; ++tick) {
      if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return false;
      if (HWND radio = FindProcessButton(processId, text)) {
        SendMessageA(radio, BM_CLICK, 0, 0);
        return true;
      }
      Sleep(100);
    }
    return false;
  }

  void ExpectInstalled(const char* port) {
    std::string driver;
    std::string printerPort;
    ASSERT_TRUE(FindPrinter(kPrinter, &driver, &printerPort)) << LatestLog();
    EXPECT_EQ(driver, kPrinter);
    EXPECT_EQ(printerPort, port);
    EXPECT_TRUE(DriverInstalled(kPrinter));
    EXPECT_EQ(DefaultPrinter(), kPrinter);
    const std::string destination = Destination();
    EXPECT_TRUE(FileExists(destination + "\\Readme.txt"));
    EXPECT_TRUE(FileExists(destination + "\\Driver\\hvll420.inf"));
    EXPECT_TRUE(FileExists(destination + "\\Install\\data\\drvsetup.exe"));
    EXPECT_TRUE(FileExists(destination + "\\Monitor\\hvmon.ini"));
    EXPECT_TRUE(FileExists(ProgramsGroup() + "\\Halvorn LaserLine 420 release notes.lnk"));
    EXPECT_TRUE(FileExists(InfDirectory() + "\\hvll420.inf"));  // placed for the default printer
    const std::string installed = std::string(kProgramKey) + "\\Installed";
    EXPECT_EQ(MachineText(installed, "Dest_Dir"), destination);
    EXPECT_TRUE(KeyExists(installed + "\\InstHistory"));
    EXPECT_TRUE(KeyExists(installed + "\\Items\\LASERLINE_DRIVER"));
    EXPECT_TRUE(KeyExists(installed + "\\Items\\STATUS_MONITOR"));
    EXPECT_FALSE(KeyExists(std::string(kProgramKey) + "\\Installing"));
    EXPECT_EQ(MachineText(kUninstallEntry, "DisplayName"), "Halvorn LaserLine 420");
    EXPECT_NE(MachineText(std::string(kProgramKey) + "\\UninstallInfo", "StatusMonitor"), "<none>");
  }

  void ExpectNothingLeft() {
    std::string driver;
    std::string port;
    EXPECT_FALSE(FindPrinter(kPrinter, &driver, &port)) << LatestLog();
    EXPECT_FALSE(DriverInstalled(kPrinter));
    EXPECT_FALSE(FileExists(Destination())) << Listing(Destination());
    EXPECT_FALSE(FileExists(ProgramsGroup()));
    EXPECT_FALSE(FileExists(InfDirectory() + "\\hvll420.inf"));
    EXPECT_FALSE(KeyExists(std::string(kProgramKey) + "\\Installed"));
    EXPECT_FALSE(KeyExists(std::string(kProgramKey) + "\\Installing"));
    EXPECT_FALSE(KeyExists(kUninstallEntry));
    EXPECT_EQ(MachineText(std::string(kProgramKey) + "\\UninstallInfo", "StatusMonitor"), "<none>");
    EXPECT_TRUE(FileExists(medium.File("data\\Driver\\hvll420.inf")));  // the medium is untouched
  }

  TempDir medium;
};

TEST_F(SampleSetupTest, SilentInstallOnTheGivenPortThenSilentUninstallLeavesNothing) {
  ASSERT_EQ(RunSetup("/S /P FILE:"), 0u) << LatestLog();
  ExpectInstalled("FILE:");
  const std::string log = LatestLog();
  EXPECT_NE(log.find("Set Printer Port : FILE:"), std::string::npos) << log;
  EXPECT_NE(log.find("LASERLINE_DRIVER Installation/ReInstallation/Uninstallation ==> Success"), std::string::npos);

  // A reinstall over it runs the items again and keeps everything.
  ASSERT_EQ(RunSetup("/R /S /P FILE:"), 0u) << LatestLog();
  ExpectInstalled("FILE:");
  EXPECT_NE(LatestLog().find("Items\\LASERLINE_DRIVER,1)"), std::string::npos);  // installed before: reinstalled

  ASSERT_EQ(RunSetup("/U /S"), 0u) << LatestLog();
  ExpectNothingLeft();
}

TEST_F(SampleSetupTest, TheWizardInstallsAndItsUninstallRemovesEverything) {
  HANDLE process = Start("");
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(Click(process, "&Next >"));  // welcome
  EXPECT_TRUE(ClickRadio(process, "I &accept the terms of the license agreement"));
  EXPECT_TRUE(Click(process, "&Next >"));  // the license, accepted
  EXPECT_TRUE(Click(process, "&Next >"));  // options and destination
  EXPECT_TRUE(Click(process, "&Next >"));  // the items, as the data file checks them
  // The copy page and the installation page go on by themselves; no printer
  // is connected here, so the device page warns, and No goes on without it.
  EXPECT_TRUE(Click(process, "&Next >"));
  EXPECT_TRUE(Click(process, "&No"));
  EXPECT_TRUE(Click(process, "&Finish"));
  ASSERT_EQ(Finish(process), 0u) << LatestLog();
  ExpectInstalled("LPT1:");
  // Finish saved the product's settings in the language of the setup.
  EXPECT_EQ(MachineText(kSettingsKey, "PaperSize"), "Letter");

  process = Start("/U");
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(Click(process, "&Remove"));
  EXPECT_TRUE(Click(process, "&Next >"));  // every installed item
  EXPECT_TRUE(Click(process, "&Finish"));
  ASSERT_EQ(Finish(process), 0u) << LatestLog();
  ExpectNothingLeft();
  EXPECT_EQ(MachineText(kSettingsKey, "PaperSize"), "<none>");
}

// A medium whose items' installers are missing has nothing to install: a
// silent run says so by its exit code and leaves nothing.
TEST_F(SampleSetupTest, ASilentRunWithoutAValidItemSaysSo) {
  ASSERT_TRUE(DeleteFileA(medium.File("data\\drvsetup.exe").c_str()));
  ASSERT_TRUE(DeleteFileA(medium.File("data\\Monitor\\monsetup.exe").c_str()));
  EXPECT_EQ(RunSetup("/S"), kExitNoValidItem);
  EXPECT_NE(LatestLog().find("There is no valid item!!!"), std::string::npos) << LatestLog();
  ExpectNothingLeft();
}

// The status monitor alone, with an installer that fails: nothing of the
// run stays, and the exit code says why.
TEST_F(SampleSetupTest, ASilentRunWhoseItemFailsIsTakenBack) {
  std::string data = ReadFileBytes(medium.File("setup.dat"));
  data = Replaced(data, "[ITEM_INFO]\nLASERLINE_DRIVER\nSTATUS_MONITOR", "[ITEM_INFO]\nSTATUS_MONITOR");
  data = Replaced(data, "INST_PARAM = /install \"$DEST_DIR$\"", "INST_PARAM = /c exit 3");
  medium.Write("setup.dat", data);
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  ASSERT_TRUE(CopyFileA((std::string(system) + "\\cmd.exe").c_str(), medium.File("data\\Monitor\\monsetup.exe").c_str(),
                        FALSE));

  EXPECT_EQ(RunSetup("/S"), kExitItemsFailed);
  const std::string log = LatestLog();
  EXPECT_NE(log.find("STATUS_MONITOR Installation/ReInstallation/Uninstallation ==> Fail"), std::string::npos) << log;
  EXPECT_NE(log.find("Install fail ["), std::string::npos) << log;
  EXPECT_EQ(log.find("LASERLINE_DRIVER"), std::string::npos);
  ExpectNothingLeft();
}

}  // namespace
