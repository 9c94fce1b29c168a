/*
 * Keeps a report list view whose every row carries live child controls: a name edit, a port
 * drop-down, a default radio button, a share check box and a share-name edit. Attach subclasses
 * the list and ListProc routes the children's WM_COMMAND to OnCommand, then moves the controls
 * again after scrolling or sizing. AddRow makes the controls at zero size, and Reposition lays
 * them over the sub-item rectangles, also during each row's custom draw. m_fixing is raised around
 * every text change made by this code so that CheckRefused treats only user typing.
 */
#include "printer/MySetPrinterCtl.h"

#include "app/Log.h"
#include "wizard/Bitmaps.h"

#include <algorithm>

namespace {

constexpr char kSelfProperty[] = "CMySetPrinterCtl";
// Passed to ImageList_AddMasked: pixels of this colour in the bitmap become transparent.
constexpr COLORREF kMaskColour = RGB(255, 0, 255);  // the ground of the printer image

// Asks for the length first and reads into a buffer one larger for the terminator, then trims to
// what was copied; a null window or a failed read gives an empty string.
std::string WindowText(HWND window) {
  if (window == nullptr) return std::string();
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(window, &text[0], length + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

// Moves window to rect unless it is there already (a move while the list
// paints would make it paint again).
void MoveTo(HWND window, const RECT& rect, bool show) {
  // GetWindowRect gives screen coordinates; mapping both corners into the parent's client space
  // makes the rectangle comparable with the sub-item rectangles of the list.
  RECT now;
  GetWindowRect(window, &now);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&now), 2);
  if (!EqualRect(&now, &rect))
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // SW_SHOWNA shows the control without activating it, and nothing is sent when the visibility
  // already matches.
  const bool visible = IsWindowVisible(window) != FALSE;
  if (visible != show) ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
}

}  // namespace

// The cell controls go first, then the list gets its window procedure back and loses the image
// list, and only then is the image list destroyed.
CMySetPrinterCtl::~CMySetPrinterCtl() {
  Clear();
  Detach();
  if (m_images != nullptr) ImageList_Destroy(m_images);
}

bool CMySetPrinterCtl::Attach(HWND list) {
  if (list == nullptr) return false;
  // Attaching a second list first gives the previous one its own procedure back.
  Detach();
  m_list = list;
  // The property is set before the procedure is swapped, so ListProc finds this object from the
  // first message it receives.
  SetPropA(list, kSelfProperty, this);
  m_listProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CMySetPrinterCtl::ListProc)));
  // The list paints around its cell controls, never over them.
  SetWindowLongPtrA(list, GWL_STYLE, GetWindowLongPtrA(list, GWL_STYLE) | WS_CLIPCHILDREN);
  return true;
}

// A list already destroyed is only forgotten; its property and procedure are not touched.
void CMySetPrinterCtl::Detach() {
  if (m_list == nullptr) return;
  if (IsWindow(m_list)) {
    // The list stops referring to the image list before the destructor frees it.
    if (m_images != nullptr) SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    if (m_listProc != nullptr) SetWindowLongPtrA(m_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_listProc));
    RemovePropA(m_list, kSelfProperty);
  }
  m_list = nullptr;
  m_listProc = nullptr;
}

// A second call returns true at once, and the bitmap is loaded only once.
bool CMySetPrinterCtl::LoadImage(HMODULE resources) {
  if (m_images != nullptr) return true;
  HBITMAP printer = LoadBitmapByName("IDB_PRINTER", resources);
  if (printer == nullptr) {
    m_log.Write("Load check box bitmap error (BITMAP_PRINTER)\n");
    return false;
  }
  m_images = ImageList_Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 1, 1);
  // The image list holds its own copy of the bitmap, so the bitmap is deleted whether or not the
  // list was made.
  if (m_images != nullptr) ImageList_AddMasked(m_images, printer, kMaskColour);
  DeleteObject(printer);
  if (m_images == nullptr) return false;
  // Before Attach there is no list to give the images to; AddRow only checks m_images when it
  // picks each row's image.
  if (m_list != nullptr) SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_images));
  return true;
}

