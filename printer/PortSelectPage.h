// CPortSelectPage ("SELECT_NET_PRINTER1."): how the printer is reached, by
// radio: 0 a printer from the search list (network or local port, or the
// fallback row), 1 a shared printer by its UNC name, 2 a new TCP/IP port
// at a typed address. Next makes the port, makes it the run's port and runs
// the Next command (its parameter 2 after a local port, its parameter 3
// after an empty fallback row).
#pragma once

#include "printer/NetPageRules.h"
#include "printer/NetSearchPage.h"

#include <map>
#include <string>

class CPortSelectPage : public CNetSearchPage {
 public:
  static constexpr int kTemplate = 141;
  enum {
    kRadioList = 1034,
    kRadioUnc = 1035,
    kRadioAddPort = 1038,
    kSetIpButton = 1078,
    kUncEdit = 1036,
    kBrowse = 1037,
    kIpAddress = 1043,
    kPortName = 1039,
  };

  CPortSelectPage(const CInstallEnv& env, CPageHost& host, HWND parent, const NET_PAGE_SERVICES& services);

  void InitFixedControls() override;
  void OnShow(const std::string& parameter) override;

  void SetMode(int mode);
  int Mode() const { return m_mode; }
  const PORT_LIST& Rows() const { return m_list; }
  // The Next button.
  void Next();

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;
  void OnSearchEnd(bool found) override;
  void OnListChanged(const NMLISTVIEW& change) override;

 private:
  void ShowModeControls();
  void UpdateNext();
  void FollowAddress();
  void Browse();
  std::string Text(int id) const;
  // The run's port after a successful Next, then the Next command.
  void Finish(const std::string& port, bool whole);

  std::map<int, bool> m_configured;  // template control -> its key was configured
  PORT_LIST m_list;
  int m_mode = 0;
  bool m_noLocal = false;
  bool m_offWireless = false;
};
