/*
 * Checks an installation medium by loading its data file and every file that file names, then
 * following each cross-reference and reporting what is missing or cannot work. Check runs in a
 * fixed order because later steps read state that earlier ones fill: systems and languages first,
 * then the script files, libraries, bitmaps, installer classes and items, then each
 * configuration's pages, objects and commands, then shortcuts, and finally the tokens of every
 * loaded script. Loaded scripts are cached by upper-cased relative name. Two sets suppress
 * repeats: m_checked stops a section from being walked twice, and m_said drops a problem whose
 * formatted text was already reported.
 */
#include "checker/MediumChecker.h"

#include "checker/PeResources.h"

#include "app/ScriptNames.h"
#include "install/CommandTable.h"
#include "profile/Mbcs.h"
#include "profile/TextUtil.h"
#include "wizard/SectionMarkers.h"

#include <cstdio>

namespace {

const char kDefaultConfigFile[] = ".\\data\\rorevi.hvi";
const char kDefaultCommandFile[] = ".\\data\\rorevi.cmd";
const char kDefaultStringFormat[] = ".\\data\\String\\Lang_%s.str";
constexpr unsigned kEnglish = 9;

// The start sections the program may choose, whatever the setup mode.
const char* const kStartSections[] = {"INSTALL_START_INFO",   "UNINST_START_INFO",       "REINST_START_INFO",
                                      "REINST_START_INFO_CD", "REINST_START_INFO_LOCAL", "DELETEALL_START_INFO"};

// The command sections the end command runs by setup type.
const char* const kEndCommands[] = {"INST_END_CMD", "UNINST_END_CMD", "REINST_END_CMD"};

// The library and program keys of INSTALLER_FILE_INFO.
const char* const kLibraryKeys[] = {"INSTALLER_DLL", "UTILITY_DLL",      "REMOTE_INSTALL_DLL", "DIAGNOSIS_DLL",
                                    "TESTPAGE_DLL",  "NETWORKMAN_DLL",   "RESOURCE_DLL",       "UNINSTALLER_EXE",
                                    "HVOPEN_EXE",    "PREINSTALLER_DLL", "SETIP_DLL"};

// Keys of a page that name the section of one of its template's controls.
const char* const kFixedControls[] = {"NORMAL_DESC",
                                      "FIXED_CANCEL",
                                      "FIXED_CHANGE_PARAM",
                                      "FIXED_CHECKBOX",
                                      "FIXED_CHECKBOX_ALL",
                                      "FIXED_CHECKBOX_REBOOT",
                                      "FIXED_CHECKBOX_TESTPRINT",
                                      "FIXED_CTL_LIST",
                                      "FIXED_EDIT_SETDEFAULT",
                                      "FIXED_END",
                                      "FIXED_INSTALL_SERVER",
                                      "FIXED_LIST_RESULT",
                                      "FIXED_OFF",
                                      "FIXED_RADIO_0",
                                      "FIXED_RADIO_1",
                                      "FIXED_RADIO_NO_REBOOT",
                                      "FIXED_RADIO_REBOOT",
                                      "FIXED_RICHEDIT_LICENSE",
                                      "FIXED_STATIC_STATE",
                                      "FIXED_STATIC_SETDEFAULT",
                                      "FIXED_TEXT",
                                      "ITEM_LIST",
                                      "PROGRESS_BAR",
                                      "COPY_FILE_NAME",
                                      "COPY_FILE_DESC",
                                      // The network pages' controls and windows.
                                      "FIXED_BTN_EWS",
                                      "FIXED_BTN_SETIP",
                                      "FIXED_BTN_UNCBROWSE",
                                      "FIXED_EDIT_IP",
                                      "FIXED_EDIT_MACADDR",
                                      "FIXED_EDIT_PORTNAME",
                                      "FIXED_EDIT_UNCNAME",
                                      "FIXED_GATEWAY",
                                      "FIXED_IPADDRESS",
                                      "FIXED_SUBNET",
                                      "FIXED_RADIO_2",
                                      "FIXED_RADIO_3",
                                      "FIXED_RADIO_4",
                                      "FIXED_RADIO_ADDPORT",
                                      "FIXED_RADIO_TCPIP",
                                      "FIXED_RADIO_UNC",
                                      "FIXED_STATIC_INSERT_IP",
                                      "FIXED_STATIC_INSERT_IP_DESC",
                                      "FIXED_STATIC_IP",
                                      "FIXED_STATIC_PORTNAME",
                                      "FIXED_STATIC_SELECTPORT",
                                      "FIXED_STATIC_SELECTPORT_DESC",
                                      "FIXED_STATIC_UNC",
                                      "FIXED_STATIC_UNC_DESC",
                                      "FIXED_UPDATE",
                                      "SEARCH_DLG"};

// Keys of a page that name a command section (CMD_TYPE, CMD_PARAM1..3).
const char* const kFixedCommands[] = {"FIXED_NEXT", "FIXED_END"};

// Keys of a page that name the button of its modal form.
const char* const kModalButtons[] = {"FIXED_BTN_MODAL_NEXT", "FIXED_BTN_MODAL_BACK", "FIXED_BTN_MODAL_OK",
                                     "FIXED_BTN_MODAL_CANCEL"};

// Returns an upper-cased copy so the caller's text is left as it was; used to build
// case-insensitive keys for sets and maps.
std::string Upper(std::string text) {
  mbcs::MakeUpper(text);
  return text;
}

// Returns a copy with the given characters stripped from the ends; by default these are blanks and
// tabs, and callers pass " \t\"" to strip quotes as well.
std::string Trimmed(std::string text, const char* chars = " \t") {
  TrimChars(text, chars);
  return text;
}

bool Equal(const std::string& a, const std::string& b) { return mbcs::EqualNoCase(a.c_str(), b.c_str()); }

// The prefix is compared without regard to case, so "inf_file.xp" starts with "INF_FILE.". It is
// false when the text is shorter than the prefix.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && Equal(text.substr(0, prefix.size()), prefix);
}

// Comma-separated entries, trimmed, the empty ones left out; at most limit.
std::vector<std::string> SplitList(const std::string& text, size_t limit = 0) {
  // For example, SplitList("a, ,b,c", 2) trims each entry, drops the blank one and stops at the
  // limit, giving {"a", "b"}. A limit of 0 means no limit.
  std::vector<std::string> entries;
  size_t start = 0;
  // The condition uses <= so the text after the last comma is still read. When start passes the
  // end, the loop stops.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = Trimmed(text.substr(start, end - start));
    if (!entry.empty()) {
      entries.push_back(entry);
      if (limit != 0 && entries.size() == limit) break;
    }
    start = end + 1;
  }
  return entries;
}

// Builds the upper-case hexadecimal key a language id has in the data file: 0x0409 gives "0X0409".
// Only the low 16 bits are used.
std::string IdKey(unsigned id) {
  char key[16];
  std::snprintf(key, sizeof key, "0X%04X", id & 0xFFFF);
  return key;
}

// The name of a token between two delimiters: letters, digits, '_' and '.'.
bool IsTokenName(const std::string& name) {
  // An empty name is rejected, so "@@" or "%%" is never taken for a token.
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Replaces every occurrence of token (any case) with value.
void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
  // The search goes on after the inserted value, so a value that contains the token is not
  // replaced again and the loop cannot run forever.
  size_t at = mbcs::FindNoCase(text, token);
  while (at != std::string::npos) {
    text.replace(at, token.size(), value);
    at = mbcs::FindNoCase(text, token, at + value.size());
  }
}

