// CRegistry: every registry access of the program.
//
// Static operations that open and close their own keys and return a Windows
// error code (0 for success). The program is a 32-bit process, so under
// 64-bit Windows every path here names the 32-bit view of the registry.
// Values handled: REG_SZ strings of up to 4096 bytes and REG_DWORD numbers.
#pragma once

#include <windows.h>

#include <string>

class CProfile;
struct REGISTRY_TEXT_VALUE;

class CRegistry {
 public:
  static constexpr DWORD kAnySize = 0xFFFFFFFF;
  static constexpr DWORD kMaxString = 4096;

  // String value into buffer (room for kMaxString bytes unless maxSize says
  // less). 87 for a missing path or name or a value that is no string, 122
  // when maxSize is given and the data (with its NUL) is longer.
  static DWORD GetValue(const char* keyPath, const char* valueName, char* buffer, HKEY root = HKEY_LOCAL_MACHINE,
                        DWORD maxSize = kAnySize);
  // DWORD value; 87 when the value is no DWORD. size is not used.
  static DWORD GetValue(const char* keyPath, const char* valueName, DWORD* value, HKEY root = HKEY_LOCAL_MACHINE,
                        DWORD size = sizeof(DWORD));

  // Creates the key with its missing parents and stores the value.
  static DWORD SetValue(const char* keyPath, const char* valueName, const char* text, HKEY root = HKEY_LOCAL_MACHINE);
  static DWORD SetValue(const char* keyPath, const char* valueName, DWORD number, HKEY root = HKEY_LOCAL_MACHINE);
  // Plain integer literals (0 among them) pick the DWORD form.
  static DWORD SetValue(const char* keyPath, const char* valueName, int number, HKEY root = HKEY_LOCAL_MACHINE) {
    return SetValue(keyPath, valueName, static_cast<DWORD>(number), root);
  }
  static DWORD SetValue(const char* keyPath, const char* valueName, unsigned int number,
                        HKEY root = HKEY_LOCAL_MACHINE) {
    return SetValue(keyPath, valueName, static_cast<DWORD>(number), root);
  }

  // thisKeyOnly: deletes the key itself (it must have no subkeys). Otherwise
  // deletes the key with all its subkeys, then every parent that is left
  // empty, never a key directly under the root. A refused deletion is tried
  // once more after granting everyone full access to the key.
  static DWORD DeleteKey(const char* keyPath, bool thisKeyOnly = false, HKEY root = HKEY_LOCAL_MACHINE);
  static DWORD DeleteValue(const char* keyPath, const char* valueName, HKEY root = HKEY_LOCAL_MACHINE);

  // Copies the string and DWORD values of source (with its subkeys when
  // withSubkeys) to target, creating what is missing. A target inside the
  // source is refused with 87: it would copy forever.
  static DWORD CopyKey(const char* source, const char* target, bool withSubkeys, HKEY sourceRoot = HKEY_LOCAL_MACHINE,
                       HKEY targetRoot = HKEY_LOCAL_MACHINE);

  // Writes the key tree to a new profile file: one section "ROOT\path" per
  // key, "\"name\"=\"text\"" for strings, "\"name\"=dword:%08x" for DWORDs,
  // "\"name\"=hex:" for binary values (their data is not kept). An existing
  // file is never overwritten: the system's error is returned.
  static DWORD SaveToFile(const char* keyPath, const char* filePath, HKEY root = HKEY_LOCAL_MACHINE);
  // Restores the keys and values of a file written by SaveToFile. Every entry
  // is tried; the result is the first failure, or 0.
  static DWORD LoadFromFile(const char* filePath);

  // The name of a predefined root in saved files; null for HKEY_USERS.
  static const char* RootName(HKEY root);

  // Whether the key can be opened for reading.
  static bool KeyExists(const char* keyPath, HKEY root = HKEY_LOCAL_MACHINE);
  // Whether the key holds a value of that name, of any type.
  static bool ValueExists(const char* keyPath, const char* valueName, HKEY root = HKEY_LOCAL_MACHINE);

 protected:
  static DWORD DeleteSubKey(const char* keyPath, HKEY root);
  static DWORD DeleteEmptyParent(const char* keyPath, HKEY root);
  // Grants everyone full access to the key (inherited by its subkeys).
  static DWORD SetDaclPermission(const char* keyPath, HKEY root);
  static DWORD CopyValue(HKEY source, DWORD valueCount, const char* target, HKEY targetRoot);

 private:
  static DWORD DeleteOneKey(const char* keyPath, HKEY root);
  static DWORD SaveKey(CProfile& file, const char* rootName, HKEY root, const std::string& keyPath);
  static DWORD LoadEntry(HKEY key, const REGISTRY_TEXT_VALUE& value);
};
