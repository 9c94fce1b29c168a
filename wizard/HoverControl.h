// Pointer tracking for the link and button objects of a page: a control is
// subclassed so that it knows when the pointer is over it (hover after 1 ms,
// leave), shows the hand cursor when asked, and tells its page.
#pragma once

#include "app/Subclass.h"

#include <windows.h>

#include <functional>

class CHoverControl : public CSubclass {
 public:
  // Called with true when the pointer starts hovering, false when it leaves.
  using HoverChanged = std::function<void(bool hovering)>;

  // Subclasses control; the object must live as long as the control.
  CHoverControl(HWND control, bool handCursor, HoverChanged changed);

  bool IsHovering() const { return m_hovering; }
  // The left button went down on the control and is not up yet.
  bool IsPressed() const { return m_pressed; }
  HWND Control() const { return Window(); }

 protected:
  bool OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool m_handCursor;
  bool m_tracking = false;
  bool m_hovering = false;
  bool m_pressed = false;
  HoverChanged m_changed;
};
