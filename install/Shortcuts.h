// Shortcuts from the shortcut sections of the command file, which section
// SHORTCUT_INFO lists (one section name a line). Each gets a record under
// the Installing key ("<Installing>\Shortcut\<NAME>"), from which the
// installer library makes the link; a link whose record asks for it (DWORD
// Delete) is recorded in the pending history, so that the uninstall removes
// it again.
#pragma once

#include <string>
#include <vector>

class CInstallEnv;
class CHelperLibraries;

class CShortcuts {
 public:
  CShortcuts(const CInstallEnv& env, CHelperLibraries& helpers) : m_env(env), m_helpers(helpers) {}

  // The section names of SHORTCUT_INFO, in order ("KEY = SECTION" or "SECTION").
  std::vector<std::string> Sections() const;
  // The record key of a shortcut name.
  std::string RecordKey(const std::string& name) const;
  // Writes the record of every listed section that has a NAME; the number written.
  int WriteRecords() const;
  // Makes the link of every listed section that applies here; the number made.
  int CreateAll() const;

 private:
  const CInstallEnv& m_env;
  CHelperLibraries& m_helpers;
};
