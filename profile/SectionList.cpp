/*
 * Keeps a profile in memory as a doubly linked list of sections, each holding a doubly linked list
 * of lines split into key and value. Sections are found through m_index, a hash table on the
 * trimmed name compared without case. Sections with more than kSmallSection lines also have their
 * lines indexed in m_keys, one table for all sections. Each entry there holds the first and last
 * line of one key, and those lines are chained by nextSameKey in list order. When an index cannot
 * grow, the section falls back to walking its lines, so each indexed lookup must give the same
 * answer as that walk.
 */
#include "profile/SectionList.h"

#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <cstring>
#include <new>

namespace {

// Section names are trimmed like a header: "[ "Main" ]" names Main. The
// bounds of the name in name[0..length): *first, and the end returned.
size_t NameBounds(const char* name, size_t length, size_t* first) {
  // A '[' is skipped only in front; the trailing set holds ']' instead, so "[Main]" and "Main"
  // name the same section.
  size_t start = 0;
  while (start < length && std::memchr(" \t\"[", name[start], 4) != nullptr) ++start;
  size_t inner = 0;
  const size_t end = TrimmedBounds(name + start, length - start, " \t\"]", &inner);
  *first = start + inner;
  return start + end;
}

std::string SectionName(const char* name) {
  size_t first = 0;
  const size_t end = NameBounds(name, std::strlen(name), &first);
  return std::string(name + first, end - first);
}

// Cuts text to max bytes without splitting a double-byte character.
void CutTo(std::string& text, size_t max) {
  if (text.size() > max) text.resize(mbcs::CutLength(text.data(), text.size(), max));
}

// text[0..length) cut to max bytes, into to.
void AssignCut(std::string& to, const char* text, size_t length, size_t max) {
  to.assign(text, length > max ? mbcs::CutLength(text, length, max) : length);
}

std::string Cut(const char* text, size_t max) {
  std::string cut(text);
  CutTo(cut, max);
  return cut;
}

}  // namespace

CSectionList::~CSectionList() { ClearAll(); }

size_t CSectionList::KeyHash(const SECTION_LIST* section, const char* key) {
  // Pointers are aligned: their low bits say little.
  const size_t place = reinterpret_cast<size_t>(section) >> 4;
  // Mixing in the section's address gives the same key in two sections different hashes, so one
  // table serves every section; FindKeyLines still compares the section, because hashes can
  // collide.
  return mbcs::HashNoCase(key) ^ (place * static_cast<size_t>(0x9E3779B97F4A7C15ULL));
}

CSectionList::KeyLines* CSectionList::FindKeyLines(const SECTION_LIST* section, const char* key) const {
  return m_keys.Find(KeyHash(section, key), [&](const KeyLines& lines) {
    return lines.first->section == section && mbcs::EqualNoCase(lines.first->key.c_str(), key);
  });
}

// n counts from 0 among the lines of key, or among all lines when key is null; a negative n or a
// null section gives null. Chains keep list order, so the chain walk and the line walk find the
// same line.
LINE_LIST* CSectionList::NthLine(const SECTION_LIST* section, const char* key, int n) const {
  if (section == nullptr || n < 0) return nullptr;
  if (key == nullptr || !section->keysIndexed) {
    for (LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
      if (key != nullptr && !mbcs::EqualNoCase(line->key.c_str(), key)) continue;
      if (n-- == 0) return line;
    }
    return nullptr;
  }
  const KeyLines* lines = FindKeyLines(section, key);
  if (lines == nullptr) return nullptr;
  LINE_LIST* line = lines->first;
  while (line != nullptr && n-- > 0) line = line->nextSameKey;
  return line;
}

