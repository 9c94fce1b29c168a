#include "profile/SectionList.h"

#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <cstring>
#include <new>

namespace {

// Section names are trimmed like a header: "[ "Main" ]" names Main.
std::string SectionName(const char* name) {
  std::string text(name);
  const size_t first = text.find_first_not_of(" \t\"[");
  if (first == std::string::npos) return std::string();
  text.erase(0, first);
  TrimChars(text, " \t\"]");
  return text;
}

LINE_LIST* NthLine(const SECTION_LIST* section, const char* key, int n) {
  if (section == nullptr || n < 0) return nullptr;
  for (LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
    if (key != nullptr && !mbcs::EqualNoCase(line->key, key)) continue;
    if (n-- == 0) return line;
  }
  return nullptr;
}

}  // namespace

CSectionList::~CSectionList() { ClearAll(); }

SECTION_LIST* CSectionList::AddSection(const char* name, const char* afterName) {
  if (name == nullptr) return nullptr;
  const std::string trimmed = SectionName(name);
  if (trimmed.empty()) return nullptr;
  if (SECTION_LIST* existing = FindSection(trimmed.c_str())) return existing;

  auto* section = new (std::nothrow) SECTION_LIST();
  if (section == nullptr) return nullptr;
  mbcs::CopyCut(section->name, sizeof section->name, trimmed);

  SECTION_LIST* after = (afterName != nullptr && *afterName != '\0') ? FindSection(afterName) : nullptr;
  if (after == nullptr) {
    after = m_head;
    while (after != nullptr && after->next != nullptr) after = after->next;
  }
  if (after == nullptr) {
    m_head = section;
  } else {
    section->prev = after;
    section->next = after->next;
    if (after->next != nullptr) after->next->prev = section;
    after->next = section;
  }
  return section;
}

LINE_LIST* CSectionList::AddLine(const char* section, const char* text, bool replace, const char* afterKey) {
  if (section == nullptr) return nullptr;
  return AddLine(FindSection(section), text, replace, afterKey);
}

LINE_LIST* CSectionList::AddLine(SECTION_LIST* section, const char* text, bool replace, const char* afterKey) {
  if (section == nullptr || text == nullptr || *text == '\0') return nullptr;

  std::string key(text);
  std::string value;
  const size_t equals = key.find('=');
  if (equals != std::string::npos) {
    value = key.substr(equals + 1);
    key.erase(equals);
    TrimBlanks(key);
    TrimBlanks(value);
  }

  if (replace) {
    if (LINE_LIST* existing = NthLine(section, key.c_str(), 0)) {
      mbcs::CopyCut(existing->value, sizeof existing->value, value);
      return existing;
    }
  }

  auto* line = new (std::nothrow) LINE_LIST();
  if (line == nullptr) return nullptr;
  line->section = section;
  mbcs::CopyCut(line->key, sizeof line->key, key);
  mbcs::CopyCut(line->value, sizeof line->value, value);

  LINE_LIST* after = (afterKey != nullptr && *afterKey != '\0') ? NthLine(section, afterKey, 0) : nullptr;
  if (after == nullptr) {
    after = section->lines;
    while (after != nullptr && after->next != nullptr) after = after->next;
  }
  if (after == nullptr) {
    section->lines = line;
  } else {
    line->prev = after;
    line->next = after->next;
    if (after->next != nullptr) after->next->prev = line;
    after->next = line;
  }
  return line;
}

SECTION_LIST* CSectionList::FindSection(const char* name) const {
  if (name == nullptr) return m_head;
  const std::string trimmed = SectionName(name);
  for (SECTION_LIST* section = m_head; section != nullptr; section = section->next) {
    if (mbcs::EqualNoCase(section->name, trimmed.c_str())) return section;
  }
  return nullptr;
}

LINE_LIST* CSectionList::FindKey(const char* section, const char* key, int n) const {
  if (section == nullptr || key == nullptr) return nullptr;
  return NthLine(FindSection(section), key, n);
}

