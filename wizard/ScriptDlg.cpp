#include "wizard/ScriptDlg.h"

#include "app/APIFunction.h"
#include "app/FaultGuard.h"
#include "app/InstallEnv.h"
#include "app/PrivateMessages.h"
#include "app/Log.h"
#include "app/Subclass.h"
#include "app/SystemError.h"
#include "wizard/Bitmaps.h"
#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Size of a text (several lines allowed) in a font, for objects without a
// size of their own.
SIZE TextExtent(HWND control, const std::string& text, HFONT font) {
  SIZE extent = {10, 10};
  HDC dc = GetDC(control);
  if (dc == nullptr) return extent;
  HGDIOBJ old = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  RECT rect = {0, 0, 0, 0};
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
  SIZE padding = {2 * edgeX + 1, 2 * edgeY + 1};
  HDC dc = GetDC(control);
  if (dc == nullptr) return padding;
  HGDIOBJ old = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA metrics = {};
  if (GetTextMetricsA(dc, &metrics)) padding.cx += (metrics.tmAveCharWidth + 1) / 2;
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return padding;
}

}  // namespace

// A control that hears when its page is shown.
class CShownNotice : public CSubclass {
 public:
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

namespace {

const CAPIFunction& Api() {
  static CAPIFunction api;
  static const bool loaded = api.Load();
  (void)loaded;
  return api;
}

}  // namespace

CScriptDlg::CScriptDlg(const CInstallEnv& env, CPageHost& host, HWND parent, int templateNumber)
    : m_env(env), m_host(host), m_info(env), m_parent(parent), m_template(templateNumber) {}

CScriptDlg::~CScriptDlg() {
  DestroyObjects();
  if (Handle() != nullptr && IsWindow(Handle())) DestroyWindow(Handle());
}

bool CScriptDlg::SetSection(const char* section) { return m_info.SetConfig(ConfigParent(), section, true); }

HWND CScriptDlg::ConfigParent() const {
  // A top-level dialog without owner (the backdrop) belongs to the desktop.
  return m_parent != nullptr ? m_parent : GetDesktopWindow();
}

bool CScriptDlg::Create(HWND parent) {
  m_parent = parent;
  return CreateModeless(GetModuleHandleA(nullptr), m_template, parent) != nullptr;
}

INT_PTR CScriptDlg::RunModal(HWND owner) {
  // The page templates are child dialogs: run a pop-up copy of the template.
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(m_template), MAKEINTRESOURCEA(5));
  HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return -1;
  const DWORD size = SizeofResource(instance, found);
  std::vector<DWORD> copy((size + 3) / 4 + 1);
  memcpy(copy.data(), data, size);
  auto* words = reinterpret_cast<WORD*>(copy.data());
  // DIALOGEX keeps its style at byte 12, a plain template at byte 0.
  auto* style = reinterpret_cast<DWORD*>(words[1] == 0xFFFF ? reinterpret_cast<BYTE*>(words) + 12
                                                            : reinterpret_cast<BYTE*>(words));
  // A caption and nothing else: no system menu, whose close box would do nothing here.
  *style = (*style & ~static_cast<DWORD>(WS_CHILD | DS_CONTROL | WS_SYSMENU)) | WS_POPUP | WS_CAPTION;
  m_modal = true;
  m_parent = owner;
  const INT_PTR result = DoModal(instance, reinterpret_cast<const DLGTEMPLATE*>(copy.data()), owner);
  m_modal = false;
  return result;
}

bool CScriptDlg::OnInitDialog() {
  HWND window = Handle();
  LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
  if (m_env.Options().rightAlign) exStyle |= WS_EX_LAYOUTRTL;
  SetWindowLongPtrA(window, GWL_EXSTYLE, exStyle);
  m_description = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 10, 10, window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDescriptionId)),
                                  GetModuleHandleA(nullptr), nullptr);
  if (m_description != nullptr) SendMessageA(m_description, WM_SETFONT, SendMessageA(window, WM_GETFONT, 0, 0), FALSE);
  if (m_modal) CreateModalButtons();
  CreateObjects();
  InitFixedControls();
  if (m_modal) {
    PlaceModal();
    OnBeforeShow();
    OnShow("");
  }
  SetWindowTextA(window, m_info.Caption().c_str());
  return true;
}

void CScriptDlg::CreateModalButtons() {
  // Drawn by the page like its button objects, from the records their
  // sections give them.
  const int ids[4] = {kModalNextId, kModalBackId, kModalOkId, kModalCancelId};
  for (int i = 0; i < 4; ++i) {
    m_modalButtons[i] = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 80, 24, Handle(),
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids[i])),
                                        GetModuleHandleA(nullptr), nullptr);
    if (m_modalButtons[i] == nullptr) continue;
    SendMessageA(m_modalButtons[i], WM_SETFONT, SendMessageA(Handle(), WM_GETFONT, 0, 0), FALSE);
    m_hover.push_back(std::make_unique<CHoverControl>(m_modalButtons[i], CHoverControl::Behaviour{}, nullptr));
  }
}