// A key with the line of a command section: a type, '=' and up to three
// comma-separated parameters.
void SplitCommandLine(const std::string& line, std::string& type, std::string params[5]) {
  // With no '=', substr(0, npos) takes the whole line, so the line is only a type. For example,
  // "CT_COPY_FILE = S1, S2" gives type "CT_COPY_FILE" and params "S1" and "S2"; at most three
  // parameters are filled, and the others keep what they held before.
  const size_t equals = line.find('=');
  type = Trimmed(line.substr(0, equals));
  if (equals == std::string::npos) return;
  const std::vector<std::string> tokens = SplitList(line.substr(equals + 1), 3);
  for (size_t i = 0; i < tokens.size(); ++i) params[i] = tokens[i];
}

}  // namespace

// Returns false only when the data file itself cannot be found. Every other problem is collected
// as a report and the check goes on. The order of the calls matters: CheckItems needs the
// installer classes and the command file, and the configurations need the bitmaps read before
// them.
bool CMediumChecker::Check(const std::string& root) {
  m_paths = std::make_unique<CMediumPaths>(root);
  m_data = Load(m_options.dataFile);
  if (m_data == nullptr) return false;
  ReadSystems();
  ReadLanguages();
  CheckScriptFiles();
  CheckLibraries();
  ReadBitmaps();
  CheckInstallerTypes();
  CheckItems();
  // Each distinct configuration file, one for each language that names a different one, is checked
  // on its own.
  for (const Script* config : m_configs) CheckConfiguration(*config);
  // Shortcut and copy-info sections are only in the command file, so they are skipped when it did
  // not load.
  if (m_commands != nullptr) CheckShortcuts();

  for (const auto& entry : m_scripts) {
    const Script& script = *entry.second;
    bool isStringFile = false;
    // A script counts as a string file when any language loaded it as its strings. For such files
    // CheckTokens skips the message-token check.
    for (const Language& language : m_languages) isStringFile = isStringFile || language.strings == &script;
    CheckTokens(script, isStringFile);
  }
  return true;
}

// A site without a script is reported against the data file. A problem whose formatted text is
// already in m_said is dropped, so a reference reached along several paths is reported once.
void CMediumChecker::Report(const Site& site, const std::string& text) {
  MEDIUM_PROBLEM problem;
  problem.file = site.script != nullptr ? site.script->name : m_options.dataFile;
  problem.section = site.section;
  problem.key = site.key;
  problem.text = text;
  if (m_said.insert(FormatProblem(problem)).second) m_problems.push_back(problem);
}

// Passes on what the profile parser found while reading the script. Each finding keeps its line
// number, and a nonzero error code is added to the text.
void CMediumChecker::ReportFindings(const Script& script) {
  for (const PROFILE_FINDING& finding : script.profile.Findings()) {
    MEDIUM_PROBLEM problem;
    problem.file = script.name;
    problem.line = finding.line;
    problem.text = finding.what;
    if (finding.error != 0) problem.text += " (error " + std::to_string(finding.error) + ")";
    if (m_said.insert(FormatProblem(problem)).second) m_problems.push_back(problem);
  }
}

// Names differing only in case share one cache entry. A file that is not found is not cached, so a
// later call searches again and returns null again. The parser's findings are reported only when
// the file is first loaded.
CMediumChecker::Script* CMediumChecker::Load(const std::string& relative) {
  const std::string id = Upper(relative);
  const auto known = m_scripts.find(id);
  if (known != m_scripts.end()) return known->second.get();
  const std::string found = m_paths->Find(relative);
  if (found.empty()) return nullptr;
  auto script = std::make_unique<Script>();
  script->name = relative;
  script->profile.Create(found.c_str());
  Script* loaded = script.get();
  m_scripts.emplace(id, std::move(script));
  ReportFindings(*loaded);
  return loaded;
}

// ---------------------------------------------------------------------------
// The data file

void CMediumChecker::ReadSystems() {
  // A missing OS_DEFINE leaves m_systems empty. Later checks then treat the medium as having one
  // system without a name.
  const SECTION_LIST* section = Section(m_data, "OS_DEFINE");
  if (section == nullptr) return;
  std::set<std::string> seen;
  for (const LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
    // The system names are the values, quotes stripped. A repeat that differs only in case is
    // dropped, and the first spelling is kept.
    const std::string system = Trimmed(line->value, " \t\"");
    if (!system.empty() && seen.insert(Upper(system)).second) m_systems.push_back(system);
  }
}

void CMediumChecker::ReadLanguages() {
  std::vector<unsigned> ids;
  if (const SECTION_LIST* section = Section(m_data, "PROGRAM_LANG_INFO")) {
    for (const LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
      // The key is parsed as a number and masked to 16 bits. Ids of 0 and repeated ids are
      // dropped.
      const unsigned id = StringToDword(Trimmed(line->key).c_str()) & 0xFFFF;
      bool known = false;
      for (const unsigned other : ids) known = known || other == id;
      if (id != 0 && !known) ids.push_back(id);
    }
  }
  // Without a language list the program speaks English.
  if (ids.empty()) ids.push_back(kEnglish);
  for (const unsigned id : ids) {
    Language language;
    language.id = id;
    // Each attribute is looked up in three steps: the full id key, then the key of the id's low
    // ten bits, then a built-in abbreviation. For example, 0x0409 tries "0X0409", then 0x0409 &
    // 0x3FF = 0x009, which is "0X0009". Even LANGUAGE_DIR falls back to the built-in abbreviation.
    auto attribute = [&](const char* section) {
      std::string value;
      if (Value(m_data, section, IdKey(id).c_str(), value) && !value.empty()) return value;
      if (Value(m_data, section, IdKey(id & 0x3FF).c_str(), value) && !value.empty()) return value;
      return std::string(BuiltInAbbreviation(static_cast<WORD>(id)));
    };
    language.abbreviation = attribute("LANGUAGE_ABBR");
    language.directory = attribute("LANGUAGE_DIR");
    m_languages.push_back(language);
  }
}

void CMediumChecker::CheckScriptFiles() {
  // Builds the site for a key of INSTALLER_FILE_INFO, where each file name is reported.
  auto siteOf = [&](const char* key) { return Site{m_data, "INSTALLER_FILE_INFO", key}; };
  std::string value;

  // The configuration file may differ by language (CONFIGURE_FILE.<abbreviation>).
  std::set<std::string> configs;
  // The language-specific key is tried first, then the plain key, then the default path. The key
  // that was actually used is kept so a report points at it.
  for (const Language& language : m_languages) {
    std::string key = "CONFIGURE_FILE." + language.abbreviation;
    if (!Value(m_data, "INSTALLER_FILE_INFO", key.c_str(), value) || value.empty()) {
      key = "CONFIGURE_FILE";
      if (!Value(m_data, "INSTALLER_FILE_INFO", key.c_str(), value) || value.empty()) value = kDefaultConfigFile;
    }
    const std::string path = ExpandForLanguage(value, language);
    std::string relative;
    // Paths that cannot be made relative are skipped. The set, keyed by upper-cased path, makes
    // sure a configuration shared by several languages is loaded and listed once.
    if (!CMediumPaths::Relative(path, relative) || !configs.insert(Upper(relative)).second) continue;
    if (const Script* config = Load(relative)) m_configs.push_back(config);
    else
      Report(siteOf(key.c_str()),
             "configuration file " + relative + (value == kDefaultConfigFile ? " (the default)" : "") + " is missing");
  }

  if (!Value(m_data, "INSTALLER_FILE_INFO", "COMMAND_FILE", value) || value.empty()) value = kDefaultCommandFile;
  std::string relative;
  // The command file is resolved only with the first language. That is the list's first entry, or
  // English when no list is given, so m_languages is never empty here.
  if (CMediumPaths::Relative(ExpandForLanguage(value, m_languages.front()), relative)) {
    m_commands = Load(relative);
    if (m_commands == nullptr)
      Report(siteOf("COMMAND_FILE"),
             "command file " + relative + (value == kDefaultCommandFile ? " (the default)" : "") + " is missing");
  }

  if (!Value(m_data, "INSTALLER_FILE_INFO", "STRING_FILE_FORMAT", value) || value.empty()) value = kDefaultStringFormat;
  // Each language gets its string file by putting its abbreviation into the format. stringFile and
  // strings are set on the language itself, which is why the loop takes it by reference.
  for (Language& language : m_languages) {
    const std::string path = ReplaceFirstPlaceholder(value, language.abbreviation);
    if (!CMediumPaths::Relative(path, relative)) continue;
    language.stringFile = relative;
    language.strings = Load(relative);
    char id[16];
    std::snprintf(id, sizeof id, "0x%04X", language.id);
    if (language.strings == nullptr)
      Report(siteOf("STRING_FILE_FORMAT"),
             "string file " + relative + " of language " + id + " (" + language.abbreviation + ") is missing");
  }
}

