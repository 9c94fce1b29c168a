// Windows and dialogs of the program, with their messages dispatched to
// virtual handlers.
//
// CWnd: a window of a class registered by the program. Its window procedure
// is a trampoline: the object pointer travels in the creation data, is kept
// in the window's user data from WM_NCCREATE on, and every message goes to
// the virtual OnMessage; the pointer is cleared when the window is gone.
// CDialog: a dialog from a template (a resource number, or a template in
// memory), modal or modeless, with the same dispatch from WM_INITDIALOG on.
// Handlers return true when they handled a message; the rest goes to the
// system's default processing.
#pragma once

#include <windows.h>

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Registers the class once per process (cursor, background brush and
  // icon as given) and creates the window; false when that failed.
  bool Create(const char* className, const char* title, DWORD style, DWORD exStyle, const RECT& rect, HWND parent,
              HBRUSH background = nullptr, HICON icon = nullptr);
  void Destroy();

  HWND Handle() const { return m_window; }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageA(m_window, message, wParam, lParam);
  }
  bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return PostMessageA(m_window, message, wParam, lParam) != FALSE;
  }

  // The object of a window created by this layer, or null.
  static CWnd* FromHandle(HWND window);

 protected:
  // Called for every message; set result and return true when handled.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  virtual void OnDestroyed() {}

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
};

class CDialog {
 public:
  CDialog() = default;
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Modal: the value passed to End, or -1 when the dialog could not be made.
  INT_PTR DoModal(HINSTANCE instance, int templateId, HWND parent);
  INT_PTR DoModal(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND parent);
  // Modeless: the dialog window, or null.
  HWND CreateModeless(HINSTANCE instance, int templateId, HWND parent);
  HWND CreateModeless(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND parent);
  // Ends a modal dialog with result, or destroys a modeless one.
  void End(INT_PTR result);

  HWND Handle() const { return m_window; }
  bool IsModal() const { return m_modal; }
  static CDialog* FromHandle(HWND window);

  // One background colour for every dialog of the program (texts black on
  // it); a dialog or control that colours itself keeps its own. CLR_INVALID
  // gives the system's colours back.
  static void SetDialogColour(COLORREF colour);
  static bool HasDialogColour();

 protected:
  // WM_INITDIALOG: true lets the system set the focus.
  virtual bool OnInitDialog() { return true; }
  // WM_COMMAND of a control or menu: true when handled. IDOK and IDCANCEL
  // end the dialog unless handled here.
  virtual bool OnCommand(WORD id, WORD code, HWND control);
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
  virtual void OnDestroyed() {}

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  bool m_modal = false;
};
