/*
 * Shows, in a check-box list, the network printers that match the model, keeps at most one
 * checked, and on Next creates a port for that entry and makes it the run's port. OnShow disables
 * Next and either reuses matched results or starts Search; OnSearchEnd refills the rows,
 * OnListChanged keeps the single choice in m_chosen, and Next acts on it. m_filling marks the
 * page's own list changes, so OnListChanged ignores them.
 */
#include "printer/FoundPrinterPage.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/WinApp.h"
#include "printer/NetPageRules.h"
#include "printer/NetworkSetup.h"

#include <commctrl.h>

CFoundPrinterPage::CFoundPrinterPage(const CInstallEnv& env, CPageHost& host, HWND parent,
                                     const NET_PAGE_SERVICES& services)
    : CNetSearchPage(env, host, parent, kTemplate, services) {}

void CFoundPrinterPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  ConfigureFixedControl("FIXED_CTL_LIST", Item(kListId), kFixedList);
  ConfigureFixedControl("FIXED_UPDATE", Item(kUpdateId), kFixedPlain);
  ConfigureFixedControl("FIXED_NEXT", Item(kNextButtonId), kFixedPlain);
  SetColumns({50, 50});
  SendMessageA(Item(kListId), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
}

void CFoundPrinterPage::OnShow(const std::string& parameter) {
  CScriptDlg::OnShow(parameter);
  EnableWindow(Item(kNextButtonId), FALSE);
  // With results already matched, the search-end message is sent with 1 instead of searching
  // again.
  if (m_services.network.Matched()) SendMessageA(Handle(), WM_USER_SEARCH_END, 1, 0);
  else Search();
}

void CFoundPrinterPage::OnSearchEnd(bool found) {
  m_filling = true;
  SendMessageA(Item(kListId), LVM_DELETEALLITEMS, 0, 0);
  m_chosen = -1;
  const std::vector<NET_PRINTER_ENTRY>& entries = m_services.network.Entries();
  m_rows = found ? MatchingEntries(entries, kMaxRows) : std::vector<int>();
  // Only a full list asks for one more entry, to log whether any matching entry was left out.
  if (found && m_rows.size() == kMaxRows && MatchingEntries(entries, kMaxRows + 1).size() > kMaxRows)
    m_env.Log().Write("Found printer list is full: only %u printers are listed", static_cast<unsigned>(kMaxRows));
  for (int entry : m_rows) {
    const NET_PRINTER_ENTRY& printer = entries[static_cast<size_t>(entry)];
    AddRow({printer.name, printer.address});
  }
  m_filling = false;
  EnableWindow(Item(kNextButtonId), FALSE);
}

void CFoundPrinterPage::OnListChanged(const NMLISTVIEW& change) {
  if (m_filling || (change.uChanged & LVIF_STATE) == 0 || change.iItem < 0) return;
  // State image 1 is unchecked and 2 checked in a check-box list view; unchecking the chosen row
  // clears the choice and disables Next.
  const UINT checkedNow = (change.uNewState & LVIS_STATEIMAGEMASK) >> 12;
  const UINT checkedBefore = (change.uOldState & LVIS_STATEIMAGEMASK) >> 12;
  if (checkedNow == 1 && checkedBefore == 2 && change.iItem == m_chosen) {
    m_chosen = -1;
    EnableWindow(Item(kNextButtonId), FALSE);
    return;
  }
  if (checkedNow != 2 || checkedBefore == 2) return;
  // One choice: the row checked last; the others are unchecked.
  m_chosen = change.iItem;
  HWND list = Item(kListId);
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  // Set so that the unchecks sent here are not taken as the user's.
  m_filling = true;
  for (int row = 0; row < count; ++row) {
    if (row == m_chosen) continue;
    LVITEMA item = {};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(1);
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
  m_filling = false;
  EnableWindow(Item(kNextButtonId), TRUE);
}

bool CFoundPrinterPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kNextButtonId && code == BN_CLICKED) {
    Next();
    return true;
  }
  return CNetSearchPage::OnCommand(id, code, control);
}

void CFoundPrinterPage::Next() {
  if (m_chosen < 0 || m_chosen >= static_cast<int>(m_rows.size())) return;
  CWaitCursor wait;
  std::string port;
  // When no port can be made the page stays and the Next command does not run.
  if (!m_services.network.CreatePortForEntry(m_rows[static_cast<size_t>(m_chosen)], port)) return;
  UseInstallationPort(m_services, port);
  RunNextCommand(true);
}
