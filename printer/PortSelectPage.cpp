/*
 * Drives the port-choice page. A radio picks one of three modes, and ShowModeControls shows only
 * the controls of that mode whose config keys were found. Each showing resets the run's port and
 * address, then lists the found printers, either reusing the last search or searching again;
 * OnSearchEnd turns the network side's entries into m_list rows. Edits, clicks and list changes go
 * through UpdateNext, which enables Next. Next makes the port for the mode, sets it as the run's
 * port and runs the Next command.
 */
#include "printer/PortSelectPage.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/WinApp.h"
#include "printer/MyPrinter.h"
#include "printer/NetworkSetup.h"

#include <commctrl.h>
#include <shlobj.h>

namespace {

// Windows Vista and later: the shell's printer browser no longer serves.
bool VistaOrLater(const OsIdentity& os) { return os.id >= 18; }

// One fixed control of the template: its config key, the mode it shows in (0 list, 1 UNC, 2 typed
// address) and how ConfigureFixedControl treats it.
struct MODE_CONTROL {
  int id;
  const char* key;
  int mode;  // -1: every mode
  int kind;
};

const MODE_CONTROL kModeControls[] = {
    {CPortSelectPage::kRadioList, "FIXED_RADIO_TCPIP", -1, CScriptDlg::kFixedPlain},
    {CPortSelectPage::kRadioUnc, "FIXED_RADIO_UNC", -1, CScriptDlg::kFixedPlain},
    {CPortSelectPage::kRadioAddPort, "FIXED_RADIO_ADDPORT", -1, CScriptDlg::kFixedPlain},
    {CScriptDlg::kNextButtonId, "FIXED_NEXT", -1, CScriptDlg::kFixedPlain},
    {CPortSelectPage::kSetIpButton, "FIXED_BTN_SETIP", -1, CScriptDlg::kFixedPlain},
    {1050, "FIXED_STATIC_SELECTPORT", 0, CScriptDlg::kFixedText},
    {1052, "FIXED_STATIC_SELECTPORT_DESC", 0, CScriptDlg::kFixedText},
    {CNetSearchPage::kListId, "FIXED_CTL_LIST", 0, CScriptDlg::kFixedList},
    {CNetSearchPage::kUpdateId, "FIXED_UPDATE", 0, CScriptDlg::kFixedPlain},
    {1049, "FIXED_STATIC_UNC", 1, CScriptDlg::kFixedText},
    {1053, "FIXED_STATIC_UNC_DESC", 1, CScriptDlg::kFixedText},
    {CPortSelectPage::kUncEdit, "FIXED_EDIT_UNCNAME", 1, CScriptDlg::kFixedPlain},
    {CPortSelectPage::kBrowse, "FIXED_BTN_UNCBROWSE", 1, CScriptDlg::kFixedPlain},
    {1051, "FIXED_STATIC_INSERT_IP", 2, CScriptDlg::kFixedText},
    {1054, "FIXED_STATIC_INSERT_IP_DESC", 2, CScriptDlg::kFixedText},
    {CPortSelectPage::kIpAddress, "FIXED_EDIT_IP", 2, CScriptDlg::kFixedNeverRightToLeft},
    {1047, "FIXED_STATIC_IP", 2, CScriptDlg::kFixedText},
    {1048, "FIXED_STATIC_PORTNAME", 2, CScriptDlg::kFixedText},
    {CPortSelectPage::kPortName, "FIXED_EDIT_PORTNAME", 2, CScriptDlg::kFixedPlain},
};

}  // namespace

CPortSelectPage::CPortSelectPage(const CInstallEnv& env, CPageHost& host, HWND parent,
                                 const NET_PAGE_SERVICES& services)
    : CNetSearchPage(env, host, parent, kTemplate, services) {}

void CPortSelectPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  // m_configured remembers which controls got a key, so ShowModeControls never shows a control
  // left without one.
  for (const MODE_CONTROL& control : kModeControls)
    m_configured[control.id] = ConfigureFixedControl(control.key, Item(control.id), control.kind);
  SetColumns({50, 50});
  SendMessageA(Item(kPortName), EM_LIMITTEXT, 32, 0);
  ShowModeControls();
}

void CPortSelectPage::ShowModeControls() {
  const bool vista = VistaOrLater(m_env.Os());
  for (const MODE_CONTROL& control : kModeControls) {
    bool shown = m_configured[control.id] && (control.mode == -1 || control.mode == m_mode);
    // On Vista or later the UNC description stays hidden and the Browse button is disabled, though
    // the rest of mode 1 still shows.
    if (control.id == 1053 && vista) shown = false;
    ShowWindow(Item(control.id), shown ? SW_SHOW : SW_HIDE);
  }
  if (vista) EnableWindow(Item(kBrowse), FALSE);
  CheckRadioButton(Handle(), kRadioList, kRadioAddPort,
                   m_mode == 0 ? kRadioList : (m_mode == 1 ? kRadioUnc : kRadioAddPort));
}

void CPortSelectPage::SetMode(int mode) {
  m_mode = mode;
  ShowModeControls();
  UpdateNext();
}

