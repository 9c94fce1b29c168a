// The program's own window messages.
#pragma once

#include <windows.h>

constexpr UINT WM_USER_COMMAND = 0x7F3;         // wizard: run the command record at lParam
constexpr UINT WM_USER_SET_DESC = 0x7F4;        // page: show the lParam text in the description line
constexpr UINT WM_USER_ITEM_STATUS = 0x7F5;     // item status: 2 start, 1 success, 0 failure, 6 done
constexpr UINT WM_USER_SEARCH_END = 0x7F6;      // network pages: printer search finished
constexpr UINT WM_USER_CANCEL = 0x7F7;          // wizard: run CT_DLG_CANCEL
constexpr UINT WM_USER_END_WAIT = 0x7F8;        // wizard: enable again; wParam: to the foreground
constexpr UINT WM_USER_OPEN_DLG = 0x7FA;        // wizard: -2 next, -1 previous, else the page named by lParam
constexpr UINT WM_USER_PROGRESS = 0x7FB;        // progress: set the step (wParam / lParam) or advance (0, 0)
constexpr UINT WM_USER_PNP_WAIT_END = 0x7FC;    // device page: Plug and Play wait finished
constexpr UINT WM_USER_LPT_FOUND = 0x7FD;       // device page: printer found on a parallel port
constexpr UINT WM_USER_ENABLE_BUTTONS = 0x7FE;  // message box: wParam 0 disables both buttons
constexpr UINT WM_USER_COPY_DONE = 0x7FF;       // copy page: copy worker finished
constexpr UINT WM_USER_COPY_FILE = 0x800;       // copy page: directory (wParam 1) or file (0)
constexpr UINT WM_USER_ENABLE_CANCEL = 0x801;   // copy page: enable or disable Cancel
constexpr UINT WM_USER_ACTIVATE = 0x802;        // wizard: to the front (from a second instance)
constexpr UINT WM_USER_START = 0x803;           // wizard: start (wParam 1) or fail (0)
constexpr UINT WM_USER_FINISH_DONE = 0x804;     // installation pages: finishing thread done
constexpr UINT WM_USER_DLG_SHOWN = 0x808;       // every descendant of a plain page: it was shown
constexpr UINT WM_USER_DLG_END = 0x809;         // every descendant of the item page: refresh the destination
