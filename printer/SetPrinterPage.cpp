/*
 * Builds a settings list from the filled records of the printer table and, on Next, checks the
 * edited rows and writes them back. Fill runs before each showing. It adds one row per record that
 * has a printer name and keeps m_rowRecords aligned with the rows, so row r edits record
 * m_rowRecords[r]. Next reads every row into a setting plus its record and lets CollectSettingRows
 * refuse names against the system's printers. It then applies each row to its record and stores it
 * with PutRecord. The server check box and its tool tip act on the same list.
 */
#include "printer/SetPrinterPage.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "printer/MyPrinter.h"
#include "printer/PrinterSettingRules.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"

#include <commctrl.h>

#include <cstring>
#include <memory>

// The Win9x test uses services.os when given, otherwise the environment's system.
CSetPrinterPage::CSetPrinterPage(const CInstallEnv& env, CPageHost& host, HWND parent, const Services& services)
    : CScriptDlg(env, host, parent, kTemplate),
      m_printers(services.printers),
      m_itemKey(services.itemKey),
      m_win9x(IsWin9xFamily(services.os != nullptr ? *services.os : env.Os())),
      m_list(env.Log()) {}

CSetPrinterPage::~CSetPrinterPage() {
  // The tool tip is a popup owned by the page and may already be destroyed along with it, hence
  // the IsWindow check.
  if (m_tooltip != nullptr && IsWindow(m_tooltip)) DestroyWindow(m_tooltip);
}

bool CSetPrinterPage::OnInitDialog() {
  HWND list = GetDlgItem(Handle(), kListId);
  if (list != nullptr) {
    m_list.Attach(list);
    m_list.SetOptions(m_env.Options().rightAlign, m_win9x);
    // A name the list refuses shows a warning keyed by whether it was a share name or a printer
    // name.
    m_list.SetRefusedHandler(
        [this](bool shareName) { Warn(shareName ? "STR_WARNING_SHARE_NAME" : "STR_WARNING_PRINTER_NAME"); });
  }
  return CScriptDlg::OnInitDialog();
}

void CSetPrinterPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  ConfigureFixedControl("FIXED_CTL_LIST", GetDlgItem(Handle(), kListId), kFixedList);
  ConfigureFixedControl("FIXED_INSTALL_SERVER", GetDlgItem(Handle(), kServerId), kFixedText);
  ConfigureFixedControl("FIXED_NEXT", GetDlgItem(Handle(), kNextButtonId), kFixedPlain);
  AddServerTooltip();
}

