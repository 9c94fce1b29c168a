/*
 * A wizard page that offers a test print through a checkbox or a Yes/No radio pair.
 * InitFixedControls sets the initial states of these controls from the configuration. Next prints
 * when asked and hands the outcome to RunNextCommand.
 */
#include "wizard/TestPrintPage.h"

#include "app/InstallEnv.h"
#include "wizard/TestPrint.h"

#include <string>

void CTestPrintPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  ConfigureFixedControl("FIXED_NEXT", GetDlgItem(Handle(), kNextButtonId), kFixedPlain);
  const CScriptProfile& config = m_env.ConfigProfile();
  std::string section;
  // The initial state is read from the section that FIXED_CHECKBOX names, and only once the
  // control has been configured; a missing CHECK_BOX_INIT leaves the box unchecked.
  if (ConfigureColoured("FIXED_CHECKBOX", kPrintId) && m_info.Lookup("FIXED_CHECKBOX", section, false)) {
    DWORD init = 0;
    config.GetNumber(section.c_str(), "CHECK_BOX_INIT", &init);
    CheckDlgButton(Handle(), kPrintId, init != 0 ? BST_CHECKED : BST_UNCHECKED);
  }
  if (ConfigureColoured("FIXED_RADIO_0", kYesId) && m_info.Lookup("FIXED_RADIO_0", section, false)) {
    DWORD init = 0;
    config.GetNumber(section.c_str(), "RADIO_INIT", &init);
    // A nonzero RADIO_INIT selects No; zero or a missing value selects Yes.
    CheckRadioButton(Handle(), kYesId, kNoId, init != 0 ? kNoId : kYesId);
  }
  ConfigureColoured("FIXED_RADIO_1", kNoId);
}

bool CTestPrintPage::ConfigureColoured(const char* key, int id) {
  HWND control = GetDlgItem(Handle(), id);
  if (!ConfigureFixedControl(key, control, kFixedPlain)) return false;
  std::string section;
  COLORREF colour;
  // The colour read here only tests that BACK_COLOR exists; SetControlBackColor itself is given
  // the section name.
  if (m_info.Lookup(key, section, false) && m_env.ConfigProfile().GetColour(section.c_str(), "BACK_COLOR", &colour))
    SetControlBackColor(control, section.c_str());
  return true;
}

bool CTestPrintPage::PrintTestPage() { return CTestPrint(m_env, m_info, m_host).Print(&m_helpers); }

bool CTestPrintPage::Next() {
  if (!IsWindowVisible(Handle())) return false;
  // Either the checkbox or the Yes radio asks for a print. RunNextCommand is told whether a page
  // was actually printed.
  const bool wanted =
      IsDlgButtonChecked(Handle(), kPrintId) == BST_CHECKED || IsDlgButtonChecked(Handle(), kYesId) == BST_CHECKED;
  const bool printed = wanted && PrintTestPage();
  RunNextCommand(printed);
  return true;
}

bool CTestPrintPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kNextButtonId && code == BN_CLICKED) {
    Next();
    return true;
  }
  return CScriptDlg::OnCommand(id, code, control);
}
