#include "wizard/ProgressWindow.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"

#include <commctrl.h>

bool CProgressWindow::Create(const char* section, HWND owner) {
  if (section == nullptr || *section == '\0') return false;
  // A medium that describes no such window shows none.
  if (!m_env.ConfigProfile().SectionExists(section) || !SetSection(section)) {
    DebugTrace("[%s] Get Init Dialog information fail!\n", section);
    return false;
  }
  return CScriptDlg::Create(owner);
}

bool CProgressWindow::OnInitDialog() {
  const bool result = CScriptDlg::OnInitDialog();
  CentreOnScreen(nullptr, SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceProgressBar();
  return result;
}

void CProgressWindow::PlaceProgressBar() {
  HWND bar = ProgressBar();
  if (bar == nullptr) return;
  // PROGRESS_BAR may name an object section that places the bar; without
  // one the bar runs along the bottom of the window.
  RECT client;
  GetClientRect(Handle(), &client);
  SetWindowPos(bar, nullptr, 10, client.bottom - 24, client.right - 20, 14, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!ConfigureFixedControl("PROGRESS_BAR", bar, kFixedPlain)) ShowWindow(bar, SW_SHOW);
}

bool CProgressWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  if (message != WM_USER_PROGRESS) return CScriptDlg::OnMessage(message, wParam, lParam, result);
  HWND bar = ProgressBar();
  if (wParam != 0 && lParam != 0) {
    // The bar keeps its range of 0 to 100: wParam is this stage's share.
    SendMessageA(bar, PBM_SETSTEP, static_cast<WPARAM>(wParam / static_cast<WPARAM>(lParam)), 0);
  } else if (wParam == 0 && lParam == 0) {
    SendMessageA(bar, PBM_STEPIT, 0, 0);
  }
  SetForegroundWindow(Handle());
  result = TRUE;
  return true;
}
