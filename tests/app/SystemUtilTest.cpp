// System utilities against the real system under Wine: the identity table,
// directories, printers, ports, services and the setup source path.
#include "app/OsIdentity.h"
#include "app/SystemUtil.h"

#include "profile/Registry.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>

using testing_support::TempDir;

namespace {

// Sets only the fields that the identity rules read: by default an empty service pack, product
// type 0 and the extended form present; servicePack is copied with strcpy, so the text must fit
// that field.
OsVersion Version(DWORD platform, DWORD major, DWORD minor, const char* servicePack = "", BYTE productType = 0,
                  bool extended = true) {
  OsVersion version;
  version.platform = platform;
  version.major = major;
  version.minor = minor;
  version.productType = productType;
  version.extended = extended;
  std::strcpy(version.servicePack, servicePack);
  return version;
}

// Each row gives a version, whether the process runs under WOW64, and the id and family expected;
// ComputeOsIdentity takes both inputs, so the real system plays no part here.
TEST(OsIdentityTest, EveryRowOfTheTable) {
  struct Case {
    OsVersion version;
    bool wow64;
    int id;
    int family;
  };
  // Service pack letters count with spaces around them and in either case (" B", "c" and " a "
  // each raise the id by one), and a 4.x minor with no row of its own (4.3) gives id 10. For NT
  // 5.2 a workstation under WOW64 gives 14, the 5.1 id, while every other 5.2 row gives 16.
  const Case cases[] = {
      {Version(VER_PLATFORM_WIN32s, 3, 10), false, 2, 2},
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 0), false, 3, 10},
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 0, " B"), false, 4, 10},
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 0, "c"), false, 4, 10},
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 10), false, 6, 10},
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 10, " a "), false, 7, 10},
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 90), false, 9, 10},
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 3), false, 10, 10},
      {Version(VER_PLATFORM_WIN32_NT, 3, 51), false, 11, 15},
      {Version(VER_PLATFORM_WIN32_NT, 4, 0), false, 12, 15},
      {Version(VER_PLATFORM_WIN32_NT, 5, 0), false, 13, 17},
      {Version(VER_PLATFORM_WIN32_NT, 5, 1), false, 14, 17},
      {Version(VER_PLATFORM_WIN32_NT, 5, 2, "", VER_NT_SERVER), false, 16, 17},
      {Version(VER_PLATFORM_WIN32_NT, 5, 2, "", VER_NT_SERVER), true, 16, 17},
      {Version(VER_PLATFORM_WIN32_NT, 5, 2, "", VER_NT_WORKSTATION), false, 16, 17},
      {Version(VER_PLATFORM_WIN32_NT, 5, 2, "", VER_NT_WORKSTATION), true, 14, 17},
      // Without the extended form the workstation rule cannot apply.
      {Version(VER_PLATFORM_WIN32_NT, 5, 2, "", 0, false), true, 16, 17},
      {Version(VER_PLATFORM_WIN32_NT, 6, 0), false, 18, 17},
      {Version(VER_PLATFORM_WIN32_NT, 6, 3), true, 18, 17},
      {Version(VER_PLATFORM_WIN32_NT, 10, 0), true, 13, 17},
  };
  // Each message names the platform, version and service pack, so a failing row can be found among
  // the others.
  for (const Case& c : cases) {
    const OsIdentity identity = ComputeOsIdentity(c.version, c.wow64);
    EXPECT_EQ(identity.id, c.id) << c.version.platform << " " << c.version.major << "." << c.version.minor << " '"
                                 << c.version.servicePack << "'";
    EXPECT_EQ(identity.family, c.family) << c.version.major << "." << c.version.minor;
  }
}

// Reads the running system: this test expects family 17, a 64-bit system and not ME from Wine
// running the 32-bit build.
TEST(OsIdentityTest, WineReportsWindows7UnderWow64) {
  OsIdentity identity;
  ASSERT_TRUE(GetOsIdentity(identity));
  EXPECT_EQ(identity.family, 17);
  EXPECT_TRUE(Is64BitWindows());
  EXPECT_FALSE(IsWindowsME());
}

