/*
 * Creates and runs the Windows controls for one script page's object records. Create walks the
 * kinds in a fixed order, makes a control per record and stores its handle back in the record;
 * RecordOf later finds a record by that handle. Buttons and links get command ids in the order
 * they are met, and OnCommand maps an id back through m_commandControls to post the record's
 * command. Static texts, buttons, bitmaps and bitmap links are owner-drawn, and the page's
 * WM_DRAWITEM goes to DrawItem. CHoverControl objects in m_hover supply hover and press state.
 * Fonts, bitmaps, the tooltip and helpers are owned here until Destroy, which the destructor
 * calls.
 */
#include "wizard/PageObjects.h"

#include "app/FaultGuard.h"
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/Subclass.h"
#include "app/SystemError.h"
#include "profile/Mbcs.h"
#include "profile/TextUtil.h"
#include "wizard/Bitmaps.h"
#include "wizard/DestinationBox.h"
#include "wizard/HoverControl.h"
#include "wizard/PageHost.h"

#include <commctrl.h>

#include <functional>
#include <vector>

namespace {

// Size of a text (several lines allowed) in a font, for objects without a
// size of their own.
SIZE TextExtent(HWND control, const std::string& text, HFONT font) {
  // 10 by 10 is returned when no device context can be had, matching the size a control is created
  // with.
  SIZE extent = {10, 10};
  HDC dc = GetDC(control);
  if (dc == nullptr) return extent;
  // Without a font the stock GUI font is measured. The old font is put back before the DC is
  // released.
  HGDIOBJ old = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  RECT rect = {0, 0, 0, 0};
  // With DT_CALCRECT nothing is drawn: the empty rectangle grows to the text's size, as wide as
  // its longest line and as tall as all its lines.
  DrawTextA(dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  extent.cx = rect.right - rect.left;
  extent.cy = rect.bottom - rect.top;
  return extent;
}

// Room a button object needs on each side of its text: its raised edge,
// the focus rectangle drawn inside that edge, the pixel the text moves by
// while pressed, and half a character of margin left and right.
SIZE ButtonPadding(HWND control, HFONT font) {
  const int edgeX = GetSystemMetrics(SM_CXEDGE);
  const int edgeY = GetSystemMetrics(SM_CYEDGE);
  // Two edges and one pixel per side; for example SM_CXEDGE 2 gives 5.
  SIZE padding = {2 * edgeX + 1, 2 * edgeY + 1};
  HDC dc = GetDC(control);
  if (dc == nullptr) return padding;
  HGDIOBJ old = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA metrics = {};
  // Half the average character width, rounded up, is added to the sides only: average 7 gives 4,
  // so cx 5 becomes 9 and a button grows 18 pixels wider than its text.
  if (GetTextMetricsA(dc, &metrics)) padding.cx += (metrics.tmAveCharWidth + 1) / 2;
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return padding;
}

}  // namespace

// A control that hears when its page is shown.
class CShownNotice : public CSubclass {
 public:
  // The callback runs on each WM_USER_DLG_SHOWN the control receives; other messages go on to the
  // control unchanged.
  CShownNotice(HWND control, std::function<void()> shown) : m_shown(std::move(shown)) { Attach(control); }

 protected:
  bool OnSubclassMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
    if (message != WM_USER_DLG_SHOWN) return false;
    m_shown();
    result = 0;
    return true;
  }

 private:
  std::function<void()> m_shown;
};

CPageObjects::CPageObjects(const CInstallEnv& env, CPageHost& host, const CDlgInfo& info, PaintBehind paintBehind)
    : m_env(env), m_host(host), m_info(info), m_paintBehind(std::move(paintBehind)) {}

CPageObjects::~CPageObjects() { Destroy(); }

// The kind order decides the creation order, and so the controls' stacking and default tab order.
// Links and buttons share one id range in this order: with two links and one button, the links get
// kFirstObjectId and kFirstObjectId+1, and the button +2.
void CPageObjects::Create(HWND page, HWND parent) {
  m_page = page;
  m_parent = parent;
  for (ObjectKind kind : {OBJECT_BITMAP, OBJECT_AVI, OBJECT_LANG, OBJECT_EDIT, OBJECT_LINK, OBJECT_STATIC,
                          OBJECT_BUTTON, OBJECT_RESULT_LIST}) {
    for (const auto& record : m_info.Objects(kind)) {
      int id = kStaticId;
      if (kind == OBJECT_BUTTON || kind == OBJECT_LINK) {
        id = kFirstObjectId + static_cast<int>(m_commandControls.size());
        m_commandControls.push_back(record.get());
      }
      // The handle is written into the shared record; RecordOf, DrawItem, Toggle and
      // DestroyControls find controls only through this field.
      const_cast<OBJECT_RECORD&>(*record).control = CreateObjectControl(*record, kind, id);
    }
  }
  if (!m_info.DestinationBox().empty()) {
    m_destinationBox = std::make_unique<CDestinationBox>(m_env, m_host, m_info.DestinationBox());
    // A destination box that fails to create is dropped, and the page goes on without it.
    if (!m_destinationBox->Create(page)) m_destinationBox.reset();
  }
}

