// CMyListCtrl: the list of the item page. A report list-view whose rows
// carry a check box (any number checked) or a radio mark (at most one),
// drawn from the program's bitmaps. A row may be fixed (value 2): its mark
// never changes. Clicking a header sorts by that column, the other way on
// each click.
#pragma once

#include "app/Subclass.h"

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

class CMyListCtrl : public CSubclass {
 public:
  // Check values of a row.
  enum : WORD { kUnchecked = 0, kChecked = 1, kFixed = 2 };

  struct Row {
    WORD check = kUnchecked;
    std::string texts[3];
    std::string description;
    void* item = nullptr;  // what the page shows in this row
  };

  CMyListCtrl() = default;
  ~CMyListCtrl() override;

  // Takes over a list-view control (report view) with Attach first.
  // State images ("CHECK_BMP", "CHECK_BMP_R" right to left, or "RADIO_BMP"
  // from the resource library first) and rowCount empty rows. A missing
  // bitmap leaves the list without marks; it still works.
  bool Init(int rowCount, bool checkStyle, HWND descriptionTarget, bool rightAlign, HMODULE resources);

  int RowCount() const { return static_cast<int>(m_rows.size()); }
  Row& GetRow(int row) { return m_rows[static_cast<size_t>(row)]; }
  const Row& GetRow(int row) const { return m_rows[static_cast<size_t>(row)]; }
  // Shows the rows in the list, in their order.
  void Refill();

  // The click rule: unchecked becomes checked (radio: the only one),
  // checked becomes unchecked in check style only, fixed stays; the row is
  // selected.
  void Toggle(int row);
  // Columns 0 to 2: ascending on the first click, then the other way.
  void SortByColumn(int column);
  // A click at a point of the list's client area, as the mouse gives it.
  void Click(POINT point);

  HWND Handle() const { return Window(); }
  bool IsCheckStyle() const { return m_checkStyle; }
  bool IsBusy() const { return m_busy; }

 protected:
  bool OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  int RowAt(POINT point) const;
  void ShowMark(int row);

  HIMAGELIST m_images = nullptr;
  bool m_checkStyle = true;
  HWND m_descriptionTarget = nullptr;
  bool m_busy = false;
  bool m_ascending[3] = {false, false, false};
  std::vector<Row> m_rows;
};
