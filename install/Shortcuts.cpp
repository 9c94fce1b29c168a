/*
 * Reads the shortcut sections listed under SHORTCUT_INFO in the command file, copies each one's
 * fields into a registry record under the Installing key, and later asks the helper library to
 * make each link from that record. WriteRecords has to run before CreateAll, because CreateAll
 * reads nothing from the command file but NAME and the section's conditions: it passes the record
 * key to the library and then reads Delete and Shortcut_Path back from the record. Both methods
 * walk the same Sections() list and skip any section without a NAME.
 */
#include "install/Shortcuts.h"

#include "app/HelperLibraries.h"
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "fileops/InstallHistory.h"
#include "install/SystemCommands.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"

namespace {

// Script key and record value of the text fields of a shortcut record.
struct TextField {
  const char* key;
  const char* value;
};

// Every field is written as a string, ICON_INDEX and PERMISSION included, and it is written
// whatever GetString returns.
const TextField kTextFields[] = {
    {"NAME", "Name"},
    {"TARGET", "Target"},
    {"START_IN", "Start_in"},
    {"ARGUMENT", "Argument"},
    {"ICON_FILE", "Icon_File"},
    {"FOLDER_NAME", "Folder_Name"},
    {"ICON_INDEX", "Icon_Index"},
    {"PERMISSION", "Permission"},
    {"DESCRIPTION", "Icon_Description"},
};

}  // namespace

std::vector<std::string> CShortcuts::Sections() const {
  std::vector<std::string> lines;
  std::vector<std::string> sections;
  if (!m_env.CommandProfile().GetAllPathKeys("SHORTCUT_INFO", lines)) return sections;
  for (const std::string& line : lines) {
    const size_t equals = line.find('=');
    // The name is the part after the first '=', or the whole line when there is none, and blanks
    // are trimmed from it; for example "1 = SC_APP" gives "SC_APP". Lines that come out blank are
    // dropped.
    std::string name = equals == std::string::npos ? line : line.substr(equals + 1);
    TrimBlanks(name);
    if (!name.empty()) sections.push_back(name);
  }
  return sections;
}

std::string CShortcuts::RecordKey(const std::string& name) const {
  // Two sections with the same NAME share one key, so the later section overwrites the earlier
  // section's values.
  return m_env.InstallingKey() + "\\Shortcut\\" + name;
}

int CShortcuts::WriteRecords() const {
  const CScriptProfile& commands = m_env.CommandProfile();
  int written = 0;
  for (const std::string& section : Sections()) {
    std::string name;
    if (!commands.GetString(section.c_str(), "NAME", name) || name.empty()) continue;
    const std::string key = RecordKey(name);
    for (const TextField& field : kTextFields) {
      std::string text;
      commands.GetString(section.c_str(), field.key, text);
      CRegistry::SetValue(key.c_str(), field.value, text.c_str(), HKEY_LOCAL_MACHINE);
    }
    std::string group;
    commands.GetString(section.c_str(), "GROUP", group);
    TrimBlanks(group);
    // Group is 1 only when GROUP, once trimmed, equals DESKTOP in any case; anything else, an
    // absent GROUP included, gives 0.
    CRegistry::SetValue(key.c_str(), "Group", mbcs::EqualNoCase(group.c_str(), "DESKTOP") ? 1u : 0u,
                        HKEY_LOCAL_MACHINE);
    // Like a copied file, a link goes with the product unless its section says otherwise.
    DWORD removeWithProduct = 1;
    commands.GetNumber(section.c_str(), "DELETE", &removeWithProduct);
    CRegistry::SetValue(key.c_str(), "Delete", removeWithProduct, HKEY_LOCAL_MACHINE);
    // Dest_Dir is the run's destination at the time the records are written.
    CRegistry::SetValue(key.c_str(), "Dest_Dir", m_env.Destination().c_str(), HKEY_LOCAL_MACHINE);
    ++written;
  }
  return written;
}

int CShortcuts::CreateAll() const {
  const CScriptProfile& commands = m_env.CommandProfile();
  const CSystemCommands sections(m_env);
  int made = 0;
  for (const std::string& section : Sections()) {
    // Unlike WriteRecords, this applies SectionApplies, so the record of a section meant for
    // another system or language stays written but gets no link.
    if (!sections.SectionApplies(section.c_str())) continue;
    std::string name;
    if (!commands.GetString(section.c_str(), "NAME", name) || name.empty()) continue;
    const std::string key = RecordKey(name);
    // A zero result means the link was not made: it is logged and is neither counted nor put in
    // the history.
    if (m_helpers.MyCreateShortCut(nullptr, m_env.InstallingKey().c_str(), key.c_str()) == 0) {
      m_env.Log().Write("Create Shortcut fail [%s]", key.c_str());
      continue;
    }
    m_env.Log().Write("Create Shorcut [%s]", key.c_str());
    ++made;
    DWORD removeWithProduct = 0;
    // removeWithProduct starts at 0, so a record with no readable Delete value is not put in the
    // history.
    CRegistry::GetValue(key.c_str(), "Delete", &removeWithProduct, HKEY_LOCAL_MACHINE);
    if (removeWithProduct == 0) continue;
    char path[CRegistry::kMaxString] = {};
    if (CRegistry::GetValue(key.c_str(), "Shortcut_Path", path, HKEY_LOCAL_MACHINE) != ERROR_SUCCESS ||
        path[0] == '\0') {
      m_env.Log().Write("Shortcut [%s] made without its path: it stays after an uninstall", key.c_str());
      continue;
    }
    // The path read from the record goes into the installing history as HISTORY_SHORTCUT.
    RecordHistory(path, HISTORY_SHORTCUT, m_env.InstallingHistoryKey().c_str());
  }
  return made;
}
