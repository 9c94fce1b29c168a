// CBackgroundWindow: the backdrop that a setup can show behind the wizard
// (BACKGROUND_DLG of DLG_COMMON). A script-defined dialog on a pop-up
// template without caption and without a taskbar button, which keeps
// itself directly behind the wizard.
#pragma once

#include "wizard/ScriptDlg.h"

class CBackgroundWindow : public CScriptDlg {
 public:
  static constexpr int kTemplate = 102;

  CBackgroundWindow(const CInstallEnv& env, CPageHost& host) : CScriptDlg(env, host, nullptr, kTemplate) {}

  // Reads the section and creates the window (hidden); false for an empty or
  // missing section or a window that could not be made (traced).
  bool Create(const char* section, HWND owner);
  // The window that must stay in front of the backdrop.
  void SetFront(HWND front) { m_front = front; }

 protected:
  bool OnInitDialog() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  using CScriptDlg::Create;

  HWND m_front = nullptr;
};
