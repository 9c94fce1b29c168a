// The family's helper libraries as setup.exe uses them: loaded from the
// build tree, called with item and shortcut records of the test's own.
#include "helpers/HelperApi.h"

#include "profile/Registry.h"
#include "support/TestSupport.h"

#include <shlobj.h>

#include <string>

using testing_support::TempDir;
using testing_support::TestKey;

namespace {

// Every helper lives under helpers in the build tree; the same path is used to load the libraries,
// to copy or run the helper programs, and in failure messages so a missing build output is named.
std::string HelperPath(const char* name) { return testing_support::BuildTreeFile(std::string("helpers\\") + name); }

// Owns one loaded helper module for the life of a test. The module is freed only if LoadLibraryA
// succeeded, and Loaded() lets a test assert on the load before asking for exports.
class HelperLibrary {
 public:
  explicit HelperLibrary(const char* name) : m_module(LoadLibraryA(HelperPath(name).c_str())) {}
  ~HelperLibrary() {
    if (m_module != nullptr) FreeLibrary(m_module);
  }
  template <typename Function>
  Function Get(const char* name) const {
    // Casting through void* turns the FARPROC into the typed pointer; GetProcAddress yields null
    // for a name the module does not export, so callers compare the result with nullptr before
    // calling.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
  }
  bool Loaded() const { return m_module != nullptr; }