// Only the libraries the data file names are looked for. One that is not
// named falls back to its default path, and the program goes on without it
// when it is not there (its functions answer with their fallbacks): a
// medium leaves out the libraries it does not need, so that is no problem.
void CMediumChecker::CheckLibraries() {
  // Each library key is read in every system and language variant of the section that exists, and
  // only keys with a value are checked.
  for (const std::string& section : ExistingVariants(m_data, "INSTALLER_FILE_INFO")) {
    for (const char* key : kLibraryKeys) {
      std::string value;
      if (Value(m_data, section, key, value) && !value.empty())
        CheckFile(Site{m_data, section, key}, "helper library", value);
    }
  }
}

// The bitmaps are resources, found by name in the resource library first,
// then in the program. Without the program (a medium's sources) or with a
// named resource library that is missing (reported as such), which bitmaps
// there are is not known and none is judged.
void CMediumChecker::ReadBitmaps() {
  // When programs are skipped, m_bitmapsKnown stays false, so CheckBitmap judges nothing.
  if (m_options.skipPrograms) return;
  // The program is the data file's name with its extension swapped: "setup.ini" gives "setup.exe".
  const std::string program = m_options.dataFile.substr(0, m_options.dataFile.rfind('.')) + ".exe";
  std::vector<std::string> holders;
  for (const std::string& section : ExistingVariants(m_data, "INSTALLER_FILE_INFO")) {
    std::string value, relative;
    if (Value(m_data, section, "RESOURCE_DLL", value) && !value.empty()) {
      // A resource library path that cannot be resolved leaves the bitmaps unknown rather than
      // judged against a partial list.
      if (!CMediumPaths::Relative(ExpandForLanguage(value, m_languages.front()), relative)) return;
      holders.push_back(relative);
    }
  }
  std::string fallback;
  // Without any named resource library, HVres.dll is searched for, but only when it is there; no
  // problem is reported when it is absent.
  if (holders.empty() && CMediumPaths::Relative(".\\HVres.dll", fallback) && m_paths->Exists(fallback))
    holders.push_back(fallback);
  holders.push_back(program);
  // A holder that is missing or unreadable stops the loop before m_bitmapsKnown is set, so no
  // bitmap is judged. The holder list always ends with the program.
  for (const std::string& holder : holders) {
    const std::string found = m_paths->Find(holder);
    if (found.empty() || !ReadBitmapNames(found, m_bitmaps)) return;
    // Builds the holder text used by reports: two resource libraries and the program give "a.dll,
    // b.dll nor setup.exe".
    m_bitmapHolders += (m_bitmapHolders.empty() ? "" : holder == program ? " nor " : ", ") + holder;
  }
  m_bitmapsKnown = true;
}

// The name is matched case-insensitively, without quotes, against the names read from the holders.
// Empty names pass, as do all names when the bitmaps are not known.
void CMediumChecker::CheckBitmap(const Site& site, const std::string& name) {
  const std::string bitmap = Upper(Trimmed(name, " \t\""));
  if (!m_bitmapsKnown || bitmap.empty() || m_bitmaps.count(bitmap) != 0) return;
  // A " nor " in the holder text means more than one holder was searched, so the report reads
  // "neither ... nor ... holds it". With the program alone it reads "... does not hold it".
  const bool several = m_bitmapHolders.find(" nor ") != std::string::npos;
  Report(site, "bitmap " + Trimmed(name, " \t\"") + " is missing: " +
                   (several ? "neither " + m_bitmapHolders + " holds it" : m_bitmapHolders + " does not hold it"));
}

void CMediumChecker::CheckInstallerTypes() {
  const SECTION_LIST* list = Section(m_data, "ITEM_TYPE_INFO");
  if (list == nullptr) return;
  for (const LINE_LIST* line = list->lines; line != nullptr; line = line->next) {
    const std::string name = Trimmed(line->key);
    if (name.empty()) continue;
    // A listed type with no section of its own is reported, and its other checks are skipped.
    if (Section(m_data, name) == nullptr) {
      Report(Site{m_data, "ITEM_TYPE_INFO", name}, "installer type section " + name + " is missing");
      continue;
    }
    // A type is used only with a class and an installer that is there.
    std::string cls, installer;
    // Value leaves the output alone when the key is absent, so cls and installer stay empty in
    // that case.
    Value(m_data, name, "CLASS", cls);
    cls = Trimmed(cls, " \t\"");
    Value(m_data, name, "INSTALLER", installer);
    if (cls.empty()) Report(Site{m_data, name, "CLASS"}, "installer type has no CLASS and is never used");
    if (installer.empty()) Report(Site{m_data, name, "INSTALLER"}, "installer type has no INSTALLER and is never used");
    const SECTION_LIST* section = Section(m_data, name);
    // Every INSTALLER key, including its dotted variants, is checked as a file.
    for (const LINE_LIST* l = section->lines; l != nullptr; l = l->next) {
      const std::string key = Trimmed(l->key);
      if ((Equal(key, "INSTALLER") || StartsWith(key, "INSTALLER.")) && !l->value.empty())
        CheckFile(Site{m_data, name, key}, "installer", l->value);
    }
    // A type is usable when its installer is there or cannot be judged here (FileState gives -1).
    // Its upper-cased class is then what CheckItem matches INF classes against.
    if (!cls.empty() && !installer.empty() && FileState(installer, &m_languages.front(), false) != 0)
      m_installerClasses.push_back(Upper(cls));
  }
}

void CMediumChecker::CheckItems() {
  const SECTION_LIST* list = Section(m_data, "ITEM_INFO");
  if (list == nullptr) return;
  for (const LINE_LIST* line = list->lines; line != nullptr; line = line->next) {
    const std::string name = Trimmed(line->key);
    if (!name.empty()) CheckItem(Site{m_data, "ITEM_INFO", name}, name);
  }
}

