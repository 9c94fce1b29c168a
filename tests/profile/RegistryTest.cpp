// CRegistry against the real registry under Wine, each test under its own key.
#include "profile/Registry.h"

#include "support/TestSupport.h"

#include <aclapi.h>

#include <cstring>
#include <string>

using testing_support::DeleteTree;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::TestKey;

namespace {

// Brings SetDaclPermission into public scope so the permission test can call it through
// TestRegistry. The class adds no state or behaviour of its own.
class TestRegistry : public CRegistry {
 public:
  using CRegistry::SetDaclPermission;
};

// Writes a value of any registry type straight through the Win32 API, bypassing CRegistry. Tests
// use it to place REG_BINARY and REG_EXPAND_SZ values, which they then expect CRegistry to skip.
// It returns the Win32 error as a DWORD so callers compare it like CRegistry results.
DWORD WriteRaw(HKEY root, const std::string& path, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  // RegCreateKeyExA opens the key if it exists and otherwise creates it with any missing parents.
  // KEY_WRITE is all RegSetValueExA needs. On failure there is no handle, so it returns before
  // RegCloseKey.
  LONG result = RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  result = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return static_cast<DWORD>(result);
}

// Reports true only when both the key opens and the value query succeeds. Null type, data and size
// pointers ask only whether the value is there. Any failure, an absent key included, reads as
// false.
bool ValueExists(HKEY root, const std::string& path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool found = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

// Writes a string and two DWORDs through the SetValue overloads, then reads the string and one
// number back through the matching GetValue overloads.
TEST(RegistryTest, StringAndDwordRoundTrip) {
  TestKey key;
  const std::string path = key.Path("Deep\\Er");  // missing parents are created
  ASSERT_EQ(CRegistry::SetValue(path.c_str(), "Dest_Dir", "C:\\Program Files\\Halvorn", key.Root()), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(path.c_str(), "Setup_Type", 3, key.Root()), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(path.c_str(), "Zero", 0, key.Root()), ERROR_SUCCESS);

  char text[CRegistry::kMaxString];
  // GetValue is called without a size here, so the caller's buffer must hold kMaxString bytes.
  ASSERT_EQ(CRegistry::GetValue(path.c_str(), "Dest_Dir", text, key.Root()), ERROR_SUCCESS);
  EXPECT_STREQ(text, "C:\\Program Files\\Halvorn");
  DWORD number = 0;
  ASSERT_EQ(CRegistry::GetValue(path.c_str(), "Setup_Type", &number, key.Root()), ERROR_SUCCESS);
  EXPECT_EQ(number, 3u);
}

// "0123456789012345678" is 19 characters, so it needs 20 bytes with its NUL. A 10-byte limit is
// refused and a 20-byte limit fits exactly.
TEST(RegistryTest, GetValueRefusals) {
  TestKey key;
  const std::string path = key.Path();
  ASSERT_EQ(CRegistry::SetValue(path.c_str(), "Twenty", "0123456789012345678", key.Root()), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(path.c_str(), "Number", 7u, key.Root()), ERROR_SUCCESS);

  char text[32];
  // Filling with '#' makes any byte written by a refused call visible. text[0] staying '#' shows
  // nothing was copied on ERROR_INSUFFICIENT_BUFFER.
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(CRegistry::GetValue(path.c_str(), "Twenty", text, key.Root(), 10),
            static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(text[0], '#');
  EXPECT_EQ(CRegistry::GetValue(path.c_str(), "Twenty", text, key.Root(), 20), ERROR_SUCCESS);
  EXPECT_STREQ(text, "0123456789012345678");

  // A type mismatch in either direction, a DWORD value read as text or a string read as a number,
  // is refused with ERROR_INVALID_PARAMETER rather than converted.
  EXPECT_EQ(CRegistry::GetValue(path.c_str(), "Number", text, key.Root()), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD number = 0;
  EXPECT_EQ(CRegistry::GetValue(path.c_str(), "Twenty", &number, key.Root()),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CRegistry::GetValue(path.c_str(), "Absent", &number, key.Root()), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  struct Case {
    const char* path;
    const char* name;
  };
  // A null or empty path or value name is refused with ERROR_INVALID_PARAMETER by GetValue and
  // both SetValue overloads. "Software" is a real key, so that refusal comes from the name check,
  // not from a missing key.
  for (const Case& c : {Case{nullptr, "v"}, Case{"", "v"}, Case{"Software", nullptr}, Case{"Software", ""}}) {
    EXPECT_EQ(CRegistry::GetValue(c.path, c.name, text, key.Root()), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CRegistry::SetValue(c.path, c.name, "x", key.Root()), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CRegistry::SetValue(c.path, c.name, 1u, key.Root()), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // The cast selects the string overload, so this checks that null string data is refused rather
  // than treated as a number.
  EXPECT_EQ(CRegistry::SetValue(path.c_str(), "v", static_cast<const char*>(nullptr), key.Root()),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Writes through CRegistry under HKEY_LOCAL_MACHINE, then checks that the value landed in the
// 32-bit registry view.
TEST(RegistryTest, LocalMachineIsThe32BitView) {
  TestKey key(HKEY_LOCAL_MACHINE);
  ASSERT_EQ(CRegistry::SetValue(key.Path().c_str(), "LangCode", "1033", HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  BOOL wow64 = FALSE;
  using IsWow64 = BOOL(WINAPI*)(HANDLE, PBOOL);
  // IsWow64Process is looked up at run time, so the test still runs where kernel32 lacks that
  // export. The cast through void* turns the FARPROC into the typed function pointer.
  auto isWow64 = reinterpret_cast<IsWow64>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
  // Redirection only exists for a 32-bit process on a 64-bit system. In every other case there is
  // no Wow6432Node to inspect, so the test is skipped.
  if (isWow64 == nullptr || !isWow64(GetCurrentProcess(), &wow64) || !wow64) GTEST_SKIP() << "not under WOW64";

  // The 64-bit view shows the value under Wow6432Node.
  const std::string native = "Software\\Wow6432Node" + key.Path().substr(std::strlen("Software"));
  HKEY opened = nullptr;
  // KEY_WOW64_64KEY bypasses redirection, so the Wow6432Node path is opened as it really is. For
  // example, "Software\\T1" becomes "Software\\Wow6432Node\\T1", where the 32-bit write should
  // appear.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, native.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened), ERROR_SUCCESS);
  // The buffer is zero-filled so the STREQ has a terminator even if the stored data lacked one. 16
  // bytes easily holds "1033" plus its NUL.
  char text[16] = {};
  DWORD size = sizeof text;
  EXPECT_EQ(RegQueryValueExA(opened, "LangCode", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(text, "1033");
  RegCloseKey(opened);
}

// TestKey is not used here because the first-level key must sit directly under the root. The
// process id in its name keeps parallel runs apart, and DeleteTree clears leftovers from an
// earlier run.
TEST(RegistryTest, DeleteKeyRemovesEmptiedParentsButNeverTheFirstLevelKey) {
  // A first-level key of the test's own, directly under the root.
  const std::string top = "HalvornTop" + std::to_string(GetCurrentProcessId());
  DeleteTree(HKEY_CURRENT_USER, top);
  ASSERT_EQ(CRegistry::SetValue((top + "\\A\\B\\C\\D").c_str(), "v", "1", HKEY_CURRENT_USER), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue((top + "\\A\\B\\C").c_str(), "v", "1", HKEY_CURRENT_USER), ERROR_SUCCESS);

  // With false for the second argument, C goes together with its subkey D. The walk then removes
  // the parents that became empty, B and then A, but stops below the first-level key.
  EXPECT_EQ(CRegistry::DeleteKey((top + "\\A\\B\\C").c_str(), false, HKEY_CURRENT_USER), ERROR_SUCCESS);
  HKEY key = nullptr;
  // A failing to open proves that both emptied parents were removed.
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, (top + "\\A").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // The first-level key still opens even though it is now empty.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, top.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // The first-level key is removed by hand because no TestKey cleans it up.
  DeleteTree(HKEY_CURRENT_USER, top);
}

// A holds the value "keep", so the upward walk removes the emptied B but stops at A. Sibling
// shares a parent with A and is not touched.
TEST(RegistryTest, DeleteKeyStopsAtParentThatHoldsSomething) {
  TestKey key;
  ASSERT_EQ(CRegistry::SetValue(key.Path("A").c_str(), "keep", "1", key.Root()), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(key.Path("A\\B\\C").c_str(), "v", "1", key.Root()), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(key.Path("Sibling").c_str(), "v", "1", key.Root()), ERROR_SUCCESS);

  EXPECT_EQ(CRegistry::DeleteKey(key.Path("A\\B\\C").c_str(), false, key.Root()), ERROR_SUCCESS);
  EXPECT_FALSE(key.Exists("A\\B"));
  EXPECT_TRUE(key.Exists("A"));
  EXPECT_TRUE(ValueExists(key.Root(), key.Path("A"), "keep"));
  EXPECT_TRUE(key.Exists("Sibling"));

  // A key that does not exist gives ERROR_FILE_NOT_FOUND, and an empty path gives
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(CRegistry::DeleteKey(key.Path("Missing").c_str(), false, key.Root()),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CRegistry::DeleteKey("", false, key.Root()), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// With true for the second argument, a key that still has subkeys is not deleted, though the exact
// error is not pinned. A leaf is deleted, and its now-empty parent P is left in place.
TEST(RegistryTest, DeleteThisKeyOnlyLeavesKeyWithSubkeys) {
  TestKey key;
  ASSERT_EQ(CRegistry::SetValue(key.Path("P\\Child").c_str(), "v", "1", key.Root()), ERROR_SUCCESS);
  EXPECT_NE(CRegistry::DeleteKey(key.Path("P").c_str(), true, key.Root()), ERROR_SUCCESS);
  EXPECT_TRUE(key.Exists("P\\Child"));
  EXPECT_EQ(CRegistry::DeleteKey(key.Path("P\\Child").c_str(), true, key.Root()), ERROR_SUCCESS);
  EXPECT_FALSE(key.Exists("P\\Child"));
  EXPECT_TRUE(key.Exists("P"));  // this key only: no parent walk
}

TEST(RegistryTest, DeleteValue) {
  TestKey key;
  ASSERT_EQ(CRegistry::SetValue(key.Path().c_str(), "gone", "1", key.Root()), ERROR_SUCCESS);
  EXPECT_EQ(CRegistry::DeleteValue(key.Path().c_str(), "gone", key.Root()), ERROR_SUCCESS);
  EXPECT_FALSE(ValueExists(key.Root(), key.Path(), "gone"));
  // Deleting the same value a second time reports ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(CRegistry::DeleteValue(key.Path().c_str(), "gone", key.Root()), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// After SetDaclPermission, the key's DACL must hold exactly one ACE. That ACE must grant the world
// SID KEY_ALL_ACCESS and be inherited by subkeys.
TEST(RegistryTest, PermissionRepairGrantsEveryoneFullAccess) {
  TestKey key;
  ASSERT_EQ(CRegistry::SetValue(key.Path("Locked").c_str(), "v", "1", key.Root()), ERROR_SUCCESS);
  ASSERT_EQ(TestRegistry::SetDaclPermission(key.Path("Locked").c_str(), key.Root()), ERROR_SUCCESS);

  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(key.Root(), key.Path("Locked").c_str(), 0, READ_CONTROL, &opened), ERROR_SUCCESS);
  DWORD size = 0;
  // The first call passes no buffer, so it only reports the descriptor's size in size. The second
  // call fills a buffer of that size.
  RegGetKeySecurity(opened, DACL_SECURITY_INFORMATION, nullptr, &size);
  // The std::string serves only as a byte buffer of the reported size for the self-relative
  // descriptor.
  std::string memory(size, '\0');
  auto* descriptor = reinterpret_cast<PSECURITY_DESCRIPTOR>(memory.data());
  ASSERT_EQ(RegGetKeySecurity(opened, DACL_SECURITY_INFORMATION, descriptor, &size), ERROR_SUCCESS);
  RegCloseKey(opened);

  BOOL present = FALSE;
  BOOL defaulted = TRUE;
  PACL acl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
  ASSERT_TRUE(present);
  ASSERT_NE(acl, nullptr);
  ASSERT_EQ(acl->AceCount, 1);
  ACE_HEADER* ace = nullptr;
  ASSERT_TRUE(GetAce(acl, 0, reinterpret_cast<void**>(&ace)));
  // An object ACE without object types (or the plain ACE that grants the
  // same where the system lacks the object form): mask, flags, world SID.
  ASSERT_TRUE(ace->AceType == ACCESS_ALLOWED_OBJECT_ACE_TYPE || ace->AceType == ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_EQ(ace->AceFlags & CONTAINER_INHERIT_ACE, CONTAINER_INHERIT_ACE);
  DWORD mask = 0;
  PSID sid = nullptr;
  // The object form carries no object-type GUIDs when Flags is 0, so its SID starts where the
  // ObjectType field lies. The plain form keeps the SID at SidStart.
  if (ace->AceType == ACCESS_ALLOWED_OBJECT_ACE_TYPE) {
    auto* objectAce = reinterpret_cast<ACCESS_ALLOWED_OBJECT_ACE*>(ace);
    EXPECT_EQ(objectAce->Flags, 0u);
    mask = objectAce->Mask;
    sid = reinterpret_cast<PSID>(&objectAce->ObjectType);
  } else {
    auto* plainAce = reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace);
    mask = plainAce->Mask;
    sid = reinterpret_cast<PSID>(&plainAce->SidStart);
  }
  EXPECT_EQ(mask, static_cast<DWORD>(KEY_ALL_ACCESS));
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  // Builds the world SID, which has one subauthority, SECURITY_WORLD_RID. EqualSid compares the
  // ACE's SID against it, and FreeSid releases it.
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  EXPECT_TRUE(EqualSid(sid, everyone));
  FreeSid(everyone);

  // Setting permissions on a key that does not exist must fail.
  EXPECT_NE(TestRegistry::SetDaclPermission(key.Path("Missing").c_str(), key.Root()), ERROR_SUCCESS);
}

// CopyKey carries over only string (REG_SZ) and DWORD values. The binary and REG_EXPAND_SZ values
// are dropped. With true for the recursion flag the whole subtree is copied; with false, only the
// key's own values.
TEST(RegistryTest, CopyKeyCopiesStringsAndDwordsWithSubkeys) {
  TestKey key;
  const BYTE blob[] = {1, 2, 3};
  ASSERT_EQ(CRegistry::SetValue(key.Path("From").c_str(), "Name", "value", key.Root()), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(key.Path("From").c_str(), "Count", 5u, key.Root()), ERROR_SUCCESS);
  ASSERT_EQ(WriteRaw(key.Root(), key.Path("From"), "Blob", REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  // sizeof includes the NUL, so the raw value is stored terminated.
  const char expandable[] = "%SystemRoot%";
  ASSERT_EQ(WriteRaw(key.Root(), key.Path("From"), "Expand", REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expandable),
                     sizeof expandable),
            ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(key.Path("From\\Sub\\Leaf").c_str(), "Deep", "yes", key.Root()), ERROR_SUCCESS);

  ASSERT_EQ(CRegistry::CopyKey(key.Path("From").c_str(), key.Path("To").c_str(), true, key.Root(), key.Root()),
            ERROR_SUCCESS);
  char text[64];
  DWORD number = 0;
  EXPECT_EQ(CRegistry::GetValue(key.Path("To").c_str(), "Name", text, key.Root()), ERROR_SUCCESS);
  EXPECT_STREQ(text, "value");
  EXPECT_EQ(CRegistry::GetValue(key.Path("To").c_str(), "Count", &number, key.Root()), ERROR_SUCCESS);
  EXPECT_EQ(number, 5u);
  EXPECT_FALSE(ValueExists(key.Root(), key.Path("To"), "Blob"));
  EXPECT_FALSE(ValueExists(key.Root(), key.Path("To"), "Expand"));  // strings and numbers only
  EXPECT_EQ(CRegistry::GetValue(key.Path("To\\Sub\\Leaf").c_str(), "Deep", text, key.Root()), ERROR_SUCCESS);
  EXPECT_STREQ(text, "yes");

  ASSERT_EQ(CRegistry::CopyKey(key.Path("From").c_str(), key.Path("Flat").c_str(), false, key.Root(), key.Root()),
            ERROR_SUCCESS);
  EXPECT_TRUE(ValueExists(key.Root(), key.Path("Flat"), "Name"));
  EXPECT_FALSE(key.Exists("Flat\\Sub"));

  // Into itself it would copy forever.
  EXPECT_EQ(CRegistry::CopyKey(key.Path("From").c_str(), key.Path("From\\Sub\\Copy").c_str(), true, key.Root(),
                               key.Root()),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The refused copy into its own subtree leaves no destination key behind.
  EXPECT_FALSE(key.Exists("From\\Sub\\Copy"));
  // A missing source gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(CRegistry::CopyKey(key.Path("Absent").c_str(), key.Path("X").c_str(), true, key.Root(), key.Root()),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// SaveToFile writes text sections named "[HKEY_CURRENT_USER\\path]". Strings are quoted, DWORDs
// are written as "dword:" and eight lowercase hex digits, so 0x2A becomes 0000002a, and binary
// values as "hex:". LoadFromFile restores the strings and DWORDs but not the binary value.
TEST(RegistryTest, SaveToFileAndLoadBack) {
  TestKey key;
  TempDir dir;
  const BYTE blob[] = {0xDE, 0xAD};
  ASSERT_EQ(CRegistry::SetValue(key.Path("Tree").c_str(), "Dest_Dir", "C:\\Halvorn Files", key.Root()), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(key.Path("Tree").c_str(), "Setup_Type", 0x2Au, key.Root()), ERROR_SUCCESS);
  ASSERT_EQ(WriteRaw(key.Root(), key.Path("Tree"), "Blob", REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(key.Path("Tree\\Items\\Driver").c_str(), "Flag", 1u, key.Root()), ERROR_SUCCESS);

  const std::string file = dir.File("tree.reg.ini");
  ASSERT_EQ(CRegistry::SaveToFile(key.Path("Tree").c_str(), file.c_str(), key.Root()), ERROR_SUCCESS);
  const std::string text = ReadFileBytes(file);
  // The section header names the root itself. That is why LoadFromFile takes only a file name and
  // finds the key without a root argument.
  const std::string section = "[HKEY_CURRENT_USER\\" + key.Path("Tree") + "]";
  EXPECT_NE(text.find(section), std::string::npos) << text;
  EXPECT_NE(text.find("\"Dest_Dir\"=\"C:\\Halvorn Files\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Setup_Type\"=dword:0000002a"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Blob\"=hex:"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Flag\"=dword:00000001"), std::string::npos) << text;
  // The key's section comes before its subkeys', and holds its three values.
  EXPECT_LT(text.find(section), text.find("Items\\Driver]"));

  // The tree is deleted first, so every value read afterwards can only have come from the file.
  DeleteTree(key.Root(), key.Path("Tree"));
  ASSERT_FALSE(key.Exists("Tree"));
  ASSERT_EQ(CRegistry::LoadFromFile(file.c_str()), ERROR_SUCCESS);

  char value[64];
  DWORD number = 0;
  EXPECT_EQ(CRegistry::GetValue(key.Path("Tree").c_str(), "Dest_Dir", value, key.Root()), ERROR_SUCCESS);
  EXPECT_STREQ(value, "C:\\Halvorn Files");
  EXPECT_EQ(CRegistry::GetValue(key.Path("Tree").c_str(), "Setup_Type", &number, key.Root()), ERROR_SUCCESS);
  EXPECT_EQ(number, 0x2Au);
  EXPECT_FALSE(ValueExists(key.Root(), key.Path("Tree"), "Blob"));
  EXPECT_EQ(CRegistry::GetValue(key.Path("Tree\\Items\\Driver").c_str(), "Flag", &number, key.Root()), ERROR_SUCCESS);
  EXPECT_EQ(number, 1u);
}

// An existing file is refused with ERROR_FILE_EXISTS and keeps its content. HKEY_USERS as the root
// is refused with ERROR_INVALID_PARAMETER before any file is created.
TEST(RegistryTest, SaveToFileNeverOverwrites) {
  TestKey key;
  TempDir dir;
  ASSERT_EQ(CRegistry::SetValue(key.Path().c_str(), "v", "1", key.Root()), ERROR_SUCCESS);
  const std::string file = dir.Write("exists.ini", "keep me");
  EXPECT_EQ(CRegistry::SaveToFile(key.Path().c_str(), file.c_str(), key.Root()), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadFileBytes(file), "keep me");
  EXPECT_EQ(CRegistry::SaveToFile(key.Path().c_str(), dir.File("users.ini").c_str(), HKEY_USERS),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(testing_support::FileExists(dir.File("users.ini")));
}

// Spaces around '=' are accepted, and the "dword:" prefix and hex digits match in either case.
// "123456789" has nine digits and keeps only the low 32 bits, 0x23456789. The hex and unquoted
// lines are not stored.
TEST(RegistryTest, LoadFromFileValueForms) {
  TestKey key;
  TempDir dir;
  const std::string file = dir.Write(
      "forms.ini", "[HKEY_CURRENT_USER\\" + key.Path("Forms") +
                       "]\r\n"
                       "\"Text\" = \"a b\"\r\n"
                       "\"Short\" = dword:ff\r\n"
                       "\"Long\" = DWORD:123456789\r\n"
                       "\"Upper\" = dword:ABCDEF01\r\n"
                       "\"Skipped\" = hex:01,02\r\n"
                       "\"Bad\" = text without quotes\r\n"
                       "\"After\" = \"still stored\"\r\n");
  // The load reports ERROR_INVALID_DATA yet keeps going: the line after the unquoted one is still
  // stored.
  EXPECT_EQ(CRegistry::LoadFromFile(file.c_str()), static_cast<DWORD>(ERROR_INVALID_DATA));
  char text[32];
  DWORD number = 0;
  EXPECT_EQ(CRegistry::GetValue(key.Path("Forms").c_str(), "Text", text, key.Root()), ERROR_SUCCESS);
  EXPECT_STREQ(text, "a b");
  EXPECT_EQ(CRegistry::GetValue(key.Path("Forms").c_str(), "Short", &number, key.Root()), ERROR_SUCCESS);
  EXPECT_EQ(number, 0xFFu);
  EXPECT_EQ(CRegistry::GetValue(key.Path("Forms").c_str(), "Long", &number, key.Root()), ERROR_SUCCESS);
  EXPECT_EQ(number, 0x23456789u);
  EXPECT_EQ(CRegistry::GetValue(key.Path("Forms").c_str(), "Upper", &number, key.Root()), ERROR_SUCCESS);
  EXPECT_EQ(number, 0xABCDEF01u);
  EXPECT_FALSE(ValueExists(key.Root(), key.Path("Forms"), "Skipped"));
  EXPECT_FALSE(ValueExists(key.Root(), key.Path("Forms"), "Bad"));
  EXPECT_EQ(CRegistry::GetValue(key.Path("Forms").c_str(), "After", text, key.Root()), ERROR_SUCCESS);

  // A file that does not exist gives ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(CRegistry::LoadFromFile(dir.File("absent.ini").c_str()), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A bare "=" line in a key's section once ended its list of values: the
// values after it were silently not restored.
TEST(RegistryTest, LoadFromFileStoresTheValuesAfterABareEqualsLine) {
  // A line holding only "=" has neither a name nor a value. It must be passed over, the load must
  // still succeed, and the values on both sides of it must be stored.
  TestKey key;
  TempDir dir;
  const std::string file = dir.Write("bare.ini", "[HKEY_CURRENT_USER\\" + key.Path("Bare") +
                                                     "]\r\n"
                                                     "\"Before\"=\"1\"\r\n"
                                                     "=\r\n"
                                                     "\"After\"=dword:00000002\r\n");
  EXPECT_EQ(CRegistry::LoadFromFile(file.c_str()), ERROR_SUCCESS);
  char text[8];
  DWORD number = 0;
  EXPECT_EQ(CRegistry::GetValue(key.Path("Bare").c_str(), "Before", text, key.Root()), ERROR_SUCCESS);
  EXPECT_STREQ(text, "1");
  EXPECT_EQ(CRegistry::GetValue(key.Path("Bare").c_str(), "After", &number, key.Root()), ERROR_SUCCESS);
  EXPECT_EQ(number, 2u);
}

}  // namespace
