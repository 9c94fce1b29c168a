/*
 * Maps script type names to CommandId values and back through one name array indexed by the enum
 * value, with slot 0 holding the empty name used for CT_UNKNOWN.
 */
#include "install/CommandTable.h"

#include "profile/Mbcs.h"

namespace {

// Entry id must be the name of enum value id, so a command added to the enum needs its name at the
// same place here.
const char* const kNames[kCommandCount + 1] = {
    "",
    "CT_OPEN_DLG", "CT_EXE_FILE_WAIT", "CT_EXE_FILE_NOWAIT", "CT_EXE_FILE_ACTIVE", "CT_EXE_AND_TERMINATE",
    "CT_RUNDLL", "CT_RUNDLL_AND_TERMINATE", "CT_OPEN_FILE_NOWAIT", "CT_OPEN_FILE_WAIT", "CT_OPEN_URL",
    "CT_OPEN_BROWSE", "CT_APP_TERMINATE", "CT_DLG_HELP", "CT_DLG_BACK", "CT_DLG_CANCEL",
    "CT_FIND_LOCAL_PRINTER", "CT_ADDREG", "CT_DELREG", "CT_COMMAND", "CT_PRINT_TEST_PAGE",
    "CT_PRINT_META_TEST_PAGE", "CT_PRINT_PRN_TEST_PAGE", "CT_DELETE_ALL", "CT_REFRESH_SYSTEM", "CT_DIAGNOSIS",
    "CT_START_PREVENT_PNP", "CT_END_PREVENT_PNP", "CT_COPY_FILE", "CT_RUN_REMOTE_INSTALL", "CT_RMHW_DLG",
    "CT_REMOVE_DEV", "CT_VIEW_LICESNE", "CT_DELETE_FILE", "CT_WRITE_ITEM_INFO", "CT_OPEN_TEST_PAGE",
    "CT_INSTALL_UPDATE", "CT_CHANGE_LANG", "CT_SET_REMOTE_INSTALL", "CT_CHECK_ITEM", "CT_DO_MODAL",
    "CT_SET_INST_TYPE", "CT_SET_SETUP_TYPE", "CT_SHOW_TOGGLE", "CT_OPEN_MANUAL",
};

}  // namespace

CommandId FindCommand(const char* type) {
  if (type == nullptr || *type == '\0') return CT_UNKNOWN;
  // The scan starts at 1, so the empty slot 0 is never matched; the first name equal without
  // regard to case wins, so "ct_open_dlg" gives CT_OPEN_DLG.
  for (int id = 1; id <= kCommandCount; ++id) {
    if (mbcs::EqualNoCase(kNames[id], type)) return static_cast<CommandId>(id);
  }
  return CT_UNKNOWN;
}

const char* CommandName(CommandId id) {
  // Any id outside 1..kCommandCount, such as 45, gives the empty name.
  return id >= 1 && id <= kCommandCount ? kNames[id] : kNames[0];
}