void CMySetPrinterCtl::Clear() {
  // The flag makes CheckRefused ignore any edit notification sent while the controls are
  // destroyed.
  m_fixing = true;
  for (const CELLS& cells : m_rows) {
    for (HWND control : {cells.name, cells.port, cells.radio, cells.check, cells.share}) {
      if (control != nullptr && IsWindow(control)) DestroyWindow(control);
    }
  }
  m_fixing = false;
  m_rows.clear();
  if (m_list != nullptr) SendMessageA(m_list, LVM_DELETEALLITEMS, 0, 0);
}

void CMySetPrinterCtl::SetColumnTitles(const std::vector<std::string>& titles) {
  if (m_list == nullptr) return;
  // LVM_DELETECOLUMN on column 0 returns FALSE once no columns are left, which ends the loop.
  while (SendMessageA(m_list, LVM_DELETECOLUMN, 0, 0)) {
  }
  RECT client;
  GetClientRect(m_list, &client);
  const int width = client.right - client.left;
  // The default column takes an eighth of the client width and the other three share the rest;
  // with 400 pixels that is 50 for the default column and (400 - 50) / 3 = 116 for each other one.
  const int defaultWidth = width / 8;
  const int otherWidth = (width - defaultWidth) / 3;
  for (int column = 0; column < kColumns; ++column) {
    // Titles beyond the given list are empty; extra titles are ignored.
    std::string title = column < static_cast<int>(titles.size()) ? titles[static_cast<size_t>(column)] : "";
    LVCOLUMNA entry = {};
    entry.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    entry.fmt = LVCFMT_CENTER;
    entry.cx = column == kDefaultColumn ? defaultWidth : otherWidth;
    // LVCOLUMNA wants a writable pointer, hence the local copy of the title.
    entry.pszText = &title[0];
    entry.iSubItem = column;
    SendMessageA(m_list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&entry));
  }
}

