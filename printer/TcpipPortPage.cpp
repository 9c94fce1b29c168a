/*
 * Makes a TCP/IP port from a typed address and an optional port name. When that succeeds, it makes
 * the port the run's port, records the address and runs the Next command.
 */
#include "printer/TcpipPortPage.h"

#include "app/InstallEnv.h"
#include "app/WinApp.h"
#include "printer/NetworkSetup.h"

CTcpipPortPage::CTcpipPortPage(const CInstallEnv& env, CPageHost& host, HWND parent, const NET_PAGE_SERVICES& services)
    : CScriptDlg(env, host, parent, kTemplate), m_services(services) {}

void CTcpipPortPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  ConfigureFixedControl("FIXED_EDIT_IP", GetDlgItem(Handle(), kIpText), kFixedNeverRightToLeft);
  ConfigureFixedControl("FIXED_EDIT_PORTNAME", GetDlgItem(Handle(), kPortName), kFixedPlain);
  ConfigureFixedControl("FIXED_NEXT", GetDlgItem(Handle(), kNextButtonId), kFixedPlain);
  SendDlgItemMessageA(Handle(), kIpText, EM_LIMITTEXT, 15, 0);
  SendDlgItemMessageA(Handle(), kPortName, EM_LIMITTEXT, 32, 0);
}

void CTcpipPortPage::Next() {
  // The buffers hold the 15 and 32 characters the edits allow, plus the NUL.
  char ip[16] = {};
  char port[33] = {};
  GetDlgItemTextA(Handle(), kIpText, ip, sizeof ip);
  GetDlgItemTextA(Handle(), kPortName, port, sizeof port);
  // What is no printer's address the network side refuses, and says so.
  std::string name = port;
  // An empty port name becomes IP_ followed by the address, as on the set-address page.
  if (name.empty()) name = std::string("IP_") + ip;
  CWaitCursor wait;
  // A refused port keeps the page and leaves the run's port unchanged.
  if (!m_services.network.SetTCPIPPort(ip, name.c_str(), false)) return;
  UseInstallationPort(m_services, name);
  m_services.env.SetIP(ip);
  RunNextCommand(true);
}

bool CTcpipPortPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kNextButtonId && code == BN_CLICKED) {
    Next();
    return true;
  }
  return CScriptDlg::OnCommand(id, code, control);
}
