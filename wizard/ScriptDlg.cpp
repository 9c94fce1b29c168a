/*
 * Builds and runs a wizard page on top of a dialog template, dressed from a configuration section.
 * The constructor ties a CDlgInfo and a CPageObjects to the environment and host. OnInitDialog
 * then creates the description line, the modal buttons when run modally, the objects and the fixed
 * controls, while Refresh tears the objects down and rebuilds them after a language change.
 * Painting layers the background bitmap and the section's shapes, and PaintPageBehind reuses that
 * painting so transparent controls show the page beneath them. Commands leave through the host:
 * the Next command once per showing, clicks of button objects, and Enter on a focused button.
 */
#include "wizard/ScriptDlg.h"

#include "app/APIFunction.h"
#include "app/InstallEnv.h"
#include "app/PrivateMessages.h"
#include "wizard/Bitmaps.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

namespace {

// Every gradient below goes through this one shared table of functions.
const CAPIFunction& Api() { return SharedApiFunctions(); }

}  // namespace

// The objects get a callback into PaintPageBehind so they can draw the page under a transparent
// control; m_info is declared before m_objects, so it is already constructed when passed in.
CScriptDlg::CScriptDlg(const CInstallEnv& env, CPageHost& host, HWND parent, int templateNumber)
    : m_env(env),
      m_host(host),
      m_info(env),
      m_objects(env, host, m_info, [this](HDC dc, HWND control) { PaintPageBehind(dc, control); }),
      m_parent(parent),
      m_template(templateNumber) {}

// Objects and their GDI resources go first, then the window if it still exists.
CScriptDlg::~CScriptDlg() {
  DestroyObjects();
  if (Handle() != nullptr && IsWindow(Handle())) DestroyWindow(Handle());
}

bool CScriptDlg::SetSection(const char* section) { return m_info.SetConfig(ConfigParent(), section, true); }

HWND CScriptDlg::ConfigParent() const {
  // A top-level dialog without owner (the backdrop) belongs to the desktop.
  return m_parent != nullptr ? m_parent : GetDesktopWindow();
}

// The parent is stored before the window exists, because OnInitDialog, CreateObjects and OnShow
// read m_parent; false when the template cannot be made into a window.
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
  // Returns -1 when the template resource cannot be found, loaded or locked.
  if (data == nullptr) return -1;
  const DWORD size = SizeofResource(instance, found);
  // The loaded resource is never written; the style is changed in a copy rounded up to whole
  // DWORDs plus one spare, so 97 bytes give 26 DWORDs.
  std::vector<DWORD> copy((size + 3) / 4 + 1);
  memcpy(copy.data(), data, size);
  // The second WORD is 0xFFFF only in an extended template, and that decides where the style DWORD
  // lies.
  auto* words = reinterpret_cast<WORD*>(copy.data());
  // DIALOGEX keeps its style at byte 12, a plain template at byte 0.
  auto* style = reinterpret_cast<DWORD*>(words[1] == 0xFFFF ? reinterpret_cast<BYTE*>(words) + 12
                                                            : reinterpret_cast<BYTE*>(words));
  // A caption and nothing else: no system menu, whose close box would do nothing here.
  *style = (*style & ~static_cast<DWORD>(WS_CHILD | DS_CONTROL | WS_SYSMENU)) | WS_POPUP | WS_CAPTION;
  // m_modal must be set before DoModal, since OnInitDialog reads it to add the buttons and place
  // the window; it is cleared once the modal loop returns.
  m_modal = true;
  m_parent = owner;
  // The result is what End was given: 1 for Next, OK or Back, 2 for Cancel.
  const INT_PTR result = DoModal(instance, reinterpret_cast<const DLGTEMPLATE*>(copy.data()), owner);
  m_modal = false;
  return result;
}

