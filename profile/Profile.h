// CProfile: an INI-like script file loaded for typed lookups.
//
// The file is read whole into memory (comments removed, see ProcessData) and
// parsed into the primary list; an optional string file goes into the
// secondary list and serves only the string tokens of section STRINGS.
// Lookups never raise: they return Windows error codes and leave the
// caller's buffer as it was (or holding the value cut to size).
// Writes go through the system's INI writer to the file and are seen by
// lookups only after Reload.
#pragma once

#include "profile/SectionList.h"
#include "profile/WinTypes.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Something reading a file had to do that its author should hear of: text
// cut or skipped, an encoding converted, a file that could not be read.
// The profile only collects these; the program logs them.
struct PROFILE_FINDING {
  std::string file;
  size_t line = 0;   // 1-based line of the file, 0 for the file as a whole
  DWORD error = 0;   // the system's code when the file could not be read
  std::string what;
};

class CProfile {
 public:
  // No script is anywhere near this; a larger file is refused with 14.
  static constexpr size_t kMaxFileSize = 64 * 1024 * 1024;

  CProfile() = default;
  explicit CProfile(const char* file, const char* stringFile = nullptr);
  virtual ~CProfile() = default;
  CProfile(const CProfile&) = delete;
  CProfile& operator=(const CProfile&) = delete;

  // Loads file into the primary list and, when that worked, stringFile into
  // the secondary one. Always 0: callers test IsLoaded(). flag is unused.
  DWORD Create(const char* file, const char* stringFile = nullptr, BOOL flag = FALSE);
  // Empties the profile, then Create with exactly these names: no file
  // leaves it empty, no string file loads none.
  DWORD Reload(const char* file, const char* stringFile);
  // Create with other's string file, which other already parsed: its list
  // serves both (read-only) instead of reading the same file again. Without
  // strings in other, none here either.
  DWORD CreateSharingStrings(const char* file, const CProfile& other);

  bool IsLoaded() const { return m_loaded; }
  bool IsStringsLoaded() const { return m_stringsLoaded; }
  // Why the primary file did not load (0 when it did).
  DWORD GetLoadError() const { return m_loadError; }
  // What the last Create or Reload found in the files it read, in order.
  const std::vector<PROFILE_FINDING>& Findings() const { return m_findings; }
  // Full path of the primary file: the target of every write.
  const std::string& GetPath() const { return m_path; }
  const CSectionList& Primary() const { return m_primary; }
  const CSectionList& Secondary() const;

  // All section names in file order: with asList each NUL-terminated in a
  // zeroed buffer, else separated by blanks in a blank-filled buffer that
  // ends in NUL at its last byte. 14 a name does not fit, 13 no section.
  DWORD GetSectionName(char* buffer, DWORD size, bool asList) const;

  // Every line of a section: "key = value" with tokens and \r \n expanded, or
  // the key alone for a line without value (skipped with valuesOnly; a bare
  // "=" line always); each NUL-terminated in a zeroed buffer. 87, 13 no section, 14 does not fit.
  // escapes false keeps backslash-r and backslash-n as they stand (paths).
  DWORD GetAllKey(const char* section, char* buffer, DWORD size, bool valuesOnly, bool escapes = true) const;

  // Value of the first line keyed key in the primary list, cut to size, with
  // string tokens expanded when the result fits (and \r \n with escapes).
  DWORD GetString(const char* section, const char* key, char* buffer, DWORD size, bool escapes = false) const;
  // Value read by the StringToDword rule, without token expansion.
  DWORD GetDword(const char* section, const char* key, DWORD* value) const;

  DWORD GetControl(const char* section, const char* key, SIZE* size) const;     // "cx,cy"
  DWORD GetControl(const char* section, const char* key, POINT* point) const;   // "x,y"
  DWORD GetControl(const char* section, const char* key, DWORD* colour) const;  // "r,g,b"
  DWORD GetControl(const char* section, const char* key, RECT* rect) const;     // "l,t,r,b"

  // Writes to the file through the system's INI writer. An empty key removes
  // every key of the section (the header stays).
  DWORD SetValue(const char* section, const char* key, const char* text);
  DWORD SetValue(const char* section, const char* key, int number);
  DWORD SetValue(const char* section, const char* key, const SIZE* size);
  DWORD SetValue(const char* section, const char* key, const DWORD* colour);
  DWORD SetValue(const char* section, const char* key, const RECT* rect);
  DWORD SetData(const char* section, const char* key, const char* text);
  DWORD WriteData(const char* section, int number, int value, long* result);