TEST(SystemUtilTest, RemoveDirectoryChainStopsAtAParentThatHoldsSomething) {
  TempDir dir;
  const std::string a = dir.File("A");
  // C and a sibling Other sit under B, so the walk up from C must stop at B.
  ASSERT_TRUE(CreateDirectoryA(a.c_str(), nullptr) && CreateDirectoryA((a + "\\B").c_str(), nullptr) &&
              CreateDirectoryA((a + "\\B\\C").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((a + "\\B\\Other").c_str(), nullptr));
  EXPECT_TRUE(RemoveDirectoryChain((a + "\\B\\C").c_str()));
  EXPECT_FALSE(testing_support::FileExists(a + "\\B\\C"));
  EXPECT_TRUE(testing_support::FileExists(a + "\\B\\Other"));
  // An empty path fails rather than walking up from nothing.
  EXPECT_FALSE(RemoveDirectoryChain(""));
}

TEST(SystemUtilTest, DeleteFileRemovesEmptiedDirectoriesUnlessKept) {
  TempDir dir;
  // Without this file the emptied test directory could be removed too, since the walk up climbs
  // through every parent left empty.
  dir.Write("stop-here", "");  // the walk up must end inside the test's own directory
  ASSERT_TRUE(CreateDirectoryA(dir.File("X").c_str(), nullptr) && CreateDirectoryA(dir.File("X\\Y").c_str(), nullptr));
  dir.Write("X\\Y\\one.txt", "1");
  dir.Write("X\\Y\\two.txt", "2");
  // Y still holds two.txt at this point, so it stays whatever the second argument says.
  EXPECT_TRUE(DeleteFileAndEmptyParents(dir.File("X\\Y\\one.txt").c_str(), true));
  EXPECT_TRUE(testing_support::FileExists(dir.File("X\\Y")));
  // Y is now empty and X holds only Y, so both go with false; the walk stops at the test
  // directory, which still holds stop-here.
  EXPECT_TRUE(DeleteFileAndEmptyParents(dir.File("X\\Y\\two.txt").c_str(), false));
  EXPECT_FALSE(testing_support::FileExists(dir.File("X")));
  EXPECT_TRUE(testing_support::FileExists(dir.Path()));
  // A file that does not exist gives false.
  EXPECT_FALSE(DeleteFileAndEmptyParents(dir.File("absent.txt").c_str(), true));
}

TEST(SystemUtilTest, FilesDrivesAndPorts) {
  TempDir dir;
  EXPECT_TRUE(FileExists(dir.Write("here.txt", "x").c_str()));
  EXPECT_FALSE(FileExists(dir.File("absent.txt").c_str()));
  EXPECT_FALSE(FileExists(""));
  // A path with a drive and backslash, and nullptr, both give class 2; text with no backslash
  // gives 0.
  EXPECT_EQ(GetDriveClass("C:\\Windows"), 2);
  EXPECT_EQ(GetDriveClass(nullptr), 2);
  EXPECT_EQ(GetDriveClass("no backslash"), 0);

  // Port names match without regard to case; LPT9: is taken to be absent in the test prefix.
  EXPECT_TRUE(PortExists("lpt1:"));
  EXPECT_TRUE(PortExists("FILE:"));
  EXPECT_FALSE(PortExists("LPT9:"));
  EXPECT_FALSE(PortExists(""));
  EXPECT_FALSE(IsPrinterDriverInstalled("No Such Driver 123", false));
  EXPECT_FALSE(IsPrinterDriverInstalled("No Such Driver 123", true));
  EXPECT_TRUE(IsAdministrator());  // Wine's user counts as administrator
}

TEST(SystemUtilTest, QueryTheSpoolerService) {
  DWORD state = 0;
  // On success the state is written through the pointer, so a nonzero value shows that it was
  // filled in.
  EXPECT_EQ(QueryServiceByName("Spooler", &state), ERROR_SUCCESS);
  EXPECT_NE(state, 0u);
  // Without a place for the state, the query is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(QueryServiceByName("Spooler", nullptr), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Wine's spooler may be slow to start in a fresh prefix; whatever the
  // outcome, success and the running state go together.
  state = 0;
  const DWORD started = StartServiceByName("Spooler", &state);
  if (started == ERROR_SUCCESS) {
    EXPECT_EQ(state, static_cast<DWORD>(SERVICE_RUNNING));
  } else {
    EXPECT_NE(state, static_cast<DWORD>(SERVICE_RUNNING)) << started;
  }
  // An unknown service name gives an error code rather than ERROR_SUCCESS.
  EXPECT_NE(QueryServiceByName("NoSuchServiceHere", &state), ERROR_SUCCESS);
}

TEST(SystemUtilTest, SetupSourcePathIsKeptAndRestored) {
  const char* key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup";
  HKEY setup = nullptr;
  // KEY_WOW64_64KEY opens the 64-bit view, the same key the functions under test are expected to
  // write, and not the 32-bit redirected copy.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &setup,
                            nullptr),
            ERROR_SUCCESS);
  const char original[] = "D:\\I386";
  // A known old value is seeded so that its saved copy can be checked afterwards.
  RegSetValueExA(setup, "SourcePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(original), sizeof original);

  // The path is stored uppercased, with this 32-bit program's System32 turned into the name the
  // 64-bit system uses for it, and the old value is kept under SourcePath_ORG.
  ASSERT_EQ(SetSetupSourcePath("C:\\windows\\system32\\drivers\\"), ERROR_SUCCESS);
  char value[MAX_PATH] = {};
  DWORD size = sizeof value;
  ASSERT_EQ(RegQueryValueExA(setup, "SourcePath", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(value, "C:\\WINDOWS\\SYSWOW64\\DRIVERS\\");  // the 64-bit system's view of our System32
  size = sizeof value;
  ASSERT_EQ(RegQueryValueExA(setup, "SourcePath_ORG", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(value, original);

  // Restoring puts the saved value back into SourcePath and deletes SourcePath_ORG.
  ASSERT_EQ(RestoreSetupSourcePath(), ERROR_SUCCESS);
  size = sizeof value;
  ASSERT_EQ(RegQueryValueExA(setup, "SourcePath", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(value, original);
  // With no buffer and no size, the query only asks whether the value still exists.
  EXPECT_NE(RegQueryValueExA(setup, "SourcePath_ORG", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(setup);
}

}  // namespace

namespace {

// Inside a known folder, the walk up from a removed chain deletes emptied folders (Album) but
// stops at the known folder even though it is left empty.
TEST(SystemUtilTest, EmptiedFoldersGoButAnEmptyKnownFolderStays) {
  char music[MAX_PATH] = {};
  HMODULE shell = LoadLibraryA("shell32.dll");
  using FolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
  const auto folderPath =
      reinterpret_cast<FolderPath>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathA")));
  ASSERT_NE(folderPath, nullptr);
  // The music folder's path must be found, or nothing below can run.
  ASSERT_TRUE(SUCCEEDED(folderPath(nullptr, 0x000d | 0x4000, nullptr, 0, music)));  // CSIDL_MYMUSIC
  FreeLibrary(shell);
  char desktop[MAX_PATH] = {};
  shell = LoadLibraryA("shell32.dll");
  folderPath(nullptr, 0x0010 | 0x4000, nullptr, 0, desktop);
  FreeLibrary(shell);
  // Only in the test run's own sealed prefix, where Music is an empty folder of the prefix.
  if (!testing_support::FileExists(std::string(desktop) + "\\halvorn-sealed-prefix.txt"))
    GTEST_SKIP() << "not in a sealed test prefix";
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((std::string(music) + "\\*.*").c_str(), &entry);
  // The count includes "." and "..", so a count above 2 means that Music already holds something.
  int entries = 0;
  if (search != INVALID_HANDLE_VALUE) {
    do ++entries;
    while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  if (entries > 2) GTEST_SKIP() << music << " is not empty here";
  const std::string album = std::string(music) + "\\Album";
  ASSERT_TRUE(CreateDirectoryA(album.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((album + "\\Track").c_str(), nullptr));
  EXPECT_TRUE(RemoveDirectoryChain((album + "\\Track").c_str()));
  EXPECT_FALSE(testing_support::FileExists(album));
  EXPECT_TRUE(testing_support::FileExists(music));  // empty, and still there
}

}  // namespace
