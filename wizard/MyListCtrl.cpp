/*
 * Keeps a report list-view's rows in m_rows and mirrors them into the control. Refill rebuilds
 * every item from the vector. ShowMark repaints one row's state image from its check value. Toggle
 * changes check values by the check-box or radio rule. Mouse and Space key input come in through
 * OnSubclassMessage, pass to Click, then RowAt and Toggle, and the row's description goes to the
 * description target. A header click sorts m_rows by one column and then refills. Init must run on
 * an attached window before rows are filled or shown.
 */
#include "wizard/MyListCtrl.h"

#include "app/PrivateMessages.h"
#include "wizard/Bitmaps.h"

#include <commctrl.h>

#include <cstring>

namespace {

// The marks are drawn on magenta, which the image list leaves out.
constexpr COLORREF kMaskColour = RGB(255, 0, 255);

}  // namespace

CMyListCtrl::~CMyListCtrl() {
  // Takes the image list off the control before it is destroyed below, so the control no longer
  // refers to a freed list.
  if (Window() != nullptr) SendMessageA(Window(), LVM_SETIMAGELIST, LVSIL_STATE, 0);
  Detach();
  if (m_images != nullptr) ImageList_Destroy(m_images);
}

bool CMyListCtrl::Init(int rowCount, bool checkStyle, HWND descriptionTarget, bool rightAlign, HMODULE resources) {
  if (Window() == nullptr) return false;
  m_checkStyle = checkStyle;
  m_descriptionTarget = descriptionTarget;
  // A negative or zero rowCount gives an empty list; any earlier rows and their texts are dropped.
  m_rows.assign(static_cast<size_t>(rowCount > 0 ? rowCount : 0), Row());
  if (m_images == nullptr) {
    m_images = ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 4, 1);
    // Radio style always uses RADIO_BMP; check style picks the right-to-left strip when rightAlign
    // is set.
    const char* name = !checkStyle ? "RADIO_BMP" : rightAlign ? "CHECK_BMP_R" : "CHECK_BMP";
    HBITMAP marks = LoadBitmapByName(name, resources);
    if (m_images != nullptr && marks != nullptr) {
      // The bitmap strip is cut into 16-pixel-wide images in order; these become state images 1,
      // 2, 3 and so on.
      ImageList_AddMasked(m_images, marks, kMaskColour);
      SendMessageA(Window(), LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(m_images));
    }
    if (marks != nullptr) DeleteObject(marks);
  }
  return true;
}

