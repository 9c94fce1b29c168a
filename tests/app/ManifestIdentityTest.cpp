// The operating-system identity under the program's manifest. Windows 8.1
// and later report the newest version that the manifest declares support
// for (at least 6.2); a declared version the identity table does not map to
// 6.x would change the identity the program sees. The test programs carry
// the same manifest as setup.exe.
#include "app/OsIdentity.h"

#include "support/TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

const char kWindows81[] = "{1f676c76-80e1-4239-95bb-83d0f6d0da78}";
const char kWindows10[] = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}";

// The manifest of this program, from its resources.
std::string EmbeddedManifest() {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
  if (found == nullptr) return std::string();
  HGLOBAL loaded = LoadResource(nullptr, found);
  const char* bytes = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  return bytes != nullptr ? std::string(bytes, SizeofResource(nullptr, found)) : std::string();
}

// The supportedOS ids of a manifest.
std::vector<std::string> SupportedOs(const std::string& manifest) {
  std::vector<std::string> ids;
  const std::string tag = "<supportedOS Id=\"";
  for (size_t at = manifest.find(tag); at != std::string::npos; at = manifest.find(tag, at + 1)) {
    const size_t start = at + tag.size();
    const size_t end = manifest.find('"', start);
    if (end != std::string::npos) ids.push_back(manifest.substr(start, end - start));
  }
  return ids;
}

bool Declares(const std::vector<std::string>& ids, const char* id) {
  for (const std::string& declared : ids)
    if (lstrcmpiA(declared.c_str(), id) == 0) return true;
  return false;
}

// What GetVersionEx reports on a system of that version under a manifest
// that declares ids.
OsVersion Reported(DWORD major, DWORD minor, const std::vector<std::string>& ids) {
  OsVersion version;
  version.platform = VER_PLATFORM_WIN32_NT;
  version.extended = true;
  version.productType = VER_NT_WORKSTATION;
  version.major = major;
  version.minor = minor;
  const DWORD packed = (major << 8) | minor;
  if (packed <= 0x0602) return version;
  if (packed >= 0x0A00 && Declares(ids, kWindows10)) return version;
  version.major = 6;
  version.minor = Declares(ids, kWindows81) ? 3 : 2;
  return version;
}

const struct {
  const char* name;
  DWORD major;
  DWORD minor;
} kSystems[] = {{"Vista", 6, 0}, {"7", 6, 1}, {"8", 6, 2}, {"8.1", 6, 3}, {"10", 10, 0}, {"11", 10, 0}};

TEST(ManifestIdentityTest, TheManifestLeavesTheIdentityOfEveryWindowsAsWithoutEntries) {
  const std::string manifest = EmbeddedManifest();
  ASSERT_FALSE(manifest.empty());
  const std::vector<std::string> ids = SupportedOs(manifest);
  EXPECT_FALSE(ids.empty()) << manifest;
  for (const auto& system : kSystems) {
    for (bool wow64 : {false, true}) {
      const OsIdentity declared = ComputeOsIdentity(Reported(system.major, system.minor, ids), wow64);
      const OsIdentity plain = ComputeOsIdentity(Reported(system.major, system.minor, {}), wow64);
      EXPECT_EQ(declared.id, plain.id) << "Windows " << system.name;
      EXPECT_EQ(declared.id, 18) << "Windows " << system.name;
      EXPECT_EQ(declared.family, 17);
    }
  }
  // What the manifest must go on asking for.
  EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
}

// The rule above does tell a bad entry: declaring Windows 10 turns Windows
// 10 into the identity of Windows 2000.
TEST(ManifestIdentityTest, AWindows10EntryWouldChangeTheIdentity) {
  EXPECT_EQ(ComputeOsIdentity(Reported(10, 0, {kWindows10}), false).id, 13);
  EXPECT_EQ(ComputeOsIdentity(Reported(10, 0, {kWindows81}), false).id, 18);
}

// Run as a copy of this program by the test below, before any test: writes
// what GetVersionEx reports and the identity to the file that
// HALVORN_IDENTITY_FILE names, and ends the process.
[[maybe_unused]] const bool kProbed = [] {
  char file[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("HALVORN_IDENTITY_FILE", file, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  OsVersion version;
  OsIdentity identity;
  char text[64] = "unreadable";
  if (ReadOsVersion(version) && GetOsIdentity(identity))
    std::snprintf(text, sizeof text, "%lu.%lu %d %d", version.major, version.minor, identity.id, identity.family);
  if (FILE* out = std::fopen(file, "wb")) {
    std::fputs(text, out);
    std::fclose(out);
  }
  ExitProcess(0);
}();

// Wine told to be Windows 10 for a copy of this program: under the manifest
// the program sees 6.3 and the identity of 6.x.
TEST(ManifestIdentityTest, WineReportingWindows10GivesTheIdentityOf6x) {
  TempDir dir;
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string probe = dir.File("identity_probe.exe");
  ASSERT_TRUE(CopyFileA(self, probe.c_str(), FALSE));
  const std::string appKey = "Software\\Wine\\AppDefaults\\identity_probe.exe";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, appKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win10"), 6);
  RegCloseKey(key);

  const std::string result = dir.File("identity.txt");
  SetEnvironmentVariableA("HALVORN_IDENTITY_FILE", result.c_str());
  std::string line = "\"" + probe + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const bool started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, dir.Path().c_str(),
                                      &startup, &process) != FALSE;
  SetEnvironmentVariableA("HALVORN_IDENTITY_FILE", nullptr);
  if (started) {
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  RegDeleteKeyA(HKEY_CURRENT_USER, appKey.c_str());
  ASSERT_TRUE(started);
  EXPECT_EQ(ReadFileBytes(result), "6.3 18 17");
}

}  // namespace
