/*
 * Reads, writes, deletes and copies registry keys and values, and saves a key tree into a script
 * file or loads one back through CProfile. Each function opens the keys it needs with a
 * UniqueRegKey holder, so a key closes when its scope ends. Results are Windows error codes, and
 * most walks stop at the first failure. Saving gives each key a section named by the root's
 * file-format name, a backslash and the key path. Loading hands the file to CRegistryText::Parse
 * and turns each parsed root index back into a handle through kRootKeys. Deleting a tree goes
 * depth first, retries a denied delete once after granting everyone full access, then removes
 * ancestors that were left empty.
 */
#include "profile/Registry.h"

#include "profile/Win32Holders.h"
#include "profile/Mbcs.h"
#include "profile/Profile.h"
#include "profile/RegistryText.h"
#include "profile/TextUtil.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The predefined roots in the order of the file format's names.
const HKEY kRootKeys[REGISTRY_ROOT_COUNT] = {
    HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA,
};

// A null pointer and "" are treated alike, so callers can refuse a missing path or name with one
// test.
bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// Adds one separator only when path does not already end in one: "Software" or "Software\\" with
// "App" both give "Software\\App". An empty path gives "\\App".
std::string JoinPath(const std::string& path, const char* name) {
  if (!path.empty() && path.back() == '\\') return path + name;
  return path + "\\" + name;
}

// Names of the subkeys of an open key, read before anything changes them.
DWORD SubkeyNames(HKEY key, std::vector<std::string>& names) {
  // Names are appended to names, which is never cleared here. The list is complete before the
  // caller starts copying or saving, so keys that the caller creates meanwhile are not walked.
  // longest does not count the terminating NUL, which is why the buffer has room beyond it.
  DWORD count = 0;
  DWORD longest = 0;
  LONG result = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  std::vector<char> name(longest + 2);
  // The loop runs over the count taken at the start; ERROR_NO_MORE_ITEMS ends it early when keys
  // disappear meanwhile.
  for (DWORD i = 0; i < count; ++i) {
    // RegEnumKeyExA overwrites length with the name's length, so it is reset to the buffer size on
    // each pass.
    DWORD length = static_cast<DWORD>(name.size());
    result = RegEnumKeyExA(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
    names.emplace_back(name.data(), length);
  }
  return ERROR_SUCCESS;
}

// One value of an open key by index, with room for any size.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// count comes from the caller's own query of the same key; the longest name and data sizes are
// queried here so that one buffer of each size fits every value. Values are appended in index
// order.
DWORD ReadValues(HKEY key, DWORD count, std::vector<Value>& values) {
  DWORD longestName = 0;
  DWORD longestData = 0;
  LONG result = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                                 &longestData, nullptr, nullptr);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  std::vector<char> name(longestName + 2);
  for (DWORD i = 0; i < count; ++i) {
    Value value;
    value.data.resize(longestData + 2);
    // Both lengths are in and out parameters, so they are reset on each pass before the call
    // replaces them.
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataLength = longestData;
    result = RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &value.type, value.data.data(), &dataLength);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
    value.name.assign(name.data(), nameLength);
    // Cuts the buffer to the bytes actually stored, so a value of 0 bytes keeps empty data.
    value.data.resize(dataLength);
    values.push_back(std::move(value));
  }
  return ERROR_SUCCESS;
}

// Text stops at the first NUL, so the stored terminator and anything after it are dropped; data
// without a NUL is taken whole.
std::string StringData(const Value& value) {
  std::string text(reinterpret_cast<const char*>(value.data.data()), value.data.size());
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.erase(end);
  return text;
}

// Copies at most four bytes; shorter data leaves the upper bytes zero, so on little-endian the two
// bytes 0x34 0x12 give 0x1234.
DWORD DwordData(const Value& value) {
  DWORD number = 0;
  std::memcpy(&number, value.data.data(), value.data.size() < sizeof number ? value.data.size() : sizeof number);
  return number;
}

