#include "wizard/HoverControl.h"

namespace {

constexpr char kObjectProperty[] = "HalvornHoverControl";

}  // namespace

CHoverControl::CHoverControl(HWND control, bool handCursor, HoverChanged changed)
    : m_control(control), m_original(nullptr), m_handCursor(handCursor), m_changed(std::move(changed)) {
  if (m_control == nullptr) return;
  SetPropA(m_control, kObjectProperty, this);
  m_original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(m_control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CHoverControl::WindowProc)));
}

CHoverControl::~CHoverControl() {
  if (m_control == nullptr || !IsWindow(m_control)) return;
  SetWindowLongPtrA(m_control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_original));
  RemovePropA(m_control, kObjectProperty);
}

LRESULT CALLBACK CHoverControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<CHoverControl*>(GetPropA(window, kObjectProperty));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_MOUSEMOVE:
      if (!self->m_tracking) {
        TRACKMOUSEEVENT track = {sizeof track, TME_HOVER | TME_LEAVE, window, 1};
        self->m_tracking = TrackMouseEvent(&track) != FALSE;
      }
      break;
    case WM_MOUSEHOVER:
      if (!self->m_hovering) {
        self->m_hovering = true;
        if (self->m_changed) self->m_changed(true);
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
    case WM_MOUSELEAVE:
      self->m_tracking = false;
      self->m_pressed = false;
      if (self->m_hovering) {
        self->m_hovering = false;
        if (self->m_changed) self->m_changed(false);
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      self->m_pressed = true;
      InvalidateRect(window, nullptr, TRUE);
      break;
    case WM_LBUTTONUP:
      if (self->m_pressed) {
        self->m_pressed = false;
        InvalidateRect(window, nullptr, TRUE);
      }
      break;
    case WM_SETCURSOR:
      if (self->m_handCursor) {
        // IDC_HAND is not there before Windows 2000: the arrow then.
        HCURSOR hand = LoadCursor(nullptr, MAKEINTRESOURCE(32649));
        SetCursor(hand != nullptr ? hand : LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_NCDESTROY: {
      const WNDPROC original = self->m_original;
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      RemovePropA(window, kObjectProperty);
      self->m_control = nullptr;
      return CallWindowProcA(original, window, message, wParam, lParam);
    }
    default:
      break;
  }
  return CallWindowProcA(self->m_original, window, message, wParam, lParam);
}
