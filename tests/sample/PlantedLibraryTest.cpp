// A copy of the sample medium in a downloads folder, with a library planted
// beside setup.exe and beside the family's libraries in data\ under the name
// of every system library that the program and its helpers once imported
// statically or load at run time. Wine is told to prefer such native
// libraries over its own; each one leaves a mark when it is loaded. A silent
// install and a windowed start must work and leave no mark.
#include "profile/Registry.h"
#include "support/TestSupport.h"

#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <string>

using testing_support::BuildTreeFile;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

using testing_support::CopyBuiltPrograms;
using testing_support::CopyTree;
using testing_support::Replaced;

const std::string kSample = HALVORN_SAMPLE_DIR;
const char kPrinter[] = "Halvorn LaserLine 420";
const char kProductKey[] = "Software\\Halvorn";

// Not known DLLs on every supported Windows, which the program imported
// statically or loads at run time: it may take them only from the system
// directory. Not version.dll, shlwapi.dll or uxtheme.dll, which the program
// never asks for: Wine's own user32, shell32 and comctl32 import them and,
// told to prefer native libraries, Wine looks for them beside the program
// before the program runs at all (on Windows the imports of a known DLL
// come from the system directory).
const char* const kPlantedNames[] = {"winspool.drv", "setupapi.dll", "cfgmgr32.dll", "mpr.dll",      "netapi32.dll",
                                     "ws2_32.dll",   "iphlpapi.dll", "msimg32.dll",  "riched20.dll", "printui.dll"};
// Wine's names for them, which this test's WINEDLLOVERRIDES must make
// native first (CTest sets it; the programs the test starts inherit it).
const char* const kWineNames[] = {"winspool.drv", "setupapi", "cfgmgr32", "mpr",      "netapi32",
                                  "ws2_32",       "iphlpapi", "msimg32",  "riched20", "printui"};

// The names of the mark files in a folder, one per line.
std::string Marks(const std::string& folder) {
  std::string names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*.mark").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names += std::string(found.cFileName) + ": " + ReadFileBytes(folder + "\\" + found.cFileName) + "\n";
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// Whether a process shows a visible, enabled button with that text.
bool ShowsButton(DWORD processId, const char* text) {
  struct Search {
    DWORD processId;
    const char* text;
    bool found;
  } search{processId, text, false};
  EnumWindows(
      [](HWND window, LPARAM context) WINAPI -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->processId || !IsWindowVisible(window)) return TRUE;
        EnumChildWindows(
            window,
            [](HWND child, LPARAM inner) WINAPI -> BOOL {
              auto* t = reinterpret_cast<Search*>(inner);
              char caption[256] = {};
              GetWindowTextA(child, caption, sizeof caption);
              if (lstrcmpA(caption, t->text) == 0 && IsWindowVisible(child) && IsWindowEnabled(child)) t->found = true;
              return !t->found;
            },
            context);
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class PlantedLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char overrides[4096] = {};
    GetEnvironmentVariableA("WINEDLLOVERRIDES", overrides, sizeof overrides);
    for (const char* name : kWineNames)
      ASSERT_NE(std::string(overrides).find(name), std::string::npos) << "WINEDLLOVERRIDES=" << overrides;
    RemoveProduct();
    medium.Write("setup.dat", Replaced(ReadFileBytes(kSample + "\\setup.dat"),
                                       "DESTINATION_DIR = $PROGRAM_FILES_DIR$\\Halvorn\\LaserLine 420",
                                       "DESTINATION_DIR = " + medium.File("Program Files\\LaserLine 420")));
    CopyTree(kSample + "\\data", medium.File("data"));
    ASSERT_TRUE(CopyBuiltPrograms(medium.Path()));
    const std::string planted = BuildTreeFile("tests\\bin\\planted_library.dll");
    for (const char* name : kPlantedNames) {
      for (const char* folder : {"", "data\\", "data\\Monitor\\"})
        ASSERT_TRUE(CopyFileA(planted.c_str(), medium.File(std::string(folder) + name).c_str(), FALSE)) << name;
    }
  }
  void TearDown() override { RemoveProduct(); }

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
    CRegistry::DeleteKey("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Halvorn LaserLine 420", false,
                         HKEY_LOCAL_MACHINE);
  }

  // Starts setup.exe (or another program) on the medium with Wine
  // preferring the planted libraries and the marks going to the marks
  // folder; its process.
  HANDLE Start(const std::string& arguments) { return Start(medium.File("setup.exe"), arguments); }
  HANDLE Start(const std::string& program, const std::string& arguments) {
    std::string environment;
    for (const char* variable = GetEnvironmentStringsA(); *variable != '\0'; variable += lstrlenA(variable) + 1)
      environment.append(variable).push_back('\0');
    environment.append("HALVORN_PLANT_MARKS=" + marks.Path()).push_back('\0');
    environment.push_back('\0');
    return testing_support::StartProgram(program, arguments, medium.Path(), &environment[0]);
  }
  static DWORD Finish(HANDLE process, DWORD milliseconds = 180000) {
    return testing_support::FinishProgram(process, milliseconds);
  }

  TempDir medium;
  TempDir marks;
};

// A program that imports a planted name statically does load the planted
// library, under the same overrides: a run without marks means that nothing
// loaded one.
TEST_F(PlantedLibraryTest, AStaticImportOfAPlantedNameLeavesAMark) {
  ASSERT_TRUE(
      CopyFileA(BuildTreeFile("tests\\bin\\planted_probe.exe").c_str(), medium.File("probe.exe").c_str(), FALSE));
  HANDLE process = Start(medium.File("probe.exe"), "");
  ASSERT_NE(process, nullptr);
  EXPECT_NE(Finish(process), 0u);  // the planted library refuses to load
  EXPECT_TRUE(FileExists(marks.File("mpr.dll.mark"))) << Marks(marks.Path());
}

TEST_F(PlantedLibraryTest, ASilentInstallAndUninstallLoadNoPlantedLibrary) {
  HANDLE process = Start("/S /P FILE:");
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(Finish(process), 0u);
  EXPECT_TRUE(FileExists(medium.File("Program Files\\LaserLine 420\\Readme.txt")));
  process = Start("/U /S");
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(Finish(process), 0u);
  EXPECT_EQ(Marks(marks.Path()), "");
}

TEST_F(PlantedLibraryTest, TheWizardStartsUpToItsFirstPageWithoutAPlantedLibrary) {
  HANDLE process = Start("");
  ASSERT_NE(process, nullptr);
  const DWORD processId = GetProcessId(process);
  bool shown = false;
  for (int tick = 0; tick < 600 && !shown && WaitForSingleObject(process, 0) != WAIT_OBJECT_0; ++tick) {
    shown = ShowsButton(processId, "&Next >");
    if (!shown) Sleep(100);
  }
  EXPECT_TRUE(shown);
  Finish(process, 0);
  EXPECT_EQ(Marks(marks.Path()), "");
}

}  // namespace
