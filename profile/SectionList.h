// CSectionList: one parsed INI-like file in memory.
//
// Sections form a doubly linked list, and each section a doubly linked list
// of its lines, in file order. Names and keys compare without regard to
// case. Keys and section names hold at most 255 characters, values 4095;
// longer text is cut. Beside the lists, an index by name finds a section,
// and the n-th line of a key within it, without walking the lists, so that
// reading and looking up stay fast in files of any size.
#pragma once

#include "profile/WinTypes.h"

#include <string>
#include <unordered_map>
#include <vector>

struct LINE_LIST;

struct SECTION_LIST {
  SECTION_LIST* prev = nullptr;  // null for the first section
  SECTION_LIST* next = nullptr;  // null for the last section
  LINE_LIST* lines = nullptr;    // first line, null when the section is empty
  std::string name;              // without brackets, at most 255 bytes
  LINE_LIST* last = nullptr;     // last line, where the next one is appended
  // The lines of each key (upper-cased) in list order.
  std::unordered_map<std::string, std::vector<LINE_LIST*>> keys;
};

struct LINE_LIST {
  SECTION_LIST* section = nullptr;  // owning section
  LINE_LIST* prev = nullptr;        // null for the first line
  LINE_LIST* next = nullptr;        // null for the last line
  std::string value;                // right of the first '=', empty without '='; at most 4095 bytes
  std::string key;                  // left of the first '=', or the whole line; at most 255 bytes
};

class CSectionList {
 public:
  static constexpr size_t kMaxName = 255;
  static constexpr size_t kMaxValue = 4095;

  CSectionList() = default;
  virtual ~CSectionList();
  // The lists own their records; copies would free them twice.
  CSectionList(const CSectionList&) = delete;
  CSectionList& operator=(const CSectionList&) = delete;

  // The section of that name, created when missing: linked after the section
  // named afterName when there is one, else at the end. Null for an empty name.
  SECTION_LIST* AddSection(const char* name, const char* afterName = nullptr);

  // Splits text at its first '=' into key and value (both trimmed) and adds
  // the line to the section. With replace set, the value of an existing line
  // of that key is overwritten instead. New lines go after the line keyed
  // afterKey when given and present, else at the end. Null when the section
  // is missing or the text is empty.
  LINE_LIST* AddLine(const char* section, const char* text, bool replace = false,
                     const char* afterKey = nullptr);
  LINE_LIST* AddLine(SECTION_LIST* section, const char* text, bool replace = false,
                     const char* afterKey = nullptr);

  // The first section of that name (trimmed like a header); the first
  // section of all for a null name.
  SECTION_LIST* FindSection(const char* name) const;

  // The n-th (from 0) line of the section whose key equals key.
  LINE_LIST* FindKey(const char* section, const char* key, int n = 0) const;
  // The n-th line of the section whatever its key; null for n < 0.
  LINE_LIST* FindKey(const char* section, int n) const;

  // Copies the value of the n-th line keyed key, cut to size.
  bool GetValue(const char* section, const char* key, char* buffer, DWORD size, int n = 0) const;

  // Overwrites the value of the n-th line keyed key, or appends "key = value"
  // (the key alone for an empty value); the section is created when missing.
  bool SetValue(const char* section, const char* key, const char* value, int n = 0);

  bool DeleteSection(const char* name);
  bool DeleteLine(const char* section, const char* key);
  bool DeleteAllLines(const char* section);

  // All keys of a section, each NUL-terminated, while they fit below *size.
  // *size returns the bytes that all keys need, *count the keys copied.
  // 87 bad arguments, 13 no such section, 14 when a key did not fit (the
  // buffer is then zeroed).
  DWORD GetAllKey(const char* section, char* buffer, DWORD* size, DWORD* count) const;

  // The text of one section as written to a file: "[name]", the lines as
  // "key = value" (the key alone without a value), then an empty line.
  static std::string FormatSection(const SECTION_LIST* section);

#ifdef _WIN32
  DWORD SaveFile(HANDLE file) const;
  void WriteSection(HANDLE file, const SECTION_LIST* section) const;
#endif

  void ClearAll();
  void Delete() { ClearAll(); }

  SECTION_LIST* Head() const { return m_head; }
  size_t SectionCount() const { return m_count; }

 private:
  static void FreeLines(SECTION_LIST* section);
  static LINE_LIST* NthLine(const SECTION_LIST* section, const char* key, int n);
  static void IndexKeyAgain(SECTION_LIST* section, const std::string& folded);
  void IndexNameAgain(const std::string& folded);

  SECTION_LIST* m_head = nullptr;
  SECTION_LIST* m_tail = nullptr;
  size_t m_count = 0;
  // Sections by upper-cased name; the first of a name when a cut name repeats.
  std::unordered_map<std::string, SECTION_LIST*> m_index;
};
