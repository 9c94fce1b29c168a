// CMySetPrinterCtl: the report list of the printer settings page, with an
// editing control in every cell: the printer name (edit), the port
// (drop-down list), the default printer (radio button) and sharing (check
// box and share-name edit). The cell controls are children of the list;
// they move to their cells each time the list draws its "default" column.
#pragma once

#include "printer/MyPrinter.h"
#include "printer/PrinterSettingRules.h"

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

class CLog;

class CMySetPrinterCtl {
 public:
  static constexpr int kColumns = 4;
  static constexpr int kNameColumn = 0;
  static constexpr int kPortColumn = 1;
  static constexpr int kDefaultColumn = 2;
  static constexpr int kShareColumn = 3;
  // Control ids of the cells of row r.
  static constexpr int kNameEditBase = 0x1000;  // + r
  static constexpr int kPortListId = 0xFFFF;    // every row's
  static constexpr int kDefaultRadioBase = 0x2000;
  static constexpr int kShareCheckBase = 0x3000;
  static constexpr int kShareEditBase = 0x4000;
  static constexpr int kImageSize = 18;
  static constexpr int kMaxNameLength = 220;
  static constexpr int kMaxNameLength9x = 31;
  static constexpr int kMaxShareLength = 8;
  static constexpr int kMaxDroppedRows = 7;

  // Called when a refused character was typed, before it is removed:
  // shareName tells which kind of edit it was typed into.
  using RefusedHandler = std::function<void(bool shareName)>;

  explicit CMySetPrinterCtl(CLog& log) : m_log(log) {}
  ~CMySetPrinterCtl();
  CMySetPrinterCtl(const CMySetPrinterCtl&) = delete;
  CMySetPrinterCtl& operator=(const CMySetPrinterCtl&) = delete;

  // Takes over the list (a report list view); false for none.
  bool Attach(HWND list);
  void Detach();
  HWND Window() const { return m_list; }

  // rightAlign: cell controls with right-aligned text; win9x: shorter
  // names and no sharing.
  void SetOptions(bool rightAlign, bool win9x) {
    m_rightAlign = rightAlign;
    m_win9x = win9x;
  }
  void SetRefusedHandler(RefusedHandler handler) { m_onRefused = std::move(handler); }
  // The row image IDB_PRINTER of the resource library (then of the program).
  bool LoadImage(HMODULE resources);

  // Every row and cell control gone.
  void Clear();
  void SetColumnTitles(const std::vector<std::string>& titles);
  // The ports every row's drop-down list offers, in order.
  void SetPorts(const std::vector<std::string>& ports) { m_ports = ports; }
  // A row for record, with its cell controls; false when it cannot be made.
  bool AddRow(const PRINTER_RECORD& record);
  int RowCount() const { return static_cast<int>(m_rows.size()); }

  // What row r holds (names as typed).
  std::string PrinterName(int row) const;
  std::string Port(int row) const;
  bool IsDefault(int row) const;
  bool IsShared(int row) const;
  std::string ShareName(int row) const;
  void SetShareName(int row, const std::string& name);
  bool HasShareName(int row) const;

  HWND NameEdit(int row) const { return Cell(row).name; }
  HWND PortList(int row) const { return Cell(row).port; }
  HWND DefaultRadio(int row) const { return Cell(row).radio; }
  HWND ShareCheck(int row) const { return Cell(row).check; }
  HWND ShareEdit(int row) const { return Cell(row).share; }

  // The server choice: every printer shared (share check boxes checked and
  // locked, share edits open), or every printer back to its own choice.
  void SetServerMode(bool on);

  // Moves every cell control to its cell; one whose cell is narrower than
  // high is hidden.
  void Reposition();
  // The list's custom draw (from the page's WM_NOTIFY); true when handled
  // with result as the answer.
  bool OnCustomDraw(const NMLVCUSTOMDRAW* draw, LRESULT& result);

 private:
  struct CELLS {
    HWND name = nullptr;
    HWND port = nullptr;
    HWND radio = nullptr;
    HWND check = nullptr;
    HWND share = nullptr;
    bool hasShareName = false;
  };
  const CELLS& Cell(int row) const;
  HWND MakeControl(const char* className, const char* text, DWORD style, int id);
  void CheckDefault(int row);
  void EnableShareEdit(int row, bool enabled);
  void OnCommand(WORD id, WORD code, HWND control);
  void CheckRefused(HWND edit, bool shareName);
  static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  CLog& m_log;
  HWND m_list = nullptr;
  WNDPROC m_listProc = nullptr;
  HIMAGELIST m_images = nullptr;
  bool m_rightAlign = false;
  bool m_win9x = false;
  RefusedHandler m_onRefused;
  std::vector<std::string> m_ports;
  std::vector<CELLS> m_rows;
  bool m_fixing = false;  // our own change of an edit's text is no typing
};