void CPortSelectPage::OnShow(const std::string& parameter) {
  CScriptDlg::OnShow(parameter);
  const std::string upper = UpperParameter(parameter);
  // The flags are found anywhere in the upper-cased parameter, so any case and any position set
  // them; they shape the list built in OnSearchEnd.
  m_noLocal = upper.find("NO_LOCAL") != std::string::npos;
  m_offWireless = upper.find("OFF_WIRELESS") != std::string::npos;
  // Nothing of an earlier visit stays chosen.
  m_services.printers.ClearSetPortFlags();
  m_services.env.SetNetworkPort(false);
  m_services.env.SetPort(m_services.env.DefaultPort().c_str());
  m_services.printers.SetAllPorts(m_env.Port().c_str(), false);
  m_services.env.SetIP("");
  // Back to list mode with empty UNC, address and port fields.
  m_mode = 0;
  SetDlgItemTextA(Handle(), kUncEdit, "");
  SendMessageA(Item(kIpAddress), IPM_CLEARADDRESS, 0, 0);
  SetDlgItemTextA(Handle(), kPortName, "");
  ShowModeControls();
  EnableWindow(Item(kNextButtonId), FALSE);
  // When the last search already matched a network printer of this model, its entries are listed
  // again at once, as if a search had just reported a find, instead of searching anew.
  if (m_services.network.Matched()) SendMessageA(Handle(), WM_USER_SEARCH_END, 1, 0);
  else Search();
}

void CPortSelectPage::OnSearchEnd(bool found) {
  SendMessageA(Item(kListId), LVM_DELETEALLITEMS, 0, 0);
  PORT_LIST_RULES rules;
  rules.noLocal = m_noLocal;
  rules.offWireless = m_offWireless;
  rules.wireless = m_env.Options().wireless;
  m_info.Lookup("WIRELESS_DLG", rules.wirelessPage, false);
  // The fallback row's name comes from the config profile, else the program name; its text is
  // FIXED_NOT_FOUND_PORT_MSG, else "FILE:".
  if (!m_env.ConfigProfile().GetString("NETWORK_PRINTER_INFO", "LOCAL_PRINTER_NAME", rules.fallbackName))
    rules.fallbackName = m_env.ProgramName();
  if (!m_info.Lookup("FIXED_NOT_FOUND_PORT_MSG", rules.fallbackText, false)) rules.fallbackText = "FILE:";
  m_list = BuildPortList(m_services.network.Entries(), found, rules);
  for (const PORT_ROW& row : m_list.rows) AddRow({row.name, row.port});
  EnableWindow(Item(kSetIpButton), m_services.network.NetworkCount() > 0);
  UpdateNext();
  // When the built list asks for it, the page named by WIRELESS_DLG is run as a modal page command
  // after the rows are filled.
  if (m_list.openWireless) {
    CommandText modal;
    modal.type = "CT_DO_MODAL";
    modal.params[0] = rules.wirelessPage;
    m_host.RunPageCommand(modal);
  }
}

void CPortSelectPage::OnListChanged(const NMLISTVIEW& change) {
  // Only state changes (selection or check) can change what Next allows; other item changes are
  // ignored.
  if ((change.uChanged & LVIF_STATE) != 0) UpdateNext();
}

std::string CPortSelectPage::Text(int id) const {
  char text[MAX_PATH] = {};
  GetDlgItemTextA(Handle(), id, text, sizeof text);
  return text;
}

void CPortSelectPage::UpdateNext() {
  DWORD address = 0;
  // IPM_GETADDRESS returns how many of the four fields are filled; that count and the first field
  // go to PortNextAllowed with the mode, whether a row is selected and the UNC text.
  const int filled =
      static_cast<int>(SendMessageA(Item(kIpAddress), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)));
  const bool allowed =
      PortNextAllowed(m_mode, SelectedRow() >= 0, Text(kUncEdit), filled, static_cast<BYTE>(FIRST_IPADDRESS(address)));
  EnableWindow(Item(kNextButtonId), allowed);
}

