// The commands that change the system from sections of the command file:
// registry values (CT_ADDREG, CT_DELREG), file copies (CT_COPY_FILE) and
// deletions (CT_DELETE_FILE). Each section may say on which systems and in
// which languages it applies; one that does not apply succeeds doing nothing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CInstallEnv;

class CSystemCommands {
 public:
  explicit CSystemCommands(const CInstallEnv& env) : m_env(env) {}

  // Whether a section applies here: SUPPORTED_OS / UNSUPPORTED_OS against the
  // OS define string, SUPPORTED_LANG / UNSUPPORTED_LANG against the language
  // abbreviation; every condition present must hold.
  bool SectionApplies(const char* section) const;

  // Writes the section's values; the key levels and values it creates are
  // recorded in the Installing history (values that were there are not).
  bool AddRegistry(const char* section) const;
  bool DeleteRegistry(const char* section) const;
  bool CopyFiles(const char* section) const;
  bool DeleteFiles(const char* section) const;

 private:
  struct RegistryMessages {
    const char* noSection;
    const char* noKeyName;
    const char* noLines;
  };
  // The root, key name and the fields of each VALUE line of a registry
  // section, with its log line when one is missing; applies false for a
  // section meant for elsewhere.
  bool ReadRegistrySection(const char* section, const RegistryMessages& messages, bool& applies, HKEY& root,
                           std::string& keyName, std::vector<std::vector<std::string>>& values) const;

  const CInstallEnv& m_env;
};