// An item is loaded only when it is valid; the rules, in the program's order:
//  1. an item with no INF file, no install command and no display name is
//     invalid;
//  2. an item whose INF file is there is valid when its install command is
//     there; else only when the INF file's class (section Version, key
//     Class) is the class of a usable installer type of ITEM_TYPE_INFO (one
//     with a class and an installer that is there), which then installs it;
//  3. otherwise (no INF file, or one that is not there) it is valid only
//     when its install command is there.
// The INF file and the install command may differ by system (INF_FILE.<OS>,
// INST_CMD.<OS>), so each system of OS_DEFINE the item does not exclude is
// judged on its own. An item without any way to be uninstalled is still
// valid: the program installs it and only leaves it out of what counts as
// installed, which is the medium's choice, not a fault. Paths that only the
// target system can resolve are taken to be there.
void CMediumChecker::CheckItem(const Site& site, const std::string& item) {
  // CheckItem first checks the files and sections the item names, then decides for each system
  // whether the item could load.
  const SECTION_LIST* section = Section(m_data, item);
  if (section == nullptr) {
    Report(site, "item section " + item + " is missing");
    return;
  }
  for (const LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
    const std::string key = Upper(Trimmed(line->key));
    // Keys with empty values name nothing and are skipped.
    if (line->value.empty()) continue;
    const Site at{m_data, item, key};
    if (key == "INF_FILE" || StartsWith(key, "INF_FILE.") || key == "INF_9X" || key == "INF_NT" || key == "INF_2K" ||
        key == "INF_XP") {
      CheckFile(at, "INF file", line->value);
    } else if (key == "INST_CMD" || StartsWith(key, "INST_CMD.") || key == "UNINST_CMD" ||
               StartsWith(key, "UNINST_CMD.") || key == "REINST_CMD" || StartsWith(key, "REINST_CMD.")) {
      CheckFile(at, "program", line->value);
    } else if (key == "COPY_FILE") {
      // Each copy entry may exist as a plain section, as per-system ".<OS>" sections, or both. It
      // is missing only when none exists. That is reported only when the command file loaded,
      // since Section on a null script returns null.
      for (const std::string& copy : SplitList(line->value)) {
        bool present = Section(m_commands, copy) != nullptr;
        if (present) CheckCopyInfoSection(at, copy);
        for (const std::string& system : m_systems) {
          if (Section(m_commands, copy + "." + system) == nullptr) continue;
          present = true;
          CheckCopyInfoSection(at, copy + "." + system);
        }
        if (!present && m_commands != nullptr) Report(at, "copy section " + copy + " is missing");
      }
    } else if (key == "ITEM_LANG") {
      const std::string name = Trimmed(line->value);
      if (Section(m_data, name) == nullptr) Report(at, "item language section " + name + " is missing");
    }
  }

  std::string value;
  std::vector<std::string> unsupported;
  // Values in UNSUPPORTED_OS are compared case-insensitively with the names in OS_DEFINE.
  if (Value(m_data, item, "UNSUPPORTED_OS", value)) unsupported = SplitList(value);
  std::vector<std::string> systems;
  for (const std::string& system : m_systems) {
    bool excluded = false;
    for (const std::string& entry : unsupported) excluded = excluded || Equal(entry, system);
    if (!excluded) systems.push_back(system);
  }
  // When OS_DEFINE lists systems and every one is excluded, there is nothing to judge, so a single
  // problem is reported.
  if (!m_systems.empty() && systems.empty()) {
    Report(Site{m_data, item, "UNSUPPORTED_OS"}, "item is unsupported on every system of OS_DEFINE");
    return;
  }
  // Without OS_DEFINE, one unnamed system stands for all of them, so keyFor reads only the plain
  // keys.
  if (m_systems.empty()) systems.push_back("");

  // Prefers the "<key>.<system>" form and falls back to the plain key. It returns an empty string
  // when neither is there.
  auto keyFor = [&](const char* key, const std::string& system) {
    std::string text;
    if (!system.empty() && Value(m_data, item, (std::string(key) + "." + system).c_str(), text)) return text;
    Value(m_data, item, key, text);
    return text;
  };
  const Language& language = m_languages.front();
  std::string display;
  Value(m_data, item, "DISPLAY_NAME", display);

  // Systems failing for the same reason are grouped so each reason is reported once. For example,
  // with XP and 2K judged and only XP failing, the report is "item is not valid on XP: ...".
  std::map<std::string, std::vector<std::string>> reasons;  // reason -> systems
  for (const std::string& system : systems) {
    const std::string inf = keyFor("INF_FILE", system);
    const std::string command = keyFor("INST_CMD", system);
    // FileState gives 1 for found, 0 for missing and -1 for a path that cannot be judged here.
    // Only 0 counts as a missing command, so -1 is taken to be there.
    const int commandState = command.empty() ? 0 : FileState(command, &language, false);
    const std::string noCommand = command.empty() ? "it has no INST_CMD" : "its INST_CMD is missing";
    std::string reason;
    if (inf.empty() && command.empty() && display.empty()) {
      reason = "it has no INF_FILE, no INST_CMD and no DISPLAY_NAME";
    } else if (!inf.empty()) {
      const int infState = FileState(inf, &language, false);
      // The INF class matters only when the INF is there and no install command is. When the
      // command is there, or the INF cannot be judged (-1), no reason is recorded.
      if (infState == 1 && commandState == 0) {
        std::string relative, cls;
        CMediumPaths::Relative(ExpandForLanguage(inf, language), relative);
        CProfile profile(m_paths->Find(relative).c_str());
        char buffer[260] = {};
        if (profile.Primary().GetValue("Version", "Class", buffer, sizeof buffer)) cls = Trimmed(buffer, " \t\"");
        // A class written as "%Name%" is looked up in the INF's Strings section. The size check
        // keeps a bare "%%" from being treated as a reference.
        if (cls.size() > 2 && cls.front() == '%' && cls.back() == '%') {
          if (profile.Primary().GetValue("Strings", cls.substr(1, cls.size() - 2).c_str(), buffer, sizeof buffer))
            cls = Trimmed(buffer, " \t\"");
        }
        bool matched = false;
        for (const std::string& known : m_installerClasses) matched = matched || Equal(known, cls);
        if (cls.empty())
          reason = "its INF file has no Class in section Version, so no installer type takes it, and " + noCommand;
        else if (!matched)
          reason = "the class " + cls +
                   " of its INF file is the class of no usable installer type of ITEM_TYPE_INFO, and " + noCommand;
      } else if (infState == 0 && commandState == 0) {
        reason = "its INF file is missing and " + noCommand;
      }
    } else if (commandState == 0) {
      reason = command.empty() ? "it has neither INF_FILE nor INST_CMD" : "its INST_CMD is missing";
    }
    if (!reason.empty()) reasons[reason].push_back(system);
  }
  for (const auto& [reason, where] : reasons) {
    // When every judged system shares the reason, which is always the case without OS_DEFINE, the
    // item is reported as never valid instead of listing systems.
    if (where.size() == systems.size()) {
      Report(Site{m_data, item, ""}, "item can never be valid: " + reason);
    } else {
      std::string list;
      for (const std::string& system : where) list += (list.empty() ? "" : ", ") + system;
      Report(Site{m_data, item, ""}, "item is not valid on " + list + ": " + reason);
    }
  }
}

// ---------------------------------------------------------------------------
// The configuration and command files

void CMediumChecker::CheckConfiguration(const Script& config) {
  // m_config is the configuration all page, object and command checks read from. It is set only
  // for this call and cleared at its end, so those checks must run inside it.
  m_config = &config;
  for (const char* start : kStartSections) {
    const std::vector<std::string> variants = ExistingVariants(&config, start);
    // Of the start sections, only the install one is required; a missing variant of any other
    // start section is not reported.
    if (variants.empty() && Equal(start, "INSTALL_START_INFO"))
      Report(Site{&config, start, ""}, "the install start section is missing, and so is every variant of it");
    for (const std::string& variant : variants) CheckStartSection(config, variant);
  }
  std::string value;
  if (Value(&config, "DLG_COMMON", "BACK_BMP", value)) CheckBitmap(Site{&config, "DLG_COMMON", "BACK_BMP"}, value);
  if (Value(&config, "DLG_COMMON", "BACKGROUND_DLG", value) && !value.empty()) {
    if (Section(&config, value) == nullptr)
      Report(Site{&config, "DLG_COMMON", "BACKGROUND_DLG"}, "background section " + value + " is missing");
    else CheckPageSection(value);
  }
  for (const char* window : {"INIT_WINDOW", "CHANGE_LANG_WIN"}) {
    if (Section(&config, window) != nullptr) CheckPageSection(window);
  }
  // An end command is checked when its section is in either file. CheckCommandSection then picks
  // the configuration first.
  for (const char* end : kEndCommands) {
    if (Section(&config, end) != nullptr || Section(m_commands, end) != nullptr)
      CheckCommandSection(Site{&config, "", ""}, end);
  }
  m_config = nullptr;
}