void CMyListCtrl::Refill() {
  SendMessageA(Window(), LVM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < RowCount(); ++i) {
    Row& row = m_rows[static_cast<size_t>(i)];
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_STATE | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<char*>(row.texts[0].c_str());
    // State image index is the check value plus one, because index 0 means no state image:
    // unchecked 0 shows image 1, checked image 2 and fixed image 3.
    item.state = INDEXTOSTATEIMAGEMASK(row.check + 1);
    item.stateMask = LVIS_STATEIMAGEMASK;
    // lParam holds the row's position in m_rows at this refill; a sort reorders m_rows and calls
    // Refill again, so the two stay in step.
    item.lParam = i;
    // Sub-item texts go to the index the list returned, not to i, in case the control placed the
    // item elsewhere.
    const int index = static_cast<int>(SendMessageA(Window(), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    // Columns 1 and 2 come from texts[1] and texts[2]; texts[0] was set with the item itself.
    for (int column = 1; column < 3; ++column) {
      LVITEMA sub = {};
      sub.iSubItem = column;
      sub.pszText = const_cast<char*>(row.texts[column].c_str());
      SendMessageA(Window(), LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
    }
  }
}

void CMyListCtrl::ShowMark(int row) {
  LVITEMA item = {};
  item.stateMask = LVIS_STATEIMAGEMASK;
  // The row must be in range; ShowMark does no check of its own and is called only with rows that
  // Toggle or its loop has checked.
  item.state = INDEXTOSTATEIMAGEMASK(m_rows[static_cast<size_t>(row)].check + 1);
  SendMessageA(Window(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void CMyListCtrl::Toggle(int row) {
  if (row < 0 || row >= RowCount()) return;
  Row& target = m_rows[static_cast<size_t>(row)];
  bool select = false;
  // A fixed row matches neither branch, so its value stays; it is still repainted at the end.
  if (target.check == kUnchecked) {
    if (!m_checkStyle) {
      // A fixed row keeps its mark even here: it was set by the setup.
      for (int i = 0; i < RowCount(); ++i) {
        Row& other = m_rows[static_cast<size_t>(i)];
        if (i != row && other.check == kChecked) {
          other.check = kUnchecked;
          ShowMark(i);
        }
      }
    }
    target.check = kChecked;
    select = true;
  } else if (target.check == kChecked) {
    // In check style a second click clears the mark and leaves the selection alone; in radio style
    // the checked row stays checked and is only selected again.
    if (m_checkStyle) target.check = kUnchecked;
    else select = true;
  }
  // Selecting also sets the focus, so a later Space key acts on this row.
  if (select) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(Window(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
  ShowMark(row);
}

void CMyListCtrl::SortByColumn(int column) {
  if (column < 0 || column > 2) return;
  // The direction is flipped before the size test, so clicking a list of 0 or 1 rows still
  // alternates the next sort.
  const bool ascending = m_ascending[column] = !m_ascending[column];
  if (RowCount() < 2) return;
  // Insertion into a table of row indices: before the first entry that
  // compares greater (ascending) or smaller (descending), after the equal
  // ones, so rows that compare equal keep their order.
  std::vector<int> order;
  // Worked example, ascending, texts "b", "a", "b": order becomes [0], then [1,0] because "b" >
  // "a" stops at the front, then [1,0,2] because the second "b" passes the equal "b". The two
  // equal rows stay in their old order.
  for (int i = 0; i < RowCount(); ++i) {
    const char* text = m_rows[static_cast<size_t>(i)].texts[column].c_str();
    auto at = order.begin();
    for (; at != order.end(); ++at) {
      const int compared = std::strcmp(m_rows[static_cast<size_t>(*at)].texts[column].c_str(), text);
      if (ascending ? compared > 0 : compared < 0) break;
    }
    order.insert(at, i);
  }
  std::vector<Row> sorted;
  sorted.reserve(m_rows.size());
  for (int index : order) sorted.push_back(m_rows[static_cast<size_t>(index)]);
  // Whole rows move, including description and item, so each row's data stays with its texts.
  m_rows.swap(sorted);
  Refill();
}

int CMyListCtrl::RowAt(POINT point) const {
  const int top = static_cast<int>(SendMessageA(Window(), LVM_GETTOPINDEX, 0, 0));
  const int perPage = static_cast<int>(SendMessageA(Window(), LVM_GETCOUNTPERPAGE, 0, 0));
  // Covers the last, partly shown row as well; for example top 5, 10 per page and 12 rows gives
  // rows 5 to 11.
  int last = top + perPage;
  if (last > RowCount() - 1) last = RowCount() - 1;
  for (int row = top; row <= last; ++row) {
    RECT rect = {};
    // LVM_GETITEMRECT reads the rectangle kind from left; LVIR_BOUNDS is the whole row, so a click
    // anywhere on it counts.
    rect.left = LVIR_BOUNDS;
    if (SendMessageA(Window(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)) &&
        PtInRect(&rect, point))
      return row;
  }
  return -1;
}

void CMyListCtrl::Click(POINT point) {
  // Sending the description below may run other code before this returns. The flag stops a nested
  // click from toggling again during that time.
  if (m_busy) return;  // a click while another is being handled is dropped
  m_busy = true;
  const int row = RowAt(point);
  if (row >= 0) {
    Toggle(row);
    const std::string& description = m_rows[static_cast<size_t>(row)].description;
    // An empty description sends nothing, so the target keeps the text it had.
    if (m_descriptionTarget != nullptr && !description.empty())
      SendMessageA(m_descriptionTarget, WM_USER_SET_DESC, 0, reinterpret_cast<LPARAM>(description.c_str()));
    RECT rect = {};
    rect.left = LVIR_BOUNDS;
    SendMessageA(Window(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    // The row is repainted in full so that its new state image shows at once.
    InvalidateRect(Window(), &rect, TRUE);
  }
  m_busy = false;
}

bool CMyListCtrl::OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND window = Window();
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Handled here whole: the list's own handling would start a drag.
      SetFocus(window);
      // Coordinates pass through short so that negative client positions keep their sign.
      Click({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      result = 0;
      return true;
    case WM_KEYDOWN: {
      if (wParam != VK_SPACE) return false;
      // The keyboard's click: the row with the focus.
      const int row = static_cast<int>(SendMessageA(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
      RECT rect = {};
      rect.left = LVIR_BOUNDS;
      if (row >= 0 && SendMessageA(window, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)))
        Click({rect.left + 1, rect.top + 1});
      result = 0;
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHEADERA*>(lParam);
      // Both the ANSI and Unicode forms of the header notice are accepted, since the header may
      // send either.
      if (header != nullptr && (header->hdr.code == HDN_ITEMCLICKA || header->hdr.code == HDN_ITEMCLICKW))
        SortByColumn(header->iItem);
      // Returning false lets the list and its page see the notice after the sort.
      return false;  // the list tells its page as well
    }
    default:
      return false;
  }
}
