/*
 * A wizard page where the user names the printer being installed and chooses whether it becomes
 * the default printer. OnBeforeShow puts m_printers.DefaultPageName() in the edit box and keeps it
 * as m_shownName. It shows the keep-default button only when that button is configured and the
 * system has printers other than the installed ones. OnNameChanged strips refused characters as
 * the user types. Next checks that the name is not already in use, renames the printer and its
 * table entry, sets the default printer and runs the next command. m_fixing is set around each
 * programmatic SetDlgItemTextA so that the EN_CHANGE it raises does not run OnNameChanged.
 */
#include "printer/DefaultPrinterPage.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "printer/MyPrinter.h"
#include "printer/PrinterSettingRules.h"
#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

std::string ItemText(HWND window, int id) {
  HWND control = GetDlgItem(window, id);
  if (control == nullptr) return std::string();
  const int length = GetWindowTextLengthA(control);
  // One extra character holds the terminator; the string is then cut to the count actually copied,
  // or to empty when nothing was copied or the control is missing.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(control, &text[0], length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

}  // namespace

CDefaultPrinterPage::CDefaultPrinterPage(const CInstallEnv& env, CPageHost& host, HWND parent, const Services& services)
    : CScriptDlg(env, host, parent, kTemplate),
      m_printers(services.printers),
      m_win9x(IsWin9xFamily(services.os != nullptr ? *services.os : env.Os())) {}

bool CDefaultPrinterPage::ConfigureColoured(const char* key, int id) {
  HWND control = GetDlgItem(Handle(), id);
  // False only when the control cannot be configured; the back colour is applied only when the
  // control's section has a BACK_COLOR.
  if (!ConfigureFixedControl(key, control, kFixedPlain)) return false;
  std::string section;
  COLORREF colour;
  if (m_info.Lookup(key, section, false) && m_env.ConfigProfile().GetColour(section.c_str(), "BACK_COLOR", &colour))
    SetControlBackColor(control, section.c_str());
  return true;
}

void CDefaultPrinterPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  ConfigureFixedControl("FIXED_EDIT_SETDEFAULT", GetDlgItem(Handle(), kNameEditId), kFixedPlain);
  ConfigureColoured("FIXED_STATIC_SETDEFAULT", kTextId);
  std::string section;
  if (ConfigureColoured("FIXED_RADIO_0", kMakeDefaultId) && m_info.Lookup("FIXED_RADIO_0", section, false)) {
    DWORD init = 0;
    m_env.ConfigProfile().GetNumber(section.c_str(), "RADIO_INIT", &init);
    // A non-zero RADIO_INIT checks the keep button, otherwise the make button is checked. Without
    // a FIXED_RADIO_0 section, neither button is checked, and Next then leaves the default printer
    // alone.
    CheckRadioButton(Handle(), kMakeDefaultId, kKeepDefaultId, init != 0 ? kKeepDefaultId : kMakeDefaultId);
  }
  ConfigureFixedControl("FIXED_RADIO_1", GetDlgItem(Handle(), kKeepDefaultId), kFixedPlain);
  ConfigureFixedControl("FIXED_NEXT", GetDlgItem(Handle(), kNextButtonId), kFixedPlain);
  // The edit limit depends on whether the OS is of the Win9x family.
  SendDlgItemMessageA(Handle(), kNameEditId, EM_LIMITTEXT, m_win9x ? kMaxNameLength9x : kMaxNameLength, 0);
}

bool CDefaultPrinterPage::SystemHasOtherPrinters() {
  auto system = std::make_unique<char[]>(CMyPrinter::kNamesSize);
  auto installed = std::make_unique<char[]>(CMyPrinter::kNamesSize);
  system[0] = installed[0] = '\0';
  // When either list cannot be read, the result is false, which hides the keep-default button.
  if (m_printers.MyGetPrinterInPC(system.get(), CMyPrinter::kNamesSize) < 0) return false;
  if (m_printers.MyGetInstalledPrinter(installed.get(), CMyPrinter::kNamesSize) < 0) return false;
  const std::vector<std::string> ours = UnpackNames(installed.get(), CMyPrinter::kNamesSize);
  // Returns true at the first system printer whose name matches no installed printer, ignoring
  // case; for example, system printers {A, B} and installed printers {a} give true because of B.
  for (const std::string& printer : UnpackNames(system.get(), CMyPrinter::kNamesSize)) {
    bool isOurs = false;
    for (const std::string& name : ours) {
      if (mbcs::EqualNoCase(printer.c_str(), name.c_str())) isOurs = true;
    }
    if (!isOurs) return true;
  }
  return false;
}

