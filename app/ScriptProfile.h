// CScriptProfile: one script file opened for lookups.
//
// A CProfile (the file plus its string file) and a messages profile (the
// string file of the current language). Texts come back with string tokens
// (%NAME%), message tokens (@NAME@, section MESSAGES of the messages
// profile) and, on request, the environment's defined strings ($NAME$)
// expanded.
#pragma once

#include "profile/Profile.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// What the installation environment lends a script profile.
class CScriptContext {
 public:
  virtual ~CScriptContext() = default;
  // Defined strings ($DEST_DIR$ ...); the three overrides are optional.
  virtual std::string ExpandDefinedStrings(const std::string& text, WORD lcid, const char* abbreviation,
                                           const char* directory) const = 0;
  // Section names to try for name, most specific first.
  virtual std::vector<std::string> SectionVariants(const char* name) const = 0;
  // Something reading a script file found (text cut or skipped, a file
  // that could not be read): worth a line in the log.
  virtual void ReportFinding(const PROFILE_FINDING& finding) const = 0;
};

class CScriptProfile {
 public:
  static constexpr DWORD kValueArea = 16 * 1024;

  CScriptProfile() = default;
  CScriptProfile(const CScriptProfile&) = delete;
  CScriptProfile& operator=(const CScriptProfile&) = delete;

  void SetContext(const CScriptContext* context) { m_context = context; }

  // Loads file (with stringFile for its STRINGS) and, when given, the
  // messages file. Loaded is set for any non-empty file path, even when the
  // file could not be read (the profile is then empty). sharing, when it
  // read the same string file, lends its parse of it instead of a new one.
  bool Create(const char* file, const char* stringFile, const char* messagesFile, bool escapes,
              const CScriptProfile* sharing = nullptr);

  // False when not loaded or the key is missing. expand adds the defined
  // strings, with the language overrides when given.
  bool GetString(const char* section, const char* key, std::string& value, bool expand = true, WORD lcid = 0,
                 const char* abbreviation = nullptr, const char* directory = nullptr) const;
  bool GetString(const char* section, const char* key, char* buffer, DWORD size, bool expand = true, WORD lcid = 0,
                 const char* abbreviation = nullptr, const char* directory = nullptr) const;
  bool GetNumber(const char* section, const char* key, DWORD* value) const;
  bool GetSize(const char* section, const char* key, SIZE* size) const;
  bool GetPoint(const char* section, const char* key, POINT* point) const;
  bool GetColour(const char* section, const char* key, DWORD* colour) const;
  bool GetRect(const char* section, const char* key, RECT* rect) const;
  // Every line of a section as "key = value" (or the key alone), expanded.
  // With paths, the lines as they stand: "\r" and "\n" are no line breaks.
  bool GetAllPathKeys(const char* section, std::vector<std::string>& entries) const;
  bool GetAllKeys(const char* section, std::vector<std::string>& entries, WORD lcid = 0,
                  const char* abbreviation = nullptr, const char* directory = nullptr) const;
  DWORD GetSectionNames(char* buffer, DWORD size) const;
  bool SectionExists(const char* name) const;
  // The most specific existing variant of a section, upper-cased; false
  // (and out unchanged) when none exists.
  bool FindVariant(const char* name, std::string& out) const;

  bool Reload(const char* file);
  bool ReloadMessages(const char* file);
  // ReloadMessages with other's messages file. When both profiles take their
  // string tokens from the same file, other's parsed messages serve this
  // one too instead of reading the same two files again.
  bool ShareMessages(const CScriptProfile& other);
  // Reload(file), taking the parsed text of other's messages when they are
  // these same two files (the string profile reads what the messages read).
  bool ReloadSharing(const char* file, const CScriptProfile& other);

  // Replaces @NAME@ tokens with the values of section MESSAGES.
  std::string ExpandMessageTokens(const std::string& text) const;

  bool IsLoaded() const { return m_loaded; }
  bool IsMessagesLoaded() const { return m_messagesLoaded; }
  const std::string& GetFile() const { return m_file; }
  const std::string& GetStringFile() const { return m_stringFile; }
  const std::string& GetMessagesFile() const { return m_messagesFile; }
  const CProfile& Profile() const { return *m_profile; }

 private:
  std::string Finish(const std::string& text, bool expand, WORD lcid, const char* abbreviation,
                     const char* directory) const;
  bool ListKeys(const char* section, std::vector<std::string>& entries, bool escapes, WORD lcid,
                const char* abbreviation, const char* directory) const;
  // Hands what reading profile's files found to the context.
  void Report(const CProfile& profile) const;

  // Loaded profiles are never changed, only replaced: they may be shared.
  std::shared_ptr<const CProfile> m_profile = std::make_shared<CProfile>();
  std::shared_ptr<const CProfile> m_messages = std::make_shared<CProfile>();
  std::string m_file;
  std::string m_messagesFile;
  std::string m_stringFile;
  bool m_loaded = false;
  bool m_messagesLoaded = false;
  bool m_escapes = false;
  const CScriptContext* m_context = nullptr;
};