LINE_LIST* CSectionList::FindKey(const char* section, int n) const {
  if (section == nullptr) return nullptr;
  return NthLine(FindSection(section), nullptr, n);
}

bool CSectionList::GetValue(const char* section, const char* key, char* buffer, DWORD size, int n) const {
  const LINE_LIST* line = FindKey(section, key, n);
  if (line == nullptr || buffer == nullptr || size == 0) return false;
  mbcs::CopyCut(buffer, size, line->value, std::strlen(line->value));
  return true;
}

bool CSectionList::SetValue(const char* section, const char* key, const char* value, int n) {
  if (section == nullptr || key == nullptr) return false;
  if (value == nullptr) value = "";
  SECTION_LIST* holder = AddSection(section);
  if (holder == nullptr) return false;
  if (LINE_LIST* line = NthLine(holder, key, n)) {
    mbcs::CopyCut(line->value, sizeof line->value, value, std::strlen(value));
    return true;
  }
  const std::string text = *value != '\0' ? std::string(key) + " = " + value : std::string(key);
  AddLine(holder, text.c_str(), false, nullptr);
  return true;
}

bool CSectionList::DeleteSection(const char* name) {
  SECTION_LIST* section = FindSection(name);
  if (section == nullptr || name == nullptr) return false;
  FreeLines(section);
  if (section->prev != nullptr) section->prev->next = section->next;
  else m_head = section->next;
  if (section->next != nullptr) section->next->prev = section->prev;
  delete section;
  return true;
}

bool CSectionList::DeleteLine(const char* section, const char* key) {
  LINE_LIST* line = FindKey(section, key, 0);
  if (line == nullptr) return false;
  if (line->prev != nullptr) line->prev->next = line->next;
  else line->section->lines = line->next;
  if (line->next != nullptr) line->next->prev = line->prev;
  delete line;
  return true;
}

bool CSectionList::DeleteAllLines(const char* section) {
  if (section == nullptr) return false;
  SECTION_LIST* holder = FindSection(section);
  if (holder == nullptr) return false;
  FreeLines(holder);
  return true;
}

DWORD CSectionList::GetAllKey(const char* section, char* buffer, DWORD* size, DWORD* count) const {
  if (section == nullptr || buffer == nullptr || size == nullptr || count == nullptr || *size == 0)
    return ERROR_INVALID_PARAMETER;
  const SECTION_LIST* holder = FindSection(section);
  if (holder == nullptr) return ERROR_INVALID_DATA;

  const DWORD capacity = *size;
  std::memset(buffer, 0, capacity);
  *count = 0;
  DWORD result = ERROR_SUCCESS;
  DWORD total = 0;
  for (const LINE_LIST* line = holder->lines; line != nullptr; line = line->next) {
    const DWORD length = static_cast<DWORD>(std::strlen(line->key));
    const DWORD offset = total;
    total += length + 1;
    if (result != ERROR_SUCCESS) continue;  // keep counting what is needed
    if (total < capacity) {
      std::memcpy(buffer + offset, line->key, length + 1);
      ++*count;
    } else {
      std::memset(buffer, 0, capacity);
      result = ERROR_OUTOFMEMORY;
    }
  }
  *size = total;
  return result;
}

std::string CSectionList::FormatSection(const SECTION_LIST* section) {
  std::string text;
  if (section == nullptr) return text;
  text += "[";
  text += section->name;
  text += "]\r\n";
  for (const LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
    text += line->key;
    if (line->value[0] != '\0') {
      text += " = ";
      text += line->value;
    }
    text += "\r\n";
  }
  text += "\r\n";
  return text;
}

void CSectionList::FreeLines(SECTION_LIST* section) {
  LINE_LIST* line = section->lines;
  while (line != nullptr) {
    LINE_LIST* next = line->next;
    delete line;
    line = next;
  }
  section->lines = nullptr;
}

void CSectionList::ClearAll() {
  SECTION_LIST* section = m_head;
  while (section != nullptr) {
    SECTION_LIST* next = section->next;
    FreeLines(section);
    delete section;
    section = next;
  }
  m_head = nullptr;
}
