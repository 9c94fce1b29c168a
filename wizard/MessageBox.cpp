/*
 * Runs a modal message box built from a dialog template. Setup stores the text, the caption and a
 * type whose high nibble picks the icon and whose low nibble picks the buttons. Run shows the box
 * and reduces the answer to 1 for the first button or 2 for anything else. OnInitDialog fits the
 * text box and the dialog to the text, labels the buttons from the MESSAGES strings and centres
 * the box. A private message enables or disables both buttons while the box is up.
 */
#include "wizard/MessageBox.h"

#include "app/InstallEnv.h"
#include "app/PrivateMessages.h"

bool CMessageBox::Setup(const char* text, const char* caption, UINT type) {
  if (text == nullptr || *text == '\0') return false;
  m_text = text;
  m_caption = caption != nullptr && *caption != '\0' ? caption : m_env.ProgramName();
  m_type = type;
  return true;
}

int CMessageBox::Run(HWND owner) {
  m_owner = owner;
  const INT_PTR result = DoModal(GetModuleHandleA(nullptr), kTemplate, owner);
  // A DoModal failure value and the second button both come out as 2.
  return result == 1 ? 1 : 2;
}

std::string CMessageBox::Label(const char* key) const {
  std::string label;
  m_env.StringProfile().GetString("MESSAGES", key, label);
  return label;
}

bool CMessageBox::OnInitDialog() {
  HWND window = Handle();
  if (m_env.Options().rightAlign) {
    SetWindowLongPtrA(window, GWL_EXSTYLE, GetWindowLongPtrA(window, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    SetWindowPos(GetDlgItem(window, kIconId), nullptr, 14, 14, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  SetWindowTextA(window, m_caption.c_str());
  LPCSTR icon = IDI_ASTERISK;
  // Example: type 0x24 gives the question icon here and Yes/No buttons further down.
  switch (m_type & 0xF0) {
    case 0x10: icon = IDI_HAND; break;
    case 0x20: icon = IDI_QUESTION; break;
    case 0x30: icon = IDI_EXCLAMATION; break;
    default: break;
  }
  SendDlgItemMessageA(window, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, icon)), 0);

  // The text box grows with the text, and the dialog with it.
  HWND text = GetDlgItem(window, kTextId);
  SetWindowTextA(text, m_text.c_str());
  RECT box;
  GetWindowRect(text, &box);
  RECT needed = {0, 0, box.right - box.left, 0};
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(text, WM_GETFONT, 0, 0)));
  // With the box's width fixed, DT_CALCRECT puts the height the wrapped text needs in
  // needed.bottom. Example: a 40-pixel box whose text needs 65 gives grow 25, so both buttons move
  // down 25 and the dialog grows by 25.
  DrawTextA(dc, m_text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  const int grow = needed.bottom - (box.bottom - box.top);
  if (grow > 0) {
    SetWindowPos(text, nullptr, 0, 0, box.right - box.left, needed.bottom, SWP_NOMOVE | SWP_NOZORDER);
    for (int id : {kFirstButtonId, kSecondButtonId}) {
      HWND button = GetDlgItem(window, id);
      RECT rect;
      GetWindowRect(button, &rect);
      // GetWindowRect gives screen coordinates, but SetWindowPos on a child needs the dialog's
      // client coordinates.
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
      SetWindowPos(button, nullptr, rect.left, rect.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    RECT frame;
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER);
  }

  const char* keys[2] = {"BUTTON.OK", "BUTTON.CANCEL"};
  switch (m_type & 0x0F) {
    // Type 0 shows OK alone. Types other than 0, 4 and 6 keep OK and Cancel.
    case 0: ShowWindow(GetDlgItem(window, kSecondButtonId), SW_HIDE); break;
    case 4: keys[0] = "BUTTON.YES"; keys[1] = "BUTTON.NO"; break;
    case 6: keys[0] = "BUTTON.RESUME"; keys[1] = "BUTTON.EXIT"; break;
    default: break;
  }
  for (int i = 0; i < 2; ++i) {
    const std::string label = Label(keys[i]);
    // An empty or missing label leaves the template's own button text.
    if (!label.empty()) SetDlgItemTextA(window, i == 0 ? kFirstButtonId : kSecondButtonId, label.c_str());
  }
  // Centred over its owner, or the screen.
  RECT frame;
  GetWindowRect(window, &frame);
  RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (m_owner != nullptr && IsWindowVisible(m_owner)) GetWindowRect(m_owner, &area);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Example: on a 1024-wide screen with no visible owner, a 300-wide box goes to x = 362.
  SetWindowPos(window, HWND_TOP, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE);
  SetFocus(GetDlgItem(window, kFirstButtonId));
  return false;  // the focus is set
}

bool CMessageBox::OnCommand(WORD id, WORD, HWND) {
  // IDCANCEL, sent by Esc or the close box, answers 2 like the second button.
  if (id == kFirstButtonId || id == kSecondButtonId || id == IDCANCEL) {
    if (m_owner != nullptr) SetActiveWindow(m_owner);
    End(id == kFirstButtonId ? 1 : 2);
    return true;
  }
  return id == IDOK;  // Enter alone does not answer
}

bool CMessageBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  if (message != WM_USER_ENABLE_BUTTONS) return false;
  const BOOL enable = wParam != 0;
  EnableWindow(GetDlgItem(Handle(), kFirstButtonId), enable);
  EnableWindow(GetDlgItem(Handle(), kSecondButtonId), enable);
  // When disabling, a non-zero lParam is taken as a pointer to the caller's int, which is set to
  // 1.
  if (!enable && lParam != 0) *reinterpret_cast<int*>(lParam) = 1;  // the caller's flag
  result = TRUE;
  return true;
}
