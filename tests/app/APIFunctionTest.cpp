// The run-time function table: defaults before loading, real calls after.
#include "app/APIFunction.h"

#include "support/TestSupport.h"

namespace {

// A new table has resolved nothing, so each wrapper returns its own fallback instead of calling
// the system: INVALID_HANDLE_VALUE for the INF open, all bits set for the wait, a zero count,
// FALSE, a null device set, and no call at all for the close.
TEST(APIFunctionTest, UnresolvedEntriesReturnTheirDefaults) {
  CAPIFunction api;
  EXPECT_FALSE(api.Has("SetupOpenInfFileA"));
  EXPECT_EQ(api.SetupOpenInfFileA("x.inf", nullptr, INF_STYLE_WIN4, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(api.CMP_WaitNoPendingInstallEvents(0), 0xFFFFFFFFu);
  EXPECT_EQ(api.SetupGetLineCountA(nullptr, "Version"), 0);
  EXPECT_FALSE(api.MoveFileExA("a", "b", 0));
  EXPECT_EQ(api.SetupDiGetClassDevsA(nullptr, nullptr, nullptr, 0), nullptr);
  api.SetupCloseInfFile(nullptr);  // nothing to call, nothing to crash
}

// Load must resolve graphics, file, setup, security and network entries alike. After Unload every
// name reports missing again, so the reverse move returns FALSE and the file stays where the first
// move put it.
TEST(APIFunctionTest, LoadedEntriesCallTheSystem) {
  CAPIFunction api;
  ASSERT_TRUE(api.Load());
  for (const char* name : {"GradientFill", "MoveFileExA", "GetDiskFreeSpaceExA", "SetupOpenInfFileA",
                           "SetupCloseInfFile", "AddAccessAllowedObjectAce", "WNetAddConnection2A"})
    EXPECT_TRUE(api.Has(name)) << name;
  EXPECT_FALSE(api.Has("NoSuchFunction"));

  testing_support::TempDir dir;
  const std::string from = dir.Write("from.txt", "x");
  const std::string to = dir.File("to.txt");
  EXPECT_TRUE(api.MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(testing_support::FileExists(to));

  ULARGE_INTEGER available = {};
  ULARGE_INTEGER total = {};
  ULARGE_INTEGER free = {};
  EXPECT_TRUE(api.GetDiskFreeSpaceExA("C:\\", &available, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);

  api.Unload();
  EXPECT_FALSE(api.Has("MoveFileExA"));
  EXPECT_FALSE(api.MoveFileExA(to.c_str(), from.c_str(), 0));
  EXPECT_TRUE(testing_support::FileExists(to));
}

}  // namespace