bool CScriptDlg::OnInitDialog() {
  HWND window = Handle();
  LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
  // The layout mirrors when the options ask for right alignment; the flag is only added here,
  // while Refresh can also remove it.
  if (m_env.Options().rightAlign) exStyle |= WS_EX_LAYOUTRTL;
  SetWindowLongPtrA(window, GWL_EXSTYLE, exStyle);
  // The description line starts as a 10 by 10 placeholder at the origin; InitFixedControls later
  // places and fills it from the section or hides it.
  m_description = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 10, 10, window,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDescriptionId)),
                                  GetModuleHandleA(nullptr), nullptr);
  if (m_description != nullptr) SendMessageA(m_description, WM_SETFONT, SendMessageA(window, WM_GETFONT, 0, 0), FALSE);
  // Order matters: the modal buttons must exist before InitFixedControls configures them, and the
  // description before it is placed.
  if (m_modal) CreateModalButtons();
  CreateObjects();
  InitFixedControls();
  // A modal page has no host to place and show it, so it centres itself and runs the show steps
  // here, with an empty parameter.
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
  // Buttons are made without WS_VISIBLE at 80 by 24; ConfigureFixedControl later shows and places
  // the ones a section names. A failed creation leaves a null slot, which later loops skip.
  for (int i = 0; i < 4; ++i) {
    m_modalButtons[i] =
        CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 80, 24, Handle(),
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids[i])), GetModuleHandleA(nullptr), nullptr);
    if (m_modalButtons[i] == nullptr) continue;
    SendMessageA(m_modalButtons[i], WM_SETFONT, SendMessageA(Handle(), WM_GETFONT, 0, 0), FALSE);
    m_objects.TrackButton(m_modalButtons[i]);
  }
}

void CScriptDlg::ConfigureModalButtons() {
  const char* keys[4] = {"FIXED_BTN_MODAL_NEXT", "FIXED_BTN_MODAL_BACK", "FIXED_BTN_MODAL_OK",
                         "FIXED_BTN_MODAL_CANCEL"};
  for (int i = 0; i < 4; ++i) {
    if (m_modalButtons[i] == nullptr) continue;
    std::string section;
    // A button takes its look from its section's record only when the key names a section and the
    // record loads. Placement and text come from ConfigureFixedControl either way, and it hides
    // the button when the key is missing.
    if (m_info.Lookup(keys[i], section, false) && !section.empty()) {
      m_modalRecords[i] = OBJECT_RECORD();
      if (LoadObjectRecord(m_env, m_modalRecords[i], section.c_str(), m_info.Width())) {
        m_modalRecords[i].control = m_modalButtons[i];
        m_objects.ApplyButton(m_modalButtons[i], m_modalRecords[i]);
      }
    }
    ConfigureFixedControl(keys[i], m_modalButtons[i], kFixedPlain);
  }
}

bool CScriptDlg::ConfigureFixedControl(const char* key, HWND control, int kind) {
  std::string section;
  // A null control returns false before any lookup.
  if (control == nullptr) return false;
  if (!m_info.Lookup(key, section, false) || section.empty()) {
    ShowWindow(control, SW_HIDE);
    return false;
  }
  // Section names are cut to 255 characters before they are read from the profile.
  if (section.size() > 255) section.resize(255);
  const CScriptProfile& config = m_env.ConfigProfile();
  RECT rect;
  // Position and size start as the control's present place, mapped from screen to the page's
  // client coordinates, before POSITION and SIZE are read.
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
  // ENABLE is applied only when the section has it; otherwise the control keeps its enabled state.
  DWORD enabled = 1;
  if (config.GetNumber(section.c_str(), "ENABLE", &enabled)) EnableWindow(control, enabled != 0);
  // Fixed texts get a background colour of their own. A list also has its header mirrored and the
  // header's frame recomputed, because the header is a child window with its own extended style.
  if (kind == kFixedText) {
    SetControlBackColor(control, section.c_str());
  } else if (kind == kFixedList) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(control, LVM_GETHEADER, 0, 0));
    if (header != nullptr) {
      LONG_PTR headerStyle = GetWindowLongPtrA(header, GWL_EXSTYLE);
      headerStyle =
          rightToLeft ? (headerStyle | WS_EX_LAYOUTRTL) : (headerStyle & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL));
      SetWindowLongPtrA(header, GWL_EXSTYLE, headerStyle);
      SetWindowPos(header, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
  }
  return true;
}

bool CScriptDlg::PostCommandOf(const char* key) {
  CommandText command;
  // False when the key names no loadable command or the command's type is empty; nothing is posted
  // then.
  if (!m_info.LoadCommand(key, command)) return false;
  if (command.type.empty()) return false;
  m_host.PostPageCommand(command);
  return true;
}

