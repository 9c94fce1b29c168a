// CSetPrinterPage: the printer settings page ("SET_PRINTER."). Every
// printer of the printer table gets a row of the settings list (name, port,
// default, sharing), rebuilt each time the page is shown; a server check
// box shares them all. Next checks the rows, puts them into the table and
// goes on, or warns and keeps the page with what the user typed.
#pragma once

#include "app/OsIdentity.h"
#include "printer/MySetPrinterCtl.h"
#include "wizard/ScriptDlg.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CMyPrinter;

class CSetPrinterPage : public CScriptDlg {
 public:
  static constexpr int kTemplate = 144;
  static constexpr int kListId = 1044;
  static constexpr int kServerId = 1045;

  struct Services {
    CMyPrinter& printers;
    // The registry key (under HKEY_LOCAL_MACHINE) of the record of the item
    // with that index; empty when there is none.
    std::function<std::string(int itemIndex)> itemKey;
    // The system the page is for; null for the one it runs on.
    const OsIdentity* os = nullptr;
  };

  CSetPrinterPage(const CInstallEnv& env, CPageHost& host, HWND parent, const Services& services);
  ~CSetPrinterPage() override;

  bool OnBeforeShow() override;
  void InitFixedControls() override;

  // The Next button: false when the page stays.
  bool Next();
  // The server check box was clicked.
  void OnServerClicked();

  CMySetPrinterCtl& List() { return m_list; }
  // The table index of the record each row shows.
  const std::vector<int>& RowRecords() const { return m_rowRecords; }
  HWND Tooltip() const { return m_tooltip; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  void Fill();
  std::string PageText(const char* key) const;
  void Warn(const char* key);
  void AddServerTooltip();

  CMyPrinter& m_printers;
  std::function<std::string(int)> m_itemKey;
  bool m_win9x;
  CMySetPrinterCtl m_list;
  std::vector<int> m_rowRecords;
  HWND m_tooltip = nullptr;
  std::string m_tooltipText;  // the tool tip window points at it
};