void CMediumChecker::CheckStartSection(const Script& config, const std::string& section) {
  std::string value;
  // START_CMD and END_CMD each name a command section in the configuration or command file.
  for (const char* key : {"START_CMD", "END_CMD"}) {
    if (Value(&config, section, key, value) && !value.empty())
      CheckCommandSection(Site{&config, section, key}, Trimmed(value));
  }
  Command command;
  // A start section may also carry one inline command. Only its first three parameters are read.
  if (Value(&config, section, "CMD_TYPE", command.type)) {
    for (int i = 0; i < 3; ++i)
      Value(&config, section, ("CMD_PARAM" + std::to_string(i + 1)).c_str(), command.params[i]);
    CheckCommand(Site{&config, section, "CMD_TYPE"}, command, false);
  }
  if (!Value(&config, section, "DIALOGS", value) || Trimmed(value).empty()) return;
  const std::string list = Trimmed(value);
  const SECTION_LIST* pages = Section(&config, list);
  if (pages == nullptr) {
    Report(Site{&config, section, "DIALOGS"}, "page list section " + list + " is missing");
    return;
  }
  // The page list's keys are the page names. Each must carry a page marker, which is why
  // needsMarker is true.
  for (const LINE_LIST* line = pages->lines; line != nullptr; line = line->next) {
    const std::string page = Trimmed(line->key);
    if (!page.empty()) CheckPage(Site{&config, list, page}, page, true);
  }
}

// For example, "SETUP.WELCOME - 2" opens page SETUP.WELCOME. With no '-', find returns npos and
// the whole text is the name. The check is skipped outside CheckConfiguration, when m_config is
// null.
void CMediumChecker::CheckPage(const Site& site, const std::string& text, bool needsMarker) {
  // "NAME - argument" opens NAME and hands the page the argument.
  const std::string page = Trimmed(text.substr(0, text.find('-')), " \t\"");
  if (page.empty() || m_config == nullptr) return;
  // A page that PageTemplateOf does not recognise is reported in one of two ways: with no dot the
  // marker is absent, otherwise the part up to and including the dot is named as unknown.
  if (needsMarker && PageTemplateOf(page.c_str()) == 0) {
    const size_t dot = page.find('.');
    if (dot == std::string::npos) Report(site, "page name " + page + " has no page marker");
    else Report(site, "unknown page marker " + page.substr(0, dot + 1) + " in page name " + page);
  }
  if (Section(m_config, page) == nullptr) {
    Report(site, "page section " + page + " is missing");
    return;
  }
  CheckPageSection(page);
}

void CMediumChecker::CheckPageSection(const std::string& page) {
  // The key includes the configuration name, so each configuration walks the page once. It also
  // stops a BASE_ON loop, since a base already on the path is not walked again.
  if (!m_checked.insert(m_config->name + "|page|" + Upper(page)).second) return;
  std::string base, value, where;
  if (Value(m_config, page, "BASE_ON", base) && !Trimmed(base).empty()) {
    base = Trimmed(base);
    if (Section(m_config, base) == nullptr)
      Report(Site{m_config, page, "BASE_ON"}, "base section " + base + " is missing");
    else CheckPageSection(base);
  }
  // PageValue looks in the page and then its direct base. where tells which section held the key,
  // so reports point there.
  if (PageValue(page, "BACK_BMP", value, where)) CheckBitmap(Site{m_config, where, "BACK_BMP"}, value);
  if (PageValue(page, "NUM_OF_OBJ", value, where)) {
    // NUM_OF_OBJ sets how many OBJ_<n> keys, counted from 0, are read. The cap of 4096 bounds the
    // loop when the count is very large.
    const DWORD count = StringToDword(value.c_str());
    for (DWORD i = 0; i < count && i < 4096; ++i) {
      const std::string key = "OBJ_" + std::to_string(i);
      if (PageValue(page, key.c_str(), value, where) && !Trimmed(value).empty())
        CheckObject(Site{m_config, where, key}, Trimmed(value));
    }
  }
  // The modal buttons below are checked like fixed controls; the fixed commands are read as
  // command records.
  for (const char* key : kFixedControls) {
    if (PageValue(page, key, value, where) && !Trimmed(value).empty())
      CheckFixedControl(Site{m_config, where, key}, Trimmed(value));
  }
  for (const char* key : kFixedCommands) {
    if (PageValue(page, key, value, where) && !Trimmed(value).empty())
      CheckCommandRecord(Site{m_config, where, key}, Trimmed(value));
  }
  for (const char* key : kModalButtons) {
    if (PageValue(page, key, value, where) && !Trimmed(value).empty())
      CheckFixedControl(Site{m_config, where, key}, Trimmed(value));
  }
}

void CMediumChecker::CheckObject(const Site& site, const std::string& object) {
  if (Section(m_config, object) == nullptr) {
    Report(site, "object section " + object + " is missing");
    return;
  }
  // The kind comes from the object section's name marker. A section without one is reported and
  // nothing more is checked.
  const ObjectKind kind = ObjectKindOf(object.c_str());
  if (kind == OBJECT_NONE) {
    Report(site, "object section " + object + " has no object marker (LINK., STATIC., BUTTON. ...): it is left out");
    return;
  }
  // Objects are deduplicated per configuration only after the checks above, so a missing or
  // unmarked object is reported at each place that names it.
  if (!m_checked.insert(m_config->name + "|object|" + Upper(object)).second) return;

  // The chain of bases, own section first (shapes have none).
  std::vector<std::string> chain = {object};
  std::string base;
  // The chain of bases is followed while no section repeats and each exists. A repeat or a missing
  // base is reported, and the chain so far is still used.
  while (!IsShape(kind) && Value(m_config, chain.back(), "BASE_ON", base) && !Trimmed(base).empty()) {
    base = Trimmed(base);
    const Site at{m_config, chain.back(), "BASE_ON"};
    bool loops = false;
    for (const std::string& seen : chain) loops = loops || Equal(seen, base);
    if (loops) {
      Report(at, "the chain of BASE_ON sections comes back to " + base);
      break;
    }
    if (Section(m_config, base) == nullptr) {
      Report(at, "base section " + base + " is missing");
      break;
    }
    chain.push_back(base);
  }
  // A key of the object: the first section of the chain that holds it.
  auto lookup = [&](const std::string& key, std::string& value, Site& at) {
    for (const std::string& section : chain) {
      if (Value(m_config, section, key.c_str(), value)) {
        at = Site{m_config, section, key};
        return true;
      }
    }
    return false;
  };
  Site at{m_config, object, ""};
  std::string value;
  Command command;
  if (lookup("CMD_TYPE", command.type, at)) {
    // Parameters that no section in the chain holds keep their empty default.
    for (int i = 0; i < 5; ++i) {
      Site unused = at;
      lookup("CMD_PARAM" + std::to_string(i + 1), command.params[i], unused);
    }
    CheckCommand(at, command, false);
    // On a 64-bit system the .64 forms fill the parameters.
    Command wide = command;
    bool differs = false;
    for (int i = 0; i < 5; ++i) {
      Site unused = at;
      if (lookup("CMD_PARAM" + std::to_string(i + 1) + ".64", wide.params[i], unused)) differs = true;
    }
    if (differs) CheckCommand(at, wide, false);
  }
  if (kind == OBJECT_BITMAP && lookup("NAME", value, at)) CheckBitmap(at, value);
  for (const char* key : {"ON_BITMAP", "OFF_BITMAP", "CLICKED_BITMAP"}) {
    if (lookup(key, value, at)) CheckBitmap(at, value);
  }
  // A FONT value names a section of the configuration, which must exist.
  if (lookup("FONT", value, at) && !Trimmed(value).empty() && Section(m_config, Trimmed(value)) == nullptr)
    Report(at, "font section " + Trimmed(value) + " is missing");
  // The language box lists the languages of a section of the string file,
  // each naming its text in MESSAGES.
  if (kind == OBJECT_LANG && lookup("DATA_SECTION", value, at) && !Trimmed(value).empty()) {
    const std::string list = Trimmed(value);
    for (const Language& language : m_languages) {
      // Section returns null for a language whose string file did not load. Such a language is
      // skipped without a report, since its missing file was already reported.
      const SECTION_LIST* section = Section(language.strings, list);
      if (language.strings != nullptr && section == nullptr)
        Report(at, "language list section " + list + " is missing in " + language.stringFile);
      for (const LINE_LIST* line = section != nullptr ? section->lines : nullptr; line != nullptr; line = line->next) {
        std::string text;
        const std::string name = Trimmed(line->value);
        // Each line's value names a text that must be in the language's MESSAGES section. Reports
        // point at that line of the string file.
        if (!name.empty() && !MessageValue(language, name, text))
          Report(Site{language.strings, list, Trimmed(line->key)},
                 "the language's text " + name + " is missing in section MESSAGES");
      }
    }
  }
  if (kind == OBJECT_AVI && lookup("AVI_FILE", value, at) && !Trimmed(value).empty()) CheckFile(at, "animation", value);
  if (kind == OBJECT_EDIT && lookup("TEXT_FILE", value, at) && !Trimmed(value).empty())
    CheckFile(at, "text file", value);
}

