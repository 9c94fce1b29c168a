/*
 * A wizard page with five radio buttons, each configured from its FIXED_RADIO_n entry. A solid
 * brush is made for each button, and the brush and its colour are returned when the button asks
 * for its colours. Next posts the command tied to the checked button's key at most once per
 * showing: after a successful post it disables the Next button, and OnShow clears m_posted and
 * enables the button again.
 */
#include "printer/ChoicePage.h"

#include "app/InstallEnv.h"

#include <string>

CChoicePage::CChoicePage(const CInstallEnv& env, CPageHost& host, HWND parent)
    : CScriptDlg(env, host, parent, kTemplate) {}

void CChoicePage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  ConfigureFixedControl("FIXED_NEXT", GetDlgItem(Handle(), kNextButtonId), kFixedPlain);
  for (int i = 0; i < kRadioCount; ++i) {
    const std::string key = "FIXED_RADIO_" + std::to_string(i);
    ConfigureFixedControl(key.c_str(), GetDlgItem(Handle(), kFirstRadio + i), kFixedPlain);
    Brush& brush = m_brushes[i];
    brush.colour = GetFixedBackColor(key.c_str());
    // The colour is kept next to the brush so that OnMessage can also set the text background to
    // match.
    brush.brush.reset(CreateSolidBrush(brush.colour));
  }
  DWORD initial = 0;
  // An absent FIXED_RADIO_INIT, or a value of 5 or more, checks the first button; for example 7
  // gives 0.
  if (!m_info.LookupNumber("FIXED_RADIO_INIT", &initial, false) || initial >= kRadioCount) initial = 0;
  CheckRadioButton(Handle(), kFirstRadio, kFirstRadio + kRadioCount - 1, kFirstRadio + static_cast<int>(initial));
}

void CChoicePage::OnShow(const std::string& parameter) {
  CScriptDlg::OnShow(parameter);
  m_posted = false;
  EnableWindow(GetDlgItem(Handle(), kNextButtonId), TRUE);
}

int CChoicePage::Checked() const {
  for (int i = 0; i < kRadioCount; ++i)
    if (IsDlgButtonChecked(Handle(), kFirstRadio + i) == BST_CHECKED) return i;
  return -1;
}

void CChoicePage::Next() {
  const int checked = Checked();
  // Nothing happens when no button is checked, when the page is not armed, or when a command has
  // already been posted this showing.
  if (checked < 0 || !IsArmed() || m_posted) return;
  const std::string key = "FIXED_RADIO_" + std::to_string(checked);
  // Posted once per showing, like the Next command it stands for.
  if (PostCommandOf(key.c_str())) {
    m_posted = true;
    // The button is disabled only after a successful post, so a failed post leaves Next usable for
    // another try.
    EnableWindow(GetDlgItem(Handle(), kNextButtonId), FALSE);
  }
}

bool CChoicePage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kNextButtonId && code == BN_CLICKED) {
    Next();
    return true;
  }
  return CScriptDlg::OnCommand(id, code, control);
}

bool CChoicePage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) {
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    // A button whose brush could not be made, or any control outside the radio range, gets the
    // base class's handling.
    if (id >= kFirstRadio && id < kFirstRadio + kRadioCount && m_brushes[id - kFirstRadio].brush) {
      SetBkColor(reinterpret_cast<HDC>(wParam), m_brushes[id - kFirstRadio].colour);
      result = reinterpret_cast<INT_PTR>(m_brushes[id - kFirstRadio].brush.get());
      return true;
    }
  }
  return CScriptDlg::OnMessage(message, wParam, lParam, result);
}
