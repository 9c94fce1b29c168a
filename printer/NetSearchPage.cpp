/*
 * The search page of network printer setup runs a search through m_search, built from the page
 * services' network object and stop limits, and shows the results in a list view, one text per
 * column. Shutdown stops the search once, whether it is called from the destructor or on
 * WM_DESTROY. After shutdown, the search's end message and list changes are ignored. Column titles
 * and messages are looked up first in the page's own lookup, then in the configuration profile.
 */
#include "printer/NetSearchPage.h"

#include "app/InstallEnv.h"
#include "app/PrivateMessages.h"
#include "printer/MyPrinter.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>

// Makes one port the installation's port: the environment records it as the port and as a network
// port, and it is set on every printer of the set.
void UseInstallationPort(const NET_PAGE_SERVICES& services, const std::string& port) {
  services.env.SetPort(port.c_str());
  services.env.SetNetworkPort(true);
  services.printers.SetAllPorts(port.c_str(), true);
}

CNetSearchPage::CNetSearchPage(const CInstallEnv& env, CPageHost& host, HWND parent, int templateNumber,
                               const NET_PAGE_SERVICES& services)
    : CScriptDlg(env, host, parent, templateNumber),
      m_services(services),
      m_search(env, host, services.network, services.stopLimit, services.stopStep) {}

CNetSearchPage::~CNetSearchPage() { Shutdown(); }

// The flag makes this run once, so the destructor and WM_DESTROY do not both stop the search.
void CNetSearchPage::Shutdown() {
  if (m_shutDown) return;
  m_shutDown = true;
  m_search.Stop();
}

bool CNetSearchPage::Create(HWND parent) {
  // The templates hold address fields and lists of the common controls.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_INTERNET_CLASSES | ICC_LISTVIEW_CLASSES | ICC_ANIMATE_CLASS};
  InitCommonControlsEx(&controls);
  return CScriptDlg::Create(parent);
}

void CNetSearchPage::OnLeave() { m_search.Stop(); }

bool CNetSearchPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    // The end message can still arrive after shutdown; it is then only answered, and neither the
    // search nor the page is touched. A nonzero wParam reaches OnSearchEnd as true.
    case WM_USER_SEARCH_END:
      if (!m_shutDown) {
        m_search.OnEnd(Handle());
        OnSearchEnd(wParam != 0);
      }
      result = 0;
      return true;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Only an item change in the page's list is handled; only then is the notify read as the
      // NMLISTVIEW that LVN_ITEMCHANGED carries.
      if (header != nullptr && header->idFrom == kListId && header->code == LVN_ITEMCHANGED && !m_shutDown)
        OnListChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
      break;
    }
    case WM_DESTROY:
      Shutdown();
      break;
    default:
      break;
  }
  // Every message, handled here or not, still reaches the base dialog.
  return CScriptDlg::OnMessage(message, wParam, lParam, result);
}

bool CNetSearchPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kUpdateId && code == BN_CLICKED) {
    Search();
    return true;
  }
  return CScriptDlg::OnCommand(id, code, control);
}

void CNetSearchPage::SetColumns(const std::vector<int>& percents) {
  HWND list = Item(kListId);
  if (list == nullptr) return;
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  // Column 0 is deleted until the delete fails, which empties the list, so a second call replaces
  // the columns instead of adding more.
  while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0) != 0) {
  }
  RECT rect;
  GetClientRect(list, &rect);
  // The titles stand in the list's own section (as on the printer settings
  // page), else in the page's.
  std::string listSection;
  m_info.Lookup("FIXED_CTL_LIST", listSection, false);
  for (size_t i = 0; i < percents.size(); ++i) {
    const std::string key = "COLUMN_NAME_" + std::to_string(i);
    std::string name;
    // Title COLUMN_NAME_<i> comes from the list's section of the profile when that section is
    // named and holds the key, else from the page's lookup.
    if (listSection.empty() || !m_env.ConfigProfile().GetString(listSection.c_str(), key.c_str(), name))
      m_info.Lookup(key.c_str(), name, false);
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(name.c_str());
    // Widths are percents of the client width: a 400-pixel list with percents 50 and 30 gets
    // columns of 200 and 120.
    column.cx = (rect.right - rect.left) * percents[i] / 100;
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
}

void CNetSearchPage::AddRow(const std::vector<std::string>& texts) {
  HWND list = Item(kListId);
  if (list == nullptr || texts.empty()) return;
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  // Inserting at the item count appends the row; the other texts become subitems of the returned
  // row, and if the insert fails they are dropped.
  item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = const_cast<char*>(texts[0].c_str());
  const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) return;
  for (size_t i = 1; i < texts.size(); ++i) {
    LVITEMA sub = {};
    sub.iSubItem = static_cast<int>(i);
    sub.pszText = const_cast<char*>(texts[i].c_str());
    SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&sub));
  }
}

int CNetSearchPage::SelectedRow() const {
  // Searching from -1 returns the first selected row, or -1 when none is selected.
  return static_cast<int>(SendMessageA(Item(kListId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::string CNetSearchPage::UpperParameter(const std::string& parameter) {
  std::string upper = parameter;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  return upper;
}

std::string CNetSearchPage::MessageText(const char* key) const {
  std::string text;
  if (m_info.Lookup(key, text, false)) return text;
  if (m_env.ConfigProfile().GetString("COMMON_MESSAGES", key, text)) return text;
  // A message missing from both places becomes its section and key, so the gap shows in the text.
  return std::string("[COMMON_MESSAGES]\r\n") + key;
}
