/*
 * Reads a loaded profile back as registry keys. Each section name is split into a root from the
 * name table and a key path. Each listed entry becomes a typed value, judged by the shape of its
 * right-hand side. Parse drives both over the profile's primary sections and grows one shared
 * listing area whenever a section does not fit.
 */
#include "profile/RegistryText.h"

#include "profile/Mbcs.h"
#include "profile/Profile.h"
#include "profile/TextUtil.h"

#include <cstring>

namespace {

// Indexed by RegistryRoot, so the order here must match the enum; SplitSection turns a matched
// position back into the enum.
const char* const kRootNames[REGISTRY_ROOT_COUNT] = {
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

// The listing of a section starts in an area this large and grows up to the
// limit: a key with many values still comes back whole.
constexpr size_t kFirstArea = 64 * 1024;
constexpr size_t kLastArea = 16 * 1024 * 1024;

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  return text.size() >= length && mbcs::EqualNoCase(text.substr(0, length).c_str(), prefix);
}

}  // namespace

const char* CRegistryText::RootName(RegistryRoot root) {
  return root >= 0 && root < REGISTRY_ROOT_COUNT ? kRootNames[root] : nullptr;
}

// Example: "hkey_current_user\Software\A" matches once upper-cased, giving REGISTRY_CURRENT_USER
// and "Software\A". "HKCU\Software" matches no name, so it stays whole under the local machine, as
// does any name with no backslash.
void CRegistryText::SplitSection(const std::string& section, RegistryRoot& root, std::string& keyPath) {
  root = REGISTRY_LOCAL_MACHINE;
  keyPath = section;
  const size_t slash = section.find('\\');
  if (slash == std::string::npos) return;
  std::string rootText = section.substr(0, slash);
  mbcs::MakeUpper(rootText);
  for (int i = 0; i < REGISTRY_ROOT_COUNT; ++i) {
    if (rootText == kRootNames[i]) {
      root = static_cast<RegistryRoot>(i);
      keyPath = section.substr(slash + 1);
      return;
    }
  }
}

REGISTRY_TEXT_VALUE CRegistryText::ParseEntry(const char* entry) {
  REGISTRY_TEXT_VALUE result;
  std::string name(entry != nullptr ? entry : "");
  std::string value;
  // Only the first '=' splits, so a string may itself hold '='. With no '=' the value stays empty
  // and the entry keeps REGISTRY_INVALID.
  const size_t equals = name.find('=');
  if (equals != std::string::npos) {
    value = name.substr(equals + 1);
    name.erase(equals);
  }
  TrimChars(name, " \t\"");
  TrimBlanks(value);
  result.name = name;

  // One outer pair of quotes makes a string and inner quotes are kept: "a"b" gives a"b. A lone
  // quote is too short to count.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    result.kind = REGISTRY_STRING;
    result.text = value.substr(1, value.size() - 2);
  } else if (StartsWithNoCase(value, "dword:")) {
    result.kind = REGISTRY_DWORD;
    result.number = HexFromRight(value.substr(6));
  } else if (StartsWithNoCase(value, "hex:")) {
    result.kind = REGISTRY_BINARY;  // binary data is not kept
  }
  return result;
}

std::vector<REGISTRY_TEXT_KEY> CRegistryText::Parse(const CProfile& profile) {
  std::vector<REGISTRY_TEXT_KEY> keys;
  // One area serves every section and is never shrunk, so a later section starts at the size the
  // largest earlier one needed.
  std::vector<char> entries(kFirstArea);
  for (const SECTION_LIST* section = profile.Primary().Head(); section != nullptr; section = section->next) {
    REGISTRY_TEXT_KEY key;
    SplitSection(section->name, key.root, key.keyPath);
    DWORD listed = profile.GetAllKey(section->name.c_str(), entries.data(), static_cast<DWORD>(entries.size()), false);
    // Each retry quadruples the area: 64 KiB, 256 KiB, 1 MiB, 4 MiB, 16 MiB. At 16 MiB the loop
    // stops and the last error becomes listError.
    while (listed == ERROR_OUTOFMEMORY && entries.size() < kLastArea) {
      entries.resize(entries.size() * 4);
      listed = profile.GetAllKey(section->name.c_str(), entries.data(), static_cast<DWORD>(entries.size()), false);
    }
    key.listError = listed;
    if (listed == ERROR_SUCCESS) {
      const char* end = entries.data() + entries.size();
      // Entries are NUL-terminated strings in a row, ended by an empty one. The end bound also
      // stops a listing that fills the area without that empty string.
      for (const char* entry = entries.data(); entry < end && *entry != '\0'; entry += std::strlen(entry) + 1)
        key.values.push_back(ParseEntry(entry));
    }
    keys.push_back(std::move(key));
  }
  return keys;
}
