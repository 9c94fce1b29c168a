// CTcpipPortPage ("ADD_TCPIP_PORT."): a printer address (control 1040, up to
// 15 characters) and a port name (control 1039, up to 32). Next makes the
// TCP/IP port, makes it the run's port and runs the Next command.
#pragma once

#include "printer/NetPageServices.h"
#include "wizard/ScriptDlg.h"

#include <string>

class CTcpipPortPage : public CScriptDlg {
 public:
  static constexpr int kTemplate = 142;
  enum { kIpText = 1040, kPortName = 1039 };

  CTcpipPortPage(const CInstallEnv& env, CPageHost& host, HWND parent, const NET_PAGE_SERVICES& services);

  void InitFixedControls() override;
  void Next();

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;

 private:
  NET_PAGE_SERVICES m_services;
};
