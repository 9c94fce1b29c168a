// CNetSearchPage: the base of the pages that list printers found by a
// search (port selection, found printers, address setting): the search
// with its animation window, the list control and a safe end.
#pragma once

#include "printer/NetPageServices.h"
#include "printer/PrinterSearch.h"
#include "wizard/ScriptDlg.h"

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

class CNetSearchPage : public CScriptDlg {
 public:
  static constexpr int kListId = 1031;
  static constexpr int kUpdateId = 1032;

  CNetSearchPage(const CInstallEnv& env, CPageHost& host, HWND parent, int templateNumber,
                 const NET_PAGE_SERVICES& services);
  ~CNetSearchPage() override;

  bool Create(HWND parent) override;
  void OnLeave() override;

  // Runs the search again (the update button).
  void Search() { m_search.Run(*this); }
  const CPrinterSearch& PrinterSearch() const { return m_search; }

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  bool OnCommand(WORD id, WORD code, HWND control) override;
  // The list after a search; found is the search's result.
  virtual void OnSearchEnd(bool found) = 0;
  // A list row was selected, unselected or (un)checked.
  virtual void OnListChanged(const NMLISTVIEW&) {}

  HWND Item(int id) const { return GetDlgItem(Handle(), id); }
  // The list's columns: COLUMN_NAME_0.. for each share of its width.
  void SetColumns(const std::vector<int>& percents);
  void AddRow(const std::vector<std::string>& texts);
  int SelectedRow() const;
  // The page parameter, upper-cased.
  static std::string UpperParameter(const std::string& parameter);
  // A message text of the page: own section, base, COMMON_MESSAGES, else
  // "[COMMON_MESSAGES]\r\n" and the key.
  std::string MessageText(const char* key) const;

  NET_PAGE_SERVICES m_services;

 private:
  void Shutdown();

  CPrinterSearch m_search;
  bool m_shutDown = false;
};
