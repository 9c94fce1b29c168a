// libFuzzer target of the profile reader's text core. Any bytes, read as a
// script and as its string file at once, must parse and answer every lookup
// on what they hold without a memory fault, a leak or undefined behaviour,
// and the answers must keep the promises of Profile.h and SectionList.h
// checked below. A broken promise aborts, so that libFuzzer keeps the input.
#include "profile/Mbcs.h"
#include "profile/Profile.h"
#include "profile/TextUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The records hold their texts as char arrays or as std::string, depending
// on the version of the lists; both read the same here.
[[maybe_unused]] inline const char* Text(const char* s) { return s; }
[[maybe_unused]] inline const char* Text(const std::string& s) { return s.c_str(); }

// Bounds one input's lookups (not its parsing), so that a file of many tiny
// sections still takes a bounded time per input.
constexpr int kMaxSections = 2000;
constexpr int kMaxLines = 4000;
constexpr DWORD kSizes[] = {1, 16, 4096};

[[noreturn]] void Fail(const char* what, const std::string& section = "", const std::string& key = "") {
  std::fprintf(stderr, "profile fuzz: %s (section \"%.80s\", key \"%.80s\")\n", what, section.c_str(), key.c_str());
  std::abort();
}

void Expect(bool condition, const char* what, const std::string& section = "", const std::string& key = "") {
  if (!condition) Fail(what, section, key);
}

std::string Upper(const char* text) {
  std::string upper(text);
  mbcs::MakeUpper(upper);
  return upper;
}

// A buffer of exactly size bytes on the heap, so that AddressSanitizer sees
// the first byte written past it.
std::unique_ptr<char[]> Buffer(DWORD size, char fill) {
  std::unique_ptr<char[]> buffer(new char[size]);
  std::memset(buffer.get(), fill, size);
  return buffer;
}

bool Terminated(const char* buffer, DWORD size) { return std::memchr(buffer, '\0', size) != nullptr; }

class FuzzProfile : public CProfile {
 public:
  using CProfile::ConvertDefinedString;

  // Create on an empty file leaves the profile as after reading a script and
  // its string file, with both lists empty; LoadText then parses the bytes
  // into them as LoadFile does with a file's bytes. The lists belong to this
  // (non-const) object, so writing them through the const views is sound.
  void Load(const uint8_t* data, size_t size) {
    Create("/dev/null", "/dev/null");
    if (!IsLoaded() || !IsStringsLoaded()) Fail("an empty script and string file do not load");
    const char* text = reinterpret_cast<const char*>(data);
    LoadText(text, size, const_cast<CSectionList&>(Primary()));
    LoadText(text, size, const_cast<CSectionList&>(Secondary()));
  }
};

size_t CountLines(const CSectionList& list, size_t* sections) {
  size_t lines = 0;
  *sections = 0;
  for (const SECTION_LIST* section = list.Head(); section != nullptr; section = section->next) {
    ++*sections;
    for (const LINE_LIST* line = section->lines; line != nullptr; line = line->next) ++lines;
  }
  return lines;
}

// All names in file order, as a list and as blank-separated text. needed is
// the room for every name with its NUL and the list's final NUL.
void CheckSectionNames(const FuzzProfile& profile, const std::vector<std::string>& names) {
  size_t needed = 1;
  for (const std::string& name : names) needed += name.size() + 1;
  const DWORD sizes[] = {1, 16, static_cast<DWORD>(needed - 1 > 0 ? needed - 1 : 1), static_cast<DWORD>(needed)};
  for (const bool asList : {true, false}) {
    for (const DWORD size : sizes) {
      auto buffer = Buffer(size, 'x');
      const DWORD result = profile.GetSectionName(buffer.get(), size, asList);
      Expect(buffer[size - 1] == '\0', "GetSectionName does not end its buffer in NUL");
      if (names.empty()) {
        Expect(result == ERROR_INVALID_DATA, "GetSectionName without sections is not 13");
        continue;
      }
      Expect(result == ERROR_SUCCESS || result == ERROR_OUTOFMEMORY, "GetSectionName: unexpected result");
      if (size == needed) Expect(result == ERROR_SUCCESS, "GetSectionName fails with room for every name");
      if (result != ERROR_SUCCESS || !asList) continue;
      // A list reported whole holds every name and its end inside the buffer.
      size_t pos = 0;
      for (const std::string& name : names) {
        Expect(pos + name.size() < size && name == buffer.get() + pos, "GetSectionName: names differ from the list's",
               name);
        pos += name.size() + 1;
      }
      Expect(pos < size && buffer[pos] == '\0', "GetSectionName: the list does not end in a double NUL");
    }
  }
}

void CheckAllKey(const FuzzProfile& profile, const std::string& name) {
  for (const bool valuesOnly : {false, true}) {
    for (const DWORD size : {DWORD{16}, DWORD{8192}}) {
      auto buffer = Buffer(size, 'x');
      const DWORD result = profile.GetAllKey(name.c_str(), buffer.get(), size, valuesOnly);
      Expect(result == ERROR_SUCCESS || result == ERROR_OUTOFMEMORY, "GetAllKey of an existing section", name);
      Expect(buffer[size - 1] == '\0', "GetAllKey does not leave its buffer ending in NUL", name);
    }
  }
}