void CMediumChecker::CheckFixedControl(const Site& site, const std::string& section) {
  if (Section(m_config, section) == nullptr) {
    Report(site, "control section " + section + " is missing");
    return;
  }
  // Missing control sections are reported at each place that names them; only present ones are
  // deduplicated per configuration.
  if (!m_checked.insert(m_config->name + "|control|" + Upper(section)).second) return;
  std::string value;
  if (Value(m_config, section, "TEXT_FILE", value) && !Trimmed(value).empty())
    CheckFile(Site{m_config, section, "TEXT_FILE"}, "text file", value);
  if (Value(m_config, section, "FONT", value) && !Trimmed(value).empty() &&
      Section(m_config, Trimmed(value)) == nullptr)
    Report(Site{m_config, section, "FONT"}, "font section " + Trimmed(value) + " is missing");
}

// A page's Next or End command: a section with CMD_TYPE and CMD_PARAM1..3.
void CMediumChecker::CheckCommandRecord(const Site& site, const std::string& section) {
  if (Section(m_config, section) == nullptr) {
    Report(site, "command section " + section + " is missing");
    return;
  }
  if (!m_checked.insert(m_config->name + "|record|" + Upper(section)).second) return;
  Command command;
  // A missing or blank CMD_TYPE is reported only for FIXED_NEXT.
  if (!Value(m_config, section, "CMD_TYPE", command.type) || Trimmed(command.type).empty()) {
    // FIXED_END also lays out a control, whose section need not hold a command.
    if (Equal(site.key, "FIXED_NEXT")) Report(Site{m_config, section, ""}, "command section has no CMD_TYPE");
    return;
  }
  for (int i = 0; i < 3; ++i)
    Value(m_config, section, ("CMD_PARAM" + std::to_string(i + 1)).c_str(), command.params[i]);
  CheckCommand(Site{m_config, section, "CMD_TYPE"}, command, true);
}

// Checks what a command's parameters refer to, by command type. isNext is true only for a page's
// FIXED_NEXT or FIXED_END record.
void CMediumChecker::CheckCommand(const Site& site, const Command& command, bool isNext) {
  const std::string type = Upper(Trimmed(command.type));
  // An empty type means there is no command, so it is skipped without a report.
  if (type.empty()) return;
  const CommandId id = FindCommand(type.c_str());
  if (id == CT_UNKNOWN) {
    Report(site, "unknown command type " + Trimmed(command.type));
    return;
  }
  // Parameters of an object or command record stand under their own keys;
  // those of a command-section line on the line itself.
  auto param = [&](int n) {
    // For example, a command read from an object with site key CMD_TYPE reports its first
    // parameter under CMD_PARAM1. A command from a section line keeps that line's key.
    Site at = site;
    if (Equal(site.key, "CMD_TYPE")) at.key = "CMD_PARAM" + std::to_string(n);
    return at;
  };
  const std::string p1 = Trimmed(command.params[0]);
  const std::string p2 = Trimmed(command.params[1]);
  switch (id) {
    case CT_OPEN_DLG:
      if (!p1.empty()) CheckPage(param(1), p1, true);
      // A Next button may post its second parameter as the page instead.
      if (isNext && !p2.empty()) CheckPage(param(2), p2, true);
      break;
    case CT_DO_MODAL:
      if (!p1.empty()) CheckPage(param(1), p1, true);
      break;
    case CT_OPEN_TEST_PAGE:
      if (!p1.empty()) CheckPage(param(1), p1, true);
      if (!p2.empty()) CheckPage(param(2), p2, true);
      break;
    // For these types, each parameter is either a page or an inline command line; CheckPageRule
    // decides which.
    case CT_FIND_LOCAL_PRINTER:
    case CT_CHECK_ITEM:
      if (!p1.empty()) CheckPageRule(param(1), p1);
      if (!p2.empty()) CheckPageRule(param(2), p2);
      break;
    case CT_COMMAND:
      if (!p1.empty()) CheckCommandSection(param(1), p1);
      break;
    case CT_ADDREG:
    case CT_DELREG:
      if (!p1.empty()) CheckRegistrySection(param(1), p1);
      break;
    case CT_COPY_FILE:
      if (!p1.empty()) CheckCopySection(param(1), p1);
      break;
    case CT_DELETE_FILE:
      if (!p1.empty()) CheckDeleteSection(param(1), p1);
      break;
    default:
      // Any other type that StartsMediumFile names has its first parameter checked as a file on
      // the medium.
      if (StartsMediumFile(type.c_str()) && !p1.empty()) CheckFile(param(1), "file", p1);
      break;
  }
}

// A parameter that is either a command line ("CT_..." = parameters) or a page.
void CMediumChecker::CheckPageRule(const Site& site, const std::string& text) {
  // For example, "CT_COPY_FILE=FILES1" is split and checked as a command; any text not starting
  // with "CT_" is checked as a page that must carry a marker.
  if (!StartsWith(text, "CT_")) {
    CheckPage(site, text, true);
    return;
  }
  Command command;
  SplitCommandLine(text, command.type, command.params);
  CheckCommand(site, command, false);
}

