/*
 * Subclasses one window per object: the object's pointer is stored in a window property, and a
 * shared static procedure is swapped in. That procedure finds the object through the property and
 * offers each message to OnSubclassMessage before the saved original procedure. The property also
 * marks the window as taken.
 */
#include "app/Subclass.h"

namespace {

constexpr char kObjectProperty[] = "HalvornSubclass";

}  // namespace

CSubclass::~CSubclass() { Detach(); }

bool CSubclass::Attach(HWND window) {
  // A window whose property is already set belongs to another object and is refused.
  if (window == nullptr || m_window != nullptr || GetPropA(window, kObjectProperty) != nullptr) return false;
  m_window = window;
  // The property is set before the procedure is swapped, so WindowProc finds the object for every
  // message that reaches it.
  SetPropA(window, kObjectProperty, this);
  m_original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSubclass::WindowProc)));
  return true;
}

void CSubclass::Detach() {
  if (m_window == nullptr) return;
  if (IsWindow(m_window)) {
    SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_original));
    RemovePropA(m_window, kObjectProperty);
  }
  m_window = nullptr;
}

LRESULT CSubclass::CallOriginal(UINT message, WPARAM wParam, LPARAM lParam) const {
  return CallWindowProcA(m_original, m_window, message, wParam, lParam);
}

LRESULT CALLBACK CSubclass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<CSubclass*>(GetPropA(window, kObjectProperty));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  // Copied now so that the final call does not read the object again after its handler has run.
  const WNDPROC original = self->m_original;
  if (message == WM_NCDESTROY) {
    // The window goes first: the object stays, without a window.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    RemovePropA(window, kObjectProperty);
    self->m_window = nullptr;
    return CallWindowProcA(original, window, message, wParam, lParam);
  }
  LRESULT result = 0;
  if (self->OnSubclassMessage(message, wParam, lParam, result)) return result;
  return CallWindowProcA(original, window, message, wParam, lParam);
}