// The value of a line through the lookups that take section and key.
void CheckLookups(const FuzzProfile& profile, const std::string& name, const std::string& key,
                  const std::vector<const LINE_LIST*>& sameKey) {
  const CSectionList& list = profile.Primary();
  // The first and second line of that key, whatever the case of either.
  Expect(list.FindKey(name.c_str(), key.c_str(), 0) == sameKey[0], "FindKey n=0 is not the first line of the key",
         name, key);
  Expect(list.FindKey(name.c_str(), key.c_str(), 1) == (sameKey.size() > 1 ? sameKey[1] : nullptr),
         "FindKey n=1 is not the second line of the key", name, key);

  const std::string value = Text(sameKey[0]->value);
  const bool plain = value.find('%') == std::string::npos;
  for (const DWORD size : kSizes) {
    for (const bool escapes : {false, true}) {
      auto buffer = Buffer(size, 'x');
      const DWORD result = profile.GetString(name.c_str(), key.c_str(), buffer.get(), size, escapes);
      Expect(result == ERROR_SUCCESS, "GetString of an existing key", name, key);
      Expect(Terminated(buffer.get(), size), "GetString leaves no NUL in its buffer", name, key);
      // Without tokens (and escapes) the value comes back as it was read.
      if (size == 4096 && plain && (!escapes || value.find('\\') == std::string::npos)) {
        Expect(value == buffer.get(), "GetString changed a plain value", name, key);
      }
    }
  }

  // Names and keys compare without regard to case.
  char upper[4096];
  char exact[4096];
  profile.GetString(name.c_str(), key.c_str(), exact, sizeof exact, false);
  Expect(profile.GetString(Upper(name.c_str()).c_str(), Upper(key.c_str()).c_str(), upper, sizeof upper, false) ==
                 ERROR_SUCCESS &&
             std::strcmp(upper, exact) == 0,
         "GetString depends on the case of section or key", name, key);

  DWORD number = 0;
  Expect(profile.GetDword(name.c_str(), key.c_str(), &number) == ERROR_SUCCESS &&
             number == StringToDword(value.c_str()),
         "GetDword is not StringToDword of the value", name, key);

  SIZE extent{};
  POINT point{};
  DWORD colour = 0;
  RECT rect{};
  profile.GetControl(name.c_str(), key.c_str(), &extent);
  profile.GetControl(name.c_str(), key.c_str(), &point);
  profile.GetControl(name.c_str(), key.c_str(), &colour);
  profile.GetControl(name.c_str(), key.c_str(), &rect);
}

// Token expansion in place on a copy of a value, in buffers of a few sizes.
void CheckConvert(const FuzzProfile& profile, const std::string& value) {
  if (value.empty()) return;
  for (const DWORD size : {static_cast<DWORD>(value.size() + 1), DWORD{16}, DWORD{4096}}) {
    for (const bool escapes : {false, true}) {
      auto buffer = Buffer(size, 'x');
      const size_t length = value.size() < size ? value.size() : size - 1;
      std::memcpy(buffer.get(), value.data(), length);
      buffer[length] = '\0';
      const std::string before(buffer.get(), size);
      const DWORD result = profile.ConvertDefinedString(buffer.get(), size, escapes);
      Expect(Terminated(buffer.get(), size), "ConvertDefinedString leaves no NUL in its buffer", "", value);
      // A result that does not fit is not written at all.
      if (result == ERROR_OUTOFMEMORY) {
        Expect(before == std::string(buffer.get(), size), "ConvertDefinedString changed a buffer it reported too small",
               "", value);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzProfile profile;
  profile.Load(data, size);
  const CSectionList& list = profile.Primary();

  // The same bytes make the same lists, whichever list they go to.
  size_t primarySections = 0;
  size_t secondarySections = 0;
  const size_t primaryLines = CountLines(list, &primarySections);
  const size_t secondaryLines = CountLines(profile.Secondary(), &secondarySections);
  Expect(primarySections == secondarySections && primaryLines == secondaryLines,
         "the same text parsed into the string list differs");

  std::vector<std::string> names;
  for (const SECTION_LIST* section = list.Head(); section != nullptr; section = section->next) {
    names.push_back(Text(section->name));
  }
  CheckSectionNames(profile, names);

  int sectionsVisited = 0;
  int linesVisited = 0;
  for (const SECTION_LIST* section = list.Head(); section != nullptr && sectionsVisited < kMaxSections;
       section = section->next, ++sectionsVisited) {
    const std::string name = Text(section->name);
    // A name cut to its 255 bytes may end in a blank or bracket, which a
    // lookup trims: such a section cannot be found by its own name.
    if (list.FindSection(name.c_str()) != section) continue;
    CheckAllKey(profile, name);

    std::map<std::string, std::vector<const LINE_LIST*>> byKey;
    for (const LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
      byKey[Upper(Text(line->key))].push_back(line);
    }
    Expect(list.FindKey(name.c_str(), 0) == section->lines, "FindKey(section, 0) is not the first line", name);
    Expect(list.FindKey(name.c_str(), 1) == (section->lines != nullptr ? section->lines->next : nullptr),
           "FindKey(section, 1) is not the second line", name);

    for (const LINE_LIST* line = section->lines; line != nullptr && linesVisited < kMaxLines;
         line = line->next, ++linesVisited) {
      const std::string key = Text(line->key);
      CheckLookups(profile, name, key, byKey[Upper(key.c_str())]);
      CheckConvert(profile, Text(line->value));
    }
  }
  return 0;
}