void CMediumChecker::CheckCommandSection(const Site& site, const std::string& name) {
  const std::string section = Trimmed(name);
  if (section.empty()) return;
  // The configuration file first, then the command file.
  const Script* script = Section(m_config, section) != nullptr ? m_config : nullptr;
  if (script == nullptr && Section(m_commands, section) != nullptr) script = m_commands;
  if (script == nullptr) {
    Report(site, "command section " + section + " is missing");
    return;
  }
  const std::string config = m_config != nullptr ? m_config->name : "";
  // The key includes both the configuration and the file that held the section. A command-file
  // section is therefore walked again for each configuration, because its page references resolve
  // in that configuration.
  if (!m_checked.insert(config + "|commands|" + script->name + "|" + Upper(section)).second) return;
  for (const LINE_LIST* line = Section(script, section)->lines; line != nullptr; line = line->next) {
    Command command;
    // The line is rebuilt as "key=value" so SplitCommandLine can split it. A line with an empty
    // value is taken as a type alone.
    const std::string text = line->value.empty() ? line->key : line->key + "=" + line->value;
    SplitCommandLine(text, command.type, command.params);
    if (!command.type.empty()) CheckCommand(Site{script, section, Trimmed(line->key)}, command, false);
  }
}

void CMediumChecker::CheckRegistrySection(const Site& site, const std::string& section) {
  // The section must be in the command file; its absence is reported only when that file loaded.
  // The check runs once across all configurations.
  if (Section(m_commands, section) == nullptr) {
    if (m_commands != nullptr) Report(site, "registry section " + section + " is missing");
    return;
  }
  if (!m_checked.insert("registry|" + Upper(section)).second) return;
  std::string key;
  if (!Value(m_commands, section, "KEYNAME", key) || Trimmed(key).empty())
    Report(Site{m_commands, section, "KEYNAME"}, "registry section has no KEYNAME: the command fails");
}

void CMediumChecker::CheckCopySection(const Site& site, const std::string& section) {
  if (Section(m_commands, section) == nullptr) {
    if (m_commands != nullptr) Report(site, "copy section " + section + " is missing");
    return;
  }
  if (!m_checked.insert("copy|" + Upper(section)).second) return;
  for (const LINE_LIST* line = Section(m_commands, section)->lines; line != nullptr; line = line->next) {
    const std::string key = Upper(Trimmed(line->key));
    if (key != "FILE" && key != "DIRECTORY") continue;
    // Only the first comma-separated field is the source path. A DIRECTORY entry may also be a
    // folder, which is passed as directoryToo.
    const std::vector<std::string> fields = SplitList(line->value, 1);
    if (fields.empty()) continue;
    CheckFile(Site{m_commands, section, key}, key == "FILE" ? "source file" : "source folder", fields[0],
              key == "DIRECTORY");
  }
}

void CMediumChecker::CheckCopyInfoSection(const Site& /*site*/, const std::string& section) {
  // The site is not used; reports point at the SOURCE key. Each section is checked once across
  // items and COPY_FILE_INFO.
  if (!m_checked.insert("copyinfo|" + Upper(section)).second) return;
  std::string source;
  if (Value(m_commands, section, "SOURCE", source) && !Trimmed(source).empty())
    CheckFile(Site{m_commands, section, "SOURCE"}, "source", source, true);
}

// Delete sections are only checked for presence, and only when the command file loaded.
void CMediumChecker::CheckDeleteSection(const Site& site, const std::string& section) {
  if (Section(m_commands, section) == nullptr && m_commands != nullptr)
    Report(site, "delete section " + section + " is missing");
}

void CMediumChecker::CheckShortcuts() {
  if (const SECTION_LIST* list = Section(m_commands, "SHORTCUT_INFO")) {
    for (const LINE_LIST* line = list->lines; line != nullptr; line = line->next) {
      const std::string name = Trimmed(line->key);
      if (name.empty()) continue;
      std::string value;
      // A listed shortcut needs its section and a non-blank NAME.
      if (Section(m_commands, name) == nullptr)
        Report(Site{m_commands, "SHORTCUT_INFO", name}, "shortcut section " + name + " is missing");
      else if (!Value(m_commands, name, "NAME", value) || Trimmed(value).empty())
        Report(Site{m_commands, name, "NAME"}, "shortcut section has no NAME: no shortcut is made");
    }
  }
  if (const SECTION_LIST* list = Section(m_commands, "COPY_FILE_INFO")) {
    for (const LINE_LIST* line = list->lines; line != nullptr; line = line->next) {
      const std::string name = Trimmed(line->key);
      if (name.empty()) continue;
      const Site at{m_commands, "COPY_FILE_INFO", name};
      // As for an item's COPY_FILE, a listed entry may exist as a plain section, as per-system
      // ".<OS>" sections, or both.
      bool present = false;
      if (Section(m_commands, name) != nullptr) {
        present = true;
        CheckCopyInfoSection(at, name);
      }
      for (const std::string& system : m_systems) {
        if (Section(m_commands, name + "." + system) == nullptr) continue;
        present = true;
        CheckCopyInfoSection(at, name + "." + system);
      }
      if (!present) Report(at, "copy section " + name + " is missing");
    }
  }
}

// ---------------------------------------------------------------------------
// Tokens

void CMediumChecker::CheckTokens(const Script& script, bool isStringFile) {
  // Every line of every section in the script is scanned, and findings are reported at that line's
  // section and key.
  for (const SECTION_LIST* section = script.profile.Primary().Head(); section != nullptr; section = section->next) {
    for (const LINE_LIST* line = section->lines; line != nullptr; line = line->next) {
      const Site site{&script, section->name, line->key};
      // The string files hold the texts; the program does not look for
      // message tokens in them.
      if (!isStringFile) CheckMessageTokens(site, line->value);
      CheckStringTokens(site, line->value, &script);
    }
  }
}

void CMediumChecker::CheckMessageTokens(const Site& site, const std::string& text) {
  size_t pos = 0;
  while (pos < text.size()) {
    // Tokens are text between two '@' characters. For example, in "x@a b@c@" the text "a b" is no
    // token name, so the search goes on from the second '@', which then opens "@c@".
    const size_t open = text.find('@', pos);
    if (open == std::string::npos) break;
    const size_t close = text.find('@', open + 1);
    if (close == std::string::npos) break;
    const std::string token = text.substr(open + 1, close - open - 1);
    if (!IsTokenName(token)) {
      pos = close;  // the second '@' may open a token
      continue;
    }
    for (const Language& language : m_languages) {
      std::string value;
      // A token must be in MESSAGES in every language whose string file loaded; each language that
      // lacks it gets its own report.
      if (language.strings != nullptr && !MessageValue(language, token, value))
        Report(site, "message token @" + token + "@ is missing in " + language.stringFile);
    }
    pos = close + 1;
  }
}

void CMediumChecker::CheckStringTokens(const Site& site, const std::string& text, const Script* own) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('%', pos);
    if (open == std::string::npos) break;
    const size_t close = text.find('%', open + 1);
    if (close == std::string::npos) break;
    // Unlike message tokens, the string token keeps its '%' delimiters, since STRINGS keys are
    // written that way.
    const std::string token = text.substr(open, close - open + 1);
    if (!IsTokenName(token.substr(1, token.size() - 2))) {
      pos = close;
      continue;
    }
    // A defined token is skipped past its closing '%'.
    if (StringDefined(token, own)) {
      pos = close + 1;
      continue;
    }
    Report(site, "string token " + token + " has no STRINGS entry");
    pos = close;  // as the program does: the closing '%' may open the next one
  }
}

// ---------------------------------------------------------------------------
// Files