HWND CPageObjects::CreateObjectControl(const OBJECT_RECORD& record, ObjectKind kind, int id) {
  const char* className = nullptr;
  DWORD style = WS_CHILD;
  const bool linkBitmaps = kind == OBJECT_LINK && record.useBitmaps;
  switch (kind) {
    case OBJECT_STATIC:
      // Drawn here: colour, font and vertical centring of its own.
      className = "STATIC";
      style |= SS_OWNERDRAW | SS_NOPREFIX;
      break;
    case OBJECT_LINK:
      className = "STATIC";
      style |= SS_NOTIFY | SS_NOPREFIX | (linkBitmaps ? SS_OWNERDRAW : 0);
      break;
    case OBJECT_BUTTON:
      className = "BUTTON";
      style |= BS_OWNERDRAW | WS_TABSTOP;
      break;
    case OBJECT_LANG:
      return CreateLanguageBox(record);
    case OBJECT_BITMAP:
      return CreateBitmapControl(record);
    case OBJECT_EDIT:
      return CreateTextViewer(record);
    case OBJECT_AVI:
      return CreateAnimation(record);
    case OBJECT_RESULT_LIST:
      return CreateResultList(record);
    default:
      return nullptr;
  }
  // Created hidden with a 10-pixel size when none is given; the real size and visibility are set
  // below, once the font is known.
  HWND control =
      CreateWindowExA(0, className, record.text.c_str(), style, record.position.x, record.position.y,
                      record.size.cx > 0 ? record.size.cx : 10, record.size.cy > 0 ? record.size.cy : 10, m_page,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(m_page, WM_GETFONT, 0, 0));
  HFONT measureFont = nullptr;  // what an object without a size is measured in
  // Buttons always use ButtonFont. Other kinds use their own font when given. A static text
  // without one is measured bold but keeps the page font on the control, and a link without one
  // keeps the page font.
  if (kind == OBJECT_BUTTON) {
    font = ButtonFont(record);
  } else if (record.fontGiven) {
    font = MakeFont(record.font);
  } else if (kind == OBJECT_STATIC) {
    // A text without a font of its own is measured in the page's font made
    // bold, which leaves it room in the GUI font it is drawn with.
    LOGFONTA bold = {};
    GetObjectA(font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT), sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    measureFont = MakeFont(bold);
  }
  // FALSE: the control is still hidden, so there is nothing to redraw.
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  if (linkBitmaps) {
    // Without names of its own a link shows the program's three buttons.
    const bool own = !record.offBitmap.empty() || !record.onBitmap.empty();
    LinkBitmaps bitmaps;
    bitmaps.control = control;
    bitmaps.off = LoadBitmapByName(own ? record.offBitmap.c_str() : "IDB_OFF_BUTTON", m_host.ResourceModule());
    bitmaps.on = LoadBitmapByName(own ? record.onBitmap.c_str() : "IDB_ON_BUTTON", m_host.ResourceModule());
    bitmaps.clicked =
        LoadBitmapByName(own ? record.clickedBitmap.c_str() : "IDB_CLICKED_BUTTON", m_host.ResourceModule());
    m_linkBitmaps.push_back(bitmaps);
    // A link without a given size takes the size of its off bitmap, or of the on bitmap when off
    // failed to load.
    HBITMAP sizing = bitmaps.off != nullptr ? bitmaps.off : bitmaps.on;
    if ((record.size.cx <= 0 || record.size.cy <= 0) && sizing != nullptr) {
      BITMAP info;
      GetObjectA(sizing, sizeof info, &info);
      SetWindowPos(control, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else if (record.size.cx <= 0 || record.size.cy <= 0) {
    // Measured in the bold font for plain texts, else in the control's font; a button then adds
    // its padding on both sides.
    SIZE extent = TextExtent(control, record.text, measureFont != nullptr ? measureFont : font);
    if (kind == OBJECT_BUTTON) {
      const SIZE padding = ButtonPadding(control, font);
      extent.cx += 2 * padding.cx;
      extent.cy += 2 * padding.cy;
    }
    SetWindowPos(control, nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Visibility is set only after the size is final, so the control is first shown at its real
  // size.
  EnableWindow(control, record.enabled);
  ShowWindow(control, record.shown ? SW_SHOW : SW_HIDE);
  if (kind == OBJECT_BUTTON || kind == OBJECT_LINK) {
    const OBJECT_RECORD* object = &record;
    const bool link = kind == OBJECT_LINK;
    // A link for another system is only a grey text: no hand, no
    // description; a click still runs its command.
    CHoverControl::Behaviour behaviour;
    behaviour.handCursor = link;
    // Hover tracking is left off only for a link the current system does not support; buttons
    // always track it.
    behaviour.trackHover = !(link && IsUnsupported(record));
    CHoverControl::Clicked clicked;
    if (link) {
      // A link runs its command when the button is released over it.
      clicked = [this, object] {
        if (!object->command.type.empty()) m_host.PostPageCommand(object->command);
      };
    }
    // The tracker keeps a pointer to the record, which therefore must stay where it is while the
    // tracker lives; Destroy clears m_hover.
    m_hover.push_back(std::make_unique<CHoverControl>(
        control, behaviour,
        [this, object, link](bool on) {
          // A link tells the page's description line what it would do.
          if (link)
            SendMessageA(m_page, WM_USER_SET_DESC, 0, reinterpret_cast<LPARAM>(on ? object->description.c_str() : ""));
        },
        std::move(clicked)));
  }
  // Each tooltip is added to the one tooltip window of the page.
  if (!record.tooltip.empty()) AddTooltip(control, record.tooltip);
  return control;
}

HFONT CPageObjects::MakeFont(const LOGFONTA& description) {
  HFONT font = CreateFontIndirectA(&description);
  // The font is kept in m_fonts and deleted in Destroy. A null font is returned as it is, and
  // WM_SETFONT then falls back to the system font.
  if (font != nullptr) m_fonts.push_back(font);
  return font;
}

HFONT CPageObjects::ButtonFont(const OBJECT_RECORD& record) {
  // Each call makes a new font and keeps it in m_fonts until Destroy, so ApplyButton adds one on
  // every call.
  if (record.fontGiven) return MakeFont(record.font);
  // Buttons: the system's GUI font at normal weight.
  LOGFONTA normal = {};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof normal, &normal);
  normal.lfWeight = FW_NORMAL;
  return MakeFont(normal);
}

void CPageObjects::ApplyButton(HWND control, const OBJECT_RECORD& record) {
  // Updates a button made outside this class: its text, font, tooltip and enabled state, then a
  // full repaint.
  SetWindowTextA(control, record.text.c_str());
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(ButtonFont(record)), FALSE);
  if (!record.tooltip.empty()) AddTooltip(control, record.tooltip);
  EnableWindow(control, record.enabled);
  InvalidateRect(control, nullptr, TRUE);
}

void CPageObjects::TrackButton(HWND control) {
  // Default behaviour with no callbacks: the tracker only gives IsHovering and IsPressed for
  // DrawButton.
  m_hover.push_back(std::make_unique<CHoverControl>(control, CHoverControl::Behaviour{}, nullptr));
}

HWND CPageObjects::CreateAnimation(const OBJECT_RECORD& record) {
  if (record.aviFile.empty()) return nullptr;  // an animation needs its clip
  // The clip's name has defined strings expanded and is resolved like other medium paths; a record
  // without AVI_FILE gets no control at all.
  const std::string path = m_env.ResolvePath(m_env.ExpandDefinedStrings(record.aviFile).c_str(), false);
  HWND control = CreateWindowExA(
      0, ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT, record.position.x, record.position.y,
      record.size.cx > 0 ? record.size.cx : 100, record.size.cy > 0 ? record.size.cy : 100, m_page,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStaticId)), GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  // Opening asks the page for the colour behind the clip, and the page asks
  // whose control it is: the record must hold the control by then.
  const_cast<OBJECT_RECORD&>(record).control = control;
  // From the first frame to the last, again and again.
  if (SendMessageA(control, ACM_OPENA, 0, reinterpret_cast<LPARAM>(path.c_str())) == 0)
    m_env.Log().Write("Open AVI file fail [%s]", path.c_str());
  else SendMessageA(control, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
  // The control is created visible so that it can open and play; a hidden record is hidden only
  // afterwards.
  if (!record.shown) ShowWindow(control, SW_HIDE);
  return control;
}

HWND CPageObjects::CreateResultList(const OBJECT_RECORD& record) {
  HWND control = CreateWindowExA(
      WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_HSCROLL | WS_VSCROLL | LBS_NOSEL, record.position.x,
      record.position.y, record.size.cx > 0 ? record.size.cx : 10, record.size.cy > 0 ? record.size.cy : 10, m_page,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStaticId)), GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  LOGFONTA normal = {};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof normal, &normal);
  normal.lfWeight = FW_NORMAL;
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(MakeFont(normal)), FALSE);
  // It fills itself each time the page is shown.
  m_resultLists.push_back(std::make_unique<CShownNotice>(control, [this, control] { FillResultList(control); }));
  // Without WS_VISIBLE, a record with SHOW 0 simply never gets shown.
  if (record.shown) ShowWindow(control, SW_SHOW);
  return control;
}