COLORREF CScriptDlg::GetFixedBackColor(const char* key) const {
  std::string section;
  // The button face colour stands unless the key names a section that has BACK_COLOR.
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
  // One entry per control: a second call deletes the old brush and replaces brush and colour in
  // place instead of adding an entry.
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
  // A rectangle with no width or no height falls back to the present client size.
  if (client.right - client.left <= 0 || client.bottom - client.top <= 0) GetClientRect(Handle(), &client);
  RECT window = {0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&window, static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE)));
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // A 400 by 300 client that the frame grows to 406 by 329, on a 1024 by 768 screen, is placed at
  // (309, 219).
  SetWindowPos(Handle(), insertAfter, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, flags);
}

void CScriptDlg::CreateObjects() {
  HWND window = Handle();
  // The background bitmap is also what sizes a page without a rectangle.
  if (!m_info.BackBitmap().empty())
    m_background = LoadBitmapByName(m_info.BackBitmap().c_str(), m_host.ResourceModule());
  m_objects.Create(window, m_parent);

  RECT rect = m_info.Rect();
  // A rectangle of no width is replaced only when a bitmap loaded: a 640 by 480 bitmap gives
  // (0,0)-(640,480). It is stored back into m_info, so CentreOnScreen sees it too.
  if (rect.right - rect.left <= 0 && m_background != nullptr) {
    BITMAP bitmap;
    GetObjectA(m_background, sizeof bitmap, &bitmap);
    // The bitmap is the client area; a page (a child) has no frame, a
    // modal pop-up gets its frame around the client when it is placed.
    rect = {0, 0, bitmap.bmWidth, bitmap.bmHeight};
    m_info.SetRect(rect);
  }
  // PlaceModal sizes a modal page instead. Any other page either covers the whole screen or takes
  // the rectangle's size, and stays hidden until shown.
  if (rect.right - rect.left > 0 && !m_modal) {
    if (m_info.PositionType() == POSITION_FULL_SCREEN)
      SetWindowPos(window, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    else
      SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }
}

void CScriptDlg::PaintPageBehind(HDC dc, HWND control) {
  // What the page shows under the control, so that only the control's own
  // pixels cover it: the dialog's colour, the background bitmap, the shapes.
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rect), 2);
  RECT client = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
  // The brush is the dialog's own answer to WM_CTLCOLORDLG, or the button face when that answer is
  // null.
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      SendMessageA(Handle(), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Handle())));
  FillRect(dc, &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
  POINT origin;
  // Shifting the origin by the control's offset makes Paint draw in page coordinates: for a
  // control at (120, 40), the page pixel (120, 40) lands at (0, 0) of dc. The old origin is put
  // back afterwards.
  SetViewportOrgEx(dc, -rect.left, -rect.top, &origin);
  Paint(dc);
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

HBRUSH CScriptDlg::PageBrushFor(HWND control) {
  // A control already listed reuses its brush: a fixed text's solid one, or the pattern made on an
  // earlier call.
  for (const ControlColour& own : m_controlColours) {
    if (own.control == control) return own.brush;
  }
  // The page's pixels under the control as a pattern that starts at the
  // control's corner, which is where the control fills from.
  RECT client;
  GetClientRect(control, &client);
  HDC screen = GetDC(control);
  HDC memory = CreateCompatibleDC(screen);
  // The bitmap is at least 1 by 1, so a control with an empty client still gets a valid picture.
  HBITMAP picture =
      CreateCompatibleBitmap(screen, client.right > 0 ? client.right : 1, client.bottom > 0 ? client.bottom : 1);
  HGDIOBJ old = SelectObject(memory, picture);
  PaintPageBehind(memory, control);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(control, screen);
  HBRUSH brush = CreatePatternBrush(picture);
  // On failure the picture is freed and a system brush is returned; that brush is not recorded, so
  // nothing of it is deleted later.
  if (brush == nullptr) {
    DeleteObject(picture);
    return GetSysColorBrush(COLOR_BTNFACE);
  }
  // The pattern bitmap stays alive with its brush, and DestroyObjects deletes both; CLR_INVALID
  // marks an entry that has no plain colour.
  m_controlColours.push_back({control, CLR_INVALID, brush, picture});
  return brush;
}

void CScriptDlg::DestroyObjects() {
  m_objects.Destroy();
  for (const ControlColour& entry : m_controlColours) {
    DeleteObject(entry.brush);
    if (entry.pattern != nullptr) DeleteObject(entry.pattern);
  }
  m_controlColours.clear();
  if (m_background != nullptr) DeleteObject(m_background);
  m_background = nullptr;
  if (m_backBrush != nullptr) DeleteObject(m_backBrush);
  m_backBrush = nullptr;
}

void CScriptDlg::InitFixedControls() {
  // The Next command is reloaded on each call, so after Refresh the page posts the new section's
  // command.
  m_info.LoadCommand("FIXED_NEXT", m_next);
  if (m_modal) ConfigureModalButtons();
  if (m_description == nullptr) return;
  std::string section;
  // Without a NORMAL_DESC section the line is hidden, and m_normalDescription keeps its earlier
  // text.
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
  // Unlike ConfigureFixedControl, the present place fills in only when POSITION or SIZE is
  // missing.
  if (!config.GetPoint(section.c_str(), "POSITION", &position)) position = {rect.left, rect.top};
  if (!config.GetSize(section.c_str(), "SIZE", &size)) size = {rect.right - rect.left, rect.bottom - rect.top};
  SetWindowPos(m_description, nullptr, position.x, position.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  std::string text;
  if (config.GetString(section.c_str(), "NAME", text)) SetWindowTextA(m_description, text.c_str());
  // Stored even when NAME is missing, as an empty text; OnShow and WM_USER_SET_DESC reset the line
  // to it.
  m_normalDescription = text;
  ShowWindow(m_description, SW_SHOW);
}

void CScriptDlg::OnShow(const std::string&) {
  // Arming allows exactly one RunNextCommand until the next showing.
  m_armed = true;
  // A child page gives activation back to its parent window; a modal page keeps it.
  if (m_parent != nullptr && !m_modal) SetActiveWindow(m_parent);
  if (m_description != nullptr) SetWindowTextA(m_description, m_normalDescription.c_str());
}

bool CScriptDlg::Refresh() {
  // The mirroring flag is set or cleared to follow the current option, since a language change can
  // switch direction.
  LONG_PTR exStyle = GetWindowLongPtrA(Handle(), GWL_EXSTYLE);
  exStyle =
      m_env.Options().rightAlign ? (exStyle | WS_EX_LAYOUTRTL) : (exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL));
  SetWindowLongPtrA(Handle(), GWL_EXSTYLE, exStyle);
  // Drop the old object controls; the description line stays.
  m_objects.DestroyControls();
  DestroyObjects();
  // When the configuration fails, no objects are rebuilt; the page is still given a caption and
  // hidden.
  const bool configured = m_info.SetConfig(ConfigParent(), nullptr, true);
  if (configured) {
    CreateObjects();
    InitFixedControls();
  }
  SetWindowTextA(Handle(), m_info.Caption().c_str());
  // The page always ends hidden, and showing it is left to the caller.
  ShowWindow(Handle(), SW_HIDE);
  return configured;
}

void CScriptDlg::RunNextCommand(bool whole) {
  if (!m_armed) return;
  m_armed = false;
  // A Next command with parameter 2 set, and whole false, posts the same type with that parameter
  // as its first and only one.
  if (!whole && !m_next.params[1].empty()) {
    CommandText only;
    only.type = m_next.type;
    only.params[0] = m_next.params[1];
    m_host.PostPageCommand(only);
    return;
  }
  m_host.PostPageCommand(m_next);
}

bool CScriptDlg::ToggleObject(const std::string& section) { return m_objects.Toggle(section); }

void CScriptDlg::SendToChildren(UINT message, WPARAM wParam, LPARAM lParam, bool post) {
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool post;
  } data{message, wParam, lParam, post};
  // EnumChildWindows walks every descendant, not only direct children, and returns only after the
  // callback has run for each, so data on the stack outlives every use.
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
    // A focused modal button is clicked as if pressed, which ends the modal loop through the
    // BN_CLICKED branch below.
    for (HWND modal : m_modalButtons) {
      if (modal != nullptr && modal == GetFocus()) {
        SendMessageA(modal, BM_CLICK, 0, 0);
        return true;
      }
    }
    // Otherwise a focused button object posts its command; Enter anywhere else is swallowed.
    const OBJECT_RECORD* focused = m_objects.RecordOf(GetFocus(), OBJECT_BUTTON);
    if (focused != nullptr && !focused->command.type.empty()) m_host.PostPageCommand(focused->command);
    return true;
  }
  if (id == IDOK || id == IDCANCEL) return true;
  // On a modal page Back ends the dialog with 1, the same as Next or OK.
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
  // Next on a normal page posts the whole Next command, once per showing.
  if (id == kNextButtonId && code == BN_CLICKED) {
    RunNextCommand(true);
    return true;
  }
  // The language box and the button and link objects.
  return m_objects.OnCommand(id, code, control);
}