void CPortSelectPage::FollowAddress() {
  DWORD address = 0;
  SendMessageA(Item(kIpAddress), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
  const BYTE fields[4] = {static_cast<BYTE>(FIRST_IPADDRESS(address)), static_cast<BYTE>(SECOND_IPADDRESS(address)),
                          static_cast<BYTE>(THIRD_IPADDRESS(address)), static_cast<BYTE>(FOURTH_IPADDRESS(address))};
  const std::string current = Text(kPortName);
  const std::string followed = FollowPortName(current, fields);
  // Setting the same text again would send a needless EN_CHANGE from the port name edit, which
  // reaches OnCommand and UpdateNext.
  if (followed == current) return;
  SetDlgItemTextA(Handle(), kPortName, followed.c_str());
}

void CPortSelectPage::Browse() {
  LPITEMIDLIST root = nullptr;
  // Without the printers folder the browser starts at the desktop, as a null root means.
  if (SHGetSpecialFolderLocation(Handle(), CSIDL_PRINTERS, &root) != S_OK) root = nullptr;
  char name[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = Handle();
  info.pidlRoot = root;
  info.pszDisplayName = name;
  info.ulFlags = BIF_BROWSEFORPRINTER;
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  // Only a chosen printer replaces the UNC text, with the display name the browser wrote into
  // name; both item lists are freed with CoTaskMemFree.
  if (chosen != nullptr) {
    SetDlgItemTextA(Handle(), kUncEdit, name);
    CoTaskMemFree(chosen);
  }
  if (root != nullptr) CoTaskMemFree(root);
  UpdateNext();
}

bool CPortSelectPage::OnCommand(WORD id, WORD code, HWND control) {
  switch (id) {
    case kRadioList:
    case kRadioUnc:
    case kRadioAddPort:
      if (code == BN_CLICKED) SetMode(id == kRadioList ? 0 : (id == kRadioUnc ? 1 : 2));
      return true;
    case kSetIpButton:
      if (code == BN_CLICKED) PostCommandOf("FIXED_BTN_SETIP");
      return true;
    case kBrowse:
      if (code == BN_CLICKED) Browse();
      return true;
    case kUncEdit:
    case kPortName:
      if (code == EN_CHANGE) UpdateNext();
      return true;
    case kIpAddress:
      if (code == EN_CHANGE) {
        FollowAddress();
        UpdateNext();
      }
      return true;
    case kNextButtonId:
      if (code == BN_CLICKED) Next();
      return true;
    default:
      return CNetSearchPage::OnCommand(id, code, control);
  }
}

void CPortSelectPage::Finish(const std::string& port, bool whole) {
  // UseInstallationPort makes port the run's port before the Next command runs; whole goes to
  // RunNextCommand unchanged.
  UseInstallationPort(m_services, port);
  RunNextCommand(whole);
}

void CPortSelectPage::Next() {
  // Next is public, so callers other than the button are held to the same rule: nothing happens
  // while the button is disabled.
  if (!IsWindowEnabled(Item(kNextButtonId))) return;
  CWaitCursor wait;
  CNetworkSetup& network = m_services.network;
  if (m_mode == 1) {
    const std::string unc = Text(kUncEdit);
    if (network.ConnectUNC(unc.c_str())) Finish(unc, true);
    return;
  }
  if (m_mode == 2) {
    DWORD address = 0;
    SendMessageA(Item(kIpAddress), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    const BYTE fields[4] = {static_cast<BYTE>(FIRST_IPADDRESS(address)), static_cast<BYTE>(SECOND_IPADDRESS(address)),
                            static_cast<BYTE>(THIRD_IPADDRESS(address)), static_cast<BYTE>(FOURTH_IPADDRESS(address))};
    const std::string ip = DottedAddress(fields);
    const std::string port = Text(kPortName);
    if (port.empty()) return;
    // Quiet: a printer that does not answer is no reason for a message here.
    if (!network.SetTCPIPPort(ip.c_str(), port.c_str(), true)) return;
    // The run's address is recorded only after the port was made, so a failed attempt leaves it
    // empty as OnShow set it.
    m_services.env.SetIP(ip.c_str());
    Finish(port, true);
    return;
  }
  const int selected = SelectedRow();
  // The selection is checked against m_list, which OnSearchEnd rebuilds; a row index outside it
  // does nothing.
  if (selected < 0 || selected >= static_cast<int>(m_list.rows.size())) return;
  const PORT_ROW& row = m_list.rows[static_cast<size_t>(selected)];
  const std::vector<NET_PRINTER_ENTRY>& entries = network.Entries();
  switch (row.kind) {
    case PORT_ROW::kNetwork: {
      if (row.entry < 0 || row.entry >= static_cast<int>(entries.size())) return;
      const NET_PRINTER_ENTRY& entry = entries[static_cast<size_t>(row.entry)];
      const std::string port = "IP_" + entry.address;
      if (!network.CreateTCPIPPort(port.c_str(), entry.address.c_str(), entry.mac.c_str())) return;
      m_services.env.SetIP(entry.address.c_str());
      Finish(port, true);
      return;
    }
    case PORT_ROW::kLocal:
      // A local port first drops the TCP/IP ports recorded earlier, then becomes the run's port
      // with whole false.
      network.DeleteNetworkPorts();
      Finish(row.port, false);
      return;
    case PORT_ROW::kFallback:
      // A fallback row with a port runs the Next command without setting any port.
      if (!row.port.empty()) {
        RunNextCommand(false);
        return;
      }
      {
        CommandText next;
        // An empty fallback row posts only the FIXED_NEXT command's type, with its third parameter
        // (index 2) as the first, and only while IsArmed holds.
        m_info.LoadCommand("FIXED_NEXT", next);
        if (!IsArmed()) return;
        CommandText only;
        only.type = next.type;
        only.params[0] = next.params[2];
        m_host.PostPageCommand(only);
        EnableWindow(Item(kNextButtonId), FALSE);  // once per showing, like the Next command
      }
      return;
  }
}
