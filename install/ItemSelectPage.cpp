/*
 * Runs the item-selection page's window: a one-column list view whose rows come from
 * CItemSelection, a check-all box, a change-parameter box and a Next button. OnBeforeShow rebuilds
 * m_rows and points each list row at its SELECTION_ROW, so those pointers hold only until the next
 * rebuild; OnShow then clears an earlier visit's records. Next gathers each row's mark through
 * that pointer and lets CItemSelection apply it. It then passes the warning and confirm texts,
 * commits and runs the Next command.
 */
#include "install/ItemSelectPage.h"

#include "app/InstallEnv.h"

#include <commctrl.h>

CItemSelectPage::CItemSelectPage(CInstallEnv& env, CPageHost& host, HWND parent, CItemList& items)
    : CScriptDlg(env, host, parent, kTemplate), m_selection(env, items) {}

bool CItemSelectPage::OnInitDialog() {
  HWND list = GetDlgItem(Handle(), kListId);
  if (list != nullptr) {
    // Info tips make the list ask for each row's tooltip through LVN_GETINFOTIPA, which OnMessage
    // answers from the row's SELECTION_ROW.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT,
                 LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT);
    RECT rect;
    GetClientRect(list, &rect);
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    column.cx = rect.right - rect.left;
    // A single column as wide as the list's client area; InitFixedControls sets this width again
    // after the configuration has resized the list.
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    m_list.Attach(list);
  }
  return CScriptDlg::OnInitDialog();
}

void CItemSelectPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  ConfigureFixedControl("ITEM_LIST", GetDlgItem(Handle(), kListId), kFixedList);
  ConfigureFixedControl("FIXED_NEXT", GetDlgItem(Handle(), kNextButtonId), kFixedPlain);
  ConfigureFixedControl("FIXED_CHECKBOX_ALL", GetDlgItem(Handle(), kCheckAllId), kFixedText);
  ConfigureFixedControl("FIXED_CHANGE_PARAM", GetDlgItem(Handle(), kChangeParamId), kFixedText);
  HWND list = GetDlgItem(Handle(), kListId);
  if (list != nullptr) {
    // The one column spans the list as the configuration sized it.
    RECT rect;
    GetClientRect(list, &rect);
    SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, rect.right - rect.left);
  }
}

std::string CItemSelectPage::PageText(const char* key) const {
  // The text starts empty and Lookup's result is ignored; Next treats an empty text as no message
  // to show.
  std::string text;
  m_info.Lookup(key, text, false);
  return text;
}

bool CItemSelectPage::OnBeforeShow() {
  m_rows = m_selection.BuildRows(m_info.GetItemType());
  m_list.Init(static_cast<int>(m_rows.size()), true, DescriptionLine(), m_env.Options().rightAlign,
              m_host.ResourceModule());
  for (size_t i = 0; i < m_rows.size(); ++i) {
    CMyListCtrl::Row& row = m_list.GetRow(static_cast<int>(i));
    row.check = m_rows[i].value;
    row.texts[0] = m_rows[i].text;
    row.description = m_rows[i].description;
    // The list row keeps the address of an element of m_rows, so m_rows must not change size while
    // the list shows these rows, or the addresses would move.
    row.item = &m_rows[i];
  }
  m_list.Refill();
  // The check-all box starts cleared on each showing, whatever marks the rows start with.
  CheckDlgButton(Handle(), kCheckAllId, BST_UNCHECKED);
  return true;
}

void CItemSelectPage::OnShow(const std::string& parameter) {
  CScriptDlg::OnShow(parameter);
  // A visit before this one wrote records for its own choice.
  m_selection.Reset();
  m_selectionMade = false;
}

void CItemSelectPage::CheckAll(bool checked) {
  for (int i = 0; i < m_list.RowCount(); ++i) {
    CMyListCtrl::Row& row = m_list.GetRow(i);
    // Rows at kFixed or above keep their mark, so check-all never sets or clears a fixed row.
    if (row.check == CMyListCtrl::kFixed || row.check > CMyListCtrl::kFixed) continue;
    row.check = checked ? CMyListCtrl::kChecked : CMyListCtrl::kUnchecked;
  }
  m_list.Refill();
}

bool CItemSelectPage::Next() {
  if (!IsWindowVisible(Handle()) || !IsArmed()) return false;
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // The list may have been sorted: each row knows its own item.
  std::vector<SELECTION_ROW> marked;
  for (int i = 0; i < m_list.RowCount(); ++i) {
    const CMyListCtrl::Row& row = m_list.GetRow(i);
    if (row.item == nullptr) continue;
    // A copy, so m_rows keeps the marks it was built with; only the copy's value takes the row's
    // current check.
    SELECTION_ROW chosen = *static_cast<const SELECTION_ROW*>(row.item);
    chosen.value = row.check;
    marked.push_back(chosen);
  }
  // Apply already sets the items' checked flags and check states. If the warning or the confirm
  // question keeps the page, those flags stay as marked but no record is written, since Commit
  // runs only after both are passed.
  const CItemSelection::Choice choice = m_selection.Apply(marked);
  SetCursor(previous);
  const bool hasRows = !marked.empty();
  const std::string warning = PageText("STR_WARNING");
  // The warning shows only when no row is checked, the page has a warning text and the list has
  // rows; an empty list goes on without it.
  if (!choice.anyChosen && !warning.empty() && hasRows) {
    m_host.ShowMessage(warning.c_str(), m_env.ProgramName().c_str(), MB_OK);
    return false;
  }
  const std::string confirm = PageText("STR_CONFIRM");
  if (!confirm.empty() && hasRows &&
      m_host.ShowMessage(confirm.c_str(), m_env.ProgramName().c_str(), MB_YESNO | MB_ICONQUESTION) != 1)
    return false;
  // The change-parameter box decides whether the second parameters are used; Commit stores that
  // choice and writes the item records.
  m_selection.Commit(IsDlgButtonChecked(Handle(), kChangeParamId) == BST_CHECKED);
  m_selectionMade = true;
  // Without a driver among the chosen items, the Next button's second
  // parameter (when it has one) names where to go instead.
  RunNextCommand(choice.anyDriver);
  return true;
}

bool CItemSelectPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kNextButtonId && code == BN_CLICKED) {
    Next();
    return true;
  }
  if (id == kCheckAllId && code == BN_CLICKED) {
    CheckAll(IsDlgButtonChecked(Handle(), kCheckAllId) == BST_CHECKED);
    return true;
  }
  return CScriptDlg::OnCommand(id, code, control);
}

bool CItemSelectPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->idFrom == kListId && header->code == LVN_GETINFOTIPA) {
      auto* tip = reinterpret_cast<NMLVGETINFOTIPA*>(lParam);
      // The row index and the tip buffer are checked first; lstrcpynA truncates a long tooltip to
      // cchTextMax characters, terminator included. A row without a tooltip leaves the buffer as
      // the control gave it.
      if (tip->iItem >= 0 && tip->iItem < m_list.RowCount() && tip->pszText != nullptr && tip->cchTextMax > 0) {
        const auto* row = static_cast<const SELECTION_ROW*>(m_list.GetRow(tip->iItem).item);
        if (row != nullptr && !row->tooltip.empty()) lstrcpynA(tip->pszText, row->tooltip.c_str(), tip->cchTextMax);
      }
      result = 0;
      return true;
    }
  }
  return CScriptDlg::OnMessage(message, wParam, lParam, result);
}