void CPageObjects::FillResultList(HWND list) {
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  HDC dc = GetDC(list);
  // The list's own font is selected, so the measured widths match what the list draws.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  int widest = 0;
  // Names come from the host on every fill, so the list follows the current choice each time the
  // page is shown.
  for (const std::string& name : m_host.CheckedItemNames()) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SIZE extent;
    GetTextExtentPoint32A(dc, name.c_str(), static_cast<int>(name.size()), &extent);
    if (extent.cx > widest) widest = extent.cx;
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  // The widest name plus 10 becomes the horizontal extent; for example 180 gives 190, and the
  // scroll bar appears when the list is narrower than that.
  SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 10), 0);
}

void CPageObjects::AddTooltip(HWND control, const std::string& text) {
  // One tooltip window serves every control of the page and is made on first need.
  if (m_tooltip == nullptr) {
    m_tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                                0, 0, m_page, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (m_tooltip == nullptr) return;
    RECT parent;
    GetClientRect(m_parent != nullptr ? m_parent : m_page, &parent);
    // Tips wrap at seven tenths of the parent's client width; for example 500 pixels gives 350.
    SendMessageA(m_tooltip, TTM_SETMAXTIPWIDTH, 0, (parent.right - parent.left) * 7 / 10);
  }
  TOOLINFOA tool = {};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId the control's handle; TTF_SUBCLASS lets the tooltip see the control's
  // mouse messages without the page relaying them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = m_page;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(text.c_str());
  SendMessageA(m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

bool OsListed(const std::string& list, const std::string& osDefine) {
  // An empty list or an unknown system never counts as unsupported.
  if (list.empty() || osDefine.empty()) return false;
  std::string names = list;
  // Quotes, spaces and tabs are removed from the ends of the whole list; the names inside are
  // split on spaces, commas and tabs.
  TrimChars(names, " \"\t");
  return TokenListContains(names.c_str(), osDefine.c_str(), " ,\t");
}

bool CPageObjects::IsUnsupported(const OBJECT_RECORD& record) const {
  return OsListed(record.unsupportedOs, m_env.OsDefine());
}

const OBJECT_RECORD* CPageObjects::RecordOf(HWND control, ObjectKind kind) const {
  for (const auto& record : m_info.Objects(kind)) {
    // Linear search in one kind's list; null when the handle belongs to another kind or to no
    // record.
    if (record->control == control) return record.get();
  }
  return nullptr;
}

bool CPageObjects::IsPressed(HWND control) const {
  for (const auto& hover : m_hover) {
    // The first tracker for the handle decides; a control without a tracker is never pressed or
    // hovered.
    if (hover->Control() == control) return hover->IsPressed();
  }
  return false;
}

bool CPageObjects::IsHovering(HWND control) const {
  for (const auto& hover : m_hover) {
    if (hover->Control() == control) return hover->IsHovering();
  }
  return false;
}

void CPageObjects::DrawButton(const DRAWITEMSTRUCT& item, const OBJECT_RECORD* record) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool hot = IsHovering(item.hwndItem);
  // Paint order: face colour fill, sunken or raised edge, then a one-pixel highlight frame just
  // inside the edge while hot and enabled.
  const COLORREF face = record != nullptr && record->backColourGiven ? record->backColour : GetSysColor(COLOR_BTNFACE);
  HBRUSH brush = CreateSolidBrush(face);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
  DrawEdge(dc, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  if (hot && !disabled) {
    // The hot state: a frame in the system's highlight colour.
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    RECT inner = rect;
    InflateRect(&inner, -1, -1);
    FrameRect(dc, &inner, frame);
    DeleteObject(frame);
  }
  COLORREF text = GetSysColor(COLOR_BTNTEXT);
  // With own colours, disabled takes priority over hot, and hot over normal; without them only
  // disabled changes the colour, to the system grey.
  if (record != nullptr && record->coloursGiven)
    text = disabled ? record->disabledColour : hot ? record->hoverColour : record->textColour;
  else if (disabled) text = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  char caption[512] = {};
  // Captions longer than 511 characters are cut for drawing.
  GetWindowTextA(item.hwndItem, caption, sizeof caption);
  RECT textRect = rect;
  if (pressed) OffsetRect(&textRect, 1, 1);
  // Several lines stand centred as a block.
  RECT measure = textRect;
  // The block is measured with the same flags as it is drawn, so its height is exact. For example,
  // a 40-pixel button with 16 pixels of text starts the text 12 pixels down.
  DrawTextA(dc, caption, -1, &measure, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
  const int height = measure.bottom - measure.top;
  textRect.top += ((rect.bottom - rect.top) - height) / 2;
  DrawTextA(dc, caption, -1, &textRect, DT_CENTER | DT_WORDBREAK);
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus = rect;
    // The focus rectangle sits 4 pixels inside, within the edge and the hot frame.
    InflateRect(&focus, -4, -4);
    DrawFocusRect(dc, &focus);
  }
}

HWND CPageObjects::CreateLanguageBox(const OBJECT_RECORD& record) {
  const int width = record.size.cx > 0 ? record.size.cx : 10;
  HWND box = CreateWindowExA(
      0, "COMBOBOX", "", WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, record.position.x, record.position.y,
      width, 200, m_page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStaticId)), GetModuleHandleA(nullptr), nullptr);
  if (box == nullptr) return nullptr;
  SendMessageA(box, WM_SETFONT, SendMessageA(m_page, WM_GETFONT, 0, 0), FALSE);
  m_languageBox = box;
  m_languageCodes.clear();

  const CScriptProfile& strings = m_env.StringProfile();
  std::vector<std::string> lines;
  strings.GetAllKeys(record.dataSection.c_str(), lines);
  int selected = -1;
  int fallback = -1;
  int widest = 0;
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
  // Each key of the data section is a language code, and its value is a key in MESSAGES that holds
  // the name shown. Entries are added unsorted, so combo index i always matches
  // m_languageCodes[i].
  for (const std::string& line : lines) {
    std::string code = line.substr(0, line.find('='));
    TrimBlanks(code);
    if (code.empty()) continue;
    std::string nameKey;
    std::string text;
    strings.GetString(record.dataSection.c_str(), code.c_str(), nameKey);
    strings.GetString("MESSAGES", nameKey.c_str(), text);
    SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Only the first 15 characters of a code are kept for the change command.
    m_languageCodes.push_back(code.substr(0, 15));
    const WORD id = static_cast<WORD>(StringToDword(code.c_str()));
    const int index = static_cast<int>(m_languageCodes.size()) - 1;
    // The first entry equal to the environment's language is selected. Otherwise the first whose
    // low 10 bits are 9 is used; for example 0x0409 & 0x3FF and 0x0809 & 0x3FF both give 9.
    if (id == m_env.LanguageId() && selected < 0) selected = index;
    if ((id & 0x3FF) == 9 && fallback < 0) fallback = index;
    SIZE extent;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    if (extent.cx > widest) widest = extent.cx;
  }
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  if (selected < 0) selected = fallback;
  if (selected < 0) m_env.Log().Write("Initialize Language Combo Box Error!! --> Error SetCurSel function");
  else SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  // The drop-down is made wide enough for the longest name plus 24 pixels, whatever the box's own
  // width.
  SendMessageA(box, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + 24), 0);
  const int itemHeight = static_cast<int>(SendMessageA(box, CB_GETITEMHEIGHT, 0, 0));
  const int shown = m_languageCodes.size() < 10 ? static_cast<int>(m_languageCodes.size()) : 10;
  // Room for up to 10 entries plus two item heights and 8 pixels; for example 4 entries of height
  // 16 give 16 * 6 + 8 = 104.
  SetWindowPos(box, nullptr, 0, 0, width, itemHeight * (shown + 2) + 8, SWP_NOMOVE | SWP_NOZORDER);
  // Version 6 of the common controls sizes the list by a count of entries
  // instead of by the box's height.
  constexpr UINT kSetMinVisible = 0x1701;  // CB_SETMINVISIBLE
  // At least 1, so an empty list still sets a valid count.
  SendMessageA(box, kSetMinVisible, static_cast<WPARAM>(shown > 0 ? shown : 1), 0);
  // A language fixed by an earlier installation cannot be changed.
  EnableWindow(box, record.enabled && !m_env.InstalledBefore());
  ShowWindow(box, record.shown ? SW_SHOW : SW_HIDE);
  if (!record.tooltip.empty()) AddTooltip(box, record.tooltip);
  return box;
}

