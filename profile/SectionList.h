// CSectionList: one parsed INI-like file in memory.
//
// Sections form a doubly linked list, and each section a doubly linked list
// of its lines, in file order. Names and keys compare without regard to
// case. Keys and section names hold at most 255 characters, values 4095;
// longer text is cut. Beside the lists, an index by name finds a section,
// and one by key the n-th line of a key in a section of more than a few
// lines, without walking the lists, so that reading and looking up stay fast
// in files of any size.
#pragma once

#include "profile/HashIndex.h"
#include "profile/RecordPool.h"
#include "profile/WinTypes.h"

#include <string>

struct LINE_LIST;

struct SECTION_LIST {
  SECTION_LIST* prev = nullptr;  // null for the first section
  SECTION_LIST* next = nullptr;  // null for the last section
  LINE_LIST* lines = nullptr;    // first line, null when the section is empty
  std::string name;              // without brackets, at most 255 bytes
  LINE_LIST* last = nullptr;     // last line, where the next one is appended
  size_t lineCount = 0;
  // Whether the section's keys are in the list's key index; a small section
  // is searched line by line, which is as quick and costs no memory.
  bool keysIndexed = false;
};

struct LINE_LIST {
  SECTION_LIST* section = nullptr;  // owning section
  LINE_LIST* prev = nullptr;        // null for the first line
  LINE_LIST* next = nullptr;        // null for the last line
  std::string value;                // right of the first '=', empty without '='; at most 4095 bytes
  std::string key;                  // left of the first '=', or the whole line; at most 255 bytes
  LINE_LIST* nextSameKey = nullptr;  // the section's next line of this key, in list order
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
  // Makes room in the index by name for count more sections, ahead of
  // reading a file of about that many: the index then never grows while it
  // is read. Only a hint: false when the memory is not there.
  bool ReserveSections(size_t count);

  // Splits text at its first '=' into key and value (both trimmed) and adds
  // the line to the section. With replace set, the value of an existing line
  // of that key is overwritten instead. New lines go after the line keyed
  // afterKey when given and present, else at the end. Null when the section
  // is missing or the text is empty.
  LINE_LIST* AddLine(const char* section, const char* text, bool replace = false,
                     const char* afterKey = nullptr);
  LINE_LIST* AddLine(SECTION_LIST* section, const char* text, bool replace = false,
                     const char* afterKey = nullptr);

  // Reading a file: appends text[0..length) (no NUL needed) to the end of
  // the section, split as AddLine splits it. Null as AddLine.
  LINE_LIST* AppendLine(SECTION_LIST* section, const char* text, size_t length);
  // Reading a file: fetches the index place of the section name[0..length)
  // (a header as read) into the processor's cache, so that adding that
  // section a little later need not wait for memory. Changes nothing.
  void PrefetchSection(const char* name, size_t length) const;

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

 private:
  // The first and last line of a key of a section; the others follow nextSameKey.
  struct KeyLines {
    LINE_LIST* first = nullptr;
    LINE_LIST* last = nullptr;
  };
  // Sections of up to this many lines are searched without the key index.
  static constexpr size_t kSmallSection = 8;
  static size_t KeyHash(const SECTION_LIST* section, const char* key);
  // The section of a name already trimmed, by its HashNoCase.
  SECTION_LIST* FindTrimmed(const char* name, size_t hash) const;
  // Adds one linked line, or every line of the section, to the key index;
  // false when memory ran out (the caller then drops the section's index).
  bool IndexLine(SECTION_LIST* section, LINE_LIST* line, bool atEnd);
  bool IndexKeys(SECTION_LIST* section);
  void DropKeyIndex(SECTION_LIST* section);
  KeyLines* FindKeyLines(const SECTION_LIST* section, const char* key) const;

  // A new line of text[0..length), not linked yet; null when memory ran out.
  LINE_LIST* MakeLine(const char* text, size_t length);
  // Links a new line after the line after, or at the end (after null), and
  // indexes it.
  void LinkLine(SECTION_LIST* section, LINE_LIST* line, LINE_LIST* after);

  // unindex false: the caller empties the key index itself.
  void FreeLines(SECTION_LIST* section, bool unindex = true);
  LINE_LIST* NthLine(const SECTION_LIST* section, const char* key, int n) const;
  void IndexKeyAgain(SECTION_LIST* section, const std::string& key);
  void IndexNameAgain(const std::string& name);

  // The records, in few large blocks; declared first, so that they go last.
  CRecordPool<SECTION_LIST> m_sectionPool;
  CRecordPool<LINE_LIST> m_linePool;
  SECTION_LIST* m_head = nullptr;
  SECTION_LIST* m_tail = nullptr;
  // Sections by name; the first of a name when a cut name repeats.
  CHashIndex<SECTION_LIST*> m_index;
  // The lines of every key of every section.
  mutable CHashIndex<KeyLines> m_keys;
};
