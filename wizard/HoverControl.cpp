#include "wizard/HoverControl.h"

#include <windowsx.h>

CHoverControl::CHoverControl(HWND control, Behaviour behaviour, HoverChanged changed, Clicked clicked)
    : m_behaviour(behaviour), m_changed(std::move(changed)), m_clicked(std::move(clicked)) {
  Attach(control);
}

bool CHoverControl::Contains(LPARAM clientPoint) const {
  RECT client;
  GetClientRect(Window(), &client);
  const POINT point = {GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
  return PtInRect(&client, point) != FALSE;
}

void CHoverControl::Release(bool click) {
  const bool wasPressed = m_pressed;
  m_pressed = false;
  m_inside = false;
  if (!wasPressed) return;
  InvalidateRect(Window(), nullptr, TRUE);
  if (GetCapture() == Window()) ReleaseCapture();
  // The control may be gone once the click has run its command.
  if (click && m_clicked) m_clicked();
}

bool CHoverControl::OnSubclassMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  HWND window = Window();
  switch (message) {
    case WM_MOUSEMOVE:
      if (m_behaviour.trackHover && !m_tracking) {
        TRACKMOUSEEVENT track = {sizeof track, TME_HOVER | TME_LEAVE, window, 1};
        m_tracking = TrackMouseEvent(&track) != FALSE;
      }
      if (m_pressed && m_inside != Contains(lParam)) {
        // Dragged off or back on: the pressed look follows the pointer.
        m_inside = !m_inside;
        InvalidateRect(window, nullptr, TRUE);
      }
      return false;
    case WM_MOUSEHOVER:
      if (!m_behaviour.trackHover) return false;
      if (!m_hovering) {
        m_hovering = true;
        if (m_changed) m_changed(true);
        InvalidateRect(window, nullptr, TRUE);
      }
      result = 0;
      return true;
    case WM_MOUSELEAVE:
      m_tracking = false;
      if (!m_clicked) m_pressed = false;  // a click of our own keeps its press under the capture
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
      m_inside = true;
      // The release must reach us wherever the pointer goes.
      if (m_clicked) SetCapture(window);
      InvalidateRect(window, nullptr, TRUE);
      return false;
    case WM_LBUTTONUP:
      if (m_clicked) {
        const bool over = m_pressed && Contains(lParam);
        Release(over);
        result = 0;
        return true;
      }
      if (m_pressed) {
        m_pressed = false;
        InvalidateRect(window, nullptr, TRUE);
      }
      return false;
    case WM_CAPTURECHANGED:
      // Another window took the pointer (a menu, a message box): no click.
      if (m_clicked && m_pressed && reinterpret_cast<HWND>(lParam) != window) Release(false);
      return false;
    case WM_SETCURSOR:
      if (!m_behaviour.handCursor || !m_behaviour.trackHover) return false;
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