HWND CPageObjects::CreateTextViewer(const OBJECT_RECORD& record) {
  const std::string path = m_env.ResolvePath(m_env.ExpandDefinedStrings(record.textFile).c_str(), false);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // The page goes on without it.
    DebugTrace("%s : %s", path.c_str(), GetSystemErrorText(GetLastError()).c_str());
    return nullptr;
  }
  std::string text;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) text.append(chunk, read);
  CloseHandle(file);
  HWND control =
      CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                      WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
                      record.position.x, record.position.y, record.size.cx, record.size.cy, m_page,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStaticId)), GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  SendMessageA(control, WM_SETFONT, SendMessageA(m_page, WM_GETFONT, 0, 0), FALSE);
  SetWindowTextA(control, text.c_str());
  EnableWindow(control, record.enabled);
  ShowWindow(control, record.shown ? SW_SHOW : SW_HIDE);
  return control;
}

HWND CPageObjects::CreateBitmapControl(const OBJECT_RECORD& record) {
  HBITMAP bitmap = LoadBitmapByName(record.text.c_str(), m_host.ResourceModule());
  if (bitmap == nullptr) {
    DebugTrace("%s bitmap not founc! ", record.text.c_str());
    return nullptr;  // nothing to show
  }
  SIZE size = record.size;
  // Without a full SIZE, the control takes the bitmap's own pixel size.
  if (size.cx <= 0 || size.cy <= 0) {
    BITMAP info;
    GetObjectA(bitmap, sizeof info, &info);
    size = {info.bmWidth, info.bmHeight};
  }
  HWND control = CreateWindowExA(0, "STATIC", "", WS_CHILD | SS_OWNERDRAW, record.position.x, record.position.y,
                                 size.cx, size.cy, m_page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStaticId)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) {
    // When the control fails, the bitmap is freed here; otherwise m_bitmaps owns it until Destroy.
    DeleteObject(bitmap);
    return nullptr;
  }
  m_bitmaps.push_back({control, bitmap});
  ShowWindow(control, record.shown ? SW_SHOW : SW_HIDE);
  return control;
}

