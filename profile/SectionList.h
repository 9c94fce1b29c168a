// CSectionList: one parsed INI-like file in memory.
//
// Sections form a doubly linked list, and each section a doubly linked list
// of its lines. Names and keys compare without regard to case. Keys and
// section names hold at most 255 characters, values 4095; longer text is cut.
#pragma once

#include "profile/WinTypes.h"

#include <string>

struct LINE_LIST;

struct SECTION_LIST {
  SECTION_LIST* prev;  // null for the first section
  SECTION_LIST* next;  // null for the last section
  LINE_LIST* lines;    // first line, null when the section is empty
  char name[256];      // without brackets
};

struct LINE_LIST {
  SECTION_LIST* section;  // owning section
  LINE_LIST* prev;        // null for the first line
  LINE_LIST* next;        // null for the last line
  char value[4096];       // text right of the first '=', empty without '='
  char key[256];          // text left of the first '=', or the whole line
};

class CSectionList {
 public:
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

 private:
  static void FreeLines(SECTION_LIST* section);

  SECTION_LIST* m_head = nullptr;
};
