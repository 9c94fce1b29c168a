#include "wizard/HoverControl.h"

CHoverControl::CHoverControl(HWND control, bool handCursor, HoverChanged changed)
    : m_handCursor(handCursor), m_changed(std::move(changed)) {
  Attach(control);
}

bool CHoverControl::OnSubclassMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
  HWND window = Window();
  switch (message) {
    case WM_MOUSEMOVE:
      if (!m_tracking) {
        TRACKMOUSEEVENT track = {sizeof track, TME_HOVER | TME_LEAVE, window, 1};
        m_tracking = TrackMouseEvent(&track) != FALSE;
      }
      return false;
    case WM_MOUSEHOVER:
      if (!m_hovering) {
        m_hovering = true;
        if (m_changed) m_changed(true);
        InvalidateRect(window, nullptr, TRUE);
      }
      result = 0;
      return true;
    case WM_MOUSELEAVE:
      m_tracking = false;
      m_pressed = false;
      if (m_hovering) {
        m_hovering = false;
        if (m_changed) m_changed(false);
        InvalidateRect(window, nullptr, TRUE);
      }
      result = 0;
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      m_pressed = true;
      InvalidateRect(window, nullptr, TRUE);
      return false;
    case WM_LBUTTONUP:
      if (m_pressed) {
        m_pressed = false;
        InvalidateRect(window, nullptr, TRUE);
      }
      return false;
    case WM_SETCURSOR:
      if (!m_handCursor) return false;
      {
        // IDC_HAND is not there before Windows 2000: the arrow then.
        HCURSOR hand = LoadCursor(nullptr, MAKEINTRESOURCE(32649));
        SetCursor(hand != nullptr ? hand : LoadCursor(nullptr, IDC_ARROW));
      }
      result = TRUE;
      return true;
    default:
      return false;
  }
}