void CMediumChecker::CheckFile(const Site& site, const std::string& what, const std::string& path, bool directoryToo) {
  // A path can differ by language, so it is expanded and checked once per language. The set stops
  // two languages that resolve to the same file from reporting it twice.
  std::set<std::string> missing;
  for (const Language& language : m_languages) {
    const std::string expanded = ExpandForLanguage(path, language);
    std::string relative;
    if (!CMediumPaths::Relative(expanded, relative) || missing.count(Upper(relative)) != 0) continue;
    // Only a definite miss (0) is reported. Paths that cannot be judged (-1) pass.
    if (FileState(expanded, &language, directoryToo) != 0) continue;
    missing.insert(Upper(relative));
    // The language is named in the report only when the expanded path differs between languages,
    // compared with the first language and, when there are several, with the last.
    const bool byLanguage = !Equal(ExpandForLanguage(path, m_languages.front()), ExpandForLanguage(path, language)) ||
                            (m_languages.size() > 1 && !Equal(expanded, ExpandForLanguage(path, m_languages.back())));
    Report(site,
           what + " " + relative + " is missing" + (byLanguage ? " (language " + language.abbreviation + ")" : ""));
  }
}

// Returns 1 when the path is found, 0 when it is missing, and -1 when it cannot be judged here.
int CMediumChecker::FileState(const std::string& path, const Language* language, bool directoryToo) {
  std::string relative;
  const std::string expanded = language != nullptr ? ExpandForLanguage(path, *language) : path;
  // A message token without a text is reported as such.
  if (expanded.find('@') != std::string::npos) return -1;
  if (!CMediumPaths::Relative(expanded, relative)) return -1;
  // Skipped programs are recorded upper-cased and count as unknown, not missing.
  if (m_options.skipPrograms && IsProgram(relative)) {
    m_skippedPrograms.insert(Upper(relative));
    return -1;
  }
  const std::string found = m_paths->Find(relative);
  if (found.empty()) return 0;
  (void)directoryToo;
  return 1;
}

std::string CMediumChecker::ExpandForLanguage(const std::string& text, const Language& language) const {
  std::string out = text;
  // Message tokens, then string tokens (a message may hold them), then the
  // defined strings that the medium and the language decide.
  size_t pos = 0;
  // Replaced text is not rescanned for '@' because pos moves past the inserted value. An unknown
  // token moves pos to its closing '@', which may open the next token.
  while (pos < out.size()) {
    const size_t open = out.find('@', pos);
    if (open == std::string::npos) break;
    const size_t close = out.find('@', open + 1);
    if (close == std::string::npos) break;
    std::string value;
    const std::string token = out.substr(open + 1, close - open - 1);
    if (IsTokenName(token) && MessageValue(language, token, value)) {
      out.replace(open, close - open + 1, value);
      pos = open + value.size();
    } else {
      pos = close;
    }
  }
  // Strings are replaced in rounds so that a value holding another string token resolves too. The
  // cap of 8 bounds the loop, since a value that brings back its own key matches in every round. A
  // round with no match ends it.
  for (int round = 0; round < 8 && out.find('%') != std::string::npos; ++round) {
    bool changed = false;
    // The data file, the language's string file and the current configuration are tried in that
    // order. The cast gives the braced list one element type, and null scripts such as m_config
    // outside a configuration have no STRINGS section.
    for (const Script* script : {static_cast<const Script*>(m_data), language.strings, m_config}) {
      const SECTION_LIST* strings = Section(script, "STRINGS");
      for (const LINE_LIST* line = strings != nullptr ? strings->lines : nullptr; line != nullptr; line = line->next) {
        // Keys shorter than three characters are skipped, so an entry such as "%%" cannot rewrite
        // arbitrary text.
        if (line->key.size() < 3 || mbcs::FindNoCase(out, line->key) == std::string::npos) continue;
        ReplaceAll(out, line->key, Trimmed(line->value, "\""));
        changed = true;
      }
    }
    if (!changed) break;
  }
  char lcid[8];
  // The language id is formatted as four hex digits without a prefix: 0x0409 gives "0409".
  std::snprintf(lcid, sizeof lcid, "%04X", language.id & 0xFFFF);
  const std::string stem = m_options.dataFile.substr(0, m_options.dataFile.rfind('.'));
  ReplaceAll(out, "$ORG_LANG_ABBR$", language.abbreviation);
  ReplaceAll(out, "$LANG_ABBR$", language.abbreviation);
  ReplaceAll(out, "$ORG_LANG_DIR$", language.directory);
  ReplaceAll(out, "$LANG_DIR$", language.directory);
  ReplaceAll(out, "$ORG_LCID$", lcid);
  ReplaceAll(out, "$LCID$", lcid);
  ReplaceAll(out, "$INSTALLER_EXE$", stem + ".exe");
  return out;
}

bool CMediumChecker::IsProgram(const std::string& relative) const {
  // A name shorter than four characters cannot end in an extension. Otherwise the last four
  // characters are compared upper-cased, so ".Dll" counts as a program.
  if (relative.size() < 4) return false;
  const std::string extension = Upper(relative.substr(relative.size() - 4));
  return extension == ".EXE" || extension == ".DLL";
}

// ---------------------------------------------------------------------------
// Lookups

const SECTION_LIST* CMediumChecker::Section(const Script* script, const std::string& name) {
  // Every lookup goes through here, so a null script, such as a command file that did not load,
  // behaves as a script with no sections.
  if (script == nullptr || name.empty()) return nullptr;
  return script->profile.Primary().FindSection(name.c_str());
}

// On false, value keeps what it held before. Callers rely on this: a default they set survives,
// and so do the earlier parameters in CheckObject's ".64" copy.
bool CMediumChecker::Value(const Script* script, const std::string& section, const char* key, std::string& value) {
  if (Section(script, section) == nullptr) return false;
  const LINE_LIST* line = script->profile.Primary().FindKey(section.c_str(), key);
  if (line == nullptr) return false;
  value = line->value;
  return true;
}

// Only one level of BASE_ON is followed here, unlike the object chain. where gets the section that
// held the key.
bool CMediumChecker::PageValue(const std::string& page, const char* key, std::string& value, std::string& where) const {
  if (Value(m_config, page, key, value)) {
    where = page;
    return true;
  }
  std::string base;
  if (!Value(m_config, page, "BASE_ON", base) || Trimmed(base).empty()) return false;
  base = Trimmed(base);
  if (!Value(m_config, base, key, value)) return false;
  where = base;
  return true;
}

// Lists the sections that exist for every system, every language and the plain form, each combined
// with the four settings of two flags. The candidates are deduplicated case-insensitively, and the
// existing ones are returned in the order tried.
std::vector<std::string> CMediumChecker::ExistingVariants(const Script* script, const std::string& name) const {
  std::vector<std::string> systems = m_systems;
  systems.push_back("");
  std::vector<std::string> languages;
  for (const Language& language : m_languages) languages.push_back(language.abbreviation);
  languages.push_back("");
  std::set<std::string> seen;
  std::vector<std::string> existing;
  for (const std::string& system : systems) {
    for (const std::string& language : languages) {
      for (int flags = 0; flags < 4; ++flags) {
        for (const std::string& candidate :
             SectionVariantCandidates(name, system, language, (flags & 1) != 0, (flags & 2) != 0)) {
          if (!seen.insert(Upper(candidate)).second) continue;
          if (Section(script, candidate) != nullptr) existing.push_back(candidate);
        }
      }
    }
  }
  return existing;
}

bool CMediumChecker::MessageValue(const Language& language, const std::string& token, std::string& value) const {
  // A language whose string file did not load has a null strings pointer, so no token is found for
  // it.
  if (!Value(language.strings, "MESSAGES", token.c_str(), value)) return false;
  return true;
}

// A string token counts as defined in the data file's STRINGS section or in that of the script it
// appears in.
bool CMediumChecker::StringDefined(const std::string& token, const Script* own) const {
  std::string value;
  return Value(m_data, "STRINGS", token.c_str(), value) || Value(own, "STRINGS", token.c_str(), value);
}
