/*
 * Sets a network printer's address by its MAC address, then makes a TCP/IP port for it the
 * installation's port. A search lists the found network printers that have a MAC. Selecting a row
 * copies its MAC, address, mask and gateway into the edit controls and into m_stored. The set
 * button, Next and the web button each write changed controls to the printer first, after asking.
 * A refused or failed write puts m_stored back into the controls, so m_stored holds the last
 * values read from a row or written to the printer.
 */
#include "printer/SetIPPage.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/WinApp.h"
#include "printer/MyPrinter.h"
#include "printer/NetworkSetup.h"

#include <commctrl.h>

namespace {

// Reads an IP address control as dotted text. A control whose fields are all blank gives an empty
// string, which PutAddress turns back into a cleared control.
std::string AddressOf(HWND control) {
  if (SendMessageA(control, IPM_ISBLANK, 0, 0) != 0) return std::string();
  DWORD address = 0;
  SendMessageA(control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
  // The commctrl macros unpack the DWORD with the first field in its highest byte.
  const BYTE fields[4] = {static_cast<BYTE>(FIRST_IPADDRESS(address)), static_cast<BYTE>(SECOND_IPADDRESS(address)),
                          static_cast<BYTE>(THIRD_IPADDRESS(address)), static_cast<BYTE>(FOURTH_IPADDRESS(address))};
  return DottedAddress(fields);
}

void PutAddress(HWND control, const std::string& text) {
  BYTE fields[4];
  // Empty or unparsable text clears the control rather than leaving an old address in it.
  if (text.empty() || !ParseAddress(text, fields)) {
    SendMessageA(control, IPM_CLEARADDRESS, 0, 0);
    return;
  }
  SendMessageA(control, IPM_SETADDRESS, 0, MAKEIPADDRESS(fields[0], fields[1], fields[2], fields[3]));
}

}  // namespace

CSetIPPage::CSetIPPage(const CInstallEnv& env, CPageHost& host, HWND parent, const NET_PAGE_SERVICES& services)
    : CNetSearchPage(env, host, parent, kTemplate, services) {}

void CSetIPPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  ConfigureFixedControl("FIXED_CTL_LIST", Item(kListId), kFixedList);
  ConfigureFixedControl("FIXED_UPDATE", Item(kUpdateId), kFixedPlain);
  ConfigureFixedControl("FIXED_NEXT", Item(kNextButtonId), kFixedPlain);
  ConfigureFixedControl("FIXED_EDIT_MACADDR", Item(kMacEdit), kFixedNeverRightToLeft);
  ConfigureFixedControl("FIXED_IPADDRESS", Item(kIpAddress), kFixedNeverRightToLeft);
  ConfigureFixedControl("FIXED_SUBNET", Item(kSubnet), kFixedNeverRightToLeft);
  ConfigureFixedControl("FIXED_GATEWAY", Item(kGateway), kFixedNeverRightToLeft);
  ConfigureFixedControl("FIXED_BTN_SETIP", Item(kSetButton), kFixedPlain);
  ConfigureFixedControl("FIXED_BTN_EWS", Item(kWebButton), kFixedPlain);
  // Typed MAC text is limited to 12 characters; Controls reads it into a 32-byte buffer.
  SendMessageA(Item(kMacEdit), EM_LIMITTEXT, 12, 0);
  // There are three columns, one for each of the name, address and MAC that OnSearchEnd adds per
  // row.
  SetColumns({34, 33, 33});
}

