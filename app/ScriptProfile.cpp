/*
 * Holds a script profile and a messages profile as shared, never-changed CProfile objects, so two
 * CScriptProfile instances can hold the same parse and a reload only swaps a pointer. Create,
 * Reload and ReloadMessages load through Load, which reuses a string file already parsed from the
 * same path, and hand each new profile's findings to the context. Every text lookup then passes
 * through Finish: message tokens first, then the context's defined strings when asked. Without a
 * context set before loading, findings are dropped and FindVariant finds nothing.
 */
#include "app/ScriptProfile.h"

#include "profile/Mbcs.h"

#include <cstring>

namespace {

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// A fresh profile of file with stringFile for its tokens. sameStrings, when
// given, read that same string file: its parse serves this one too.
std::shared_ptr<const CProfile> Load(const char* file, const std::string& stringFile,
                                     const CProfile* sameStrings = nullptr) {
  auto profile = std::make_shared<CProfile>();
  // Sharing needs a non-empty string file that the other profile actually parsed; otherwise the
  // file is read in full, with no string file when the path is empty.
  if (sameStrings != nullptr && !stringFile.empty() && sameStrings->IsStringsLoaded())
    profile->CreateSharingStrings(file, *sameStrings);
  else profile->Reload(file, stringFile.empty() ? nullptr : stringFile.c_str());
  return profile;
}

}  // namespace

bool CScriptProfile::Create(const char* file, const char* stringFile, const char* messagesFile, bool escapes,
                            const CScriptProfile* sharing) {
  m_escapes = escapes;
  m_loaded = false;
  m_messagesLoaded = false;
  // A null string file becomes empty, so the path comparisons below treat null and "" alike.
  const std::string strings = IsEmpty(stringFile) ? "" : stringFile;
  // An empty file keeps the previous profile and leaves Loaded false; the result never reflects
  // the messages file.
  if (!IsEmpty(file)) {
    m_stringFile = strings;
    // The two string file paths must match character for character for the parse to be shared.
    const bool shared = sharing != nullptr && sharing->m_loaded && sharing->m_stringFile == strings;
    m_profile = Load(file, m_stringFile, shared ? sharing->m_profile.get() : nullptr);
    Report(*m_profile);  // a shared string file was reported when it was read
    m_file = file;
    m_loaded = true;
  }
  // When the script file was not loaded, the messages parse the string file themselves.
  if (!IsEmpty(messagesFile)) {
    // Loaded just above with the same string file: its parse serves the messages.
    m_messages = Load(messagesFile, strings, m_loaded ? m_profile.get() : nullptr);
    Report(*m_messages);
    m_messagesFile = messagesFile;
    m_messagesLoaded = true;
  }
  return m_loaded;
}

void CScriptProfile::Report(const CProfile& profile) const {
  if (m_context == nullptr) return;
  for (const PROFILE_FINDING& finding : profile.Findings()) m_context->ReportFinding(finding);
}

std::string CScriptProfile::ExpandMessageTokens(const std::string& text) const {
  if (!m_messagesLoaded) return text;
  std::string result = text;
  size_t open = result.find('@');
  while (open != std::string::npos) {
    const size_t close = result.find('@', open + 1);
    // A lone @ with no partner ends the scan and leaves the rest of the text as it is.
    if (close == std::string::npos) break;
    const std::string name = result.substr(open + 1, close - open - 1);
    std::vector<char> value(kValueArea);
    // An unknown or empty name leaves its text alone, and the scan resumes past its closing @, so
    // that @ never opens the next token: in "@X@b@Y@" with X unknown, the next token is still Y.
    size_t next = close + 1;
    if (!name.empty() && m_messages->GetString("MESSAGES", name.c_str(), value.data(), kValueArea, true) == 0) {
      const std::string token = "@" + name + "@";
      const std::string replacement(value.data());
      // Every occurrence, then go on behind this one's replacement.
      std::string replaced;
      size_t pos = 0;
      size_t found;
      while ((found = result.find(token, pos)) != std::string::npos) {
        replaced.append(result, pos, found - pos);
        // Scanning resumes behind the replacement of the token at open, so a value that itself
        // holds @...@ is never expanded again.
        if (found == open) next = replaced.size() + replacement.size();
        replaced += replacement;
        pos = found + token.size();
      }
      replaced.append(result, pos, std::string::npos);
      result.swap(replaced);
    }
    open = result.find('@', next);
  }
  return result;
}

std::string CScriptProfile::Finish(const std::string& text, bool expand, WORD lcid, const char* abbreviation,
                                   const char* directory) const {
  std::string result = ExpandMessageTokens(text);
  // Message tokens go first, so $NAME$ strings inside a message value are expanded here too.
  if (expand && m_context != nullptr) result = m_context->ExpandDefinedStrings(result, lcid, abbreviation, directory);
  return result;
}

bool CScriptProfile::GetString(const char* section, const char* key, std::string& value, bool expand, WORD lcid,
                               const char* abbreviation, const char* directory) const {
  if (!m_loaded) return false;
  std::vector<char> area(kValueArea);
  if (m_profile->GetString(section, key, area.data(), kValueArea, m_escapes) != 0) return false;
  value = Finish(area.data(), expand, lcid, abbreviation, directory);
  return true;
}