HWND CMySetPrinterCtl::MakeControl(const char* className, const char* text, DWORD style, int id) {
  // The control is made with zero size and hidden (no WS_VISIBLE); Reposition gives it its place
  // and shows it.
  HWND control =
      CreateWindowExA(m_rightAlign ? WS_EX_RIGHT : 0, className, text, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                      m_list, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  // The list's font is used so that the controls match its text.
  if (control != nullptr) SendMessageA(control, WM_SETFONT, SendMessageA(m_list, WM_GETFONT, 0, 0), FALSE);
  return control;
}

bool CMySetPrinterCtl::AddRow(const PRINTER_RECORD& record) {
  if (m_list == nullptr) return false;
  // A new row always goes at the end, so its index equals the number of rows before it.
  const int row = RowCount();
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = row;
  item.pszText = const_cast<char*>("");
  // Without a loaded image list the row shows no image.
  item.iImage = m_images != nullptr ? 0 : I_IMAGENONE;
  if (SendMessageA(m_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)) < 0) return false;

  CELLS cells;
  m_fixing = true;  // the texts given here are no typing
  cells.name = MakeControl("EDIT", record.printerName.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, kNameEditBase + row);
  cells.port = MakeControl("COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kPortListId);
  // BS_RADIOBUTTON does not check itself; OnCommand turns a click into CheckDefault. The first
  // radio starts the tab group.
  cells.radio =
      MakeControl("BUTTON", "", BS_RADIOBUTTON | (row == 0 ? WS_GROUP | WS_TABSTOP : 0), kDefaultRadioBase + row);
  cells.check = MakeControl("BUTTON", "", WS_TABSTOP | BS_AUTOCHECKBOX, kShareCheckBase + row);
  cells.share =
      MakeControl("EDIT", record.shareName.c_str(), WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE, kShareEditBase + row);
  m_fixing = false;
  // If any control could not be made, the row is undone completely: the controls that were made
  // and the list item are removed, and m_rows is not touched.
  if (cells.name == nullptr || cells.port == nullptr || cells.radio == nullptr || cells.check == nullptr ||
      cells.share == nullptr) {
    for (HWND control : {cells.name, cells.port, cells.radio, cells.check, cells.share}) {
      if (control != nullptr) DestroyWindow(control);
    }
    SendMessageA(m_list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    return false;
  }
  cells.hasShareName = !record.shareName.empty();
  // On win9x the printer name is limited to 31 characters instead of 220.
  SendMessageA(cells.name, EM_LIMITTEXT, m_win9x ? kMaxNameLength9x : kMaxNameLength, 0);
  SendMessageA(cells.share, EM_LIMITTEXT, kMaxShareLength, 0);
  for (const std::string& port : m_ports)
    SendMessageA(cells.port, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(port.c_str()));
  LRESULT chosen = SendMessageA(cells.port, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(record.port.c_str()));
  // A port missing from m_ports, or none given, selects the first entry; with an empty m_ports
  // nothing ends up selected.
  if (record.port.empty() || chosen == CB_ERR) chosen = 0;
  SendMessageA(cells.port, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  // Sharing can be chosen only outside win9x and only for a record that brought a share name; the
  // share edit stays locked until the check box is clicked.
  EnableWindow(cells.check, !m_win9x && cells.hasShareName);
  EnableWindow(cells.share, FALSE);
  // The row is stored before CheckDefault, which walks m_rows and needs this row's radio.
  m_rows.push_back(cells);

  // The first row starts checked; each later one that is to be the default
  // takes the check, so the last of them keeps it.
  if (row == 0 || record.makeDefault) CheckDefault(row);
  // Laying out all rows again puts the new controls in place right away.
  Reposition();
  return true;
}

const CMySetPrinterCtl::CELLS& CMySetPrinterCtl::Cell(int row) const {
  // An out-of-range row yields this empty entry, so the accessors give empty text, false or a null
  // window instead of reading past m_rows.
  static const CELLS kNone;
  return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)] : kNone;
}

std::string CMySetPrinterCtl::PrinterName(int row) const { return WindowText(Cell(row).name); }

std::string CMySetPrinterCtl::Port(int row) const {
  HWND list = Cell(row).port;
  if (list == nullptr) return std::string();
  const LRESULT chosen = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (chosen == CB_ERR) return std::string();
  const LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0);
  if (length == CB_ERR) return std::string();
  // CB_GETLBTEXTLEN excludes the terminator; the buffer is one larger and is trimmed back to the
  // length afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(length));
  return text;
}

