// libFuzzer target of the registry text format: any bytes, read as a file
// of CRegistry::SaveToFile, must parse into the keys and values that
// CRegistry::LoadFromFile would store without a memory fault, a leak or
// undefined behaviour, and the result must keep the promises of
// RegistryText.h checked below. Then every key and value that the format
// can carry is written back as SaveToFile writes it and read again: the
// second reading must give the same entries. A broken promise aborts, so
// that libFuzzer keeps the input.
#include "profile/Mbcs.h"
#include "profile/Profile.h"
#include "profile/RegistryText.h"
#include "profile/TextUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Section names are cut to this many bytes by the profile reader.
constexpr size_t kMaxName = 255;
// The profile's work area for one listed entry: no name or text is longer.
constexpr size_t kMaxEntry = 32 * 1024;

[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "registry fuzz: %s (\"%.120s\")\n", what, detail.c_str());
  std::abort();
}

void Expect(bool condition, const char* what, const std::string& detail = "") {
  if (!condition) Fail(what, detail);
}

// A registry text file as LoadFromFile reads it: the primary list only, no
// string file (string tokens come from the file's own STRINGS section).
class RegistryFile : public CProfile {
 public:
  RegistryFile(const char* data, size_t size) {
    Create("/dev/null");
    if (!IsLoaded()) Fail("an empty file does not load");
    LoadText(data, size, const_cast<CSectionList&>(Primary()));
  }
};

bool HasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

bool IsTrimmed(const std::string& text, const char* chars) {
  return text.empty() || (std::strchr(chars, text.front()) == nullptr && std::strchr(chars, text.back()) == nullptr);
}

void CheckKey(const CProfile& profile, const SECTION_LIST& section, const REGISTRY_TEXT_KEY& key) {
  const std::string& name = section.name;
  Expect(key.root >= 0 && key.root < REGISTRY_ROOT_COUNT, "a root outside the table", name);
  const char* rootName = CRegistryText::RootName(key.root);
  Expect(rootName != nullptr, "a root without a name", name);
  Expect(!HasNul(key.keyPath) && key.keyPath.size() <= kMaxName, "a key path over the name limit", name);

  // The key is the one the section names: "ROOT\path" with the root in any
  // case, or the whole name under the local machine.
  const std::string prefix = std::string(rootName) + "\\";
  const bool named = name.size() >= prefix.size() && name.substr(prefix.size()) == key.keyPath &&
                     mbcs::EqualNoCase(name.substr(0, prefix.size()).c_str(), prefix.c_str());
  const bool whole = key.root == REGISTRY_LOCAL_MACHINE && key.keyPath == name;
  Expect(named || whole, "the key is not the one the section names", name);
  if (whole && name.find('\\') != std::string::npos) {
    std::string first = name.substr(0, name.find('\\'));
    mbcs::MakeUpper(first);
    for (int i = 0; i < REGISTRY_ROOT_COUNT; ++i) {
      Expect(first != CRegistryText::RootName(static_cast<RegistryRoot>(i)), "a named root was not taken", name);
    }
  }

  Expect(key.listError == ERROR_SUCCESS || key.listError == ERROR_INVALID_DATA || key.listError == ERROR_OUTOFMEMORY ||
             key.listError == ERROR_INVALID_PARAMETER,
         "an unexpected listing error", name);
  if (key.listError != ERROR_SUCCESS) {
    Expect(key.values.empty(), "values of a section that could not be listed", name);
    return;
  }
  // Every line of the section the name finds is one value, but for bare
  // "=" lines, which say nothing.
  const SECTION_LIST* found = profile.Primary().FindSection(name.c_str());
  Expect(found != nullptr, "a listed section that its name does not find", name);
  size_t lines = 0;
  for (const LINE_LIST* line = found->lines; line != nullptr; line = line->next)
    lines += line->key.empty() && line->value.empty() ? 0 : 1;
  Expect(key.values.size() == lines, "values lost or made up: not one per line", name);

  for (const REGISTRY_TEXT_VALUE& value : key.values) {
    Expect(value.kind == REGISTRY_STRING || value.kind == REGISTRY_DWORD || value.kind == REGISTRY_BINARY ||
               value.kind == REGISTRY_INVALID,
           "a value of no kind", value.name);
    Expect(!HasNul(value.name) && value.name.size() < kMaxEntry, "a value name too long or with a NUL", value.name);
    Expect(value.name.find('=') == std::string::npos, "a value name holding '='", value.name);
    Expect(IsTrimmed(value.name, " \t\""), "a value name not trimmed", value.name);
    if (value.kind == REGISTRY_STRING) {
      Expect(!HasNul(value.text) && value.text.size() < kMaxEntry, "a string too long or with a NUL", value.text);
    } else {
      Expect(value.text.empty(), "text kept for a value that is no string", value.name);
    }
    if (value.kind != REGISTRY_DWORD) Expect(value.number == 0, "a number kept for no DWORD", value.name);
    // A number reads back from its saved form.
    if (value.kind == REGISTRY_DWORD) {
      char saved[64];
      std::snprintf(saved, sizeof saved, "\"n\"=dword:%08x", static_cast<unsigned>(value.number));
      const REGISTRY_TEXT_VALUE again = CRegistryText::ParseEntry(saved);
      Expect(again.kind == REGISTRY_DWORD && again.number == value.number, "a saved number reads back otherwise");
    }
  }
}