void CScriptDlg::ConfigureModalButtons() {
  const char* keys[4] = {"FIXED_BTN_MODAL_NEXT", "FIXED_BTN_MODAL_BACK", "FIXED_BTN_MODAL_OK",
                         "FIXED_BTN_MODAL_CANCEL"};
  for (int i = 0; i < 4; ++i) {
    if (m_modalButtons[i] == nullptr) continue;
    std::string section;
    if (m_info.Lookup(keys[i], section, false) && !section.empty()) {
      m_modalRecords[i] = OBJECT_RECORD();
      if (LoadObjectRecord(m_env, m_modalRecords[i], section.c_str(), m_info.Width())) {
        m_modalRecords[i].control = m_modalButtons[i];
        ApplyButton(m_modalButtons[i], m_modalRecords[i]);
      }
    }
    ConfigureFixedControl(keys[i], m_modalButtons[i], kFixedPlain);
  }
}

HFONT CScriptDlg::ButtonFont(const OBJECT_RECORD& record) {
  if (record.fontGiven) return MakeFont(record.font);
  // Buttons: the system's GUI font at normal weight.
  LOGFONTA normal = {};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof normal, &normal);
  normal.lfWeight = FW_NORMAL;
  return MakeFont(normal);
}

void CScriptDlg::ApplyButton(HWND control, const OBJECT_RECORD& record) {
  SetWindowTextA(control, record.text.c_str());
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(ButtonFont(record)), FALSE);
  if (!record.tooltip.empty()) AddTooltip(control, record.tooltip);
  EnableWindow(control, record.enabled);
  InvalidateRect(control, nullptr, TRUE);
}

bool CScriptDlg::ConfigureFixedControl(const char* key, HWND control, int kind) {
  std::string section;
  if (control == nullptr) return false;
  if (!m_info.Lookup(key, section, false) || section.empty()) {
    ShowWindow(control, SW_HIDE);
    return false;
  }
  if (section.size() > 255) section.resize(255);
  const CScriptProfile& config = m_env.ConfigProfile();
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rect), 2);
  POINT position = {rect.left, rect.top};
  SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
  config.GetPoint(section.c_str(), "POSITION", &position);
  config.GetSize(section.c_str(), "SIZE", &size);
  SetWindowPos(control, nullptr, position.x, position.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // Address fields read left to right in every language.
  const bool rightToLeft = m_env.Options().rightAlign && kind != kFixedNeverRightToLeft;
  LONG_PTR exStyle = GetWindowLongPtrA(control, GWL_EXSTYLE);
  exStyle = rightToLeft ? (exStyle | WS_EX_LAYOUTRTL) : (exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL));
  SetWindowLongPtrA(control, GWL_EXSTYLE, exStyle);
  std::string text;
  if (config.GetString(section.c_str(), "NAME", text)) SetWindowTextA(control, text.c_str());
  ShowWindow(control, SW_SHOW);
  DWORD enabled = 1;
  if (config.GetNumber(section.c_str(), "ENABLE", &enabled)) EnableWindow(control, enabled != 0);
  if (kind == kFixedText) {
    SetControlBackColor(control, section.c_str());
  } else if (kind == kFixedList) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(control, LVM_GETHEADER, 0, 0));
    if (header != nullptr) {
      LONG_PTR headerStyle = GetWindowLongPtrA(header, GWL_EXSTYLE);
      headerStyle = rightToLeft ? (headerStyle | WS_EX_LAYOUTRTL)
                                : (headerStyle & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL));
      SetWindowLongPtrA(header, GWL_EXSTYLE, headerStyle);
      SetWindowPos(header, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
  }
  return true;
}

bool CScriptDlg::PostCommandOf(const char* key) {
  CommandText command;
  if (!m_info.LoadCommand(key, command)) return false;
  if (command.type.empty()) return false;
  m_host.PostPageCommand(command);
  return true;
}

COLORREF CScriptDlg::GetFixedBackColor(const char* key) const {
  std::string section;
  COLORREF colour = GetSysColor(COLOR_BTNFACE);
  if (m_info.Lookup(key, section, false) && !section.empty()) {
    COLORREF given;
    if (m_env.ConfigProfile().GetColour(section.c_str(), "BACK_COLOR", &given)) colour = given;
  }
  return colour;
}

void CScriptDlg::SetControlBackColor(HWND control, const char* section) {
  COLORREF colour = RGB(255, 255, 255);
  COLORREF given;
  if (m_env.ConfigProfile().GetColour(section, "BACK_COLOR", &given)) colour = given;
  for (auto& entry : m_controlColours) {
    if (entry.control == control) {
      DeleteObject(entry.brush);
      entry.colour = colour;
      entry.brush = CreateSolidBrush(colour);
      InvalidateRect(control, nullptr, TRUE);
      return;
    }
  }
  m_controlColours.push_back({control, colour, CreateSolidBrush(colour), nullptr});
  InvalidateRect(control, nullptr, TRUE);
}

void CScriptDlg::PlaceModal() { CentreOnScreen(HWND_TOP, SWP_SHOWWINDOW); }