void CSetIPPage::OnShow(const std::string& parameter) {
  CScriptDlg::OnShow(parameter);
  // Each showing starts the run's port choice afresh: no set-port flags, no network port, the
  // default port and no IP.
  m_services.printers.ClearSetPortFlags();
  m_services.env.SetNetworkPort(false);
  m_services.env.SetPort(m_services.env.DefaultPort().c_str());
  m_services.env.SetIP("");
  // Empty stored values blank the controls, and both buttons stay disabled until the controls are
  // complete.
  m_stored = ADDRESS_VALUES();
  PutControls(m_stored);
  EnableWindow(Item(kSetButton), FALSE);
  EnableWindow(Item(kWebButton), FALSE);
  // CALL_EWS anywhere in the parameter, in any case, makes Next also open the printer's web page.
  m_callEws = UpperParameter(parameter).find("CALL_EWS") != std::string::npos;
  // Results of an earlier search are reused: instead of searching again, the page sends itself the
  // search-end message with 1.
  if (m_services.network.NetworkCount() > 0) SendMessageA(Handle(), WM_USER_SEARCH_END, 1, 0);
  else Search();
}

void CSetIPPage::OnSearchEnd(bool found) {
  // The list is rebuilt from scratch and stays empty when found is false. m_rows maps each list
  // row to its index in Entries. For example, entries [USB, network with MAC, network without MAC,
  // network with MAC] give m_rows {1, 3}.
  SendMessageA(Item(kListId), LVM_DELETEALLITEMS, 0, 0);
  m_rows.clear();
  const std::vector<NET_PRINTER_ENTRY>& entries = m_services.network.Entries();
  for (size_t i = 0; found && i < entries.size(); ++i) {
    const NET_PRINTER_ENTRY& entry = entries[i];
    if (!entry.network || entry.mac.empty()) continue;
    m_rows.push_back(static_cast<int>(i));
    AddRow({entry.name, entry.address, entry.mac});
  }
}

void CSetIPPage::OnListChanged(const NMLISTVIEW& change) {
  // Only a row becoming selected counts; deselection and other item changes leave the controls
  // alone.
  if ((change.uChanged & LVIF_STATE) == 0 || (change.uNewState & LVIS_SELECTED) == 0) return;
  if (change.iItem < 0 || change.iItem >= static_cast<int>(m_rows.size())) return;
  const std::vector<NET_PRINTER_ENTRY>& entries = m_services.network.Entries();
  const size_t index = static_cast<size_t>(m_rows[static_cast<size_t>(change.iItem)]);
  // Checked again because Entries may have changed since the rows were added.
  if (index >= entries.size()) return;
  const NET_PRINTER_ENTRY& entry = entries[index];
  // The row's values become m_stored, the point that a refused change returns to.
  m_stored = {entry.mac, entry.address, entry.subnetMask, entry.gateway};
  PutControls(m_stored);
  EnableButtons();
}

ADDRESS_VALUES CSetIPPage::Controls() const {
  ADDRESS_VALUES values;
  char mac[32] = {};
  GetDlgItemTextA(Handle(), kMacEdit, mac, sizeof mac);
  values.mac = mac;
  values.ip = AddressOf(Item(kIpAddress));
  values.mask = AddressOf(Item(kSubnet));
  values.gateway = AddressOf(Item(kGateway));
  return values;
}

void CSetIPPage::PutControls(const ADDRESS_VALUES& values) {
  SetDlgItemTextA(Handle(), kMacEdit, values.mac.c_str());
  PutAddress(Item(kIpAddress), values.ip);
  PutAddress(Item(kSubnet), values.mask);
  PutAddress(Item(kGateway), values.gateway);
}

void CSetIPPage::EnableButtons() {
  // Both buttons follow whether the current control values are complete.
  const bool complete = Controls().Complete();
  EnableWindow(Item(kSetButton), complete);
  EnableWindow(Item(kWebButton), complete);
}

void CSetIPPage::FilterMac() {
  // SetDlgItemTextA below raises EN_CHANGE, which calls back here; the flag stops that nested
  // call.
  if (m_filtering) return;
  char text[64] = {};
  GetDlgItemTextA(Handle(), kMacEdit, text, sizeof text);
  std::string kept = text;
  // The text is replaced only when KeepHexDigits returns true, with a beep and the caret put at
  // the end.
  if (!KeepHexDigits(kept)) return;
  MessageBeep(0);
  m_filtering = true;
  SetDlgItemTextA(Handle(), kMacEdit, kept.c_str());
  SendMessageA(Item(kMacEdit), EM_SETSEL, kept.size(), kept.size());
  m_filtering = false;
}

