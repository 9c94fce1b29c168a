#include "profile/SectionList.h"

#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <algorithm>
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

// The index form of a name or key: equal for texts that compare equal
// without regard to case.
std::string Folded(const std::string& text) {
  std::string folded(text);
  mbcs::MakeUpper(folded);
  return folded;
}

// text cut to max bytes without splitting a double-byte character.
std::string Cut(const std::string& text, size_t max) {
  return text.substr(0, mbcs::CutLength(text.data(), text.size(), max));
}

}  // namespace

CSectionList::~CSectionList() { ClearAll(); }

LINE_LIST* CSectionList::NthLine(const SECTION_LIST* section, const char* key, int n) {
  if (section == nullptr || n < 0) return nullptr;
  if (key == nullptr) {
    for (LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
      if (n-- == 0) return line;
    }
    return nullptr;
  }
  const auto found = section->keys.find(Folded(key));
  if (found == section->keys.end() || static_cast<size_t>(n) >= found->second.size()) return nullptr;
  return found->second[static_cast<size_t>(n)];
}

void CSectionList::IndexKeyAgain(SECTION_LIST* section, const std::string& folded) {
  // After a line went in between others: the key's lines in list order.
  std::vector<LINE_LIST*>& lines = section->keys[folded];
  lines.clear();
  for (LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
    if (Folded(line->key) == folded) lines.push_back(line);
  }
  if (lines.empty()) section->keys.erase(folded);
}

void CSectionList::IndexNameAgain(const std::string& folded) {
  // The first remaining section of that name, if a cut name was repeated.
  m_index.erase(folded);
  for (SECTION_LIST* section = m_head; section != nullptr; section = section->next) {
    if (Folded(section->name) == folded) {
      m_index.emplace(folded, section);
      return;
    }
  }
}

SECTION_LIST* CSectionList::AddSection(const char* name, const char* afterName) {
  if (name == nullptr) return nullptr;
  const std::string trimmed = SectionName(name);
  if (trimmed.empty()) return nullptr;
  if (SECTION_LIST* existing = FindSection(trimmed.c_str())) return existing;

  auto* section = new (std::nothrow) SECTION_LIST();
  if (section == nullptr) return nullptr;
  try {
    section->name = Cut(trimmed, kMaxName);
    // A name longer than the field may repeat once cut: the first one stays found.
    m_index.emplace(Folded(section->name), section);
  } catch (const std::bad_alloc&) {
    delete section;
    return nullptr;
  }

  SECTION_LIST* after = (afterName != nullptr && *afterName != '\0') ? FindSection(afterName) : nullptr;
  if (after == nullptr) after = m_tail;
  if (after == nullptr) {
    m_head = section;
    m_tail = section;
  } else {
    section->prev = after;
    section->next = after->next;
    if (after->next != nullptr) after->next->prev = section;
    else m_tail = section;
    after->next = section;
  }
  ++m_count;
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
      existing->value = Cut(value, kMaxValue);
      return existing;
    }
  }

  auto* line = new (std::nothrow) LINE_LIST();
  if (line == nullptr) return nullptr;
  line->section = section;
  line->key = Cut(key, kMaxName);
  line->value = Cut(value, kMaxValue);

  LINE_LIST* after = (afterKey != nullptr && *afterKey != '\0') ? NthLine(section, afterKey, 0) : nullptr;
  const bool atEnd = after == nullptr || after == section->last;
  if (after == nullptr) after = section->last;
  if (after == nullptr) {
    section->lines = line;
  } else {
    line->prev = after;
    line->next = after->next;
    if (after->next != nullptr) after->next->prev = line;
    after->next = line;
  }
  if (line->next == nullptr) section->last = line;

  const std::string folded = Folded(line->key);
  try {
    if (atEnd) section->keys[folded].push_back(line);
    else IndexKeyAgain(section, folded);
  } catch (const std::bad_alloc&) {
    // Not indexed, not kept: unlink it again.
    if (line->prev != nullptr) line->prev->next = line->next;
    else section->lines = line->next;
    if (line->next != nullptr) line->next->prev = line->prev;
    else section->last = line->prev;
    delete line;
    return nullptr;
  }
  return line;
}

SECTION_LIST* CSectionList::FindSection(const char* name) const {
  if (name == nullptr) return m_head;
  const auto found = m_index.find(Folded(SectionName(name)));
  return found != m_index.end() ? found->second : nullptr;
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
  mbcs::CopyCut(buffer, size, line->value);
  return true;
}

bool CSectionList::SetValue(const char* section, const char* key, const char* value, int n) {
  if (section == nullptr || key == nullptr) return false;
  if (value == nullptr) value = "";
  SECTION_LIST* holder = AddSection(section);
  if (holder == nullptr) return false;
  if (LINE_LIST* line = NthLine(holder, key, n)) {
    line->value = Cut(value, kMaxValue);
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
  else m_tail = section->prev;
  const std::string folded = Folded(section->name);
  delete section;
  --m_count;
  IndexNameAgain(folded);
  return true;
}

bool CSectionList::DeleteLine(const char* section, const char* key) {
  LINE_LIST* line = FindKey(section, key, 0);
  if (line == nullptr) return false;
  SECTION_LIST* holder = line->section;
  if (line->prev != nullptr) line->prev->next = line->next;
  else holder->lines = line->next;
  if (line->next != nullptr) line->next->prev = line->prev;
  else holder->last = line->prev;
  const auto indexed = holder->keys.find(Folded(line->key));
  if (indexed != holder->keys.end()) {
    std::vector<LINE_LIST*>& lines = indexed->second;
    lines.erase(std::find(lines.begin(), lines.end(), line));
    if (lines.empty()) holder->keys.erase(indexed);
  }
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
    const DWORD length = static_cast<DWORD>(line->key.size());
    const DWORD offset = total;
    total += length + 1;
    if (result != ERROR_SUCCESS) continue;  // keep counting what is needed
    if (total < capacity) {
      std::memcpy(buffer + offset, line->key.c_str(), length + 1);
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
    if (!line->value.empty()) {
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
  section->last = nullptr;
  section->keys.clear();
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
  m_tail = nullptr;
  m_count = 0;
  m_index.clear();
}