void CScriptDlg::CentreOnScreen(HWND insertAfter, UINT flags) {
  // The section's rectangle is the client area (the present one without a
  // rectangle); the frame comes on top.
  RECT client = m_info.Rect();
  if (client.right - client.left <= 0 || client.bottom - client.top <= 0) GetClientRect(Handle(), &client);
  RECT window = {0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&window, static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE)));
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  SetWindowPos(Handle(), insertAfter, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, flags);
}

void CScriptDlg::CreateObjects() {
  HWND window = Handle();
  // The background bitmap is also what sizes a page without a rectangle.
  if (!m_info.BackBitmap().empty())
    m_background = LoadBitmapByName(m_info.BackBitmap().c_str(), m_host.ResourceModule());
  for (ObjectKind kind : {OBJECT_BITMAP, OBJECT_AVI, OBJECT_LANG, OBJECT_EDIT, OBJECT_LINK, OBJECT_STATIC,
                          OBJECT_BUTTON, OBJECT_RESULT_LIST}) {
    for (const auto& record : m_info.Objects(kind)) {
      int id = kDescriptionId;
      if (kind == OBJECT_BUTTON || kind == OBJECT_LINK) {
        id = kFirstObjectId + static_cast<int>(m_commandControls.size());
        m_commandControls.push_back(record.get());
      }
      const_cast<OBJECT_RECORD&>(*record).control = CreateObjectControl(*record, kind, id);
    }
  }

  RECT rect = m_info.Rect();
  if (rect.right - rect.left <= 0 && m_background != nullptr) {
    BITMAP bitmap;
    GetObjectA(m_background, sizeof bitmap, &bitmap);
    // The bitmap is the client area; a page (a child) has no frame, a
    // modal pop-up gets its frame around the client when it is placed.
    rect = {0, 0, bitmap.bmWidth, bitmap.bmHeight};
    m_info.SetRect(rect);
  }
  if (rect.right - rect.left > 0 && !m_modal) {
    if (m_info.PositionType() == POSITION_FULL_SCREEN)
      SetWindowPos(window, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    else
      SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }
}

HWND CScriptDlg::CreateObjectControl(const OBJECT_RECORD& record, ObjectKind kind, int id) {
  const char* className = nullptr;
  DWORD style = WS_CHILD;
  const bool linkBitmaps = kind == OBJECT_LINK && record.useBitmaps;
  switch (kind) {
    case OBJECT_STATIC:
      // Painted by the page: colour, font and vertical centring of its own.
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
  HWND control = CreateWindowExA(0, className, record.text.c_str(), style, record.position.x, record.position.y,
                                 record.size.cx > 0 ? record.size.cx : 10, record.size.cy > 0 ? record.size.cy : 10,
                                 Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                                 nullptr);
  if (control == nullptr) return nullptr;
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(Handle(), WM_GETFONT, 0, 0));
  HFONT measureFont = nullptr;  // what an object without a size is measured in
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
    HBITMAP sizing = bitmaps.off != nullptr ? bitmaps.off : bitmaps.on;
    if ((record.size.cx <= 0 || record.size.cy <= 0) && sizing != nullptr) {
      BITMAP info;
      GetObjectA(sizing, sizeof info, &info);
      SetWindowPos(control, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else if (record.size.cx <= 0 || record.size.cy <= 0) {
    SIZE extent = TextExtent(control, record.text, measureFont != nullptr ? measureFont : font);
    if (kind == OBJECT_BUTTON) {
      const SIZE padding = ButtonPadding(control, font);
      extent.cx += 2 * padding.cx;
      extent.cy += 2 * padding.cy;
    }
    SetWindowPos(control, nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  EnableWindow(control, record.enabled);
  ShowWindow(control, record.shown ? SW_SHOW : SW_HIDE);
  if (kind == OBJECT_BUTTON || kind == OBJECT_LINK) {
    const OBJECT_RECORD* object = &record;
    const bool link = kind == OBJECT_LINK;
    // A link for another system is only a grey text: no hand, no
    // description; a click still runs its command.
    CHoverControl::Behaviour behaviour;
    behaviour.handCursor = link;
    behaviour.trackHover = !(link && IsUnsupported(record));
    CHoverControl::Clicked clicked;
    if (link) {
      // A link runs its command when the button is released over it.
      clicked = [this, object] {
        if (!object->command.type.empty()) m_host.PostPageCommand(object->command);
      };
    }
    m_hover.push_back(std::make_unique<CHoverControl>(
        control, behaviour,
        [this, object, link](bool on) {
          // A link tells the page's description line what it would do.
          if (link)
            SendMessageA(Handle(), WM_USER_SET_DESC, 0, reinterpret_cast<LPARAM>(on ? object->description.c_str() : ""));
        },
        std::move(clicked)));
  }
  if (!record.tooltip.empty()) AddTooltip(control, record.tooltip);
  return control;
}

HFONT CScriptDlg::MakeFont(const LOGFONTA& description) {
  HFONT font = CreateFontIndirectA(&description);
  if (font != nullptr) m_fonts.push_back(font);
  return font;
}

HWND CScriptDlg::CreateAnimation(const OBJECT_RECORD& record) {
  if (record.aviFile.empty()) return nullptr;  // an animation needs its clip
  const std::string path = m_env.ResolvePath(m_env.ExpandDefinedStrings(record.aviFile).c_str(), false);
  HWND control = CreateWindowExA(0, ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT, record.position.x,
                                 record.position.y, record.size.cx > 0 ? record.size.cx : 100,
                                 record.size.cy > 0 ? record.size.cy : 100, Handle(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDescriptionId)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  // Opening asks the page for the colour behind the clip: the page must
  // know the control by then.
  const_cast<OBJECT_RECORD&>(record).control = control;
  // From the first frame to the last, again and again.
  if (SendMessageA(control, ACM_OPENA, 0, reinterpret_cast<LPARAM>(path.c_str())) == 0)
    m_env.Log().Write("Open AVI file fail [%s]", path.c_str());
  else
    SendMessageA(control, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
  if (!record.shown) ShowWindow(control, SW_HIDE);
  return control;
}

HWND CScriptDlg::CreateResultList(const OBJECT_RECORD& record) {
  HWND control = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_HSCROLL | WS_VSCROLL | LBS_NOSEL,
                                 record.position.x, record.position.y, record.size.cx > 0 ? record.size.cx : 10,
                                 record.size.cy > 0 ? record.size.cy : 10, Handle(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDescriptionId)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  LOGFONTA normal = {};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof normal, &normal);
  normal.lfWeight = FW_NORMAL;
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(MakeFont(normal)), FALSE);
  // It fills itself each time the page is shown.
  m_resultLists.push_back(std::make_unique<CShownNotice>(control, [this, control] { FillResultList(control); }));
  if (record.shown) ShowWindow(control, SW_SHOW);
  return control;
}

void CScriptDlg::FillResultList(HWND list) {
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (const std::string& name : m_host.CheckedItemNames()) {
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SIZE extent;
    GetTextExtentPoint32A(dc, name.c_str(), static_cast<int>(name.size()), &extent);
    if (extent.cx > widest) widest = extent.cx;
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + 10), 0);
}

void CScriptDlg::AddTooltip(HWND control, const std::string& text) {
  if (m_tooltip == nullptr) {
    m_tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                                0, 0, Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (m_tooltip == nullptr) return;
    RECT parent;
    GetClientRect(m_parent != nullptr ? m_parent : Handle(), &parent);
    SendMessageA(m_tooltip, TTM_SETMAXTIPWIDTH, 0, (parent.right - parent.left) * 7 / 10);
  }
  TOOLINFOA tool = {};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(text.c_str());
  SendMessageA(m_tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

bool CScriptDlg::IsUnsupported(const OBJECT_RECORD& record) const {
  return !record.unsupportedOs.empty() && !m_env.OsDefine().empty() &&
         mbcs::FindNoCase(record.unsupportedOs, m_env.OsDefine()) != std::string::npos;
}

const OBJECT_RECORD* CScriptDlg::RecordOf(HWND control, ObjectKind kind) const {
  for (const auto& record : m_info.Objects(kind)) {
    if (record->control == control) return record.get();
  }
  return nullptr;
}

bool CScriptDlg::IsPressed(HWND control) const {
  for (const auto& hover : m_hover) {
    if (hover->Control() == control) return hover->IsPressed();
  }
  return false;
}

bool CScriptDlg::IsHovering(HWND control) const {
  for (const auto& hover : m_hover) {
    if (hover->Control() == control) return hover->IsHovering();
  }
  return false;
}

void CScriptDlg::DrawButton(const DRAWITEMSTRUCT& item) {
  const OBJECT_RECORD* record = RecordOf(item.hwndItem, OBJECT_BUTTON);
  for (const OBJECT_RECORD& modal : m_modalRecords) {
    if (record == nullptr && modal.control != nullptr && modal.control == item.hwndItem) record = &modal;
  }
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool hot = IsHovering(item.hwndItem);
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
  if (record != nullptr && record->coloursGiven)
    text = disabled ? record->disabledColour : hot ? record->hoverColour : record->textColour;
  else if (disabled)
    text = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  char caption[512] = {};
  GetWindowTextA(item.hwndItem, caption, sizeof caption);
  RECT textRect = rect;
  if (pressed) OffsetRect(&textRect, 1, 1);
  // Several lines stand centred as a block.
  RECT measure = textRect;
  DrawTextA(dc, caption, -1, &measure, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
  const int height = measure.bottom - measure.top;
  textRect.top += ((rect.bottom - rect.top) - height) / 2;
  DrawTextA(dc, caption, -1, &textRect, DT_CENTER | DT_WORDBREAK);
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus = rect;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(dc, &focus);
  }
}

HWND CScriptDlg::CreateLanguageBox(const OBJECT_RECORD& record) {
  const int width = record.size.cx > 0 ? record.size.cx : 10;
  HWND box = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
                             record.position.x, record.position.y, width, 200, Handle(),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDescriptionId)), GetModuleHandleA(nullptr),
                             nullptr);
  if (box == nullptr) return nullptr;
  SendMessageA(box, WM_SETFONT, SendMessageA(Handle(), WM_GETFONT, 0, 0), FALSE);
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
  for (const std::string& line : lines) {
    std::string code = line.substr(0, line.find('='));
    TrimBlanks(code);
    if (code.empty()) continue;
    std::string nameKey;
    std::string text;
    strings.GetString(record.dataSection.c_str(), code.c_str(), nameKey);
    strings.GetString("MESSAGES", nameKey.c_str(), text);
    SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    m_languageCodes.push_back(code.substr(0, 15));
    const WORD id = static_cast<WORD>(StringToDword(code.c_str()));
    const int index = static_cast<int>(m_languageCodes.size()) - 1;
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
  SendMessageA(box, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + 24), 0);
  const int itemHeight = static_cast<int>(SendMessageA(box, CB_GETITEMHEIGHT, 0, 0));
  const int shown = m_languageCodes.size() < 10 ? static_cast<int>(m_languageCodes.size()) : 10;
  SetWindowPos(box, nullptr, 0, 0, width, itemHeight * (shown + 2) + 8, SWP_NOMOVE | SWP_NOZORDER);
  // Version 6 of the common controls sizes the list by a count of entries
  // instead of by the box's height.
  constexpr UINT kSetMinVisible = 0x1701;  // CB_SETMINVISIBLE
  SendMessageA(box, kSetMinVisible, static_cast<WPARAM>(shown > 0 ? shown : 1), 0);
  // A language fixed by an earlier installation cannot be changed.
  EnableWindow(box, record.enabled && !m_env.InstalledBefore());
  ShowWindow(box, record.shown ? SW_SHOW : SW_HIDE);
  if (!record.tooltip.empty()) AddTooltip(box, record.tooltip);
  return box;
}

HWND CScriptDlg::CreateTextViewer(const OBJECT_RECORD& record) {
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
  HWND control = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                 WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
                                 record.position.x, record.position.y, record.size.cx, record.size.cy, Handle(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDescriptionId)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  SendMessageA(control, WM_SETFONT, SendMessageA(Handle(), WM_GETFONT, 0, 0), FALSE);
  SetWindowTextA(control, text.c_str());
  EnableWindow(control, record.enabled);
  ShowWindow(control, record.shown ? SW_SHOW : SW_HIDE);
  return control;
}

HWND CScriptDlg::CreateBitmapControl(const OBJECT_RECORD& record) {
  HBITMAP bitmap = LoadBitmapByName(record.text.c_str(), m_host.ResourceModule());
  if (bitmap == nullptr) {
    DebugTrace("%s bitmap not founc! ", record.text.c_str());
    return nullptr;  // nothing to show
  }
  SIZE size = record.size;
  if (size.cx <= 0 || size.cy <= 0) {
    BITMAP info;
    GetObjectA(bitmap, sizeof info, &info);
    size = {info.bmWidth, info.bmHeight};
  }
  HWND control = CreateWindowExA(0, "STATIC", "", WS_CHILD | SS_OWNERDRAW, record.position.x, record.position.y,
                                 size.cx, size.cy, Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDescriptionId)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) {
    DeleteObject(bitmap);
    return nullptr;
  }
  m_bitmaps.push_back({control, bitmap});
  ShowWindow(control, record.shown ? SW_SHOW : SW_HIDE);
  return control;
}

void CScriptDlg::DrawBitmap(const DRAWITEMSTRUCT& item) {
  const OBJECT_RECORD* record = RecordOf(item.hwndItem, OBJECT_BITMAP);
  HBITMAP bitmap = nullptr;
  for (const auto& entry : m_bitmaps) {
    if (entry.first == item.hwndItem) bitmap = entry.second;
  }
  if (record == nullptr || bitmap == nullptr) return;
  if (record->transparentGiven) PaintPageBehind(item.hDC, item.hwndItem);
  // A broken bitmap of the medium must not take the setup with it.
  auto draw = [&] { DrawMaskedBitmap(item.hDC, item.rcItem, bitmap, record->transparentGiven, record->transparentColour); };
  if (!CallGuarded(draw)) m_env.Log().Write("GPF Occurred in DrawBitamp function!!");
}

void CScriptDlg::DrawLinkBitmap(const DRAWITEMSTRUCT& item, const OBJECT_RECORD& record) {
  const LinkBitmaps* bitmaps = nullptr;
  for (const LinkBitmaps& entry : m_linkBitmaps) {
    if (entry.control == item.hwndItem) bitmaps = &entry;
  }
  if (bitmaps == nullptr) return;
  // Over the link: "on", or "clicked" while the button is down; else "off".
  HBITMAP shown = bitmaps->off;
  if (IsHovering(item.hwndItem)) shown = IsPressed(item.hwndItem) ? bitmaps->clicked : bitmaps->on;
  if (shown == nullptr) shown = bitmaps->off;
  PaintPageBehind(item.hDC, item.hwndItem);
  if (shown != nullptr) DrawMaskedBitmap(item.hDC, item.rcItem, shown, true, record.transparentColour);
}

void CScriptDlg::DrawStaticText(const DRAWITEMSTRUCT& item, const OBJECT_RECORD& record) {
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  PaintPageBehind(dc, item.hwndItem);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(item.hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, record.fontGiven && font != nullptr ? static_cast<HGDIOBJ>(font)
                                                                     : GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, record.coloursGiven ? record.textColour : RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  char text[4096] = {};
  GetWindowTextA(item.hwndItem, text, sizeof text);
  if (record.centredText) {
    // Word-wrapped in the width, then moved down by half the free height.
    RECT measure = rect;
    DrawTextA(dc, text, -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    OffsetRect(&rect, 0, ((rect.bottom - rect.top) - (measure.bottom - measure.top)) / 2);
  }
  DrawTextA(dc, text, -1, &rect, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
}

void CScriptDlg::PaintPageBehind(HDC dc, HWND control) {
  // What the page shows under the control, so that only the control's own
  // pixels cover it: the dialog's colour, the background bitmap, the shapes.
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rect), 2);
  RECT client = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      SendMessageA(Handle(), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Handle())));
  FillRect(dc, &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
  POINT origin;
  SetViewportOrgEx(dc, -rect.left, -rect.top, &origin);
  Paint(dc);
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

HBRUSH CScriptDlg::PageBrushFor(HWND control) {
  for (const ControlColour& own : m_controlColours) {
    if (own.control == control) return own.brush;
  }
  // The page's pixels under the control as a pattern that starts at the
  // control's corner, which is where the control fills from.
  RECT client;
  GetClientRect(control, &client);
  HDC screen = GetDC(control);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, client.right > 0 ? client.right : 1, client.bottom > 0 ? client.bottom : 1);
  HGDIOBJ old = SelectObject(memory, picture);
  PaintPageBehind(memory, control);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(control, screen);
  HBRUSH brush = CreatePatternBrush(picture);
  if (brush == nullptr) {
    DeleteObject(picture);
    return GetSysColorBrush(COLOR_BTNFACE);
  }
  m_controlColours.push_back({control, CLR_INVALID, brush, picture});
  return brush;
}

void CScriptDlg::DrawMaskedBitmap(HDC dc, const RECT& rect, HBITMAP bitmap, bool transparent, COLORREF colour) {
  BITMAP info;
  GetObjectA(bitmap, sizeof info, &info);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ oldSource = SelectObject(source, bitmap);
  if (!transparent) {
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, rect.left, rect.top, width, height, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  } else {
    // A mask where the transparent colour is background, then the page's
    // pixels kept there and the bitmap's everywhere else.
    HDC mask = CreateCompatibleDC(dc);
    HBITMAP maskBitmap = CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(mask, maskBitmap);
    SetBkColor(source, colour);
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

void CScriptDlg::DestroyObjects() {
  for (const auto& entry : m_bitmaps) DeleteObject(entry.second);
  m_bitmaps.clear();
  for (const LinkBitmaps& entry : m_linkBitmaps) {
    for (HBITMAP bitmap : {entry.off, entry.on, entry.clicked})
      if (bitmap != nullptr) DeleteObject(bitmap);
  }
  m_linkBitmaps.clear();
  for (const ControlColour& entry : m_controlColours) {
    DeleteObject(entry.brush);
    if (entry.pattern != nullptr) DeleteObject(entry.pattern);
  }
  m_controlColours.clear();
  m_resultLists.clear();
  m_hover.clear();
  if (m_tooltip != nullptr) DestroyWindow(m_tooltip);
  m_tooltip = nullptr;
  m_languageBox = nullptr;
  m_languageCodes.clear();
  m_commandControls.clear();
  for (HFONT font : m_fonts) DeleteObject(font);
  m_fonts.clear();
  if (m_background != nullptr) DeleteObject(m_background);
  m_background = nullptr;
  if (m_backBrush != nullptr) DeleteObject(m_backBrush);
  m_backBrush = nullptr;
}

void CScriptDlg::InitFixedControls() {
  m_info.LoadCommand("FIXED_NEXT", m_next);
  if (m_modal) ConfigureModalButtons();
  if (m_description == nullptr) return;
  std::string section;
  if (!m_info.Lookup("NORMAL_DESC", section, false) || section.empty()) {
    ShowWindow(m_description, SW_HIDE);
    return;
  }
  const CScriptProfile& config = m_env.ConfigProfile();
  POINT position;
  SIZE size;
  RECT rect;
  GetWindowRect(m_description, &rect);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rect), 2);
  if (!config.GetPoint(section.c_str(), "POSITION", &position)) position = {rect.left, rect.top};
  if (!config.GetSize(section.c_str(), "SIZE", &size)) size = {rect.right - rect.left, rect.bottom - rect.top};
  SetWindowPos(m_description, nullptr, position.x, position.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  std::string text;
  if (config.GetString(section.c_str(), "NAME", text)) SetWindowTextA(m_description, text.c_str());
  m_normalDescription = text;
  ShowWindow(m_description, SW_SHOW);
}

void CScriptDlg::OnShow(const std::string&) {
  m_armed = true;
  if (m_parent != nullptr && !m_modal) SetActiveWindow(m_parent);
  if (m_description != nullptr) SetWindowTextA(m_description, m_normalDescription.c_str());
}

bool CScriptDlg::Refresh() {
  LONG_PTR exStyle = GetWindowLongPtrA(Handle(), GWL_EXSTYLE);
  exStyle = m_env.Options().rightAlign ? (exStyle | WS_EX_LAYOUTRTL) : (exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL));
  SetWindowLongPtrA(Handle(), GWL_EXSTYLE, exStyle);
  // Drop the old object controls; the description line stays.
  for (ObjectKind kind : {OBJECT_BITMAP, OBJECT_AVI, OBJECT_LANG, OBJECT_EDIT, OBJECT_LINK, OBJECT_STATIC,
                          OBJECT_BUTTON, OBJECT_RESULT_LIST}) {
    for (const auto& record : m_info.Objects(kind)) {
      if (record->control != nullptr) DestroyWindow(record->control);
    }
  }
  DestroyObjects();
  const bool configured = m_info.SetConfig(ConfigParent(), nullptr, true);
  if (configured) {
    CreateObjects();
    InitFixedControls();
  }
  SetWindowTextA(Handle(), m_info.Caption().c_str());
  ShowWindow(Handle(), SW_HIDE);
  return configured;
}

void CScriptDlg::RunNextCommand(bool whole) {
  if (!m_armed) return;
  m_armed = false;
  if (!whole && !m_next.params[1].empty()) {
    CommandText only;
    only.type = m_next.type;
    only.params[0] = m_next.params[1];
    m_host.PostPageCommand(only);
    return;
  }
  m_host.PostPageCommand(m_next);
}

bool CScriptDlg::ToggleObject(const std::string& section) {
  bool found = false;
  for (ObjectKind kind : {OBJECT_LINK, OBJECT_STATIC, OBJECT_BUTTON, OBJECT_BITMAP, OBJECT_LANG, OBJECT_EDIT,
                          OBJECT_AVI, OBJECT_RESULT_LIST}) {
    for (const auto& record : m_info.Objects(kind)) {
      if (record->control == nullptr || !mbcs::EqualNoCase(record->section.c_str(), section.c_str())) continue;
      ShowWindow(record->control, IsWindowVisible(record->control) ? SW_HIDE : SW_SHOW);
      found = true;
    }
  }
  return found;
}

void CScriptDlg::SendToChildren(UINT message, WPARAM wParam, LPARAM lParam, bool post) {
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool post;
  } data{message, wParam, lParam, post};
  EnumChildWindows(
      Handle(),
      [](HWND child, LPARAM context) WINAPI -> BOOL {
        const auto* m = reinterpret_cast<const Message*>(context);
        if (m->post) PostMessageA(child, m->message, m->wParam, m->lParam);
        else SendMessageA(child, m->message, m->wParam, m->lParam);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&data));
}

bool CScriptDlg::OnCommand(WORD id, WORD code, HWND control) {
  // Enter and Escape never close a page. Enter on a button object is that
  // button's click: the dialog manager reports it as IDOK, because an
  // owner-drawn button cannot be the default button.
  if (id == IDOK && control == nullptr) {
    for (HWND modal : m_modalButtons) {
      if (modal != nullptr && modal == GetFocus()) {
        SendMessageA(modal, BM_CLICK, 0, 0);
        return true;
      }
    }
    const OBJECT_RECORD* focused = RecordOf(GetFocus(), OBJECT_BUTTON);
    if (focused != nullptr && !focused->command.type.empty()) m_host.PostPageCommand(focused->command);
    return true;
  }
  if (id == IDOK || id == IDCANCEL) return true;
  if (m_modal && code == BN_CLICKED) {
    if (id == kNextButtonId || id == kModalNextId || id == kModalOkId || id == kModalBackId) {
      End(1);
      return true;
    }
    if (id == kModalCancelId) {
      End(2);
      return true;
    }
  }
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
  if (id == kNextButtonId && code == BN_CLICKED) {
    RunNextCommand(true);
    return true;
  }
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

void CScriptDlg::DrawShapes(HDC dc) {
  for (const SHAPE_RECORD& shape : m_info.Shapes()) {
    RECT rect = {shape.position.x, shape.position.y, shape.position.x + shape.size.cx,
                 shape.position.y + shape.size.cy};
    switch (shape.shape) {
      case 4: {
        HBRUSH brush = CreateSolidBrush(shape.colour);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        break;
      }
      case 5: {
        HPEN pen = CreatePen(PS_SOLID, shape.lineWidth, shape.colour);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, rect.left, rect.top, nullptr);
        LineTo(dc, rect.left, rect.bottom);
        LineTo(dc, rect.right, rect.bottom);
        LineTo(dc, rect.right, rect.top);
        LineTo(dc, rect.left, rect.top);
        SelectObject(dc, old);
        DeleteObject(pen);
        break;
      }
      case 6:
        DrawEdge(dc, &rect, EDGE_ETCHED, BF_TOP);
        break;
      case 7: {
        DrawEdge(dc, &rect, EDGE_ETCHED, BF_RECT);
        if (!shape.label.empty()) {
          HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
          SIZE extent;
          GetTextExtentPoint32A(dc, shape.label.c_str(), static_cast<int>(shape.label.size()), &extent);
          SetBkMode(dc, OPAQUE);
          SetBkColor(dc, shape.labelBackGiven ? shape.labelBack : GetSysColor(COLOR_BTNFACE));
          TextOutA(dc, rect.left + 8, rect.top + 2 - extent.cy / 2, shape.label.c_str(),
                   static_cast<int>(shape.label.size()));
          SelectObject(dc, old);
        }
        break;
      }
      case 8: {
        TRIVERTEX vertices[2] = {
            {rect.left, rect.top, static_cast<COLOR16>(GetRValue(shape.startColour) << 8),
             static_cast<COLOR16>(GetGValue(shape.startColour) << 8),
             static_cast<COLOR16>(GetBValue(shape.startColour) << 8), 0},
            {rect.right, rect.bottom, static_cast<COLOR16>(GetRValue(shape.endColour) << 8),
             static_cast<COLOR16>(GetGValue(shape.endColour) << 8),
             static_cast<COLOR16>(GetBValue(shape.endColour) << 8), 0}};
        GRADIENT_RECT mesh = {0, 1};
        if (!Api().GradientFill(dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_H)) {
          HBRUSH brush = CreateSolidBrush(shape.endColour);
          FillRect(dc, &rect, brush);
          DeleteObject(brush);
        }
        break;
      }
      default:
        break;
    }
  }
}

void CScriptDlg::RepaintBehind(HWND control) {
  // A transparent text leaves its old letters unless the page paints again.
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rect), 2);
  RedrawWindow(Handle(), &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CScriptDlg::Paint(HDC dc) {
  RECT client;
  GetClientRect(Handle(), &client);
  if (m_background != nullptr) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_background);
    BITMAP bitmap;
    GetObjectA(m_background, sizeof bitmap, &bitmap);
    if (m_info.Stretch()) {
      SetStretchBltMode(dc, HALFTONE);
      StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, bitmap.bmWidth, bitmap.bmHeight, SRCCOPY);
    } else {
      BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  DrawShapes(dc);
}

