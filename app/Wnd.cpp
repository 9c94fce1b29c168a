/*
 * Links window and dialog objects to their handles. WindowProc and DialogProc find the object
 * through a window property, set on WM_NCCREATE or WM_INITDIALOG from the creation parameter. They
 * pass messages to the virtual handlers, and on WM_NCDESTROY they remove the property, clear the
 * handle and call OnDestroyed. A function-local static brush gives every dialog one background
 * colour once it is set.
 */
#include "app/Wnd.h"

namespace {

// Kept as a window property as well as in the user data: dialogs own
// DWLP_USER themselves, windows GWLP_USERDATA.
constexpr char kObjectProperty[] = "HalvornWindowObject";

}  // namespace

// Destroy runs WM_NCDESTROY while the object is already only a CWnd, so OnDestroyed reaches CWnd's
// empty version here, not a derived one.
CWnd::~CWnd() { Destroy(); }

bool CWnd::Create(const char* className, const char* title, DWORD style, DWORD exStyle, const RECT& rect,
                  HWND parent, HBRUSH background, HICON icon) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof existing;
  // The class is registered only when no class of that name exists in this module. A later Create
  // with the same name reuses the first brush and icon and ignores the ones given.
  if (!GetClassInfoExA(instance, className, &existing)) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = &CWnd::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour index plus one is the accepted way to give a class background as a brush.
    windowClass.hbrBackground = background != nullptr ? background : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.hIcon = icon;
    windowClass.hIconSm = icon;
    windowClass.lpszClassName = className;
    if (RegisterClassExA(&windowClass) == 0) return false;
  }
  // this travels as the creation parameter, and WindowProc stores it on WM_NCCREATE before
  // CreateWindowExA returns.
  m_window = CreateWindowExA(exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent, nullptr, instance, this);
  return m_window != nullptr;
}

void CWnd::Destroy() {
  // IsWindow guards against a handle destroyed elsewhere. After a normal WM_NCDESTROY, m_window is
  // already null.
  if (m_window != nullptr && IsWindow(m_window)) DestroyWindow(m_window);
  m_window = nullptr;
}

CWnd* CWnd::FromHandle(HWND window) {
  return window != nullptr ? static_cast<CWnd*>(GetPropA(window, kObjectProperty)) : nullptr;
}

bool CWnd::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT CALLBACK CWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* self = FromHandle(window);
  // Messages that come before WM_NCCREATE find no property and go to DefWindowProcA.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    self = static_cast<CWnd*>(create->lpCreateParams);
    if (self != nullptr) {
      self->m_window = window;
      SetPropA(window, kObjectProperty, self);
    }
  }
  LRESULT result = 0;
  const bool handled = self != nullptr && self->OnMessage(message, wParam, lParam, result);
  // OnMessage has already seen WM_NCDESTROY by this point; only then is the link removed.
  if (message == WM_NCDESTROY && self != nullptr) {
    // The window is gone: the object no longer refers to it.
    RemovePropA(window, kObjectProperty);
    self->m_window = nullptr;
    self->OnDestroyed();
  }
  return handled ? result : DefWindowProcA(window, message, wParam, lParam);
}

// Only a modeless dialog is destroyed here. A modal one is ended with EndDialog and taken down by
// the dialog box call.
CDialog::~CDialog() {
  if (m_window != nullptr && IsWindow(m_window) && !m_modal) DestroyWindow(m_window);
}

INT_PTR CDialog::DoModal(HINSTANCE instance, int templateId, HWND parent) {
  // End, called from the dialog's own handlers, reads m_modal, so it is set before the dialog
  // exists.
  m_modal = true;
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), parent, &CDialog::DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CDialog::DoModal(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND parent) {
  m_modal = true;
  return DialogBoxIndirectParamA(instance, dialogTemplate, parent, &CDialog::DialogProc,
                                 reinterpret_cast<LPARAM>(this));
}

HWND CDialog::CreateModeless(HINSTANCE instance, int templateId, HWND parent) {
  m_modal = false;
  return CreateDialogParamA(instance, MAKEINTRESOURCEA(templateId), parent, &CDialog::DialogProc,
                            reinterpret_cast<LPARAM>(this));
}

HWND CDialog::CreateModeless(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND parent) {
  m_modal = false;
  return CreateDialogIndirectParamA(instance, dialogTemplate, parent, &CDialog::DialogProc,
                                    reinterpret_cast<LPARAM>(this));
}

void CDialog::End(INT_PTR result) {
  // End on a dialog that is already gone does nothing.
  if (m_window == nullptr) return;
  if (m_modal) EndDialog(m_window, result);
  else DestroyWindow(m_window);
}

CDialog* CDialog::FromHandle(HWND window) {
  return window != nullptr ? static_cast<CDialog*>(GetPropA(window, kObjectProperty)) : nullptr;
}

bool CDialog::OnCommand(WORD id, WORD, HWND) {
  // The id becomes the modal result: IDOK gives 1, IDCANCEL gives 2.
  if (id == IDOK || id == IDCANCEL) {
    End(id);
    return true;
  }
  return false;
}

bool CDialog::OnMessage(UINT, WPARAM, LPARAM, INT_PTR&) { return false; }

namespace {

// The program's dialog colour: lives as long as the program.
struct DialogColour {
  COLORREF colour = 0;
  HBRUSH brush = nullptr;
  ~DialogColour() {
    if (brush != nullptr) DeleteObject(brush);
  }
};

DialogColour& TheDialogColour() {
  static DialogColour colour;
  return colour;
}

}  // namespace

void CDialog::SetDialogColour(COLORREF colour) {
  DialogColour& current = TheDialogColour();
  // Only the brush is freed. HasDialogColour checks the brush alone, so the stale colour value has
  // no effect.
  if (colour == CLR_INVALID) {
    if (current.brush != nullptr) DeleteObject(current.brush);
    current.brush = nullptr;
    return;
  }
  HBRUSH brush = CreateSolidBrush(colour);
  // If the brush cannot be made, the previous colour stays in force.
  if (brush == nullptr) return;
  if (current.brush != nullptr) DeleteObject(current.brush);
  current.brush = brush;
  current.colour = colour;
}

bool CDialog::HasDialogColour() { return TheDialogColour().brush != nullptr; }

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* self = FromHandle(window);
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CDialog*>(lParam);
    // Without an object, TRUE lets the system set the focus, and every later message returns FALSE
    // for default handling.
    if (self == nullptr) return TRUE;
    self->m_window = window;
    SetPropA(window, kObjectProperty, self);
    return self->OnInitDialog() ? TRUE : FALSE;
  }
  if (self == nullptr) return FALSE;
  INT_PTR result = 0;
  bool handled = self->OnMessage(message, wParam, lParam, result);
  if (!handled && message == WM_COMMAND)
    handled = self->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
  // Returning the brush from a dialog procedure tells the system to paint the background with it.
  // This happens only when no handler took the message.
  if (!handled && (message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) &&
      HasDialogColour()) {
    const HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkColor(dc, TheDialogColour().colour);
    SetTextColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<INT_PTR>(TheDialogColour().brush);
  }
  if (message == WM_NCDESTROY) {
    RemovePropA(window, kObjectProperty);
    self->m_window = nullptr;
    self->OnDestroyed();
  }
  // A dialog procedure reports a handled message with a nonzero value. A handled message with
  // result 0 therefore returns TRUE, and a result such as 5 is returned as is.
  return handled ? (result != 0 ? result : TRUE) : FALSE;
}