// atEnd means the line is now the section's last, so appending it to its chain keeps list order. A
// line placed between others makes its key's chain be rebuilt from the list. Returns false only
// when the table could not grow.
bool CSectionList::IndexLine(SECTION_LIST* section, LINE_LIST* line, bool atEnd) {
  try {
    KeyLines* lines = FindKeyLines(section, line->key.c_str());
    if (lines == nullptr) {
      m_keys.Insert(KeyHash(section, line->key.c_str()), KeyLines{line, line});
    } else if (atEnd) {
      lines->last->nextSameKey = line;
      lines->last = line;
    } else {
      IndexKeyAgain(section, line->key);
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CSectionList::IndexKeys(SECTION_LIST* section) {
  // Old nextSameKey pointers are cleared first so none of them leaks into a new chain.
  section->keysIndexed = true;
  for (LINE_LIST* line = section->lines; line != nullptr; line = line->next) line->nextSameKey = nullptr;
  for (LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
    if (!IndexLine(section, line, true)) return false;
  }
  return true;
}

void CSectionList::DropKeyIndex(SECTION_LIST* section) {
  // Searched line by line from now on: always right, only slower.
  for (LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
    // Called once per line, so for a key with several lines only the first call matches an entry.
    m_keys.Erase(KeyHash(section, line->key.c_str()), [&](const KeyLines& lines) {
      return lines.first->section == section && mbcs::EqualNoCase(lines.first->key.c_str(), line->key.c_str());
    });
  }
  for (LINE_LIST* line = section->lines; line != nullptr; line = line->next) line->nextSameKey = nullptr;
  section->keysIndexed = false;
}

void CSectionList::IndexKeyAgain(SECTION_LIST* section, const std::string& key) {
  // After a line went in between others: the key's lines in list order.
  KeyLines lines;
  for (LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
    if (!mbcs::EqualNoCase(line->key.c_str(), key.c_str())) continue;
    line->nextSameKey = nullptr;
    if (lines.last != nullptr) lines.last->nextSameKey = line;
    else lines.first = line;
    lines.last = line;
  }
  // The new line is already linked, so lines.first is set and the stored entry never becomes
  // empty.
  if (KeyLines* indexed = FindKeyLines(section, key.c_str())) *indexed = lines;
}

void CSectionList::IndexNameAgain(const std::string& name) {
  // The first remaining section of that name, if a cut name was repeated.
  for (SECTION_LIST* section = m_head; section != nullptr; section = section->next) {
    if (mbcs::EqualNoCase(section->name.c_str(), name.c_str())) {
      // Indexed under the stored, possibly cut, name, which is the text the deleted section was
      // indexed under.
      m_index.Insert(mbcs::HashNoCase(name.c_str()), section);
      return;
    }
  }
}

SECTION_LIST* CSectionList::AddSection(const char* name, const char* afterName) {
  if (name == nullptr) return nullptr;
  try {
    // AddSection("[ Main ]") followed by AddSection("main") returns the first section for the
    // second call and ignores its afterName.
    const std::string trimmed = SectionName(name);
    if (trimmed.empty()) return nullptr;
    const size_t hash = mbcs::HashNoCase(trimmed.c_str());
    if (SECTION_LIST* existing = FindTrimmed(trimmed.c_str(), hash)) return existing;
    // Looked up before the new section is indexed: named after itself, it
    // would otherwise follow itself and drop out of the list.
    SECTION_LIST* after = (afterName != nullptr && *afterName != '\0') ? FindSection(afterName) : nullptr;

    SECTION_LIST* section = m_sectionPool.New();
    if (section == nullptr) return nullptr;
    try {
      section->name = trimmed;
      // A longer name is indexed under its cut text, so a later lookup of the full long name
      // compares against the cut name and misses; adding it again makes a second section.
      if (trimmed.size() <= kMaxName) {
        m_index.Insert(hash, section);
      } else {
        // Cut to the field, the name may repeat: the first one stays found.
        CutTo(section->name, kMaxName);
        const size_t cutHash = mbcs::HashNoCase(section->name.c_str());
        if (FindTrimmed(section->name.c_str(), cutHash) == nullptr) m_index.Insert(cutHash, section);
      }
    } catch (const std::bad_alloc&) {
      m_sectionPool.Delete(section);
      return nullptr;
    }

    // With no afterName, or one not found, the section goes last; into an empty list it becomes
    // both head and tail.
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
    return section;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

LINE_LIST* CSectionList::AddLine(const char* section, const char* text, bool replace, const char* afterKey) {
  if (section == nullptr) return nullptr;
  // Only looks the section up; unlike SetValue it never creates one.
  return AddLine(FindSection(section), text, replace, afterKey);
}

LINE_LIST* CSectionList::MakeLine(const char* text, size_t length) {
  LINE_LIST* line = m_linePool.New();
  if (line == nullptr) return nullptr;
  try {
    // Only the first '=' splits. Example: "  Width = 80 " gives key Width and value 80. "Width"
    // alone gives key Width, untrimmed, and an empty value.
    const char* equals = static_cast<const char*>(std::memchr(text, '=', length));
    if (equals == nullptr) {
      AssignCut(line->key, text, length, kMaxName);  // kept as it stands
    } else {
      // Trimmed and cut where they lie, each copied once.
      size_t first = 0;
      size_t end = TrimmedBounds(text, static_cast<size_t>(equals - text), " \t", &first);
      AssignCut(line->key, text + first, end - first, kMaxName);
      const char* value = equals + 1;
      end = TrimmedBounds(value, static_cast<size_t>(text + length - value), " \t", &first);
      AssignCut(line->value, value + first, end - first, kMaxValue);
    }
  } catch (const std::bad_alloc&) {
    m_linePool.Delete(line);
    return nullptr;
  }
  return line;
}

LINE_LIST* CSectionList::AddLine(SECTION_LIST* section, const char* text, bool replace, const char* afterKey) {
  if (section == nullptr || text == nullptr || *text == '\0') return nullptr;
  LINE_LIST* line = MakeLine(text, std::strlen(text));
  if (line == nullptr) return nullptr;

  // The first line of the key takes the new value but keeps its own key text and place; afterKey
  // is then ignored.
  if (replace) {
    if (LINE_LIST* existing = NthLine(section, line->key.c_str(), 0)) {
      existing->value.swap(line->value);
      m_linePool.Delete(line);
      return existing;
    }
  }

  // afterKey names the first line of that key; when absent or not found, the line is appended.
  LINE_LIST* after = (afterKey != nullptr && *afterKey != '\0') ? NthLine(section, afterKey, 0) : nullptr;
  LinkLine(section, line, after);
  return line;
}

// Takes a length, so text need not end in NUL; the line always goes last and nothing is replaced.
LINE_LIST* CSectionList::AppendLine(SECTION_LIST* section, const char* text, size_t length) {
  if (section == nullptr || text == nullptr || length == 0) return nullptr;
  LINE_LIST* line = MakeLine(text, length);
  if (line != nullptr) LinkLine(section, line, nullptr);
  return line;
}

void CSectionList::LinkLine(SECTION_LIST* section, LINE_LIST* line, LINE_LIST* after) {
  // Inserting after the current last line is an append, so the key's chain can just grow. Only an
  // empty section reaches the branch that makes the line first.
  const bool atEnd = after == nullptr || after == section->last;
  if (atEnd) after = section->last;
  line->section = section;
  if (after == nullptr) {
    line->next = section->lines;
    if (section->lines != nullptr) section->lines->prev = line;
    section->lines = line;
  } else {
    line->prev = after;
    line->next = after->next;
    if (after->next != nullptr) after->next->prev = line;
    after->next = line;
  }
  if (line->next == nullptr) section->last = line;
  // The line that takes lineCount past kSmallSection triggers indexing of every line at once.
  ++section->lineCount;

  if (section->keysIndexed) {
    // A failed update drops the section's whole key index, so a half-built chain is never
    // searched.
    if (!IndexLine(section, line, atEnd)) DropKeyIndex(section);
  } else if (section->lineCount > kSmallSection) {
    if (!IndexKeys(section)) DropKeyIndex(section);
  }
}

// A hint only: it hashes the trimmed bounds in place without copying and prefetches the index slot
// a lookup of that name would read; no result changes. A name that is blank once trimmed stops
// here.
void CSectionList::PrefetchSection(const char* name, size_t length) const {
  size_t first = 0;
  const size_t end = NameBounds(name, length, &first);
  if (end <= first) return;
  if (const void* home = m_index.HomeOf(mbcs::HashNoCase(name + first, end - first))) __builtin_prefetch(home);
}

SECTION_LIST* CSectionList::FindSection(const char* name) const {
  if (name == nullptr) return m_head;
  const std::string trimmed = SectionName(name);
  return FindTrimmed(trimmed.c_str(), mbcs::HashNoCase(trimmed.c_str()));
}

SECTION_LIST* CSectionList::FindTrimmed(const char* name, size_t hash) const {
  // name must already be trimmed and hash must be its HashNoCase; the predicate settles collisions
  // with a caseless compare.
  SECTION_LIST* const* found =
      m_index.Find(hash, [&](SECTION_LIST* section) { return mbcs::EqualNoCase(section->name.c_str(), name); });
  return found != nullptr ? *found : nullptr;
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
  // Creates the section when it is missing, or returns the existing one.
  SECTION_LIST* holder = AddSection(section);
  if (holder == nullptr) return false;
  // An existing n-th line is overwritten in place and keeps its key text and position; the value
  // is cut but not trimmed.
  if (LINE_LIST* line = NthLine(holder, key, n)) {
    line->value = Cut(value, kMaxValue);
    return true;
  }
  // Otherwise one line is appended whatever n is: with n = 2 and a single existing line, the new
  // line becomes the second. An empty value writes the key alone.
  const std::string text = *value != '\0' ? std::string(key) + " = " + value : std::string(key);
  AddLine(holder, text.c_str(), false, nullptr);
  return true;
}

bool CSectionList::DeleteSection(const char* name) {
  SECTION_LIST* section = FindSection(name);
  // name is checked after the lookup because FindSection(null) gives the first section.
  if (section == nullptr || name == nullptr) return false;
  FreeLines(section);
  if (section->prev != nullptr) section->prev->next = section->next;
  else m_head = section->next;
  if (section->next != nullptr) section->next->prev = section->prev;
  else m_tail = section->prev;
  const std::string removed = section->name;
  // Erased by identity, not by name, because another section may share the cut text. removed is
  // copied first because the section is freed before IndexNameAgain.
  m_index.Erase(mbcs::HashNoCase(removed.c_str()), [&](SECTION_LIST* indexed) { return indexed == section; });
  m_sectionPool.Delete(section);
  IndexNameAgain(removed);
  return true;
}

bool CSectionList::DeleteLine(const char* section, const char* key) {
  // Only the first line of the key goes, which makes it the head of its chain when the section is
  // indexed.
  LINE_LIST* line = FindKey(section, key, 0);
  if (line == nullptr) return false;
  SECTION_LIST* holder = line->section;
  if (line->prev != nullptr) line->prev->next = line->next;
  else holder->lines = line->next;
  if (line->next != nullptr) line->next->prev = line->prev;
  else holder->last = line->prev;
  if (holder->keysIndexed) {
    // It is the first line of its key.
    if (line->nextSameKey == nullptr) {
      // Alone in its chain, the line is both first and last, so its entry goes; otherwise the
      // entry keeps its last line and starts at the next one.
      m_keys.Erase(KeyHash(holder, line->key.c_str()), [&](const KeyLines& lines) { return lines.first == line; });
    } else if (KeyLines* lines = FindKeyLines(holder, line->key.c_str())) {
      lines->first = line->nextSameKey;
    }
  }
  --holder->lineCount;
  m_linePool.Delete(line);
  return true;
}

bool CSectionList::DeleteAllLines(const char* section) {
  if (section == nullptr) return false;
  SECTION_LIST* holder = FindSection(section);
  if (holder == nullptr) return false;
  FreeLines(holder);
  return true;
}

// Lists keys only, not values, as NUL-terminated strings and one final NUL. *size holds the
// capacity on entry and, on return, the bytes the keys need, each key with its NUL. Example: keys
// A and BC with *size 6 give "A\0BC\0\0" and *size 5. With *size 5, BC does not fit because one
// byte must remain for the final NUL, so the buffer is zeroed and ERROR_OUTOFMEMORY returned.
DWORD CSectionList::GetAllKey(const char* section, char* buffer, DWORD* size, DWORD* count) const {
  if (section == nullptr || buffer == nullptr || size == nullptr || count == nullptr || *size == 0)
    return ERROR_INVALID_PARAMETER;
  const SECTION_LIST* holder = FindSection(section);
  // A missing section gives ERROR_INVALID_DATA; an empty one succeeds with *size 0 and count 0.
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

// The header, one line per entry with " = " only when a value exists, then a blank line ending the
// section.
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

// Each key's entry is erased once, at the line that ends its chain, matched by last. keysIndexed
// is reset so that later appends index the section again only once it passes kSmallSection.
void CSectionList::FreeLines(SECTION_LIST* section, bool unindex) {
  LINE_LIST* line = section->lines;
  while (line != nullptr) {
    LINE_LIST* next = line->next;
    if (unindex && section->keysIndexed && line->nextSameKey == nullptr)
      m_keys.Erase(KeyHash(section, line->key.c_str()), [&](const KeyLines& lines) { return lines.last == line; });
    m_linePool.Delete(line);
    line = next;
  }
  section->lines = nullptr;
  section->last = nullptr;
  section->lineCount = 0;
  section->keysIndexed = false;
}

void CSectionList::ClearAll() {
  m_keys.Clear();  // all at once, not key by key
  SECTION_LIST* section = m_head;
  while (section != nullptr) {
    SECTION_LIST* next = section->next;
    // false: m_keys is already empty, so no per-key erase is needed.
    FreeLines(section, false);
    m_sectionPool.Delete(section);
    section = next;
  }
  m_head = nullptr;
  m_tail = nullptr;
  m_index.Clear();
  m_linePool.Release();
  m_sectionPool.Release();
}

bool CSectionList::ReserveSections(size_t count) {
  try {
    // Grows only the section-name index ahead of many additions; returns false when allocation
    // fails, with no section changed.
    m_index.Reserve(count);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