bool CScriptProfile::GetString(const char* section, const char* key, char* buffer, DWORD size, bool expand,
                               WORD lcid, const char* abbreviation, const char* directory) const {
  // A null or zero-sized buffer fails before any lookup; a longer value is cut to the buffer's
  // size by CopyCut.
  if (buffer == nullptr || size == 0) return false;
  std::string value;
  if (!GetString(section, key, value, expand, lcid, abbreviation, directory)) return false;
  mbcs::CopyCut(buffer, size, value);
  return true;
}

bool CScriptProfile::GetNumber(const char* section, const char* key, DWORD* value) const {
  return m_loaded && m_profile->GetDword(section, key, value) == 0;
}

bool CScriptProfile::GetSize(const char* section, const char* key, SIZE* size) const {
  return m_loaded && m_profile->GetControl(section, key, size) == 0;
}

bool CScriptProfile::GetPoint(const char* section, const char* key, POINT* point) const {
  return m_loaded && m_profile->GetControl(section, key, point) == 0;
}

bool CScriptProfile::GetColour(const char* section, const char* key, DWORD* colour) const {
  return m_loaded && m_profile->GetControl(section, key, colour) == 0;
}

bool CScriptProfile::GetRect(const char* section, const char* key, RECT* rect) const {
  return m_loaded && m_profile->GetControl(section, key, rect) == 0;
}

bool CScriptProfile::GetAllKeys(const char* section, std::vector<std::string>& entries, WORD lcid,
                                const char* abbreviation, const char* directory) const {
  return ListKeys(section, entries, true, lcid, abbreviation, directory);
}

bool CScriptProfile::GetAllPathKeys(const char* section, std::vector<std::string>& entries) const {
  return ListKeys(section, entries, false, 0, nullptr, nullptr);
}

bool CScriptProfile::ListKeys(const char* section, std::vector<std::string>& entries, bool escapes, WORD lcid,
                              const char* abbreviation, const char* directory) const {
  entries.clear();
  if (!m_loaded) return false;
  std::vector<char> area(kValueArea);
  DWORD result = m_profile->GetAllKey(section, area.data(), kValueArea, false, escapes);
  // A section longer than the usual area still comes back whole.
  while (result == ERROR_OUTOFMEMORY && area.size() < 16 * kValueArea) {
    // The area grows from 16 KiB to 64 KiB to 256 KiB and stops there, so a section needing more
    // still fails.
    area.resize(area.size() * 4);
    result = m_profile->GetAllKey(section, area.data(), static_cast<DWORD>(area.size()), false, escapes);
  }
  if (result != 0) return false;
  const char* end = area.data() + area.size();
  // The area holds nul-terminated entries back to back, ended by an empty one or by the area's
  // end; each entry is finished with the defined strings expanded, path keys included.
  for (const char* entry = area.data(); entry < end && *entry != '\0'; entry += std::strlen(entry) + 1)
    entries.push_back(Finish(entry, true, lcid, abbreviation, directory));
  return true;
}

DWORD CScriptProfile::GetSectionNames(char* buffer, DWORD size) const {
  // m_profile is never null: it starts as an empty CProfile, so this and SectionExists answer even
  // before any load.
  return m_profile->GetSectionName(buffer, size, false);
}

bool CScriptProfile::SectionExists(const char* name) const {
  if (IsEmpty(name)) return false;
  return m_profile->Primary().FindSection(name) != nullptr;
}

bool CScriptProfile::FindVariant(const char* name, std::string& out) const {
  if (IsEmpty(name) || m_context == nullptr) return false;
  // The first candidate found wins, so the order the context gives decides between variants.
  for (const std::string& candidate : m_context->SectionVariants(name)) {
    if (SectionExists(candidate.c_str())) {
      out = candidate;
      mbcs::MakeUpper(out);
      return true;
    }
  }
  return false;
}

bool CScriptProfile::Reload(const char* file) {
  if (IsEmpty(file)) return false;
  m_file = file;
  // The file is read again; its string file (the data file, which the
  // program never writes through this profile) is the one already read.
  m_profile = Load(file, m_stringFile, m_loaded ? m_profile.get() : nullptr);
  m_loaded = true;
  Report(*m_profile);
  // Loaded stays set even when the file could not be read; the return value tells the two cases
  // apart.
  return m_profile->IsLoaded();
}

bool CScriptProfile::ReloadSharing(const char* file, const CScriptProfile& other) {
  // Only messages of exactly this file, read with this profile's string file, can stand in for it;
  // anything else is read afresh.
  if (IsEmpty(file) || !other.m_messagesLoaded || other.m_messagesFile != file || other.m_stringFile != m_stringFile)
    return Reload(file);
  m_file = file;
  m_profile = other.m_messages;  // its findings were reported when it was read
  m_loaded = true;
  return m_profile->IsLoaded();
}

bool CScriptProfile::ReloadMessages(const char* file) {
  if (IsEmpty(file)) return false;
  m_messagesFile = file;
  // The string file as this profile read it serves its messages too.
  m_messages = Load(file, m_stringFile, m_loaded ? m_profile.get() : nullptr);
  m_messagesLoaded = true;
  Report(*m_messages);
  return m_messages->IsLoaded();
}

bool CScriptProfile::ShareMessages(const CScriptProfile& other) {
  if (!other.m_messagesLoaded) return false;
  // Another string file would expand the messages differently, so they are read again with this
  // profile's own string file.
  if (other.m_stringFile != m_stringFile) return ReloadMessages(other.m_messagesFile.c_str());
  m_messagesFile = other.m_messagesFile;
  m_messages = other.m_messages;  // its findings were reported when it was read
  m_messagesLoaded = true;
  return m_messages->IsLoaded();
}