bool CSetIPPage::SetAddress(bool searchAfter) {
  const ADDRESS_VALUES values = Controls();
  // Incomplete values fail at once without touching the controls.
  if (!values.Complete()) {
    m_host.ShowMessage(MessageText("FIXED_SETIP_FAIL_MSG").c_str(), nullptr, MB_OK);
    return false;
  }
  const std::string question =
      FillAddresses(MessageText("FIXED_SETIP_CONFIRM_MSG"), values.ip, values.mask, values.gateway);
  bool done = false;
  // 1 is IDOK: only a confirmed change reaches the printer, under a wait cursor.
  if (m_host.ShowMessage(question.c_str(), nullptr, MB_OKCANCEL) == 1) {
    CWaitCursor wait;
    done = m_services.network.SetPrinterIP(values.mac.c_str(), values.ip.c_str(), values.mask.c_str(),
                                           values.gateway.c_str());
    m_host.ShowMessage(MessageText(done ? "FIXED_SETIP_SUCCESS_MSG" : "FIXED_SETIP_FAIL_MSG").c_str(), nullptr, MB_OK);
  }
  // A cancel or a failed write restores m_stored in the controls.
  if (!done) {
    PutControls(m_stored);
    return false;
  }
  m_stored = values;
  // The set button passes true to refresh the list; Next and OpenWebPage pass false.
  if (searchAfter) Search();
  return true;
}

void CSetIPPage::OpenUrl(const std::string& ip) {
  CommandText open;
  open.type = "CT_OPEN_URL";
  open.params[0] = "http://" + ip;
  m_host.PostPageCommand(open);
}

void CSetIPPage::Next() {
  // Changed controls are written to the printer first, and a refusal keeps the page. After this,
  // m_stored holds the address to use.
  if (Controls() != m_stored && !SetAddress(false)) return;
  const std::string ip = m_stored.ip;
  if (ip.empty()) return;
  CWaitCursor wait;
  const std::string port = "IP_" + ip;
  // A failed port creation keeps the page without changing the run's port.
  if (!m_services.network.SetTCPIPPort(ip.c_str(), port.c_str(), false)) return;
  UseInstallationPort(m_services, port);
  m_services.env.SetIP(ip.c_str());
  if (m_callEws) OpenUrl(ip);
  RunNextCommand(true);
}

void CSetIPPage::OpenWebPage() {
  if (Controls() != m_stored && !SetAddress(false)) return;
  const std::string ip = m_stored.ip;
  if (ip.empty()) return;
  const int answer = m_services.network.CheckIP(ip.c_str(), true, false);
  // Answers 1, 2 and kCheckIpNoAnswer stop here; any other answer opens the page.
  if (answer == 1 || answer == 2 || answer == kCheckIpNoAnswer) return;
  OpenUrl(ip);
}

bool CSetIPPage::OnCommand(WORD id, WORD code, HWND control) {
  switch (id) {
    case kMacEdit:
      // Filtering runs before EnableButtons, so the buttons judge the filtered MAC.
      if (code == EN_CHANGE) {
        FilterMac();
        EnableButtons();
      }
      // Other notifications from these controls are consumed without action.
      return true;
    case kIpAddress:
    case kSubnet:
    case kGateway:
      if (code == EN_CHANGE) EnableButtons();
      return true;
    case kSetButton:
      if (code == BN_CLICKED) SetAddress(true);
      return true;
    case kWebButton:
      if (code == BN_CLICKED) OpenWebPage();
      return true;
    case kNextButtonId:
      if (code == BN_CLICKED) Next();
      return true;
    default:
      return CNetSearchPage::OnCommand(id, code, control);
  }
}