void CPageObjects::DrawBitmap(const DRAWITEMSTRUCT& item) {
  const OBJECT_RECORD* record = RecordOf(item.hwndItem, OBJECT_BITMAP);
  HBITMAP bitmap = nullptr;
  for (const auto& entry : m_bitmaps) {
    // The loop does not stop at the first match, so the last entry for a handle is the one drawn.
    if (entry.first == item.hwndItem) bitmap = entry.second;
  }
  if (record == nullptr || bitmap == nullptr) return;
  // Only a transparent bitmap needs the page painted behind it first, because its masked pixels
  // let that background show through.
  if (record->transparentGiven) m_paintBehind(item.hDC, item.hwndItem);
  // A broken bitmap of the medium must not take the setup with it.
  auto draw = [&] {
    DrawMaskedBitmap(item.hDC, item.rcItem, bitmap, record->transparentGiven, record->transparentColour);
  };
  // CallGuarded returns false when the drawing faulted; the fault is only logged and the page goes
  // on.
  if (!CallGuarded(draw)) m_env.Log().Write("GPF Occurred in DrawBitamp function!!");
}

void CPageObjects::DrawLinkBitmap(const DRAWITEMSTRUCT& item, const OBJECT_RECORD& record) {
  const LinkBitmaps* bitmaps = nullptr;
  for (const LinkBitmaps& entry : m_linkBitmaps) {
    if (entry.control == item.hwndItem) bitmaps = &entry;
  }
  if (bitmaps == nullptr) return;
  // Over the link: "on", or "clicked" while the button is down; else "off".
  HBITMAP shown = bitmaps->off;
  // Hover alone shows on; hover plus press shows clicked. Without hover the press state is
  // ignored.
  if (IsHovering(item.hwndItem)) shown = IsPressed(item.hwndItem) ? bitmaps->clicked : bitmaps->on;
  // A missing on or clicked bitmap falls back to off; when off is also missing only the background
  // is painted.
  if (shown == nullptr) shown = bitmaps->off;
  m_paintBehind(item.hDC, item.hwndItem);
  if (shown != nullptr) DrawMaskedBitmap(item.hDC, item.rcItem, shown, true, record.transparentColour);
}

