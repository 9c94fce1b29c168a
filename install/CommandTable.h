// The commands of the scripts, in the order in which a type name is looked
// up (the first match wins; names compare without regard to case).
//
//  1 CT_OPEN_DLG             p1 page: opens the page (WM_USER_OPEN_DLG, 0)
//  2 CT_EXE_FILE_WAIT        p1 program, p2 arguments: runs it, the wizard
//                            disabled until it ends, then brought to the front
//  3 CT_EXE_FILE_NOWAIT      as 2 without waiting; true when it started
//  4 CT_EXE_FILE_ACTIVE      as 2, the wizard not brought to the front
//  5 CT_EXE_AND_TERMINATE    runs p1, then ends the program
//  6 CT_RUNDLL, 7 CT_RUNDLL_AND_TERMINATE   accepted, nothing done
//  8 CT_OPEN_FILE_NOWAIT, 9 CT_OPEN_FILE_WAIT   p1 document opened by the
//                            shell; false when it does not exist
// 10 CT_OPEN_URL             p1 address in IEXPLORE.EXE, else the shell's handler
// 11 CT_OPEN_BROWSE          p1 folder window
// 12 CT_APP_TERMINATE        ends the program
// 13 CT_DLG_HELP             accepted, nothing done
// 14 CT_DLG_BACK             previous page (WM_USER_OPEN_DLG, -1)
// 15 CT_DLG_CANCEL           asks as CANCEL_TYPE says, then ends
// 16 CT_FIND_LOCAL_PRINTER   p1 when a printer of the model is connected, else p2
// 17 CT_ADDREG, 18 CT_DELREG p1 registry section
// 19 CT_COMMAND              p1 command section
// 20 CT_PRINT_TEST_PAGE, 21 CT_PRINT_META_TEST_PAGE, 22 CT_PRINT_PRN_TEST_PAGE
// 23 CT_DELETE_ALL           removes the installation when no item is left
// 24 CT_REFRESH_SYSTEM, 25 CT_DIAGNOSIS, 26 CT_START_PREVENT_PNP,
// 27 CT_END_PREVENT_PNP, 28 CT_COPY_FILE, 29 CT_RUN_REMOTE_INSTALL,
// 30 CT_RMHW_DLG, 31 CT_REMOVE_DEV
// 32 CT_VIEW_LICESNE         accepted, nothing done (the license page shows it)
// 33 CT_DELETE_FILE, 34 CT_WRITE_ITEM_INFO, 35 CT_OPEN_TEST_PAGE,
// 36 CT_INSTALL_UPDATE
// 37 CT_CHANGE_LANG          p1 language id: switches and refreshes the pages
// 38 CT_SET_REMOTE_INSTALL, 39 CT_CHECK_ITEM
// 40 CT_DO_MODAL             p1 page shown as a modal dialog
// 41 CT_SET_INST_TYPE        p1 written as Install_Type (Installing key)
// 42 CT_SET_SETUP_TYPE       p1 INSTALL/UNINST/REINST: Setup_Type 1/2/3 (else 0)
// 43 CT_SHOW_TOGGLE          p1 objects of the current page shown or hidden
// 44 CT_OPEN_MANUAL          p1 manual through the open-helper program
#pragma once

enum CommandId {
  CT_OPEN_DLG = 1, CT_EXE_FILE_WAIT, CT_EXE_FILE_NOWAIT, CT_EXE_FILE_ACTIVE, CT_EXE_AND_TERMINATE, CT_RUNDLL,
  CT_RUNDLL_AND_TERMINATE, CT_OPEN_FILE_NOWAIT, CT_OPEN_FILE_WAIT, CT_OPEN_URL, CT_OPEN_BROWSE, CT_APP_TERMINATE,
  CT_DLG_HELP, CT_DLG_BACK, CT_DLG_CANCEL, CT_FIND_LOCAL_PRINTER, CT_ADDREG, CT_DELREG, CT_COMMAND,
  CT_PRINT_TEST_PAGE, CT_PRINT_META_TEST_PAGE, CT_PRINT_PRN_TEST_PAGE, CT_DELETE_ALL, CT_REFRESH_SYSTEM,
  CT_DIAGNOSIS, CT_START_PREVENT_PNP, CT_END_PREVENT_PNP, CT_COPY_FILE, CT_RUN_REMOTE_INSTALL, CT_RMHW_DLG,
  CT_REMOVE_DEV, CT_VIEW_LICESNE, CT_DELETE_FILE, CT_WRITE_ITEM_INFO, CT_OPEN_TEST_PAGE, CT_INSTALL_UPDATE,
  CT_CHANGE_LANG, CT_SET_REMOTE_INSTALL, CT_CHECK_ITEM, CT_DO_MODAL, CT_SET_INST_TYPE, CT_SET_SETUP_TYPE,
  CT_SHOW_TOGGLE, CT_OPEN_MANUAL,
  CT_UNKNOWN = 0,
};

constexpr int kCommandCount = 44;

// The command of a type name, CT_UNKNOWN for none.
CommandId FindCommand(const char* type);
// The name of a command ("" for CT_UNKNOWN).
const char* CommandName(CommandId id);
