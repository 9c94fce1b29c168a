// CMediumChecker: lists every problem of an installation medium that can be
// seen before it ships: files the scripts name that are not there, sections
// they name that do not exist, unknown page markers and command types,
// message and string tokens without a text, items that can never be valid,
// and what the script reader itself found in the files.
//
// It reads the scripts as the program does (the profile reader), follows
// every reference from the data file, the start sections, their pages,
// objects and commands, and the item list, and checks each once. Nothing of
// the target system is known here: paths that depend on it ($DEST_DIR$,
// $WIN_DIR$, a drive) are not checked.
#pragma once

#include "checker/MediumPaths.h"
#include "checker/MediumProblem.h"
#include "profile/Profile.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct MEDIUM_CHECK_OPTIONS {
  // The data file, beside the program: setup.exe reads setup.dat.
  std::string dataFile = "setup.dat";
  // Programs and libraries (.exe, .dll) are made by the build and laid into
  // the medium later: do not look for them, only count them.
  bool skipPrograms = false;
};

class CMediumChecker {
 public:
  explicit CMediumChecker(MEDIUM_CHECK_OPTIONS options = {}) : m_options(std::move(options)) {}
  CMediumChecker(const CMediumChecker&) = delete;
  CMediumChecker& operator=(const CMediumChecker&) = delete;

  // Checks the medium in folder root. False when it cannot be read at all
  // (no data file); the problems found are in Problems().
  bool Check(const std::string& root);

  const std::vector<MEDIUM_PROBLEM>& Problems() const { return m_problems; }
  // Programs and libraries not looked for (skipPrograms).
  size_t SkippedPrograms() const { return m_skippedPrograms.size(); }

 private:
  // A script file of the medium, loaded.
  struct Script {
    std::string name;  // relative to the medium
    CProfile profile;
  };
  // A language of PROGRAM_LANG_INFO with its string file.
  struct Language {
    unsigned id = 0;
    std::string abbreviation;
    std::string directory;
    std::string stringFile;           // relative to the medium; empty when not on it
    const Script* strings = nullptr;  // null when missing
  };
  // Where a reference stands.
  struct Site {
    const Script* script;
    std::string section;
    std::string key;
  };
  struct Command {
    std::string type;
    std::string params[5];
  };

  void Report(const Site& site, const std::string& text);
  void ReportFindings(const Script& script);
  Script* Load(const std::string& relative);

  // Data file.
  void ReadLanguages();
  void ReadSystems();
  void CheckScriptFiles();
  void CheckLibraries();
  void ReadBitmaps();
  void CheckItems();
  void CheckInstallerTypes();
  void CheckItem(const Site& site, const std::string& item);

  // Configuration and command files.
  void CheckConfiguration(const Script& config);
  void CheckStartSection(const Script& config, const std::string& section);
  void CheckPage(const Site& site, const std::string& page, bool needsMarker);
  void CheckPageSection(const std::string& page);
  void CheckObject(const Site& site, const std::string& object);
  void CheckFixedControl(const Site& site, const std::string& section);
  void CheckBitmap(const Site& site, const std::string& name);
  void CheckCommandRecord(const Site& site, const std::string& section);
  void CheckCommand(const Site& site, const Command& command, bool isNext);
  void CheckPageRule(const Site& site, const std::string& text);
  void CheckCommandSection(const Site& site, const std::string& section);
  void CheckRegistrySection(const Site& site, const std::string& section);
  void CheckCopySection(const Site& site, const std::string& section);
  void CheckCopyInfoSection(const Site& site, const std::string& section);
  void CheckDeleteSection(const Site& site, const std::string& section);
  void CheckShortcuts();

  // Tokens.
  void CheckTokens(const Script& script, bool isStringFile);
  void CheckMessageTokens(const Site& site, const std::string& text);
  void CheckStringTokens(const Site& site, const std::string& text, const Script* own);

  // Files. what says what the file is ("INF file"); a path that holds
  // language-dependent parts is checked once for every language.
  void CheckFile(const Site& site, const std::string& what, const std::string& path, bool directoryToo = false);
  // Whether a path names a file of the medium that is there: 1 there, 0
  // missing, -1 not on the medium or not looked for.
  int FileState(const std::string& path, const Language* language, bool directoryToo);
  std::string ExpandForLanguage(const std::string& text, const Language& language) const;
  bool IsProgram(const std::string& relative) const;

  // Lookups.
  static const SECTION_LIST* Section(const Script* script, const std::string& name);
  static bool Value(const Script* script, const std::string& section, const char* key, std::string& value);
  // The key from the page's own section, else from its BASE_ON section.
  bool PageValue(const std::string& page, const char* key, std::string& value, std::string& where) const;
  std::vector<std::string> ExistingVariants(const Script* script, const std::string& name) const;
  bool MessageValue(const Language& language, const std::string& token, std::string& value) const;
  bool StringDefined(const std::string& token, const Script* own) const;

  MEDIUM_CHECK_OPTIONS m_options;
  std::unique_ptr<CMediumPaths> m_paths;
  std::map<std::string, std::unique_ptr<Script>> m_scripts;  // by lower-case relative name
  Script* m_data = nullptr;
  std::vector<const Script*> m_configs;  // one per language at most
  const Script* m_config = nullptr;      // the one being checked
  const Script* m_commands = nullptr;
  std::vector<Language> m_languages;
  std::vector<std::string> m_systems;  // the OS define strings of OS_DEFINE
  std::vector<std::string> m_installerClasses;
  // The bitmap resources of the resource libraries and the program; known
  // only when every one of them could be read.
  std::set<std::string> m_bitmaps;
  bool m_bitmapsKnown = false;
  std::string m_bitmapHolders;
  std::set<std::string> m_checked;  // "kind|section" already checked
  std::set<std::string> m_said;
  std::set<std::string> m_skippedPrograms;
  std::vector<MEDIUM_PROBLEM> m_problems;
};