// What the file format carries through a save and a load unchanged: plain
// printable text without the characters of comments, tokens, escapes,
// quotes, section brackets or the name separator.
bool Plain(const std::string& text, const char* alsoRefused) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E || std::strchr("%/\\\"[]", c) != nullptr || std::strchr(alsoRefused, c) != nullptr)
      return false;
  }
  return true;
}

bool PlainPath(const std::string& path) {
  for (const char c : path) {
    if (c != '\\' && !Plain(std::string(1, c), "")) return false;
  }
  return IsTrimmed(path, " \t");
}

std::string SectionName(const REGISTRY_TEXT_KEY& key) {
  return std::string(CRegistryText::RootName(key.root)) + "\\" + key.keyPath;
}

// Writes the keys as SaveToFile does ("name"="text", "name"=dword:%08x,
// "name"=hex:), keeping only what the format can carry and the first key of
// each section name, and returns in expected what reading it must give.
std::string Save(const std::vector<REGISTRY_TEXT_KEY>& keys, std::vector<REGISTRY_TEXT_KEY>& expected) {
  std::string file;
  std::set<std::string> written;
  for (const REGISTRY_TEXT_KEY& key : keys) {
    if (key.listError != ERROR_SUCCESS || !PlainPath(key.keyPath)) continue;
    const std::string section = SectionName(key);
    if (section.size() > kMaxName) continue;
    std::string upper = section;
    mbcs::MakeUpper(upper);
    if (!written.insert(upper).second) continue;

    REGISTRY_TEXT_KEY kept;
    kept.root = key.root;
    kept.keyPath = key.keyPath;
    file += "[" + section + "]\r\n";
    for (const REGISTRY_TEXT_VALUE& value : key.values) {
      if (value.kind == REGISTRY_INVALID || !Plain(value.name, "=") || !IsTrimmed(value.name, " \t")) continue;
      if (value.kind == REGISTRY_STRING && !Plain(value.text, "")) continue;
      file += "\"" + value.name + "\"=";
      if (value.kind == REGISTRY_STRING) {
        file += "\"" + value.text + "\"";
      } else if (value.kind == REGISTRY_DWORD) {
        char number[16];
        std::snprintf(number, sizeof number, "dword:%08x", static_cast<unsigned>(value.number));
        file += number;
      } else {
        file += "hex:";
      }
      file += "\r\n";
      kept.values.push_back(value);
    }
    expected.push_back(std::move(kept));
  }
  return file;
}

void CheckSameKeys(const std::vector<REGISTRY_TEXT_KEY>& expected, const std::vector<REGISTRY_TEXT_KEY>& read) {
  Expect(expected.size() == read.size(), "a saved file reads back with another number of keys");
  for (size_t i = 0; i < expected.size(); ++i) {
    const REGISTRY_TEXT_KEY& want = expected[i];
    const REGISTRY_TEXT_KEY& got = read[i];
    const std::string name = SectionName(want);
    Expect(got.root == want.root && got.keyPath == want.keyPath, "a saved key reads back as another", name);
    Expect(got.listError == ERROR_SUCCESS, "a saved key cannot be listed", name);
    Expect(got.values.size() == want.values.size(), "a saved key reads back with another number of values", name);
    for (size_t j = 0; j < want.values.size(); ++j) {
      const REGISTRY_TEXT_VALUE& a = want.values[j];
      const REGISTRY_TEXT_VALUE& b = got.values[j];
      Expect(a.name == b.name && a.kind == b.kind && a.text == b.text && a.number == b.number,
             "a saved value reads back otherwise", name + " / " + a.name);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const RegistryFile file(reinterpret_cast<const char*>(data), size);
  const std::vector<REGISTRY_TEXT_KEY> keys = CRegistryText::Parse(file);

  // One key per section, in file order.
  size_t index = 0;
  for (const SECTION_LIST* section = file.Primary().Head(); section != nullptr; section = section->next, ++index) {
    Expect(index < keys.size(), "fewer keys than sections");
    CheckKey(file, *section, keys[index]);
  }
  Expect(index == keys.size(), "more keys than sections");

  std::vector<REGISTRY_TEXT_KEY> expected;
  const std::string saved = Save(keys, expected);
  const RegistryFile again(saved.data(), saved.size());
  CheckSameKeys(expected, CRegistryText::Parse(again));
  return 0;
}
