// System libraries by full path, and the tables that stand in for their
// import libraries: a missing library or function fails like the function
// would, with a last error that says why.
#include "app/SystemLibrary.h"

#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <string>

extern "C" {
// Declared with C linkage for the macros below to define; the first is in a library that does not
// exist, and the second is a name that winspool.drv does not export.
BOOL WINAPI HalvornNoSuchLibraryFunction(DWORD value);
DWORD WINAPI HalvornNotExportedStatus(DWORD value, DWORD other);
}

// The last argument of HALVORN_SYSTEM_FUNCTION is what the function returns when it cannot be
// reached: FALSE for the first, and for the second the error code itself, which the test expects
// to equal ERROR_PROC_NOT_FOUND.
HALVORN_SYSTEM_LIBRARY(NoSuchLibrary, "halvorn-no-such-library.dll")
HALVORN_SYSTEM_FUNCTION(NoSuchLibrary, BOOL, HalvornNoSuchLibraryFunction, 4, (DWORD value), (value), FALSE)
HALVORN_SYSTEM_LIBRARY(SpoolerAgain, "winspool.drv")
HALVORN_SYSTEM_FUNCTION(SpoolerAgain, DWORD, HalvornNotExportedStatus, 8, (DWORD value, DWORD other), (value, other),
                        error)

namespace {

// The directory comes back without a trailing backslash, so the checks below append "\\name"; if
// the call fails, the zeroed buffer gives an empty string.
std::string SystemDirectory() {
  char path[MAX_PATH] = {};
  GetSystemDirectoryA(path, MAX_PATH);
  return path;
}

TEST(SystemLibraryTest, LoadsFromTheSystemDirectoryOnly) {
  HMODULE library = LoadSystemLibrary("mpr.dll");
  ASSERT_NE(library, nullptr);
  char path[MAX_PATH] = {};
  // The loaded module's own file name must be the one in the system directory, compared without
  // regard to case, so a copy found elsewhere on the search path fails the check.
  GetModuleFileNameA(library, path, MAX_PATH);
  EXPECT_EQ(
      CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path, -1, (SystemDirectory() + "\\mpr.dll").c_str(), -1),
      CSTR_EQUAL)
      << path;
  FreeLibrary(library);

  // Cleared first so that the code checked next comes from this failed load and not from an
  // earlier call.
  SetLastError(0);
  EXPECT_EQ(LoadSystemLibrary("halvorn-no-such-library.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A null name fails, and so does a name of MAX_PATH characters, which cannot fit once it is
  // joined to the directory.
  EXPECT_EQ(LoadSystemLibrary(nullptr), nullptr);
  EXPECT_EQ(LoadSystemLibrary(std::string(MAX_PATH, 'x').c_str()), nullptr);
}

TEST(SystemLibraryTest, AMissingLibraryOrFunctionFailsWithItsReason) {
  SetLastError(0);
  EXPECT_FALSE(HalvornNoSuchLibraryFunction(1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  SetLastError(0);
  EXPECT_EQ(HalvornNotExportedStatus(1, 2), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

// The program's own spooler table: the call reaches the system's spooler,
// loaded from the system directory.
TEST(SystemLibraryTest, TheSpoolerTableCallsTheSystemSpooler) {
  DWORD needed = 0;
  DWORD count = 0;
  // Its results are ignored; it makes a call through the table first, and GetModuleHandleA below
  // expects winspool.drv to be loaded by then.
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  SetLastError(0);
  HANDLE printer = nullptr;
  EXPECT_FALSE(OpenPrinterA(const_cast<char*>("Halvorn no such printer"), &printer, nullptr));
  // Any code other than ERROR_PROC_NOT_FOUND shows that the real OpenPrinterA was reached and
  // turned down the unknown printer name.
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  char path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(GetModuleHandleA("winspool.drv"), path, MAX_PATH), 0u);
  EXPECT_EQ(CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path, -1,
                           (SystemDirectory() + "\\winspool.drv").c_str(), -1),
            CSTR_EQUAL)
      << path;
}

}  // namespace