// The security functions that the Windows 9x family lacks, looked up at run
// time so that the program still loads there.
class SecurityFunctions {
 public:
  // GetModuleHandleA only finds advapi32 when it is already loaded; if not, every pointer stays
  // null and Complete is false. Each name that is not exported also stays null.
  SecurityFunctions() {
    const HMODULE advapi = GetModuleHandleA("advapi32.dll");
    if (advapi == nullptr) return;
    Resolve(advapi, "InitializeSecurityDescriptor", InitializeSecurityDescriptor);
    Resolve(advapi, "AllocateAndInitializeSid", AllocateAndInitializeSid);
    Resolve(advapi, "InitializeAcl", InitializeAcl);
    Resolve(advapi, "AddAccessAllowedObjectAce", AddAccessAllowedObjectAce);
    Resolve(advapi, "SetSecurityDescriptorDacl", SetSecurityDescriptorDacl);
    Resolve(advapi, "SetSecurityDescriptorControl", SetSecurityDescriptorControl);
    Resolve(advapi, "FreeSid", FreeSid);
  }

  // All seven functions must be found before SetDaclPermission uses any of them.
  bool Complete() const {
    return InitializeSecurityDescriptor && AllocateAndInitializeSid && InitializeAcl && AddAccessAllowedObjectAce &&
           SetSecurityDescriptorDacl && SetSecurityDescriptorControl && FreeSid;
  }

  decltype(&::InitializeSecurityDescriptor) InitializeSecurityDescriptor = nullptr;
  decltype(&::AllocateAndInitializeSid) AllocateAndInitializeSid = nullptr;
  decltype(&::InitializeAcl) InitializeAcl = nullptr;
  decltype(&::AddAccessAllowedObjectAce) AddAccessAllowedObjectAce = nullptr;
  decltype(&::SetSecurityDescriptorDacl) SetSecurityDescriptorDacl = nullptr;
  decltype(&::SetSecurityDescriptorControl) SetSecurityDescriptorControl = nullptr;
  decltype(&::FreeSid) FreeSid = nullptr;

 private:
  template <typename Function>
  static void Resolve(HMODULE module, const char* name, Function& function) {
    // GetProcAddress yields null for a missing export, which leaves that member null.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
};

}  // namespace

// Finds the handle's position in kRootKeys and gives that position's name in the file format; any
// other handle gives null, which makes SaveToFile refuse.
const char* CRegistry::RootName(HKEY root) {
  for (int i = 0; i < REGISTRY_ROOT_COUNT; ++i) {
    if (kRootKeys[i] == root) return CRegistryText::RootName(static_cast<RegistryRoot>(i));
  }
  return nullptr;
}

