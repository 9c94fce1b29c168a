// CProgressWindow: the small captioned window shown while the wizard makes
// its pages at start-up (INIT_WINDOW) or remakes them after a language
// change (CHANGE_LANG_WIN). Dressed from its section like a page, with a
// progress bar that the wizard advances by WM_USER_PROGRESS.
#pragma once

#include "wizard/ScriptDlg.h"

class CProgressWindow : public CScriptDlg {
 public:
  static constexpr int kTemplate = 131;
  static constexpr int kProgressBarId = 1000;

  CProgressWindow(const CInstallEnv& env, CPageHost& host) : CScriptDlg(env, host, nullptr, kTemplate) {}

  // Reads the section and creates the window owned by owner (may be null),
  // hidden and centred on the screen; false for an empty or missing section
  // (traced).
  bool Create(const char* section, HWND owner);
  HWND ProgressBar() const { return GetDlgItem(Handle(), kProgressBarId); }

 protected:
  bool OnInitDialog() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  using CScriptDlg::Create;
  void PlaceProgressBar();
};
