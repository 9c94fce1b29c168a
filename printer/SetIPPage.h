// CSetIPPage ("SET_IP."): sets a found printer's address by its MAC
// address, then makes its TCP/IP port the run's port. The list shows the
// network printers with a MAC; a row fills the MAC and the three addresses,
// which the user may change and set (asked first). A refused or failed
// change puts back the values last read or set.
#pragma once

#include "printer/NetPageRules.h"
#include "printer/NetSearchPage.h"

#include <string>
#include <vector>

class CSetIPPage : public CNetSearchPage {
 public:
  static constexpr int kTemplate = 143;
  enum { kMacEdit = 1042, kIpAddress = 1043, kSubnet = 1044, kGateway = 1045, kSetButton = 1034, kWebButton = 1088 };

  CSetIPPage(const CInstallEnv& env, CPageHost& host, HWND parent, const NET_PAGE_SERVICES& services);

  void InitFixedControls() override;
  void OnShow(const std::string& parameter) override;

  // The set button (search again after a change unless told not to): true
  // when the printer took the values.
  bool SetAddress(bool searchAfter);
  void Next();
  void OpenWebPage();

  ADDRESS_VALUES Controls() const;
  const ADDRESS_VALUES& Stored() const { return m_stored; }
  const std::vector<int>& RowEntries() const { return m_rows; }

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;
  void OnSearchEnd(bool found) override;
  void OnListChanged(const NMLISTVIEW& change) override;

 private:
  void PutControls(const ADDRESS_VALUES& values);
  void EnableButtons();
  void FilterMac();
  void OpenUrl(const std::string& ip);

  std::vector<int> m_rows;
  ADDRESS_VALUES m_stored;
  bool m_callEws = false;
  bool m_filtering = false;
};
