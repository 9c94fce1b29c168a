// CInfInfo: what an item's INF file tells about how to install it.
//
// An INF item may leave out its own install command: the installer type
// (ITEM_TYPE_INFO) whose class the INF declares then gives the installer
// program and the parameter templates, filled for the item.
#pragma once

#include "install/Item.h"

#include <string>
#include <vector>

class CInstallEnv;

// text without its switch name (e.g. "/I", found in any letter case): from
// the switch up to the next "/" or the end; the rest trimmed of blanks.
std::string RemoveSwitch(const std::string& text, const char* name);
// text and argument joined by one blank; argument alone for an empty text.
std::string AppendArgument(const std::string& text, const std::string& argument);

class CInfInfo {
 public:
  // Room for the class name with its NUL.
  static constexpr unsigned kClassSize = 260;

  explicit CInfInfo(const CInstallEnv& env) : m_env(env) {}

  // The Class of the INF's Version section; false (logged when the INF
  // cannot be opened or the system faults) when there is none.
  bool GetClass(const char* infPath, std::string& className) const;

  // Finds the first installer type of the item's INF class and stores the
  // destination INF in the item. Unless checkOnly, builds the item's
  // commands and parameters from the type; a match marks the item as an
  // installer-type item. Every failure is logged.
  bool MatchInstallerType(const std::vector<INSTALLER_TYPE>& types, CItem& item, bool checkOnly) const;

  // path with the setup program's directory replaced by $DEST_INST_DIR$;
  // other paths as they are.
  std::string ToInstallDirectory(const std::string& path) const;
  // A parameter template of an installer type with $INF$, $SRC_INF$ and
  // $DEST_INF$ and then the defined strings of the item's language in it.
  std::string FillTemplate(const std::string& text, const CItem& item) const;
  // parameter with the item's driver argument: " /I <INDEX>" when the item
  // has an index, else " /O \"<driver name>\"", in place of one given
  // before. Unchanged for an item without driver name.
  static std::string WithDriverArgument(const std::string& parameter, const CItem& item);

 private:
  // The full path of the item's INF.
  std::string InfPath(const CItem& item) const;

  const CInstallEnv& m_env;
};
