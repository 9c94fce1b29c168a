/*
 * Drives a report list-view that logs items as they run. Init attaches the image list and one
 * full-width column, and AddRunningRow appends a row with the running mark and makes it current.
 * Tick paints successive animation frames over that row's icon, and SetResult puts in the final
 * text and mark and ends the animation. The current row and the frame counter are shared state,
 * and Clear resets both along with the rows.
 */
#include "wizard/ResultList.h"

#include <commctrl.h>

CResultList::~CResultList() {
  // The list first drops its image list so it never holds the handle destroyed next; a list window
  // already gone is skipped.
  if (m_list != nullptr && IsWindow(m_list)) SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
  if (m_images != nullptr) ImageList_Destroy(m_images);
}

bool CResultList::Init(HWND list, bool rightAlign) {
  if (list == nullptr) return false;
  m_list = list;
  // Loaded only once, at 16 pixels per image, so a second Init reuses the same images.
  if (m_images == nullptr) {
    // The frames are drawn on the list's white; the highlight colour is the
    // one left out.
    m_images = ImageList_LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(rightAlign ? 145 : 142), 16, 8,
                                    GetSysColor(COLOR_HIGHLIGHT), IMAGE_BITMAP, LR_CREATEDIBSECTION);
  }
  if (m_images != nullptr) SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_images));
  m_current = -1;
  m_frame = 0;
  m_initialised = true;
  RECT client;
  GetClientRect(m_list, &client);
  LVCOLUMNA column = {};
  column.mask = LVCF_FMT | LVCF_WIDTH;
  column.fmt = LVCFMT_LEFT;
  // The single column spans the whole client width: a list 300 pixels wide gets a 300-pixel
  // column.
  column.cx = client.right - client.left;
  SendMessageA(m_list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  return true;
}

void CResultList::Clear() {
  if (m_list != nullptr) SendMessageA(m_list, LVM_DELETEALLITEMS, 0, 0);
  m_current = -1;
  m_frame = 0;
}

int CResultList::AddRunningRow(const std::string& text) {
  if (m_list == nullptr) return -1;
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  // Inserting at the present count appends, so with 3 rows the new one lands at index 3; a failed
  // insert returns -1 and leaves the current row unchanged.
  item.iItem = static_cast<int>(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = const_cast<char*>(text.c_str());
  item.iImage = kRunning;
  const int row = static_cast<int>(SendMessageA(m_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) return -1;
  m_current = row;
  m_frame = 0;
  // Keep the new row in sight.
  RECT rect = {};
  // LVM_GETITEMRECT takes the wanted portion in the left field of the rectangle it fills.
  rect.left = LVIR_BOUNDS;
  RECT client;
  GetClientRect(m_list, &client);
  if (SendMessageA(m_list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)) &&
      (rect.bottom > client.bottom || rect.left < client.left))
    SendMessageA(m_list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  return row;
}

void CResultList::SetResult(const std::string& text, bool succeeded, int row) {
  if (m_list == nullptr) return;
  // With no row given and nothing running, m_current is -1, so no row changes.
  if (row == -1) row = m_current;
  if (row >= 0) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.pszText = const_cast<char*>(text.c_str());
    item.iImage = succeeded ? kSucceeded : kFailed;
    SendMessageA(m_list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // Redrawing the row replaces the frame that Tick painted straight over the icon.
    SendMessageA(m_list, LVM_REDRAWITEMS, static_cast<WPARAM>(row), static_cast<LPARAM>(row));
  }
  // Whatever row was given, nothing runs any more.
  m_current = -1;
}

void CResultList::Tick() {
  if (m_list == nullptr || m_current < 0 || m_images == nullptr) return;
  RECT icon = {};
  icon.left = LVIR_ICON;
  if (!SendMessageA(m_list, LVM_GETITEMRECT, static_cast<WPARAM>(m_current), reinterpret_cast<LPARAM>(&icon))) return;
  HDC dc = GetDC(m_list);
  if (dc == nullptr) return;
  // Frames are painted straight onto the list's device context and are not stored in the item,
  // which keeps its running image. The counter wraps through the five frames, so m_frame 7 draws
  // frame 2.
  ImageList_Draw(m_images, m_frame % kFrames, dc, icon.left, icon.top, ILD_NORMAL);
  ReleaseDC(m_list, dc);
  ++m_frame;
}