bool CMySetPrinterCtl::IsDefault(int row) const {
  return Cell(row).radio != nullptr && SendMessageA(Cell(row).radio, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool CMySetPrinterCtl::IsShared(int row) const {
  return Cell(row).check != nullptr && SendMessageA(Cell(row).check, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string CMySetPrinterCtl::ShareName(int row) const { return WindowText(Cell(row).share); }

void CMySetPrinterCtl::SetShareName(int row, const std::string& name) {
  if (Cell(row).share == nullptr) return;
  // The flag stops this text change from passing through CheckRefused.
  m_fixing = true;
  SetWindowTextA(Cell(row).share, name.c_str());
  m_fixing = false;
}

bool CMySetPrinterCtl::HasShareName(int row) const { return Cell(row).hasShareName; }

// Every radio is set, this row's checked and all others cleared; a row out of range leaves every
// radio cleared.
void CMySetPrinterCtl::CheckDefault(int row) {
  for (int other = 0; other < RowCount(); ++other)
    SendMessageA(m_rows[static_cast<size_t>(other)].radio, BM_SETCHECK, other == row ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CMySetPrinterCtl::EnableShareEdit(int row, bool enabled) {
  HWND edit = Cell(row).share;
  if (edit == nullptr) return;
  EnableWindow(edit, enabled ? TRUE : FALSE);
  // The border shows that the name can be typed.
  LONG_PTR style = GetWindowLongPtrA(edit, GWL_STYLE);
  // Only the border bit changes; the other style bits are kept.
  style = enabled ? (style | WS_BORDER) : (style & ~static_cast<LONG_PTR>(WS_BORDER));
  SetWindowLongPtrA(edit, GWL_STYLE, style);
  // SWP_FRAMECHANGED makes the edit recompute and redraw its frame; without it the new border
  // would not show.
  SetWindowPos(edit, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CMySetPrinterCtl::SetServerMode(bool on) {
  for (int row = 0; row < RowCount(); ++row) {
    const CELLS& cells = m_rows[static_cast<size_t>(row)];
    // In server mode every check box is checked and disabled, and every share edit is enabled with
    // a border.
    SendMessageA(cells.check, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    // Back from the server choice, a row may share only when it has a
    // share name of its own, as when it was filled.
    EnableWindow(cells.check, !on && !m_win9x && cells.hasShareName);
    EnableShareEdit(row, on);
  }
  if (on && RowCount() > 0) {
    // The first share edit gets the focus with its whole text selected, ready to be typed over.
    SetFocus(m_rows[0].share);
    SendMessageA(m_rows[0].share, EM_SETSEL, 0, -1);
  }
}

void CMySetPrinterCtl::CheckRefused(HWND edit, bool shareName) {
  // Also keeps the SetWindowTextA below from running this check again through the EN_CHANGE it
  // causes.
  if (m_fixing) return;
  std::string text = WindowText(edit);
  // Only when RemoveRefusedChars reports a change is the handler called and the text written back.
  if (!RemoveRefusedChars(text, shareName ? kRefusedInShareName : kRefusedInPrinterName)) return;
  if (m_onRefused) m_onRefused(shareName);
  m_fixing = true;
  SetWindowTextA(edit, text.c_str());
  m_fixing = false;
  SetFocus(edit);
  // After the text is written back the caret is placed at its end.
  SendMessageA(edit, EM_SETSEL, text.size(), text.size());
}

void CMySetPrinterCtl::OnCommand(WORD id, WORD code, HWND control) {
  const int rows = RowCount();
  // Each row's control ids are its base plus the row, so with 5 rows id 0x2003 is row 3's radio;
  // the port lists share one id outside every range and are ignored.
  if (code == BN_CLICKED && id >= kDefaultRadioBase && id < kDefaultRadioBase + rows) {
    CheckDefault(id - kDefaultRadioBase);
  } else if (code == BN_CLICKED && id >= kShareCheckBase && id < kShareCheckBase + rows) {
    const int row = id - kShareCheckBase;
    // Being BS_AUTOCHECKBOX, the box has already changed its state when BN_CLICKED arrives, so
    // IsShared reads the new state.
    const bool shared = IsShared(row);
    EnableShareEdit(row, shared);
    if (shared) SetFocus(Cell(row).share);
  } else if (code == EN_CHANGE && id >= kNameEditBase && id < kNameEditBase + rows) {
    CheckRefused(control, false);
  } else if (code == EN_CHANGE && id >= kShareEditBase && id < kShareEditBase + rows) {
    CheckRefused(control, true);
  }
}

void CMySetPrinterCtl::Reposition() {
  if (m_list == nullptr) return;
  int headerBottom = 0;
  // Rows whose top lies above the header's height are scrolled under the header; their controls
  // are hidden.
  HWND header = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETHEADER, 0, 0));
  if (header != nullptr && IsWindowVisible(header)) {
    RECT rect;
    GetWindowRect(header, &rect);
    headerBottom = rect.bottom - rect.top;
  }
  for (int row = 0; row < RowCount(); ++row) {
    const CELLS& cells = m_rows[static_cast<size_t>(row)];
    RECT cell[kColumns];
    bool known = true;
    for (int column = 0; column < kColumns; ++column) {
      cell[column] = {};
      // For LVM_GETSUBITEMRECT the rectangle goes in carrying the sub-item index in top and the
      // kind of area in left; column 0 asks for the label, which leaves out the row image.
      cell[column].top = column;
      cell[column].left = column == kNameColumn ? LVIR_LABEL : LVIR_BOUNDS;
      if (!SendMessageA(m_list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell[column])))
        known = false;
    }
    // A row whose rectangles cannot all be read keeps its controls where they are.
    if (!known) continue;
    const int height = cell[0].bottom - cell[0].top;
    const bool inView = cell[0].top >= headerBottom;
    // A cell narrower than the row is high hides its control, as does a row outside the visible
    // area.
    auto fits = [height, inView](const RECT& rect) { return inView && rect.right - rect.left >= height; };

    MoveTo(cells.name, cell[kNameColumn], fits(cell[kNameColumn]));
    const int items = std::min<int>(static_cast<int>(m_ports.size()), kMaxDroppedRows);
    const int itemHeight = static_cast<int>(SendMessageA(cells.port, CB_GETITEMHEIGHT, 0, 0));
    RECT port = cell[kPortColumn];
    // A combo box's height includes its drop-down; with a row 20 high, 3 ports and items 16 high
    // the bottom is 20 + 2 + 3 * 16 = 70 below the top, at most 7 items showing.
    port.bottom = port.top + height + 2 + std::max(items, 1) * std::max(itemHeight, 1);
    MoveTo(cells.port, port, fits(cell[kPortColumn]));
    RECT radio = cell[kDefaultColumn];
    // The radio is a square of the row height centred in its column: a cell from 100 to 160 with
    // height 20 gives middle 130 and the square 120 to 140.
    const int middle = (radio.left + radio.right) / 2;
    radio.left = middle - height / 2;
    radio.right = radio.left + height;
    MoveTo(cells.radio, radio, fits(cell[kDefaultColumn]));
    RECT check = cell[kShareColumn];
    // The check box takes a square at the left of the share column and the share edit gets the
    // rest of the cell.
    check.right = std::min(check.left + height, check.right);
    RECT share = cell[kShareColumn];
    share.left = check.right;
    MoveTo(cells.check, check, fits(cell[kShareColumn]));
    // The share edit is tested on its own narrowed rectangle, so in a narrow column it hides
    // before the check box does.
    MoveTo(cells.share, share, fits(share));
  }
}

bool CMySetPrinterCtl::OnCustomDraw(const NMLVCUSTOMDRAW* draw, LRESULT& result) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // Asking for item and then sub-item notifications is what lets the draw of each row's
      // default column reach this code.
      result = CDRF_NOTIFYITEMDRAW;
      return true;
    case CDDS_ITEMPREPAINT:
      result = CDRF_NOTIFYSUBITEMDRAW;
      return true;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      // Reposition lays out every row on each call; MoveTo leaves controls already in place alone,
      // which keeps this from starting another paint.
      if (draw->iSubItem == kDefaultColumn) Reposition();
      result = CDRF_DODEFAULT;
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK CMySetPrinterCtl::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<CMySetPrinterCtl*>(GetPropA(window, kSelfProperty));
  // Before the property is set, and after Detach removes it, messages get the default handling.
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  // Copied before any handling, because Detach below clears m_listProc.
  const WNDPROC original = self->m_listProc;
  // A WM_COMMAND from a child control (lParam holds its window) is handled here and never reaches
  // the list; menu and accelerator commands carry no window and pass on.
  if (message == WM_COMMAND && lParam != 0) {
    self->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    return 0;
  }
  if (message == WM_NCDESTROY) {
    self->Detach();
    // The cell controls are children of the list and are destroyed with it, so only their handles
    // are dropped.
    self->m_rows.clear();
    return CallWindowProcA(original, window, message, wParam, lParam);
  }
  const LRESULT result = CallWindowProcA(original, window, message, wParam, lParam);
  // Scrolling moves the cells under the controls.
  if (message == WM_VSCROLL || message == WM_HSCROLL || message == WM_MOUSEWHEEL || message == WM_SIZE)
    self->Reposition();
  return result;
}