 protected:
  // Reads a file whole and parses it into list; 87 for an empty path, else
  // the system's error of opening or reading, or the result of parsing.
  DWORD LoadFile(const char* path, CSectionList& list);
  // Parses file text already in memory (the text after the file is read):
  // a UTF-8 byte-order mark is skipped, UTF-16 text is read in the system's
  // code page. 14 when memory runs out (the list is then empty).
  DWORD LoadText(const char* data, size_t size, CSectionList& list);
  // The file's line number of each line of the text ProcessData writes, for
  // the findings. Mostly a line follows the one before it in the file too,
  // so only the lines where that is not so are listed: a large file costs a
  // few entries, not one per line.
  class SourceLines {
   public:
    // Adds the next line of the text, which came from the file's line number.
    void Add(size_t number);
    // The file's line of the text's line index (from 0), index + 1 past the
    // lines added. cursor (0 at first) is kept by the caller between calls
    // of rising index, so that reading every line costs no search.
    size_t At(size_t index, size_t& cursor) const;

   private:
    // (line of the text, its line in the file), where the numbering jumps.
    std::vector<std::pair<size_t, size_t>> m_jumps;
    size_t m_count = 0;
  };
  // Takes the text ProcessData writes a piece at a time, each piece whole
  // lines, so that a large file is parsed without its whole text made twice.
  class TextSink {
   public:
    virtual void Take(const std::string& lines) = 0;

   protected:
    ~TextSink() = default;
  };
  // Removes comments and NUL bytes and turns every run of line breaks into
  // one CR LF. sourceLines, when given, receives the file's line number of
  // each line of out. With a sink, out is handed to it and emptied whenever
  // it holds some kilobytes of whole lines; out then ends with the rest.
  DWORD ProcessData(const char* data, size_t size, std::string& out, SourceLines* sourceLines = nullptr,
                    TextSink* sink = nullptr);
  // The next line at pos, trimmed; 259 at the end. A line over 4095 bytes
  // is cut to that (*fullLength tells how long it was).
  static DWORD ReadOneLine(const std::string& data, size_t& pos, std::string& line, size_t* fullLength = nullptr);
  DWORD Parsing(const std::string& data, CSectionList& list, const SourceLines* sourceLines = nullptr);
  // UTF-16 text (little-endian) in the system's ANSI code page; lossy is set
  // when a character has no form there. Platform part.
  static bool WideToAnsi(const char16_t* text, size_t count, std::string& out, bool& lossy);
  // Records a finding of the file being read.
  void Note(size_t line, const std::string& what, DWORD error = 0);
  static bool IsSection(const std::string& line);
  static DWORD StringToDword(const char* text);
  // Value of a string token of section STRINGS, string file first.
  DWORD GetStringValue(const char* token, char* buffer, DWORD size) const;
  // Expands string tokens (and \r \n with escapes) in place when the result
  // fits in size; 14 when it does not, else 13 when the last token looked up
  // was unknown, else 0.
  DWORD ConvertDefinedString(char* buffer, DWORD size, bool escapes) const;
  // The same with the result held to limit bytes (at most size).
  DWORD ConvertWithin(char* buffer, DWORD size, bool escapes, DWORD limit) const;

 private:
  // Parsing's state from one piece of the text to the next.
  class Parser;

  bool FindStringValue(const std::string& token, std::string& value) const;
  // A string token as its lookups need it: found or not, its value, and
  // the tokens (upper case) the value holds.
  struct TokenInfo {
    bool found = false;
    std::string value;
    std::unordered_set<std::string> inner;
  };
  // Looked up once per loaded text, so that many lookups of texts full of
  // tokens cost one pass over each; safe from any thread.
  // The token is text[open..close], upperToken its upper-case form.
  std::shared_ptr<const TokenInfo> FindToken(const std::string& text, size_t open, size_t close,
                                             const std::string& upperToken) const;
  void ForgetTokens() const;
  // Expands tokens while the text can still fit limit bytes (after the
  // escapes are turned into characters); 14 once it cannot.
  DWORD ExpandTokens(std::string& text, bool escapes, size_t limit) const;
  DWORD ReadParts(const char* section, const char* key, long* parts, int count, int* found) const;
  void Clear();
  // Platform parts: the full form of a path, and the section writer.
  static std::string FullPath(const char* path);
  DWORD ClearSectionInFile(const char* section);

  CSectionList m_primary;
  // Never changed once loaded, so that profiles with the same string file
  // can share it; null when none was loaded.
  std::shared_ptr<CSectionList> m_secondary;
  bool m_loaded = false;
  bool m_stringsLoaded = false;
  DWORD m_loadError = ERROR_SUCCESS;
  std::vector<PROFILE_FINDING> m_findings;
  std::string m_reading;  // the file whose findings are being recorded
  std::string m_path;
  mutable std::mutex m_tokensLock;
  mutable std::unordered_map<std::string, std::shared_ptr<const TokenInfo>> m_tokens;  // by upper-case token
};