void CScriptDlg::DrawShapes(HDC dc) {
  // Shape kinds other than 4 to 8 are skipped. Pens and brushes are made and deleted per shape on
  // every paint.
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
        // Kind 6 draws only the top etched edge, a line along the rectangle's top.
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
          // The label sits 8 pixels in and is centred on the top edge, so with top 100 and a
          // 14-pixel-high label it starts at y 95. Its opaque background cuts through the edge.
          TextOutA(dc, rect.left + 8, rect.top + 2 - extent.cy / 2, shape.label.c_str(),
                   static_cast<int>(shape.label.size()));
          SelectObject(dc, old);
        }
        break;
      }
      case 8: {
        // The 8-bit channels become 16-bit ones by a shift of 8, so 0xFF becomes 0xFF00.
        TRIVERTEX vertices[2] = {{rect.left, rect.top, static_cast<COLOR16>(GetRValue(shape.startColour) << 8),
                                  static_cast<COLOR16>(GetGValue(shape.startColour) << 8),
                                  static_cast<COLOR16>(GetBValue(shape.startColour) << 8), 0},
                                 {rect.right, rect.bottom, static_cast<COLOR16>(GetRValue(shape.endColour) << 8),
                                  static_cast<COLOR16>(GetGValue(shape.endColour) << 8),
                                  static_cast<COLOR16>(GetBValue(shape.endColour) << 8), 0}};
        GRADIENT_RECT mesh = {0, 1};
        // When the gradient cannot be drawn, the rectangle is filled with the end colour instead.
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
    // Stretching scales the whole bitmap onto the client; otherwise the bitmap is copied 1:1 from
    // its top-left corner and cropped to the client.
    if (m_info.Stretch()) {
      SetStretchBltMode(dc, HALFTONE);
      StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, bitmap.bmWidth, bitmap.bmHeight, SRCCOPY);
    } else {
      BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  // Shapes are drawn after the bitmap, so they lie on top of it.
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
      // The object marked DEFAULT_BUTTON takes the focus.
      if (!m_objects.FocusDefault()) return false;
      result = 0;
      return true;
    }
    case WM_USER_SET_DESC: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (m_description != nullptr) {
        // A null or empty text restores the normal description.
        SetWindowTextA(m_description, text != nullptr && *text != '\0' ? text : m_normalDescription.c_str());
        RepaintBehind(m_description);
      }
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item == nullptr) return false;
      // The modal buttons are drawn as button objects, from their sections' records.
      const OBJECT_RECORD* modal = nullptr;
      // The last matching record wins, and it is used only for owner-drawn buttons.
      for (const OBJECT_RECORD& record : m_modalRecords) {
        if (record.control != nullptr && record.control == item->hwndItem) modal = &record;
      }
      if (item->CtlType == ODT_BUTTON && modal != nullptr) m_objects.DrawButton(*item, modal);
      else if (!m_objects.DrawItem(*item)) return false;
      result = TRUE;
      return true;
    }
    case WM_CTLCOLORSTATIC: {
      // Texts and links lie on the page's background: only their letters are drawn.
      const HWND control = reinterpret_cast<HWND>(lParam);
      const HDC dc = reinterpret_cast<HDC>(wParam);
      // The checks run in order: text viewers, then animations, then controls with a colour of
      // their own, and last every other static, drawn transparent on the page.
      if (m_objects.RecordOf(control, OBJECT_EDIT) != nullptr) {
        // The text viewer is read-only but still a box of text to read.
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        result = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
        return true;
      }
      if (m_objects.RecordOf(control, OBJECT_AVI) != nullptr) {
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
      COLORREF colour;
      if (m_objects.TextColourOf(control, colour)) SetTextColor(dc, colour);
      // The null brush leaves the page's pixels untouched behind the letters.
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
  // The message is sent, not posted, so every descendant has handled it before OnShow returns.
  SendToChildren(WM_USER_DLG_SHOWN, 0, 0, false);
}