 private:
  HMODULE m_module;
};

// Fixture for Hvrun.dll. keys is a scratch key under HKEY_LOCAL_MACHINE: Program() is its root and
// Item() its Items\Tool subkey. Each test writes the item's values and the program's Setup_Type
// before calling MyInstall with both paths.
class InstallerLibraryTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (keys, dir, library), so the scratch key exists before
  // the library is loaded; install stays null until SetUp finds the export.
  InstallerLibraryTest() : keys(HKEY_LOCAL_MACHINE), library("Hvrun.dll") {}
  void SetUp() override {
    ASSERT_TRUE(library.Loaded()) << HelperPath("Hvrun.dll");
    install = library.Get<PFN_MyInstall>("MyInstall");
    ASSERT_NE(install, nullptr);
  }
  std::string Program() const { return keys.Path(); }
  std::string Item() const { return keys.Path("Items\\Tool"); }
  void Set(const char* name, const std::string& text) {
    ASSERT_EQ(CRegistry::SetValue(Item().c_str(), name, text.c_str(), HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  }
  void SetNumber(const std::string& key, const char* name, DWORD number) {
    ASSERT_EQ(CRegistry::SetValue(key.c_str(), name, number, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  }
  // A command that writes a marker file and ends with the given code.
  std::string Command(const std::string& marker, int code) const {
    // For example, Command("C:\\t\\a.txt", 3) gives /c echo done>"C:\t\a.txt" & exit 3. The quotes
    // keep paths with blanks whole, and the exit code is what the item's Success_Return is
    // compared with.
    return "/c echo done>\"" + marker + "\" & exit " + std::to_string(code);
  }

  TestKey keys;
  TempDir dir;
  HelperLibrary library;
  PFN_MyInstall install = nullptr;
};

TEST_F(InstallerLibraryTest, RunsTheCommandOfTheModeAndWaitsForIt) {
  const std::string installed = dir.File("installed.txt");
  const std::string removed = dir.File("removed.txt");
  Set("InstCmd", "cmd.exe");
  Set("InstParam", Command(installed, 3));
  Set("UninstCmd", "cmd.exe");
  Set("UninstParam", Command(removed, 0));
  Set("WaitFile", installed);
  SetNumber(Item(), "Success_Return", 3);

  // Setup_Type 1 with mode 0 runs InstCmd. Its exit code 3 equals Success_Return, so the call
  // reports 1, and only the install marker may exist afterwards.
  SetNumber(Program(), "Setup_Type", 1);
  EXPECT_EQ(install(nullptr, Program().c_str(), Item().c_str(), 0), 1);
  EXPECT_TRUE(testing_support::FileExists(installed));
  EXPECT_FALSE(testing_support::FileExists(removed));

  // Uninstall mode runs the uninstall command; its exit code 0 is not the 3 asked for.
  SetNumber(Program(), "Setup_Type", 2);
  EXPECT_EQ(install(nullptr, Program().c_str(), Item().c_str(), 1), 0);
  EXPECT_TRUE(testing_support::FileExists(removed));
}

TEST_F(InstallerLibraryTest, WaitsForTheRegistryValueToAppear) {
  const std::string marker = dir.File("m.txt");
  const std::string valueKey = keys.Path("Written");
  Set("InstCmd", "cmd.exe");
  // The command writes the value the item waits for (REG is Wine's reg.exe).
  Set("InstParam", "/c reg add \"HKLM\\" + valueKey + "\" /v Ready /t REG_SZ /d yes /f /reg:32");
  Set("WaitRegKey", "HKEY_LOCAL_MACHINE\\" + valueKey);
  Set("WaitRegValue", "Ready");
  Set("WaitRegStrData", "YES");
  SetNumber(Program(), "Setup_Type", 1);
  EXPECT_EQ(install(nullptr, Program().c_str(), Item().c_str(), 0), 1);
  char text[16] = {};
  // Reading the value back confirms that the command really wrote it where the item waited, not
  // that the wait merely timed out.
  EXPECT_EQ(CRegistry::GetValue(valueKey.c_str(), "Ready", text, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

// Three ways to have nothing to run in install mode: only an uninstall command set, an install
// program that does not exist, and an empty item path. Each returns 0.
TEST_F(InstallerLibraryTest, NothingToRunIsNotDone) {
  SetNumber(Program(), "Setup_Type", 1);
  Set("UninstCmd", "cmd.exe");
  EXPECT_EQ(install(nullptr, Program().c_str(), Item().c_str(), 0), 0);
  Set("InstCmd", dir.File("no-such-program.exe"));
  EXPECT_EQ(install(nullptr, Program().c_str(), Item().c_str(), 0), 0);
  EXPECT_EQ(install(nullptr, Program().c_str(), "", 0), 0);
}

TEST_F(InstallerLibraryTest, CreatesTheShortcutOfARecord) {
  auto create = library.Get<PFN_MyCreateShortCut>("MyCreateShortCut");
  ASSERT_NE(create, nullptr);
  const std::string record = keys.Path("Shortcut\\Manual");
  // The process id keeps the shortcut name apart from other runs, since the link lands on the
  // shared common desktop and not in a scratch folder.
  const std::string name = "Halvorn Test Manual " + std::to_string(GetCurrentProcessId());
  ASSERT_EQ(CRegistry::SetValue(record.c_str(), "Name", name.c_str(), HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(record.c_str(), "Target", dir.Write("manual.txt", "read me").c_str(),
                                HKEY_LOCAL_MACHINE),
            ERROR_SUCCESS);
  // The test expects a record with Group 1 to put its link on the common desktop, checked below.
  ASSERT_EQ(CRegistry::SetValue(record.c_str(), "Group", 1u, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_NE(create(nullptr, Program().c_str(), record.c_str()), 0);

  char desktop[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_COMMON_DESKTOPDIRECTORY, FALSE));
  const std::string link = std::string(desktop) + "\\" + name + ".lnk";
  EXPECT_TRUE(testing_support::FileExists(link)) << link;
  // The link lies outside every scratch folder, so it is removed by hand; a record key that does
  // not exist then yields 0.
  DeleteFileA(link.c_str());
  EXPECT_EQ(create(nullptr, Program().c_str(), keys.Path("Shortcut\\Missing").c_str()), 0);
}

// The item installs with the build tree's monsetup.exe, but uninstalls with the copy that the
// install put under Monitor. The install is expected to record StatusMonitor under UninstallInfo,
// and the uninstall to remove both that value and hvmon.ini.
TEST_F(InstallerLibraryTest, SampleMonitorInstallsAndUninstallsItself) {
  // The sample product's own installer, run as an item command.
  const std::string destination = dir.File("LaserLine");
  const std::string monitor = testing_support::BuildTreeFile("sample-programs\\monsetup.exe");
  ASSERT_TRUE(testing_support::FileExists(monitor)) << monitor;
  Set("InstCmd", monitor);
  Set("InstParam", "/install \"" + destination + "\"");
  Set("UninstCmd", destination + "\\Monitor\\monsetup.exe");
  Set("UninstParam", "/uninstall \"" + destination + "\"");
  Set("WaitFile", destination + "\\Monitor\\hvmon.ini");
  SetNumber(Item(), "Success_Return", 0);
  const char* uninstallInfo = "Software\\Halvorn\\Halvorn Printer Installer Program\\UninstallInfo";

  SetNumber(Program(), "Setup_Type", 1);
  ASSERT_EQ(install(nullptr, Program().c_str(), Item().c_str(), 0), 1);
  char command[CRegistry::kMaxString] = {};
  EXPECT_EQ(CRegistry::GetValue(uninstallInfo, "StatusMonitor", command, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_TRUE(testing_support::FileExists(destination + "\\Monitor\\monsetup.exe"));

  SetNumber(Program(), "Setup_Type", 2);
  EXPECT_EQ(install(nullptr, Program().c_str(), Item().c_str(), 1), 1);
  EXPECT_NE(CRegistry::GetValue(uninstallInfo, "StatusMonitor", command, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_FALSE(testing_support::FileExists(destination + "\\Monitor\\hvmon.ini"));
  // That product key is written by the sample installer, not under the scratch TestKey, so it is
  // deleted here.
  CRegistry::DeleteKey("Software\\Halvorn\\Halvorn Printer Installer Program", false, HKEY_LOCAL_MACHINE);
}

TEST(PreinstallerLibraryTest, PreparesTheDestinationAndRecordsIt) {
  TestKey keys(HKEY_LOCAL_MACHINE);
  TempDir dir;
  HelperLibrary library("HVpre.dll");
  ASSERT_TRUE(library.Loaded());
  auto preinstall = library.Get<PFN_Preinstall>("Preinstall");
  ASSERT_NE(preinstall, nullptr);
  const std::string data = dir.Write("setup.dat", "[PROGRAM_INFO]\r\n");
  const std::string destination = dir.File("Program Files\\Halvorn Test");
  const std::string history = keys.Path("Installing\\InstHistory");
  // Switches: /P the data file, /S the source folder, /D the destination, /R the history key, then
  // language switches.
  const std::string command = "/P " + data + " /S " + dir.Path() + " /D " + destination + " /R " + history +
                              " /L English /A EN";
  EXPECT_EQ(preinstall(command.c_str(), nullptr), 0);
  EXPECT_TRUE(testing_support::FileExists(destination));
  DWORD count = 0;
  EXPECT_EQ(CRegistry::GetValue(history.c_str(), "NumOfDirs", &count, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  // The test expects the history key to record a count of 2 under NumOfDirs.
  EXPECT_EQ(count, 2u);

  // A missing data file and a missing source folder are each expected to give their own Win32
  // error code.
  const std::string missing = "/P " + dir.File("none.dat") + " /S " + dir.Path() + " /D " + destination;
  EXPECT_EQ(preinstall(missing.c_str(), nullptr), ERROR_FILE_NOT_FOUND);
  const std::string noSource = "/P " + data + " /S " + dir.File("nowhere") + " /D " + destination;
  EXPECT_EQ(preinstall(noSource.c_str(), nullptr), ERROR_PATH_NOT_FOUND);
}

TEST(UtilityLibraryTest, DiskSpaceDevicesAndSavedKeys) {
  HelperLibrary library("Hvutil.dll");
  ASSERT_TRUE(library.Loaded());
  auto freeSpace = library.Get<PFN_GetDiskFreeSpaceHV>("GetDiskFreeSpaceHV");
  ASSERT_NE(freeSpace, nullptr);
  EXPECT_GT(freeSpace("C:\\Windows"), 0u);
  // An empty path is expected to still give a positive free-space figure.
  EXPECT_GT(freeSpace(""), 0u);

  auto devicePort = library.Get<PFN_GetDevicePort>("GetDevicePort");
  ASSERT_NE(devicePort, nullptr);
  char ports[kHelperPortBuffer];
  // Presetting 99 shows that the call itself writes the count of 0 when no device matches.
  DWORD count = 99;
  // No printer of this model is connected here.
  EXPECT_NE(devicePort("Halvorn", "LaserLine 420", "VID_2E5A&PID_0420", ports, &count), TRUE);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(library.Get<PFN_PreventPnP>("StartPreventPnP")("HalvornLaserLine 420"));

  TestKey keys(HKEY_LOCAL_MACHINE);
  TempDir dir;
  ASSERT_EQ(CRegistry::SetValue(keys.Path().c_str(), "Kept", "yes", HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  auto save = library.Get<PFN_SaveFile>("SaveFile");
  ASSERT_NE(save, nullptr);
  EXPECT_NE(save(dir.File("saved.reg").c_str(), keys.Path().c_str(), 0), 0);
  EXPECT_NE(testing_support::ReadFileBytes(dir.File("saved.reg")).find("\"Kept\"=\"yes\""), std::string::npos);
  EXPECT_EQ(save(dir.File("saved.reg").c_str(), keys.Path().c_str(), 0), 0);  // never over an existing file
}

}  // namespace

namespace {

// Runs a program of the build tree's helpers with a command line and waits
// for it: its exit code, or -1 when it could not be started.
int RunHelperProgram(const std::string& program, const std::string& arguments) {
  // The program path is quoted so that a path with blanks stays one argument. CreateProcessA may
  // write into the command-line buffer, so a writable string is passed.
  std::string line = "\"" + program + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  // The wait is capped at 60 seconds; a process still running then reports STILL_ACTIVE as its
  // exit code.
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// Returns the text of the most recently written <program>*.log in the temporary folder, or an
// empty string when none exists. Because the comparison is >=, the first entry always beats the
// zero start time, and ties go to the entry found later.
std::string NewestLog(const char* program) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string newest;
  FILETIME newestTime = {};
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((std::string(temp) + program + "*.log").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return std::string();
  do {
    if (CompareFileTime(&entry.ftLastWriteTime, &newestTime) >= 0) {
      newestTime = entry.ftLastWriteTime;
      newest = std::string(temp) + entry.cFileName;
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return testing_support::ReadFileBytes(newest);
}

TEST(UninstallerProgramTest, WaitsForSetupThenDeletesTheDestinationAndItsOwnCopy) {
  TempDir dir;
  // Run from a copy, as the setup program does.
  const std::string copy = dir.File("HVDelAll.exe");
  ASSERT_TRUE(CopyFileA(HelperPath("HVDelAll.exe").c_str(), copy.c_str(), FALSE));
  ASSERT_TRUE(CreateDirectoryA(dir.File("Product").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(dir.File("Product\\Install").c_str(), nullptr));
  dir.Write("Product\\Install\\monitor.exe", "m");
  // A setup program that is still running for a moment.
  std::string command = "cmd.exe /c exit 0";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION setup = {};
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &setup));
  char process[16];
  // The 16-byte buffer holds "0x", up to eight hex digits and the terminator.
  wsprintfA(process, "0x%lx", setup.dwProcessId);

  EXPECT_EQ(RunHelperProgram(copy, "/P\"" + dir.File("Product") + "\" /I" + process), 0);
  EXPECT_EQ(WaitForSingleObject(setup.hProcess, 0), WAIT_OBJECT_0);  // it waited for the setup program
  CloseHandle(setup.hThread);
  CloseHandle(setup.hProcess);
  EXPECT_FALSE(testing_support::FileExists(dir.File("Product")));
  const std::string log = NewestLog("HVDelAll");
  EXPECT_NE(log.find("Deleted " + dir.File("Product")), std::string::npos) << log;
  // Its own copy goes at the next restart.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  // PendingFileRenameOperations is a multi-string of paths that Windows handles at the next start.
  // Upper-casing both sides makes the search ignore the case of the paths.
  std::string renames(64 * 1024, '\0');
  DWORD size = static_cast<DWORD>(renames.size());
  RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(&renames[0]), &size);
  RegCloseKey(key);
  // size now holds the byte count the query returned, so only the value's bytes are upper-cased
  // and searched.
  renames.resize(size);
  CharUpperBuffA(&renames[0], size);
  std::string upperCopy = copy;
  CharUpperBuffA(&upperCopy[0], static_cast<DWORD>(upperCopy.size()));
  EXPECT_NE(renames.find(upperCopy), std::string::npos);
}

TEST(UninstallerProgramTest, RefusesAProtectedDestinationAndNeedsOne) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string tempDirectory(temp);
  // Dropping the trailing backslash names the temporary directory itself. The canary inside it
  // shows afterwards that nothing was deleted.
  tempDirectory.pop_back();  // the temporary directory itself: protected
  const std::string canary = tempDirectory + "\\uninstaller-canary.txt";
  HANDLE file = CreateFileA(canary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  TempDir dir;
  const std::string copy = dir.File("HVDelAll.exe");
  ASSERT_TRUE(CopyFileA(HelperPath("HVDelAll.exe").c_str(), copy.c_str(), FALSE));
  EXPECT_EQ(RunHelperProgram(copy, "/P\"" + tempDirectory + "\" /I0x0"), 1);
  EXPECT_TRUE(testing_support::FileExists(canary));
  EXPECT_NE(NewestLog("HVDelAll").find("Delete directory refused : " + tempDirectory + " is the temporary directory"),
            std::string::npos);
  DeleteFileA(canary.c_str());
  EXPECT_EQ(RunHelperProgram(copy, "/I0x0"), 1);  // no destination
}

TEST(OpenHelperProgramTest, OpensTheManualWithItsArgumentOrSaysWhyNot) {
  TempDir dir;
  // A "manual" that is a program, so that opening it starts no viewer here;
  // its path holds a blank.
  ASSERT_TRUE(CreateDirectoryA(dir.File("My Manuals").c_str(), nullptr));
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string manual = dir.File("My Manuals\\reader.exe");
  ASSERT_TRUE(CopyFileA((std::string(system) + "\\cmd.exe").c_str(), manual.c_str(), FALSE));
  const std::string helper = HelperPath("Hvopen.exe");
  // Everything after the manual's path (/c exit 0) is passed through as its arguments; cmd.exe
  // then exits with 0. The log line records the path together with those arguments.
  EXPECT_EQ(RunHelperProgram(helper, "/T " + manual + " /c exit 0"), 0);
  EXPECT_NE(NewestLog("Hvopen").find("Open Manual : " + manual + " /c exit 0"), std::string::npos);
  EXPECT_NE(RunHelperProgram(helper, "/T " + dir.File("absent.pdf")), 0);
  // A command line without the /T switch is expected to end with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(RunHelperProgram(helper, "no switch"), static_cast<int>(ERROR_INVALID_PARAMETER));
}

}  // namespace