// Reports whether the key opens for reading: a key that exists but denies read access also gives
// false.
bool CRegistry::KeyExists(const char* keyPath, HKEY root) {
  if (keyPath == nullptr) return false;
  UniqueRegKey key;
  return RegOpenKeyExA(root, keyPath, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

bool CRegistry::ValueExists(const char* keyPath, const char* valueName, HKEY root) {
  if (keyPath == nullptr || valueName == nullptr) return false;
  UniqueRegKey key;
  if (RegOpenKeyExA(root, keyPath, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
  return RegQueryValueExA(key.get(), valueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Only REG_SZ and REG_EXPAND_SZ are accepted, and the latter is returned without its variables
// expanded. The local buffer is one byte longer than the largest value read, so a NUL always fits.
// needed counts that NUL, so "abc" needs 4 and a maxSize of 3 gives ERROR_INSUFFICIENT_BUFFER.
// kAnySize skips the size test, and buffer is only written on success.
DWORD CRegistry::GetValue(const char* keyPath, const char* valueName, char* buffer, HKEY root, DWORD maxSize) {
  if (IsEmpty(keyPath) || IsEmpty(valueName) || buffer == nullptr) return ERROR_INVALID_PARAMETER;
  UniqueRegKey key;
  LONG result = RegOpenKeyExA(root, keyPath, 0, KEY_READ, key.put());
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);

  char data[kMaxString + 1] = {};
  DWORD type = REG_NONE;
  DWORD length = kMaxString;
  result = RegQueryValueExA(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &length);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
  // length is the byte count the registry stored, which may or may not already include the
  // string's NUL.
  data[length < kMaxString ? length : kMaxString] = '\0';  // stored data may lack its NUL
  const DWORD needed = static_cast<DWORD>(std::strlen(data)) + 1;
  if (maxSize != kAnySize && needed > maxSize) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(buffer, data, needed);
  return ERROR_SUCCESS;
}

// The size argument is ignored; only a REG_DWORD of exactly four bytes is accepted, anything else
// gives ERROR_INVALID_PARAMETER.
DWORD CRegistry::GetValue(const char* keyPath, const char* valueName, DWORD* value, HKEY root, DWORD /*size*/) {
  if (IsEmpty(keyPath) || IsEmpty(valueName) || value == nullptr) return ERROR_INVALID_PARAMETER;
  UniqueRegKey key;
  LONG result = RegOpenKeyExA(root, keyPath, 0, KEY_READ, key.put());
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);

  BYTE data[kMaxString] = {};
  DWORD type = REG_NONE;
  DWORD length = sizeof data;
  result = RegQueryValueExA(key.get(), valueName, nullptr, &type, data, &length);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  if (type != REG_DWORD || length != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  std::memcpy(value, data, sizeof(DWORD));
  return ERROR_SUCCESS;
}

// RegCreateKeyExA opens the key or creates it along the path, so writing a value to a new path
// needs no separate create; the text is stored with its NUL.
DWORD CRegistry::SetValue(const char* keyPath, const char* valueName, const char* text, HKEY root) {
  if (IsEmpty(keyPath) || IsEmpty(valueName) || text == nullptr) return ERROR_INVALID_PARAMETER;
  UniqueRegKey key;
  LONG result = RegCreateKeyExA(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.put(),
                                nullptr);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  result = RegSetValueExA(key.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
  return static_cast<DWORD>(result);
}

DWORD CRegistry::SetValue(const char* keyPath, const char* valueName, DWORD number, HKEY root) {
  if (IsEmpty(keyPath) || IsEmpty(valueName)) return ERROR_INVALID_PARAMETER;
  UniqueRegKey key;
  LONG result = RegCreateKeyExA(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.put(),
                                nullptr);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  result = RegSetValueExA(key.get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  return static_cast<DWORD>(result);
}

// A delete refused with ERROR_ACCESS_DENIED is retried once after SetDaclPermission succeeds; when
// granting fails, the first denial is returned.
DWORD CRegistry::DeleteOneKey(const char* keyPath, HKEY root) {
  DWORD result = static_cast<DWORD>(RegDeleteKeyA(root, keyPath));
  if (result == ERROR_ACCESS_DENIED && SetDaclPermission(keyPath, root) == ERROR_SUCCESS)
    result = static_cast<DWORD>(RegDeleteKeyA(root, keyPath));
  return result;
}

// With thisKeyOnly only the named key is deleted; otherwise its whole subtree goes first, then
// every ancestor that this leaves with no subkeys and no values.
DWORD CRegistry::DeleteKey(const char* keyPath, bool thisKeyOnly, HKEY root) {
  // An empty path would name the root itself.
  if (IsEmpty(keyPath)) return ERROR_INVALID_PARAMETER;
  if (thisKeyOnly) return DeleteOneKey(keyPath, root);
  const DWORD result = DeleteSubKey(keyPath, root);
  if (result != ERROR_SUCCESS) return result;
  return DeleteEmptyParent(keyPath, root);
}

// Depth first: every child's subtree is deleted before the key itself.
DWORD CRegistry::DeleteSubKey(const char* keyPath, HKEY root) {
  if (IsEmpty(keyPath)) return ERROR_INVALID_PARAMETER;
  {
    UniqueRegKey key;
    LONG result = RegOpenKeyExA(root, keyPath, 0, KEY_ALL_ACCESS, key.put());
    if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
    DWORD count = 0;
    result = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
    // 256 characters hold any registry key name, whose length is limited to 255.
    std::vector<char> name(256);
    // Each subkey is deleted in turn, so the next one is always at index 0.
    for (DWORD i = 0; i < count; ++i) {
      DWORD length = static_cast<DWORD>(name.size());
      result = RegEnumKeyExA(key.get(), 0, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
      if (result == ERROR_NO_MORE_ITEMS) break;
      if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
      // Each child is emptied before it is removed, so for A with B and B with C the order is C,
      // then B, then A.
      const DWORD deleted = DeleteSubKey(JoinPath(keyPath, name.data()).c_str(), root);
      if (deleted != ERROR_SUCCESS) return deleted;
    }
  }
  // The inner block has closed the key's handle before the key is deleted.
  return DeleteOneKey(keyPath, root);
}

// Walks up one level at a time. "Software\\Vendor\\App\\Sub" checks "Software\\Vendor\\App" and
// then "Software\\Vendor", deleting each that is empty, and stops at "Software", which has no
// backslash. The walk also ends at the first ancestor that still holds a subkey or a value.
DWORD CRegistry::DeleteEmptyParent(const char* keyPath, HKEY root) {
  if (IsEmpty(keyPath)) return ERROR_INVALID_PARAMETER;
  std::string path(keyPath);
  for (;;) {
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return ERROR_SUCCESS;
    path.erase(slash);
    // A key directly under the root is never removed.
    if (path.find('\\') == std::string::npos) return ERROR_SUCCESS;
    DWORD subkeys = 0;
    DWORD values = 0;
    {
      UniqueRegKey key;
      LONG result = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.put());
      if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
      result = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                nullptr, nullptr, nullptr);
      if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
    }
    if (subkeys != 0 || values != 0) return ERROR_SUCCESS;
    const LONG result = RegDeleteKeyA(root, path.c_str());
    if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  }
}

// Builds a security descriptor whose DACL grants everyone KEY_ALL_ACCESS, passed on to subkeys,
// and sets it on the key; opening the key for WRITE_DAC is the last step and can still fail.
DWORD CRegistry::SetDaclPermission(const char* keyPath, HKEY root) {
  if (IsEmpty(keyPath)) return ERROR_INVALID_PARAMETER;
  const SecurityFunctions api;
  if (!api.Complete()) return ERROR_NOT_SUPPORTED;

  SECURITY_DESCRIPTOR descriptor;
  if (!api.InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)) return GetLastError();

  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!api.AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
    return GetLastError();

  const DWORD aclSize = GetLengthSid(everyone) + 52;
  // The ACL is built in DWORD storage so that it has the DWORD alignment an ACL needs; its size is
  // rounded up to whole DWORDs.
  std::vector<DWORD> aclMemory((aclSize + sizeof(DWORD) - 1) / sizeof(DWORD));
  auto* acl = reinterpret_cast<PACL>(aclMemory.data());

  constexpr DWORD kAceFlags = CONTAINER_INHERIT_ACE | INHERITED_ACE;
  DWORD result = ERROR_SUCCESS;
  // If the object ACE cannot be added, the ACL is initialised again to drop any partial state
  // before the plain ACE is tried.
  bool built = api.InitializeAcl(acl, aclSize, ACL_REVISION_DS) != FALSE;
  if (built && !api.AddAccessAllowedObjectAce(acl, ACL_REVISION_DS, kAceFlags, KEY_ALL_ACCESS, nullptr, nullptr,
                                               everyone)) {
    // Without object types the plain ACE grants the same; some systems
    // (Wine among them) only offer this one.
    built = api.InitializeAcl(acl, aclSize, ACL_REVISION_DS) &&
            AddAccessAllowedAceEx(acl, ACL_REVISION_DS, kAceFlags, KEY_ALL_ACCESS, everyone);
  }
  built = built && api.SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
          api.SetSecurityDescriptorControl(&descriptor, SE_DACL_AUTO_INHERITED, SE_DACL_AUTO_INHERITED);
  // A failed step may leave GetLastError at 0, so the error is replaced to keep failure distinct
  // from success.
  if (!built) {
    result = GetLastError();
    if (result == ERROR_SUCCESS) result = ERROR_GEN_FAILURE;  // never report a failed step as success
  } else {
    UniqueRegKey key;
    result = static_cast<DWORD>(RegOpenKeyExA(root, keyPath, 0, WRITE_DAC, key.put()));
    if (result == ERROR_SUCCESS)
      result = static_cast<DWORD>(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &descriptor));
  }
  // The SID is freed on every path once it has been allocated, whether or not the key's security
  // was changed.
  api.FreeSid(everyone);
  return result;
}

// Only a null name is refused: an empty name is passed on and names the key's default value.
DWORD CRegistry::DeleteValue(const char* keyPath, const char* valueName, HKEY root) {
  if (IsEmpty(keyPath) || valueName == nullptr) return ERROR_INVALID_PARAMETER;
  UniqueRegKey key;
  const LONG result = RegOpenKeyExA(root, keyPath, 0, KEY_ALL_ACCESS, key.put());
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  return static_cast<DWORD>(RegDeleteValueA(key.get(), valueName));
}

// With subkeys and one root, the target may not be the source or lie inside it. A backslash is
// added to both before the comparison, so "Soft\\A" to "Soft\\AB" is allowed while "Soft\\A\\B" or
// "soft\\a" is refused; the comparison ignores case through mbcs::EqualNoCase.
DWORD CRegistry::CopyKey(const char* source, const char* target, bool withSubkeys, HKEY sourceRoot, HKEY targetRoot) {
  if (IsEmpty(source) || IsEmpty(target)) return ERROR_INVALID_PARAMETER;
  if (withSubkeys && sourceRoot == targetRoot) {
    const std::string inside = std::string(source) + "\\";
    const std::string to = std::string(target) + "\\";
    if (to.size() >= inside.size() && mbcs::EqualNoCase(to.substr(0, inside.size()).c_str(), inside.c_str()))
      return ERROR_INVALID_PARAMETER;
  }
  UniqueRegKey key;
  LONG result = RegOpenKeyExA(sourceRoot, source, 0, KEY_READ, key.put());
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);
  DWORD values = 0;
  result = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr);
  if (result != ERROR_SUCCESS) return static_cast<DWORD>(result);

  // Subkey names are listed before any copy, and each subtree is copied before this key's own
  // values.
  if (withSubkeys) {
    std::vector<std::string> names;
    const DWORD listed = SubkeyNames(key.get(), names);
    if (listed != ERROR_SUCCESS) return listed;
    for (const std::string& name : names) {
      const DWORD copied = CopyKey(JoinPath(source, name.c_str()).c_str(), JoinPath(target, name.c_str()).c_str(),
                                   true, sourceRoot, targetRoot);
      if (copied != ERROR_SUCCESS) return copied;
    }
  }
  return CopyValue(key.get(), values, target, targetRoot);
}

// Every value is read before the target is opened, so the target's values are written from a
// finished list. Only REG_SZ and REG_DWORD values are written, and the first failing write ends
// the copy.
DWORD CRegistry::CopyValue(HKEY source, DWORD valueCount, const char* target, HKEY targetRoot) {
  if (IsEmpty(target)) return ERROR_INVALID_PARAMETER;
  std::vector<Value> values;
  DWORD result = ReadValues(source, valueCount, values);
  if (result != ERROR_SUCCESS) return result;

  UniqueRegKey key;
  result = static_cast<DWORD>(RegCreateKeyExA(targetRoot, target, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                              nullptr, key.put(), nullptr));
  if (result != ERROR_SUCCESS) return result;
  for (const Value& value : values) {
    // Strings and numbers only, as saving does: other types are skipped.
    if (value.type != REG_SZ && value.type != REG_DWORD) continue;
    result = static_cast<DWORD>(RegSetValueExA(key.get(), value.name.c_str(), 0, value.type, value.data.data(),
                                               static_cast<DWORD>(value.data.size())));
    if (result != ERROR_SUCCESS) return result;
  }
  return ERROR_SUCCESS;
}

// The source key is opened first, so a missing key fails before any file is made. CREATE_NEW fails
// when the file exists, so an existing file is never overwritten. The new file's handle closes at
// once, and the file is then opened with CProfile so that SaveKey can write into it.
DWORD CRegistry::SaveToFile(const char* keyPath, const char* filePath, HKEY root) {
  if (IsEmpty(keyPath) || IsEmpty(filePath)) return ERROR_INVALID_PARAMETER;
  const char* rootName = RootName(root);
  if (rootName == nullptr) return ERROR_INVALID_PARAMETER;
  {
    UniqueRegKey key;
    const LONG opened = RegOpenKeyExA(root, keyPath, 0, KEY_READ, key.put());
    if (opened != ERROR_SUCCESS) return static_cast<DWORD>(opened);
  }
  {
    UniqueHandle file(CreateFileA(filePath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
  }
  CProfile profile(filePath);
  if (!profile.IsLoaded()) return profile.GetLoadError();
  return SaveKey(profile, rootName, root, keyPath);
}

// An empty key name writes this key's section header first, so a key without values still gets a
// section and its section comes before its subkeys' sections. Its values are written after the
// subkeys, into the same section. Value names and string data are put in quotes.
DWORD CRegistry::SaveKey(CProfile& file, const char* rootName, HKEY root, const std::string& keyPath) {
  UniqueRegKey key;
  DWORD result = static_cast<DWORD>(RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, key.put()));
  if (result != ERROR_SUCCESS) return result;
  const std::string section = std::string(rootName) + "\\" + keyPath;
  result = file.SetValue(section.c_str(), "", "");
  if (result != ERROR_SUCCESS) return result;

  std::vector<std::string> names;
  result = SubkeyNames(key.get(), names);
  if (result != ERROR_SUCCESS) return result;
  for (const std::string& name : names) {
    result = SaveKey(file, rootName, root, JoinPath(keyPath, name.c_str()));
    if (result != ERROR_SUCCESS) return result;
  }

  DWORD count = 0;
  result = static_cast<DWORD>(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               &count, nullptr, nullptr, nullptr, nullptr));
  if (result != ERROR_SUCCESS) return result;
  std::vector<Value> values;
  result = ReadValues(key.get(), count, values);
  if (result != ERROR_SUCCESS) return result;
  for (const Value& value : values) {
    std::string text;
    if (value.type == REG_SZ) {
      text = "\"" + StringData(value) + "\"";
    } else if (value.type == REG_DWORD) {
      char number[32];
      // A DWORD is written as eight lower-case hex digits after "dword:", so 255 gives
      // "dword:000000ff".
      std::snprintf(number, sizeof number, "%s:%08x", "dword", static_cast<unsigned>(DwordData(value)));
      text = number;
    } else if (value.type == REG_BINARY) {
      text = "hex:";
    } else {
      continue;
    }
    const std::string name = "\"" + value.name + "\"";
    result = file.SetValue(section.c_str(), name.c_str(), text.c_str());
    if (result != ERROR_SUCCESS) return result;
  }
  return ERROR_SUCCESS;
}

// Strings are stored with their NUL and numbers as four bytes. A binary entry returns success
// without writing anything, and an unknown kind gives ERROR_INVALID_DATA.
DWORD CRegistry::LoadEntry(HKEY key, const REGISTRY_TEXT_VALUE& value) {
  switch (value.kind) {
    case REGISTRY_STRING:
      return static_cast<DWORD>(RegSetValueExA(key, value.name.c_str(), 0, REG_SZ,
                                               reinterpret_cast<const BYTE*>(value.text.c_str()),
                                               static_cast<DWORD>(value.text.size() + 1)));
    case REGISTRY_DWORD:
      return static_cast<DWORD>(RegSetValueExA(key, value.name.c_str(), 0, REG_DWORD,
                                               reinterpret_cast<const BYTE*>(&value.number), sizeof value.number));
    case REGISTRY_BINARY:
      return ERROR_SUCCESS;  // binary data is not kept
    default:
      return ERROR_INVALID_DATA;
  }
}

DWORD CRegistry::LoadFromFile(const char* filePath) {
  if (IsEmpty(filePath)) return ERROR_INVALID_PARAMETER;
  CProfile profile(filePath);
  if (!profile.IsLoaded()) return profile.GetLoadError();

  DWORD firstError = ERROR_SUCCESS;
  auto note = [&firstError](DWORD result) {
    if (firstError == ERROR_SUCCESS) firstError = result;
  };
  for (const REGISTRY_TEXT_KEY& entry : CRegistryText::Parse(profile)) {
    UniqueRegKey key;
    const LONG created = RegCreateKeyExA(kRootKeys[entry.root], entry.keyPath.c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.put(), nullptr);
    if (created != ERROR_SUCCESS) {
      note(static_cast<DWORD>(created));
      continue;
    }
    if (entry.listError != ERROR_SUCCESS) {
      note(entry.listError);
      continue;
    }
    for (const REGISTRY_TEXT_VALUE& value : entry.values) {
      const DWORD stored = LoadEntry(key.get(), value);
      if (stored != ERROR_SUCCESS) note(stored);
    }
  }
  return firstError;
}
