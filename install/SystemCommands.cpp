/*
 * Carries out the command-file sections that change the system. Each command first checks
 * SectionApplies: a null or empty section name gives false, and a section meant for another system
 * gives true without doing anything. The two registry commands share ReadRegistrySection, which
 * turns ROOTKEY, KEYNAME and the VALUE lines into a root, a key and lists of fields. AddRegistry
 * then writes the values and records the keys and values it creates in the installing history,
 * while DeleteRegistry removes values and, if asked, the key. CopyFiles and DeleteFiles split
 * their FILE and DIRECTORY entries and hand them to the file-operation helpers.
 */
#include "install/SystemCommands.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "fileops/FileEngine.h"
#include "fileops/InstallHistory.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"

#include <string>
#include <vector>

namespace {

// "key = value" of an entry, both trimmed; the value empty without '='.
void SplitEntry(const std::string& entry, std::string& key, std::string& value) {
  // When there is no '=', substr(0, npos) makes the whole entry the key; for example "FILE = a, b"
  // gives the key "FILE" and the value "a, b".
  const size_t equals = entry.find('=');
  key = entry.substr(0, equals);
  value = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
  TrimBlanks(key);
  TrimBlanks(value);
}

// The comma-separated fields of a text, trimmed, empty ones left out; the
// last one takes the rest of the text when max is reached.
std::vector<std::string> Fields(const std::string& text, size_t max, const char* trim) {
  std::vector<std::string> fields;
  size_t pos = 0;
  // Using <= means a trailing comma yields one last empty field, which is then dropped. An empty
  // text yields no fields.
  while (pos <= text.size()) {
    // Once max - 1 non-empty fields have been collected, no further comma is looked for and the
    // rest of the text becomes the last field. Empty fields do not count toward max, so with max 3
    // the text "a,,b,c" gives the fields a, b and c.
    size_t comma = fields.size() + 1 < max ? text.find(',', pos) : std::string::npos;
    std::string field = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    TrimChars(field, trim);
    if (!field.empty()) fields.push_back(field);
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return fields;
}

HKEY RootOf(const std::string& text) {
  std::string upper = text;
  mbcs::MakeUpper(upper);
  // Only a text that contains HKCU after uppercasing picks HKEY_CURRENT_USER; any other text, an
  // empty one included, picks HKEY_LOCAL_MACHINE.
  return upper.find("HKCU") != std::string::npos ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// The levels of a key path that are not there yet, outermost first.
std::vector<std::string> MissingKeyLevels(HKEY root, const std::string& path) {
  std::vector<std::string> missing;
  // Walks each prefix that ends at a backslash, then the whole path. Once one level is missing,
  // every deeper level is added without a check, since it cannot exist. For example, for
  // "Software\A\B" where only Software exists, the result is {"Software\A", "Software\A\B"}.
  for (size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
    const std::string level = path.substr(0, end);
    if (!level.empty() && (!missing.empty() || !CRegistry::KeyExists(level.c_str(), root))) missing.push_back(level);
    if (end == std::string::npos) break;
  }
  return missing;
}

// A flag of a copy line: off only when given and reading 0.
bool FlagOn(const std::vector<std::string>& fields, size_t index) {
  // An absent field counts as on, so a line that leaves out its flags gets both of them on.
  return index >= fields.size() || StringToDword(fields[index].c_str()) != 0;
}

}  // namespace

bool CSystemCommands::SectionApplies(const char* section) const {
  const CScriptProfile& commands = m_env.CommandProfile();
  std::string list;
  const char* os = m_env.OsDefine().c_str();
  const char* language = m_env.LanguageAbbr().c_str();
  // Each condition is tested only when its key is present; each list is a comma-separated list of
  // tokens.
  if (commands.GetString(section, "SUPPORTED_OS", list) && !TokenListContains(list.c_str(), os, ",")) return false;
  if (commands.GetString(section, "UNSUPPORTED_OS", list) && TokenListContains(list.c_str(), os, ",")) return false;
  if (commands.GetString(section, "SUPPORTED_LANG", list) && !TokenListContains(list.c_str(), language, ","))
    return false;
  if (commands.GetString(section, "UNSUPPORTED_LANG", list) && TokenListContains(list.c_str(), language, ","))
    return false;
  return true;
}

bool CSystemCommands::ReadRegistrySection(const char* section, const RegistryMessages& messages, bool& applies,
                                          HKEY& root, std::string& keyName,
                                          std::vector<std::vector<std::string>>& values) const {
  CLog& log = m_env.Log();
  // applies is set to true before the null check, so every early false return leaves it true.
  applies = true;
  if (section == nullptr || *section == '\0') {
    log.Write("%s", messages.noSection);
    return false;
  }
  applies = SectionApplies(section);
  // A section that does not apply returns true with root, keyName and values left untouched.
  if (!applies) return true;
  const CScriptProfile& commands = m_env.CommandProfile();
  std::string rootName;
  commands.GetString(section, "ROOTKEY", rootName);
  // An absent ROOTKEY leaves rootName empty, which gives HKEY_LOCAL_MACHINE.
  root = RootOf(rootName);
  if (!commands.GetString(section, "KEYNAME", keyName) || keyName.empty()) {
    log.Write("%s", messages.noKeyName);
    return false;
  }
  std::vector<std::string> lines;
  if (!commands.GetAllPathKeys(section, lines) || lines.empty()) {
    log.Write("%s", messages.noLines);
    return false;
  }
  // Type, name, then the data with any commas of its own.
  for (const std::string& line : lines) {
    std::string key;
    std::string value;
    SplitEntry(line, key, value);
    // The section's ROOTKEY and KEYNAME lines, like any other key that is not VALUE, are skipped
    // here. A VALUE line that yields no fields is dropped.
    if (!mbcs::EqualNoCase(key.c_str(), "VALUE")) continue;
    std::vector<std::string> fields = Fields(value, 3, " \t");
    if (!fields.empty()) values.push_back(std::move(fields));
  }
  return true;
}

bool CSystemCommands::AddRegistry(const char* section) const {
  static const RegistryMessages kMessages = {"Get Add registry section error!", "Get Add registry Key Name error!",
                                             "Get value fail!"};
  bool applies = true;
  HKEY root = HKEY_LOCAL_MACHINE;
  std::string keyName;
  std::vector<std::vector<std::string>> values;
  if (!ReadRegistrySection(section, kMessages, applies, root, keyName, values)) return false;
  if (!applies) return true;
  // What did not exist before is recorded in the run's history, so that a
  // cancelled run and the uninstall take it away again; what was there
  // before (a value the user had) is only overwritten, never recorded.
  const std::string& history = m_env.InstallingHistoryKey();
  const std::string prefix = std::string(CRegistry::RootName(root)) + "\\";
  // The missing levels are worked out before any write, so the list holds the levels that were
  // absent before this section ran.
  std::vector<std::string> newKeys = MissingKeyLevels(root, keyName);
  for (const std::vector<std::string>& fields : values) {
    // A line needs at least a type and a name; a line with fewer fields is skipped.
    if (fields.size() < 2) continue;
    const std::string data = fields.size() > 2 ? fields[2] : std::string();
    // Whether the value existed is checked before the write, so an overwritten value is never put
    // in the history.
    const bool existed = CRegistry::ValueExists(keyName.c_str(), fields[1].c_str(), root);
    DWORD written;
    // Any type other than REG_DWORD is written as a string; a line without data writes an empty
    // string, or StringToDword of an empty string for REG_DWORD.
    if (mbcs::EqualNoCase(fields[0].c_str(), "REG_DWORD"))
      written = CRegistry::SetValue(keyName.c_str(), fields[1].c_str(), StringToDword(data.c_str()), root);
    else
      written = CRegistry::SetValue(keyName.c_str(), fields[1].c_str(), data.c_str(), root);
    if (written != ERROR_SUCCESS) continue;
    // The new key levels are recorded only once, at the first successful write, so they reach the
    // history only if some value was actually written under them.
    for (const std::string& key : newKeys) RecordHistory((prefix + key).c_str(), HISTORY_KEY, history.c_str());
    newKeys.clear();
    // The history entry for a value reads "<root name>\<key>\<value name>".
    if (!existed) RecordHistory((prefix + keyName + "\\" + fields[1]).c_str(), HISTORY_VALUE, history.c_str());
  }
  return true;
}

bool CSystemCommands::DeleteRegistry(const char* section) const {
  static const RegistryMessages kMessages = {"Get Delete registry section error!",
                                             "Get Delete registry Key Name error!", "Delete value fail!"};
  bool applies = true;
  HKEY root = HKEY_LOCAL_MACHINE;
  std::string keyName;
  std::vector<std::vector<std::string>> values;
  if (!ReadRegistrySection(section, kMessages, applies, root, keyName, values)) return false;
  if (!applies) return true;
  // A line with one field names the value; with more, the second does.
  for (const std::vector<std::string>& fields : values) {
    // The result of each deletion is not checked, so a value that is absent does not stop the
    // section.
    CRegistry::DeleteValue(keyName.c_str(), (fields.size() > 1 ? fields[1] : fields[0]).c_str(), root);
  }
  DWORD deleteKey = 0;
  // The key is deleted only when DELETE_KEY is present and non-zero, after its values have been
  // removed.
  if (m_env.CommandProfile().GetNumber(section, "DELETE_KEY", &deleteKey) && deleteKey != 0) {
    CRegistry::DeleteKey(keyName.c_str(), false, root);
    m_env.Log().Write("Delete Key (%s) ", keyName.c_str());
  }
  return true;
}

bool CSystemCommands::CopyFiles(const char* section) const {
  if (section == nullptr || *section == '\0') {
    DebugTrace("Copy file fail.....Invalid section name!!!");
    return false;
  }
  if (!SectionApplies(section)) return true;
  std::vector<std::string> entries;
  if (!m_env.CommandProfile().GetAllPathKeys(section, entries) || entries.empty()) return false;
  const std::string& history = m_env.InstallingHistoryKey();
  for (const std::string& entry : entries) {
    std::string key;
    std::string value;
    SplitEntry(entry, key, value);
    // Quotes are trimmed as well as blanks, and with four fields at most a fourth field takes the
    // rest of the text.
    const std::vector<std::string> fields = Fields(value, 4, " \t\"");
    // Source and destination are required; an entry with fewer fields is skipped.
    if (fields.size() < 2) continue;
    if (mbcs::EqualNoCase(key.c_str(), "FILE")) {
      // The save-history flag: the third field, or a fourth read after it.
      const bool record = fields.size() > 3 ? FlagOn(fields, 3) : FlagOn(fields, 2);
      CopyFileOver(fields[0].c_str(), fields[1].c_str(), record ? history.c_str() : nullptr);
    } else if (mbcs::EqualNoCase(key.c_str(), "DIRECTORY")) {
      // For a directory, the third flag is passed on to CopyDirectory and the fourth decides
      // whether the copy is recorded. Keys other than FILE and DIRECTORY are ignored, and the
      // results of the copies are not checked.
      CopyDirectory(fields[0].c_str(), fields[1].c_str(), FlagOn(fields, 2), FlagOn(fields, 3) ? history.c_str() : nullptr);
    }
  }
  return true;
}

bool CSystemCommands::DeleteFiles(const char* section) const {
  if (section == nullptr || *section == '\0') return false;
  if (!SectionApplies(section)) return true;
  std::vector<std::string> entries;
  if (!m_env.CommandProfile().GetAllPathKeys(section, entries) || entries.empty()) return false;
  for (const std::string& entry : entries) {
    std::string key;
    std::string value;
    SplitEntry(entry, key, value);
    std::string upper = key;
    mbcs::MakeUpper(upper);
    // The key is matched as a substring, so a key such as "FILE2" also counts. FILE is tested
    // first, so a key that contains both words is treated as a file. The value is used whole, not
    // split into fields.
    if (upper.find("FILE") != std::string::npos)
      DeleteFileNowOrAtRestart(value.c_str());
    else if (upper.find("DIRECTORY") != std::string::npos)
      DeleteDirectory(value.c_str(), true, &m_env.Log());
  }
  return true;
}