bool CScriptDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Handle(), &paint);
      Paint(dc);
      EndPaint(Handle(), &paint);
      result = TRUE;
      return true;
    }
    case WM_SETFOCUS: {
      // The object marked DEFAULT_BUTTON takes the focus: a link first, then
      // a button, then a language box.
      for (ObjectKind kind : {OBJECT_LINK, OBJECT_BUTTON, OBJECT_LANG}) {
        for (const auto& record : m_info.Objects(kind)) {
          if (record->isDefault && record->control != nullptr && IsWindowVisible(record->control) &&
              IsWindowEnabled(record->control)) {
            SetFocus(record->control);
            result = 0;
            return true;
          }
        }
      }
      return false;
    }
    case WM_USER_SET_DESC: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (m_description != nullptr) {
        SetWindowTextA(m_description, text != nullptr && *text != '\0' ? text : m_normalDescription.c_str());
        RepaintBehind(m_description);
      }
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item == nullptr) return false;
      if (item->CtlType == ODT_BUTTON) {
        DrawButton(*item);
      } else if (item->CtlType == ODT_STATIC) {
        if (const OBJECT_RECORD* text = RecordOf(item->hwndItem, OBJECT_STATIC)) DrawStaticText(*item, *text);
        else if (const OBJECT_RECORD* link = RecordOf(item->hwndItem, OBJECT_LINK)) DrawLinkBitmap(*item, *link);
        else DrawBitmap(*item);
      } else {
        return false;
      }
      result = TRUE;
      return true;
    }
    case WM_CTLCOLORSTATIC: {
      // Texts and links lie on the page's background: only their letters are drawn.
      const HWND control = reinterpret_cast<HWND>(lParam);
      const HDC dc = reinterpret_cast<HDC>(wParam);
      if (RecordOf(control, OBJECT_EDIT) != nullptr) {
        // The text viewer is read-only but still a box of text to read.
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        result = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
        return true;
      }
      if (RecordOf(control, OBJECT_AVI) != nullptr) {
        // An animation's transparent pixels show the page behind it.
        result = reinterpret_cast<INT_PTR>(PageBrushFor(control));
        return true;
      }
      for (const ControlColour& own : m_controlColours) {
        if (own.control != control) continue;
        // A fixed text with a colour of its own behind its letters.
        SetBkColor(dc, own.colour);
        result = reinterpret_cast<INT_PTR>(own.brush);
        return true;
      }
      SetBkMode(dc, TRANSPARENT);
      if (const OBJECT_RECORD* text = RecordOf(control, OBJECT_STATIC)) {
        if (text->coloursGiven) SetTextColor(dc, text->textColour);
      } else if (const OBJECT_RECORD* link = RecordOf(control, OBJECT_LINK)) {
        // Links: red while hovered and blue otherwise, unless the object
        // gives its own colours; grey (or its disabled colour) when the
        // system is one it does not support.
        const bool own = link->coloursGiven;
        COLORREF colour = own ? link->textColour : RGB(0, 0, 255);
        if (IsUnsupported(*link)) colour = own ? link->disabledColour : GetSysColor(COLOR_GRAYTEXT);
        else if (IsHovering(control)) colour = own ? link->hoverColour : RGB(255, 0, 0);
        SetTextColor(dc, colour);
      }
      result = reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
      return true;
    }
    default:
      (void)wParam;
      return false;
  }
}

void CNormalPage::OnShow(const std::string& parameter) {
  CScriptDlg::OnShow(parameter);
  SendToChildren(WM_USER_DLG_SHOWN, 0, 0, false);
}
