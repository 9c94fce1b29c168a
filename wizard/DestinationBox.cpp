/*
 * Shows the destination folder in a modeless box on a page, with an icon, a description and a
 * browse button. Create builds it from its template and places it by the section's POSITION and
 * SIZE. OnInitDialog then lays out each control from the section's rectangles. Browse asks the
 * chooser for a folder and hands it to the host. A WM_USER_DLG_END message with wParam 1 makes the
 * box show the destination again.
 */
#include "wizard/DestinationBox.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "wizard/PageHost.h"

#include <shlobj.h>

namespace {

// False when the dialog is cancelled or the choice has no file-system path; folder is then left as
// it was.
bool BrowseForFolder(HWND owner, const std::string& title, std::string& folder) {
  BROWSEINFOA browse = {};
  char display[MAX_PATH] = {};
  browse.hwndOwner = owner;
  browse.pszDisplayName = display;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&browse);
  if (chosen == nullptr) return false;
  char path[MAX_PATH] = {};
  const bool named = SHGetPathFromIDListA(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  if (named) folder = path;
  return named;
}

}  // namespace

// Browse goes through m_chooser, which starts as the shell's folder dialog.
CDestinationBox::CDestinationBox(const CInstallEnv& env, CPageHost& host, std::string section)
    : m_env(env), m_host(host), m_section(std::move(section)), m_chooser(&BrowseForFolder) {}

bool CDestinationBox::Create(HWND page) {
  if (CreateModeless(GetModuleHandleA(nullptr), kTemplate, page) == nullptr) return false;
  const CScriptProfile& config = m_env.ConfigProfile();
  RECT rect;
  GetWindowRect(Handle(), &rect);
  POINT position = {0, 0};
  // Starts from the origin and the template's own size, the values the section's keys are read
  // over.
  SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
  config.GetPoint(m_section.c_str(), "POSITION", &position);
  config.GetSize(m_section.c_str(), "SIZE", &size);
  SetWindowPos(Handle(), HWND_TOP, position.x, position.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return true;
}

bool CDestinationBox::OnInitDialog() {
  Layout();
  ShowDestination();
  return false;
}

void CDestinationBox::Layout() {
  const CScriptProfile& config = m_env.ConfigProfile();
  DWORD enabled = 1;
  // ENABLE starts at 1, so a section without it leaves the controls usable.
  config.GetNumber(m_section.c_str(), "ENABLE", &enabled);
  // A product already installed keeps the folder it was installed to.
  const bool usable = enabled != 0 && !m_env.InstalledBefore();
  const struct {
    int id;
    const char* rectKey;
    const char* textKey;
  } kControls[] = {{kIconId, "ICON_RECT", nullptr},
                   {kDescriptionId, "DESC_RECT", "DESC_NAME"},
                   {kPathId, "PATH_RECT", nullptr},
                   {kBrowseId, "BROWSE_RECT", "BROWSE_NAME"}};
  // A control whose rectangle key is missing is hidden; for example, without BROWSE_RECT the
  // destination cannot be changed here.
  for (const auto& entry : kControls) {
    HWND control = GetDlgItem(Handle(), entry.id);
    if (control == nullptr) continue;
    RECT rect;
    if (!config.GetRect(m_section.c_str(), entry.rectKey, &rect)) {
      ShowWindow(control, SW_HIDE);
      continue;
    }
    MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
    ShowWindow(control, SW_SHOW);
    // The program's own icon; shared, so nothing to free.
    if (entry.id == kIconId)
      SendMessageA(control, STM_SETICON,
                   reinterpret_cast<WPARAM>(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128))), 0);
    std::string text;
    // text starts empty, so the text of a control without a text key is set to nothing.
    if (entry.textKey != nullptr) config.GetString(m_section.c_str(), entry.textKey, text);
    // The path shows the destination instead.
    if (entry.id != kPathId) SetWindowTextA(control, text.c_str());
    EnableWindow(control, usable);
  }
}

void CDestinationBox::ShowDestination() { SetDlgItemTextA(Handle(), kPathId, m_env.Destination().c_str()); }

void CDestinationBox::Browse() {
  std::string title;
  // The title falls back to the literal key name when the section has no BROWSE_DLG.
  if (!m_env.ConfigProfile().GetString(m_section.c_str(), "BROWSE_DLG", title)) title = "BROWSE_DIRECTORY";
  std::string folder;
  // No chooser, a cancelled dialog or an empty choice leaves the destination unchanged.
  if (!m_chooser || !m_chooser(GetParent(Handle()), title, folder) || folder.empty()) return;
  m_host.SetDestination(folder.c_str());
  // The log and the box read the destination back from the environment, so both show what the host
  // stored.
  m_env.Log().Write("Change Destination directory ==> %s", m_env.Destination().c_str());
  ShowDestination();
}

bool CDestinationBox::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kBrowseId && code == BN_CLICKED) {
    Browse();
    return true;
  }
  if (id == IDOK || id == IDCANCEL) return true;  // Enter and Escape never close the box
  return CDialog::OnCommand(id, code, control);
}

bool CDestinationBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  if (message == WM_USER_DLG_END) {
    // Any other wParam is consumed without a redraw.
    if (wParam == 1) ShowDestination();
    result = 0;
    return true;
  }
  return CDialog::OnMessage(message, wParam, lParam, result);
}
