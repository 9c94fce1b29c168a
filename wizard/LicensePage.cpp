#include "wizard/LicensePage.h"

#include "app/FaultGuard.h"
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/SystemLibrary.h"
#include "profile/Mbcs.h"
#include "profile/Win32Holders.h"

#include <richedit.h>

#include <cstring>

namespace {

// The license text as the rich-edit box reads it, in pieces.
struct StreamSource {
  const std::string* text;
  size_t offset;
};

DWORD CALLBACK ReadLicense(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* source = reinterpret_cast<StreamSource*>(cookie);
  const size_t left = source->text->size() - source->offset;
  const size_t count = left < static_cast<size_t>(wanted) ? left : static_cast<size_t>(wanted);
  if (count > 0) std::memcpy(buffer, source->text->data() + source->offset, count);
  source->offset += count;
  *given = static_cast<LONG>(count);
  return 0;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  UniqueHandle file(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE) return false;
  text.assign(size, '\0');
  DWORD read = 0;
  if (size > 0 && !ReadFile(file.get(), &text[0], size, &read, nullptr)) return false;
  text.resize(read);
  return true;
}

}  // namespace

CLicensePage::CLicensePage(const CInstallEnv& env, CPageHost& host, HWND parent)
    : CScriptDlg(env, host, parent, kTemplate) {
  // The rich-edit class of the page's template comes with its library,
  // loaded with the first license page and kept for the rest of the run:
  // a run without the page (a silent one) never loads it.
  static const HMODULE richEdit = LoadSystemLibrary("riched20.dll");
  (void)richEdit;
}

bool CLicensePage::IsRichText(const std::string& text) {
  // Editors end a rich-text file with a line break (some with a NUL) after
  // its closing brace: those do not make it plain text.
  const size_t end = text.find_last_not_of(std::string(" \t\r\n\0", 5));
  return text.size() >= 5 && mbcs::EqualNoCase(text.substr(0, 5).c_str(), "{\\rtf") && end != std::string::npos &&
         text[end] == '}';
}

void CLicensePage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  // The license box is a control of another library: a fault in it must
  // not take the page down.
  auto init = [this] { InitLicenseControls(); };
  if (!CallGuarded(init)) m_env.Log().Write("GPF Error!!!");
}

void CLicensePage::InitLicenseControls() {
  std::string textSection;
  if (ConfigureFixedControl("FIXED_RICHEDIT_LICENSE", GetDlgItem(Handle(), kTextId), kFixedPlain) &&
      m_info.Lookup("FIXED_RICHEDIT_LICENSE", textSection, false))
    LoadLicense(textSection);
  else m_env.Log().Write("License File name is empty !!");

  HWND next = GetDlgItem(Handle(), kNextButtonId);
  ConfigureFixedControl("FIXED_NEXT", next, kFixedPlain);
  const bool agree = ConfigureRadio("FIXED_RADIO_0", kAgreeId);
  const bool disagree = ConfigureRadio("FIXED_RADIO_1", kDisagreeId);

  DWORD choice = 1;
  m_env.ConfigProfile().GetNumber(SectionName().c_str(), "FIXED_RADIO_INIT", &choice);
  if (choice == 0 || choice == 1)
    CheckRadioButton(Handle(), kAgreeId, kDisagreeId, choice == 0 ? kAgreeId : kDisagreeId);
  if (agree && disagree && choice == 1 && next != nullptr) EnableWindow(next, FALSE);
}

bool CLicensePage::ConfigureRadio(const char* key, int id) {
  HWND radio = GetDlgItem(Handle(), id);
  if (!ConfigureFixedControl(key, radio, kFixedPlain)) return false;
  std::string section;
  COLORREF colour;
  if (m_info.Lookup(key, section, false) && m_env.ConfigProfile().GetColour(section.c_str(), "BACK_COLOR", &colour))
    SetControlBackColor(radio, section.c_str());
  return true;
}

void CLicensePage::LoadLicense(const std::string& textSection) {
  std::string name;
  m_env.ConfigProfile().GetString(textSection.c_str(), "TEXT_FILE", name);
  if (name.empty()) {
    m_env.Log().Write("License File name is empty !!");
    return;
  }
  std::string text;
  if (!ReadWholeFile(name, text)) {
    m_env.Log().Write("Couldn't open the License File : [%s]", name.c_str());
    return;
  }
  m_env.Log().Write("License File : [%s]", name.c_str());
  const bool rich = IsRichText(text);
  m_env.Log().Write(rich ? "License File Format is RTF !!" : "License File Format is not RTF !!");

  StreamSource source = {&text, 0};
  EDITSTREAM stream = {};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = ReadLicense;
  HWND box = GetDlgItem(Handle(), kTextId);
  const WPARAM format = rich ? SF_RTF : SF_TEXT;
  auto streamIn = [box, format, &stream] { SendMessageA(box, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream)); };
  if (!CallGuarded(streamIn)) m_env.Log().Write("LicenseDlg : GPF Error!!!");
  // The reader starts at the top of the license, not where the stream ended.
  SendMessageA(box, EM_SETSEL, 0, 0);
  SendMessageA(box, WM_VSCROLL, SB_TOP, 0);
}

bool CLicensePage::OnCommand(WORD id, WORD code, HWND control) {
  if (code == BN_CLICKED) {
    switch (id) {
      case kAgreeId:
      case kDisagreeId:
        EnableWindow(GetDlgItem(Handle(), kNextButtonId), id == kAgreeId);
        return true;
      default:
        break;
    }
  }
  return CScriptDlg::OnCommand(id, code, control);
}

bool CLicensePage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  if (message == WM_SETFOCUS) {
    // Left to the dialog manager, the focus would go to the license box, the
    // page's first control, which then selects all of its text and scrolls to
    // its end. The reader's first step is the choice, the one checked.
    for (int id : {IsDlgButtonChecked(Handle(), kAgreeId) == BST_CHECKED ? kAgreeId : kDisagreeId, kAgreeId,
                   static_cast<int>(kNextButtonId)}) {
      HWND control = GetDlgItem(Handle(), id);
      if (control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control)) {
        SetFocus(control);
        result = 0;
        return true;
      }
    }
  }
  return CScriptDlg::OnMessage(message, wParam, lParam, result);
}