void CPageObjects::DrawStaticText(const DRAWITEMSTRUCT& item, const OBJECT_RECORD& record) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  m_paintBehind(dc, item.hwndItem);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(item.hwndItem, WM_GETFONT, 0, 0));
  // The bold font from sizing is not used here: the text is drawn in its own font when given, else
  // in the stock GUI font.
  HGDIOBJ old = SelectObject(
      dc, record.fontGiven && font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, record.coloursGiven ? record.textColour : RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  // Texts longer than 4095 characters are cut for drawing.
  char text[4096] = {};
  GetWindowTextA(item.hwndItem, text, sizeof text);
  if (record.centredText) {
    // Word-wrapped in the width, then moved down by half the free height.
    RECT measure = rect;
    DrawTextA(dc, text, -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // For example, a 60-pixel control with 30 pixels of wrapped text moves down 15. Text taller
    // than the control gives a negative offset and moves up.
    OffsetRect(&rect, 0, ((rect.bottom - rect.top) - (measure.bottom - measure.top)) / 2);
  }
  DrawTextA(dc, text, -1, &rect, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
}

void CPageObjects::DrawMaskedBitmap(HDC dc, const RECT& rect, HBITMAP bitmap, bool transparent, COLORREF colour) {
  BITMAP info;
  GetObjectA(bitmap, sizeof info, &info);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ oldSource = SelectObject(source, bitmap);
  if (!transparent) {
    SetStretchBltMode(dc, HALFTONE);
    // Opaque bitmaps are stretched from their full size to the rectangle, with HALFTONE smoothing
    // the scale.
    StretchBlt(dc, rect.left, rect.top, width, height, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  } else {
    // A mask where the transparent colour is background, then the page's
    // pixels kept there and the bitmap's everywhere else.
    HDC mask = CreateCompatibleDC(dc);
    HBITMAP maskBitmap = CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(mask, maskBitmap);
    SetBkColor(source, colour);
    // Copying colour to monochrome turns pixels equal to the source's background colour white and
    // all other pixels black.
    BitBlt(mask, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    HDC cutout = CreateCompatibleDC(dc);
    HBITMAP cutoutBitmap = CreateCompatibleBitmap(dc, info.bmWidth, info.bmHeight);
    HGDIOBJ oldCutout = SelectObject(cutout, cutoutBitmap);
    BitBlt(cutout, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SetBkColor(cutout, RGB(255, 255, 255));
    SetTextColor(cutout, RGB(0, 0, 0));
    BitBlt(cutout, 0, 0, info.bmWidth, info.bmHeight, mask, 0, 0, 0x220326);  // transparent pixels to black
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    // AND with the mask keeps the page where the mask is white and clears it to black elsewhere;
    // the OR below then adds the bitmap's own pixels only there.
    StretchBlt(dc, rect.left, rect.top, width, height, mask, 0, 0, info.bmWidth, info.bmHeight, SRCAND);
    StretchBlt(dc, rect.left, rect.top, width, height, cutout, 0, 0, info.bmWidth, info.bmHeight, SRCPAINT);
    SelectObject(cutout, oldCutout);
    DeleteObject(cutoutBitmap);
    DeleteDC(cutout);
    SelectObject(mask, oldMask);
    DeleteObject(maskBitmap);
    DeleteDC(mask);
  }
  SelectObject(source, oldSource);
  DeleteDC(source);
}

void CPageObjects::DestroyControls() {
  for (ObjectKind kind : {OBJECT_BITMAP, OBJECT_AVI, OBJECT_LANG, OBJECT_EDIT, OBJECT_LINK, OBJECT_STATIC,
                          OBJECT_BUTTON, OBJECT_RESULT_LIST}) {
    for (const auto& record : m_info.Objects(kind)) {
      // Only windows are destroyed here; fonts, bitmaps and trackers stay until Destroy.
      if (record->control != nullptr) DestroyWindow(record->control);
    }
  }
  m_destinationBox.reset();
}

void CPageObjects::Destroy() {
  // Bitmaps are deleted without checking whether their controls still exist, so Destroy belongs
  // after the controls are gone or no longer painted.
  for (const auto& entry : m_bitmaps) DeleteObject(entry.second);
  m_bitmaps.clear();
  for (const LinkBitmaps& entry : m_linkBitmaps) {
    for (HBITMAP bitmap : {entry.off, entry.on, entry.clicked})
      if (bitmap != nullptr) DeleteObject(bitmap);
  }
  m_linkBitmaps.clear();
  m_resultLists.clear();
  m_hover.clear();
  if (m_tooltip != nullptr) DestroyWindow(m_tooltip);
  m_tooltip = nullptr;
  m_languageBox = nullptr;
  m_languageCodes.clear();
  m_destinationBox.reset();
  m_commandControls.clear();
  // Fonts go last, after every owner that might still use them has been released.
  for (HFONT font : m_fonts) DeleteObject(font);
  m_fonts.clear();
}

bool CPageObjects::DrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlType == ODT_BUTTON) {
    DrawButton(item, RecordOf(item.hwndItem, OBJECT_BUTTON));
  } else if (item.CtlType == ODT_STATIC) {
    // Static owner-drawn controls are told apart by the record list that holds their handle: text
    // first, then link, and anything else is treated as a bitmap.
    if (const OBJECT_RECORD* text = RecordOf(item.hwndItem, OBJECT_STATIC)) DrawStaticText(item, *text);
    else if (const OBJECT_RECORD* link = RecordOf(item.hwndItem, OBJECT_LINK)) DrawLinkBitmap(item, *link);
    else DrawBitmap(item);
  } else {
    // False leaves other owner-drawn types to the caller.
    return false;
  }
  return true;
}

bool CPageObjects::TextColourOf(HWND control, COLORREF& colour) const {
  if (const OBJECT_RECORD* text = RecordOf(control, OBJECT_STATIC)) {
    // False means no colour applies, and the caller keeps its default.
    if (!text->coloursGiven) return false;
    colour = text->textColour;
    return true;
  }
  const OBJECT_RECORD* link = RecordOf(control, OBJECT_LINK);
  if (link == nullptr) return false;
  // Links: red while hovered and blue otherwise, unless the object gives
  // its own colours; grey (or its disabled colour) when the system is one
  // it does not support.
  const bool own = link->coloursGiven;
  colour = own ? link->textColour : RGB(0, 0, 255);
  // An unsupported link is always grey or its disabled colour, even while hovered.
  if (IsUnsupported(*link)) colour = own ? link->disabledColour : GetSysColor(COLOR_GRAYTEXT);
  else if (IsHovering(control)) colour = own ? link->hoverColour : RGB(255, 0, 0);
  return true;
}

bool CPageObjects::OnCommand(WORD id, WORD code, HWND control) {
  // CBN_SELENDOK is sent when a choice is confirmed, not while the list is browsed; the notice is
  // consumed even when no valid entry is selected.
  if (control != nullptr && control == m_languageBox && code == CBN_SELENDOK) {
    const LRESULT index = SendMessageA(control, CB_GETCURSEL, 0, 0);
    if (index >= 0 && index < static_cast<LRESULT>(m_languageCodes.size())) {
      CommandText change;
      change.type = "CT_CHANGE_LANG";
      change.params[0] = m_languageCodes[static_cast<size_t>(index)];
      DebugTrace("Change Language ==> %s", change.params[0].c_str());
      m_host.PostPageCommand(change);
    }
    return true;
  }
  // An id from another control gives an index out of range and returns false for the caller to
  // handle.
  const int index = static_cast<int>(id) - kFirstObjectId;
  if (index >= 0 && index < static_cast<int>(m_commandControls.size())) {
    // Links click on the release of the button (their pointer tracking);
    // the static control's own notice comes on the press.
    const OBJECT_RECORD* record = m_commandControls[static_cast<size_t>(index)];
    // A button without a command does nothing.
    if (code == BN_CLICKED && control != nullptr && RecordOf(control, OBJECT_BUTTON) == record &&
        !record->command.type.empty())
      m_host.PostPageCommand(record->command);
    return true;
  }
  return false;
}

bool CPageObjects::FocusDefault() const {
  // A link first, then a button, then a language box.
  for (ObjectKind kind : {OBJECT_LINK, OBJECT_BUTTON, OBJECT_LANG}) {
    for (const auto& record : m_info.Objects(kind)) {
      if (record->isDefault && record->control != nullptr && IsWindowVisible(record->control) &&
          IsWindowEnabled(record->control)) {
        SetFocus(record->control);
        return true;
      }
    }
  }
  return false;
}

bool CPageObjects::Toggle(const std::string& section) {
  bool found = false;
  for (ObjectKind kind : {OBJECT_LINK, OBJECT_STATIC, OBJECT_BUTTON, OBJECT_BITMAP, OBJECT_LANG, OBJECT_EDIT,
                          OBJECT_AVI, OBJECT_RESULT_LIST}) {
    for (const auto& record : m_info.Objects(kind)) {
      // Sections match without regard to case; every control made from that section flips,
      // whatever its kind.
      if (record->control == nullptr || !mbcs::EqualNoCase(record->section.c_str(), section.c_str())) continue;
      ShowWindow(record->control, IsWindowVisible(record->control) ? SW_HIDE : SW_SHOW);
      found = true;
    }
  }
  return found;
}