void CSetPrinterPage::AddServerTooltip() {
  m_tooltipText = PageText("STR_TOOLTIP_INSTALL_SERVER");
  HWND server = GetDlgItem(Handle(), kServerId);
  // With no text or no server control, no tool tip is made.
  if (m_tooltipText.empty() || server == nullptr) return;
  // The window is created once and reused on later calls.
  if (m_tooltip == nullptr) {
    m_tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                                0, 0, Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (m_tooltip == nullptr) return;
  }
  TOOLINFOA tool = {};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId the server control's window, and TTF_SUBCLASS lets the tool tip watch
  // that control's mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(server);
  // The tool tip keeps this pointer, so the text lives in a member for the page's lifetime.
  tool.lpszText = &m_tooltipText[0];
  // A second time (after a language change) the text is replaced.
  SendMessageA(m_tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageA(m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

std::string CSetPrinterPage::PageText(const char* key) const {
  std::string text;
  // A missing key gives an empty text.
  m_info.Lookup(key, text, false);
  return text;
}

void CSetPrinterPage::Warn(const char* key) {
  const std::string text = PageText(key);
  m_host.ShowMessage(text.c_str(), m_env.ProgramName().c_str(), MB_OK | MB_ICONWARNING);
}

bool CSetPrinterPage::OnBeforeShow() {
  // The list is rebuilt on every showing, so edits that Next did not take are dropped.
  Fill();
  return true;
}

void CSetPrinterPage::Fill() {
  m_list.Clear();
  m_rowRecords.clear();
  std::vector<std::string> titles;
  std::string section;
  // Column titles come from the profile section named by FIXED_CTL_LIST, under keys COLUMN_NAME_0
  // onward. Without a section, every title is empty.
  m_info.Lookup("FIXED_CTL_LIST", section, false);
  for (int column = 0; column < CMySetPrinterCtl::kColumns; ++column) {
    std::string title;
    if (!section.empty())
      m_env.ConfigProfile().GetString(section.c_str(), ("COLUMN_NAME_" + std::to_string(column)).c_str(), title);
    titles.push_back(title);
  }
  m_list.SetColumnTitles(titles);
  auto ports = std::make_unique<char[]>(CMyPrinter::kNamesSize);
  ports[0] = '\0';
  DWORD count = 0;
  // Port names arrive packed in one buffer; when they cannot be listed, the list offers none.
  if (m_printers.MyEnumPorts(ports.get(), count, CMyPrinter::kNamesSize))
    m_list.SetPorts(UnpackNames(ports.get(), CMyPrinter::kNamesSize));
  else m_list.SetPorts({});
  m_list.LoadImage(m_host.ResourceModule());

  bool anyShareName = false;
  for (int index = 0; index < CMyPrinter::kMaxRecords; ++index) {
    PRINTER_RECORD record;
    // Records that cannot be read or have no printer name get no row: if only records 0 and 2 are
    // filled, m_rowRecords is {0, 2}.
    if (!m_printers.GetRecord(index, record) || record.printerName.empty()) continue;
    if (!m_list.AddRow(record)) {
      m_env.Log().Write("[Set Printer Dialog] Memory allocation fail!!!");
      // Rows stop at the first one that cannot be added, so m_rowRecords still matches the list
      // row for row.
      break;
    }
    m_rowRecords.push_back(index);
    if (!record.shareName.empty()) anyShareName = true;
  }
  HWND server = GetDlgItem(Handle(), kServerId);
  // The server box starts unchecked. It is usable only outside Win9x and when some record already
  // has a share name.
  CheckDlgButton(Handle(), kServerId, BST_UNCHECKED);
  if (server != nullptr) EnableWindow(server, !m_win9x && anyShareName);
  m_list.Reposition();
}

void CSetPrinterPage::OnServerClicked() {
  m_list.SetServerMode(IsDlgButtonChecked(Handle(), kServerId) == BST_CHECKED);
}

bool CSetPrinterPage::Next() {
  // A hidden or unarmed page ignores the click.
  if (!IsWindowVisible(Handle()) || !IsArmed()) return false;
  std::vector<SETTING_ROW> rows;
  std::vector<PRINTER_RECORD> records;
  for (int row = 0; row < m_list.RowCount(); ++row) {
    SETTING_ROW setting;
    setting.printerName = m_list.PrinterName(row);
    setting.port = m_list.Port(row);
    setting.makeDefault = m_list.IsDefault(row);
    setting.share = m_list.IsShared(row);
    if (setting.share) setting.shareName = m_list.ShareName(row);
    rows.push_back(setting);
    PRINTER_RECORD record;
    // Each row's record is read afresh from the table through m_rowRecords.
    m_printers.GetRecord(m_rowRecords[static_cast<size_t>(row)], record);
    records.push_back(record);
  }
  // The system's printers as they are now; a list that cannot be read
  // refuses no name.
  auto names = std::make_unique<char[]>(CMyPrinter::kNamesSize);
  names[0] = '\0';
  std::vector<std::string> systemPrinters;
  if (m_printers.MyGetPrinterInPC(names.get(), CMyPrinter::kNamesSize) >= 0)
    systemPrinters = UnpackNames(names.get(), CMyPrinter::kNamesSize);
  // Names match regardless of case, with double-byte characters compared exactly.
  const auto exists = [&systemPrinters](const std::string& name) {
    for (const std::string& printer : systemPrinters) {
      if (mbcs::EqualNoCase(printer.c_str(), name.c_str())) return true;
    }
    return false;
  };
  int refusedRow = -1;
  if (CollectSettingRows(rows, records, exists, &refusedRow) != SettingRefusal::kNone) {
    Warn("STR_WARNING_SAME_PRINTER");
    // The refused row's name edit gets focus with its text selected, ready to be retyped.
    HWND edit = m_list.NameEdit(refusedRow);
    if (edit != nullptr) {
      SetFocus(edit);
      SendMessageA(edit, EM_SETSEL, 0, -1);
    }
    return false;
  }
  for (size_t row = 0; row < rows.size(); ++row) {
    const int r = static_cast<int>(row);
    // A share name that CollectSettingRows changed is written back to its list row.
    if (rows[row].share && !rows[row].shareName.empty() && rows[row].shareName != m_list.ShareName(r))
      m_list.SetShareName(r, rows[row].shareName);
    PRINTER_RECORD& record = records[row];
    // When ApplySettingRow returns true and a key function exists, the item's registry key gets
    // Share set to 1. A failed write is only logged, and the loop goes on.
    if (ApplySettingRow(rows[row], record) && m_itemKey) {
      const std::string key = m_itemKey(record.itemIndex);
      if (!key.empty()) {
        const DWORD written = CRegistry::SetValue(key.c_str(), "Share", static_cast<DWORD>(1), HKEY_LOCAL_MACHINE);
        if (written != ERROR_SUCCESS) m_env.Log().WriteError(written, "Set Share value fail (%s)", key.c_str());
      }
    }
    // Every record is stored, whatever happened to the registry write.
    m_printers.PutRecord(record);
  }
  RunNextCommand(true);
  return true;
}

bool CSetPrinterPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kNextButtonId && code == BN_CLICKED) {
    Next();
    return true;
  }
  if (id == kServerId && code == BN_CLICKED) {
    OnServerClicked();
    return true;
  }
  return CScriptDlg::OnCommand(id, code, control);
}

bool CSetPrinterPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only custom drawing of the settings list is handled here; everything else goes to the base.
    if (header->idFrom == kListId && header->code == NM_CUSTOMDRAW) {
      LRESULT answer = CDRF_DODEFAULT;
      if (m_list.OnCustomDraw(reinterpret_cast<const NMLVCUSTOMDRAW*>(lParam), answer)) {
        // A dialog gives a notification's answer through its message result.
        SetWindowLongPtrA(Handle(), DWLP_MSGRESULT, answer);
        result = TRUE;
        return true;
      }
    }
  }
  return CScriptDlg::OnMessage(message, wParam, lParam, result);
}
