// CFoundPrinterPage ("SELECT_NET_PRINTER."): the printers of this model that
// the search found, in a check-box list; the checked one gets its port and
// becomes the run's port, then the Next command runs.
#pragma once

#include "printer/NetSearchPage.h"

#include <string>
#include <vector>

class CFoundPrinterPage : public CNetSearchPage {
 public:
  static constexpr int kTemplate = 139;
  // Rows the list offers; matching entries past this many are not listed.
  static constexpr size_t kMaxRows = 1000;

  CFoundPrinterPage(const CInstallEnv& env, CPageHost& host, HWND parent, const NET_PAGE_SERVICES& services);

  void InitFixedControls() override;
  void OnShow(const std::string& parameter) override;
  void Next();

  // Found-printer entry of each list row.
  const std::vector<int>& RowEntries() const { return m_rows; }
  int Chosen() const { return m_chosen; }

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;
  void OnSearchEnd(bool found) override;
  void OnListChanged(const NMLISTVIEW& change) override;

 private:
  std::vector<int> m_rows;
  int m_chosen = -1;  // list row
  bool m_filling = false;
};
