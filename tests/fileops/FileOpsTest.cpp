// The directory chain and the install history against real directories and
// the real registry (each test under its own history key).
#include "fileops/FileEngine.h"
#include "fileops/InstallHistory.h"

#include "profile/Registry.h"
#include "support/TestSupport.h"

#include <string>

using testing_support::TempDir;
using testing_support::TestKey;

namespace {

std::string Entry(const std::string& key, const char* name) {
  char text[CRegistry::kMaxString] = {};
  return CRegistry::GetValue(key.c_str(), name, text, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS ? text : "<none>";
}

DWORD Count(const std::string& key, const char* name) {
  DWORD count = 0;
  return CRegistry::GetValue(key.c_str(), name, &count, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS ? count : 999;
}

TEST(FileEngineTest, DirectoryChainRecordsWhatItCreates) {
  TempDir dir;
  TestKey history(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(CreateDirectoryA(dir.File("Have").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Have\\New\\Newer").c_str(), history.Path().c_str()));
  EXPECT_TRUE(testing_support::FileExists(dir.File("Have\\New\\Newer")));
  EXPECT_EQ(Count(history.Path(), "NumOfDirs"), 2u);
  EXPECT_EQ(Entry(history.Path(), "Dir0"), dir.File("Have\\New\\"));
  EXPECT_EQ(Entry(history.Path(), "Dir1"), dir.File("Have\\New\\Newer\\"));

  // Nothing new: nothing recorded.
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Have\\New\\").c_str(), history.Path().c_str()));
  EXPECT_EQ(Count(history.Path(), "NumOfDirs"), 2u);

  dir.Write("file", "x");
  EXPECT_FALSE(CreateDirectoryChain(dir.File("file\\below").c_str()));
  EXPECT_FALSE(CreateDirectoryChain(""));
}

TEST(InstallHistoryTest, RecordAppendsNumberedEntries) {
  TestKey history(HKEY_LOCAL_MACHINE);
  const std::string key = history.Path();
  for (const char* file : {"C:\\a.txt", "C:\\b.txt", "C:\\windows\\system32\\x.dll"})
    ASSERT_TRUE(RecordHistory(file, HISTORY_FILE, key.c_str()));
  EXPECT_EQ(Count(key, "NumOfFiles"), 3u);
  // Under 64-bit Windows file paths are kept as the 64-bit system sees them.
  EXPECT_EQ(Entry(key, "File0"), "C:\\A.TXT");
  EXPECT_EQ(Entry(key, "File2"), "C:\\WINDOWS\\SYSWOW64\\X.DLL");

  ASSERT_TRUE(RecordHistory("HKEY_CURRENT_USER\\Software\\A\\Name", HISTORY_VALUE, key.c_str()));
  EXPECT_EQ(Entry(key, "Value0"), "HKEY_CURRENT_USER\\Software\\A\\Name");
  EXPECT_FALSE(RecordHistory("x", 6, key.c_str()));
  EXPECT_FALSE(RecordHistory("x", -1, key.c_str()));
}

TEST(InstallHistoryTest, MoveAppendsToTheTargetAndRemovesTheSource) {
  TestKey keys(HKEY_LOCAL_MACHINE);
  const std::string source = keys.Path("Installing\\InstHistory");
  const std::string target = keys.Path("Installed\\InstHistory");
  ASSERT_TRUE(RecordHistory("C:\\OLD.TXT", HISTORY_FILE, target.c_str()));
  ASSERT_TRUE(RecordHistory("C:\\ONE.TXT", HISTORY_FILE, source.c_str()));
  ASSERT_TRUE(RecordHistory("C:\\TWO.TXT", HISTORY_FILE, source.c_str()));
  ASSERT_TRUE(RecordHistory("C:\\Dest\\", HISTORY_DEST_DIR, source.c_str()));

  ASSERT_TRUE(MoveHistory(source.c_str(), target.c_str()));
  EXPECT_EQ(Count(target, "NumOfFiles"), 3u);
  EXPECT_EQ(Entry(target, "File1"), "C:\\ONE.TXT");
  EXPECT_EQ(Entry(target, "File2"), "C:\\TWO.TXT");
  EXPECT_EQ(Entry(target, "DestDir0"), "C:\\Dest\\");
  EXPECT_FALSE(keys.Exists("Installing"));
}

}  // namespace