bool CDefaultPrinterPage::OnBeforeShow() {
  m_shownName = m_printers.DefaultPageName();
  // m_fixing is raised so that the EN_CHANGE caused by filling the edit box does not run
  // OnNameChanged.
  m_fixing = true;
  SetDlgItemTextA(Handle(), kNameEditId, m_shownName.c_str());
  m_fixing = false;
  HWND keep = GetDlgItem(Handle(), kKeepDefaultId);
  std::string section;
  const bool configured = m_info.Lookup("FIXED_RADIO_1", section, false) && !section.empty();
  const bool offered = configured && SystemHasOtherPrinters();
  if (keep != nullptr) ShowWindow(keep, offered ? SW_SHOW : SW_HIDE);
  // A choice the user cannot see is not left standing.
  if (!offered && IsDlgButtonChecked(Handle(), kKeepDefaultId) == BST_CHECKED)
    CheckRadioButton(Handle(), kMakeDefaultId, kKeepDefaultId, kMakeDefaultId);
  return true;
}

void CDefaultPrinterPage::OnShow(const std::string& parameter) {
  CScriptDlg::OnShow(parameter);
  HWND edit = GetDlgItem(Handle(), kNameEditId);
  if (edit == nullptr || !IsWindowVisible(edit)) return;
  SetFocus(edit);
  const int length = GetWindowTextLengthA(edit);
  // The caret is placed at the end of the text, with nothing selected.
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
}

void CDefaultPrinterPage::OnNameChanged() {
  if (m_fixing) return;
  std::string name = ItemText(Handle(), kNameEditId);
  // Only when the call returns true does the page warn the user and put back the returned name.
  if (!RemoveRefusedChars(name, kRefusedInPrinterName)) return;
  std::string text;
  m_info.Lookup("FIXED_MSG_PRINTERNAME", text, false);
  m_host.ShowMessage(text.c_str(), m_env.ProgramName().c_str(), MB_OK | MB_ICONWARNING);
  m_fixing = true;
  SetDlgItemTextA(Handle(), kNameEditId, name.c_str());
  m_fixing = false;
  HWND edit = GetDlgItem(Handle(), kNameEditId);
  SetFocus(edit);
  // The caret is put back at the end of the cleaned name.
  SendMessageA(edit, EM_SETSEL, name.size(), name.size());
}

bool CDefaultPrinterPage::Next() {
  if (!IsWindowVisible(Handle()) || !IsArmed()) return false;
  std::string name = ItemText(Handle(), kNameEditId);
  TrimBlanks(name);
  // An emptied name keeps the one the page showed.
  if (name.empty()) name = m_shownName;
  // On a clash the page shows the message, selects the whole name for retyping and stays, without
  // renaming or changing the default.
  if (m_printers.MyIsPrinterNameUsed(name.c_str(), m_shownName.c_str())) {
    std::string text;
    m_info.Lookup("FIXED_MSG_SAMEPRINTER", text, false);
    m_host.ShowMessage(text.c_str(), m_env.ProgramName().c_str(), MB_OK | MB_ICONWARNING);
    HWND edit = GetDlgItem(Handle(), kNameEditId);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    return false;
  }
  // The printer and its table entry are renamed together, and only when the page had a name to
  // start from.
  if (!name.empty() && !m_shownName.empty()) {
    m_printers.MySetPrinterName(m_shownName.c_str(), name.c_str());
    m_printers.RenameInTable(m_shownName.c_str(), name.c_str());
  }
  // The make button sets the new name as default, and the keep button sets SystemDefaultPrinter()
  // as default again. With neither button checked, the default printer is left as it is.
  if (IsDlgButtonChecked(Handle(), kMakeDefaultId) == BST_CHECKED) {
    if (!name.empty()) m_printers.MySetDefaultPrinter(name.c_str());
  } else if (IsDlgButtonChecked(Handle(), kKeepDefaultId) == BST_CHECKED) {
    const std::string previous = m_printers.SystemDefaultPrinter();
    if (!previous.empty()) m_printers.MySetDefaultPrinter(previous.c_str());
  }
  // The next command runs only after the rename and the default-printer change are done.
  RunNextCommand(true);
  return true;
}

bool CDefaultPrinterPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kNextButtonId && code == BN_CLICKED) {
    Next();
    return true;
  }
  if (id == kNameEditId && code == EN_CHANGE) {
    OnNameChanged();
    return true;
  }
  return CScriptDlg::OnCommand(id, code, control);
}
