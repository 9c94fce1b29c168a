// CChoicePage ("SELECT_TYPE."): up to five radio buttons, each named by a
// FIXED_RADIO_n section that gives its text, colour and command; Next runs
// the command of the checked one.
#pragma once

#include "app/GdiHolders.h"
#include "wizard/ScriptDlg.h"

#include <string>

class CChoicePage : public CScriptDlg {
 public:
  static constexpr int kTemplate = 145;
  static constexpr int kFirstRadio = 1054;
  static constexpr int kRadioCount = 5;

  CChoicePage(const CInstallEnv& env, CPageHost& host, HWND parent);

  void InitFixedControls() override;
  void OnShow(const std::string& parameter) override;
  // The checked button, -1 when none.
  int Checked() const;
  void Next();

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  struct Brush {
    UniqueBrush brush;
    COLORREF colour = 0;
  };
  Brush m_brushes[kRadioCount];
  bool m_posted = false;  // the checked button's command, once per showing
};
