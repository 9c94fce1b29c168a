#include "wizard/BackgroundWindow.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"

bool CBackgroundWindow::Create(const char* section, HWND owner) {
  if (section == nullptr || *section == '\0') return false;
  // A section the configuration does not have leaves setup without a backdrop.
  if (!m_env.ConfigProfile().SectionExists(section) || !SetSection(section) || !CScriptDlg::Create(owner)) {
    DebugTrace("[%s] Get Dialog information fail!\n", section);
    return false;
  }
  return true;
}

bool CBackgroundWindow::OnInitDialog() {
  const bool result = CScriptDlg::OnInitDialog();
  // No taskbar button of its own: the wizard has the one button of setup.
  LONG_PTR exStyle = GetWindowLongPtrA(Handle(), GWL_EXSTYLE);
  exStyle = (exStyle & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW;
  SetWindowLongPtrA(Handle(), GWL_EXSTYLE, exStyle);
  return result;
}

bool CBackgroundWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && m_front != nullptr &&
      IsWindowVisible(m_front)) {
    // A click on the backdrop must not bury the wizard: the wizard comes to
    // the top and the backdrop goes directly behind it.
    SetWindowPos(m_front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(Handle(), m_front, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The keyboard belongs to the wizard too, once this activation is over
    // (a disabled wizard has a modal window of its own in front).
    if (IsWindowEnabled(m_front)) PostMessageA(m_front, WM_USER_ACTIVATE, 0, 0);
    return false;
  }
  return CScriptDlg::OnMessage(message, wParam, lParam, result);
}
