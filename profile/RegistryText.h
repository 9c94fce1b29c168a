// The registry text files that CRegistry::SaveToFile writes, read back as
// the keys and values that CRegistry::LoadFromFile then stores.
//
// One section per key, named "ROOT\path" after one of the root names below
// (an unknown root means HKEY_LOCAL_MACHINE with the whole name as path);
// one line per value: "\"name\"=\"text\"" a string, "\"name\"=dword:1f" a
// number (the last eight hex digits, read from the right), "\"name\"=hex:"
// a binary value whose data is not kept. Reading needs no registry, so
// that the parser also builds for the host (fuzzing).
#pragma once

#include "profile/WinTypes.h"

#include <string>
#include <vector>

class CProfile;

// The roots that have a name in the files, in the order of that table.
enum RegistryRoot {
  REGISTRY_CLASSES_ROOT,
  REGISTRY_CURRENT_USER,
  REGISTRY_LOCAL_MACHINE,
  REGISTRY_PERFORMANCE_DATA,
  REGISTRY_CURRENT_CONFIG,
  REGISTRY_DYN_DATA,
  REGISTRY_ROOT_COUNT
};

enum RegistryValueKind {
  REGISTRY_STRING,   // text, stored as REG_SZ
  REGISTRY_DWORD,    // number, stored as REG_DWORD
  REGISTRY_BINARY,   // accepted, nothing stored
  REGISTRY_INVALID,  // no known form: the file's fault (13)
};

struct REGISTRY_TEXT_VALUE {
  std::string name;  // trimmed of blanks, tabs and double quotes
  RegistryValueKind kind = REGISTRY_INVALID;
  std::string text;  // REGISTRY_STRING: the text without its quotes
  DWORD number = 0;  // REGISTRY_DWORD
};

struct REGISTRY_TEXT_KEY {
  RegistryRoot root = REGISTRY_LOCAL_MACHINE;
  std::string keyPath;
  // Why the section's lines could not be listed (0 when they were); the
  // key is then created with no values.
  DWORD listError = ERROR_SUCCESS;
  std::vector<REGISTRY_TEXT_VALUE> values;
};

class CRegistryText {
 public:
  // "HKEY_CLASSES_ROOT" ... "HKEY_DYN_DATA"; null outside the table.
  static const char* RootName(RegistryRoot root);

  // Root and key path of a section name: the text before its first
  // backslash, upper-cased, names the root; otherwise the local machine and
  // the whole name.
  static void SplitSection(const std::string& section, RegistryRoot& root, std::string& keyPath);

  // One entry "name=value" as the profile lists it.
  static REGISTRY_TEXT_VALUE ParseEntry(const char* entry);

  // Every section of a loaded file, in file order, with its entries
  // (string tokens and \r \n expanded as the profile's listing does).
  static std::vector<REGISTRY_TEXT_KEY> Parse(const CProfile& profile);
};
