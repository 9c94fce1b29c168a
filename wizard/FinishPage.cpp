/*
 * Sets up the finish page's fixed controls from its dialog section and carries out its End button.
 * InitFixedControls loads the end command, lays out the controls, and stores the online
 * registration URL and test page type. End then acts on the check boxes' state at the moment of
 * the click.
 */
#include "wizard/FinishPage.h"

#include "app/InstallEnv.h"
#include "wizard/TestPrint.h"

void CFinishPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  m_info.LoadCommand("FIXED_END", m_end);
  ConfigureFixedControl("FIXED_END", GetDlgItem(Handle(), kEndId), kFixedPlain);
  // Check boxes take their first mark from CHECK_BOX_INIT in their own sections; the reboot radio
  // passes 0 as checkedId to reach the radio branch.
  ConfigureMark("FIXED_CHECKBOX", kOnlineId, "CHECK_BOX_INIT", kOnlineId);
  ConfigureMark("FIXED_CHECKBOX_TESTPRINT", kTestPrintId, "CHECK_BOX_INIT", kTestPrintId);
  ConfigureMark("FIXED_CHECKBOX_REBOOT", kRebootId, "CHECK_BOX_INIT", kRebootId);
  ConfigureMark("FIXED_RADIO_REBOOT", kRebootNowId, "RADIO_INIT", 0);
  ConfigureFixedControl("FIXED_RADIO_NO_REBOOT", GetDlgItem(Handle(), kRebootLaterId), kFixedPlain);
  m_onlineUrl.clear();
  m_info.Lookup("ONLINE_REG_URL", m_onlineUrl, false);
  m_testPageType = CTestPrint(m_env, m_info, m_host).PageType();
}

void CFinishPage::ConfigureMark(const char* key, int id, const char* initKey, int checkedId) {
  HWND control = GetDlgItem(Handle(), id);
  // Nothing more is set when the control is not configured or the key names no section.
  if (!ConfigureFixedControl(key, control, kFixedPlain)) return;
  std::string section;
  if (!m_info.Lookup(key, section, false)) return;
  const CScriptProfile& config = m_env.ConfigProfile();
  COLORREF colour;
  if (config.GetColour(section.c_str(), "BACK_COLOR", &colour)) SetControlBackColor(control, section.c_str());
  DWORD init = 0;
  const bool given = config.GetNumber(section.c_str(), initKey, &init);
  // A check box is checked only when the init key is present and non-zero. Radio values other than
  // 0 or 1 keep the template's state.
  if (checkedId != 0) {
    CheckDlgButton(Handle(), checkedId, given && init != 0 ? BST_CHECKED : BST_UNCHECKED);
  } else if (given) {
    // The reboot radios: 0 selects reboot now, 1 later.
    if (init == 0 || init == 1)
      CheckRadioButton(Handle(), kRebootNowId, kRebootLaterId, init == 0 ? kRebootNowId : kRebootLaterId);
  }
}

bool CFinishPage::End() {
  if (!IsWindowVisible(Handle())) return false;
  const bool online = IsDlgButtonChecked(Handle(), kOnlineId) == BST_CHECKED;
  const bool testPrint = IsDlgButtonChecked(Handle(), kTestPrintId) == BST_CHECKED;
  if (online && !m_onlineUrl.empty()) {
    CommandText open;
    open.type = "CT_OPEN_URL";
    open.params[0] = m_onlineUrl;
    m_host.RunPageCommand(open);
  }
  // The termination command comes last, after the URL, the test print and the end command.
  if (testPrint) CTestPrint(m_env, m_info, m_host).Print(nullptr);
  m_host.RunEndCommand();
  CommandText terminate;
  terminate.type = "CT_APP_TERMINATE";
  m_host.PostPageCommand(terminate);
  return true;
}

bool CFinishPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kEndId && code == BN_CLICKED) {
    End();
    return true;
  }
  return CScriptDlg::OnCommand(id, code, control);
}
