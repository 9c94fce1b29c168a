// Pointer tracking for the link and button objects of a page: a control is
// subclassed so that it knows when the pointer is over it (hover after 1 ms,
// leave), shows the hand cursor when asked, and tells its page. Controls
// that click on their own (buttons) leave the click to the control; for the
// others (links) a click is a press and a release of the left button over
// the control, so a press dragged off and released elsewhere does nothing.
#pragma once

#include "app/Subclass.h"

#include <windows.h>

#include <functional>

class CHoverControl : public CSubclass {
 public:
  // Called with true when the pointer starts hovering, false when it leaves.
  using HoverChanged = std::function<void(bool hovering)>;
  using Clicked = std::function<void()>;

  struct Behaviour {
    bool handCursor = false;
    // False: no hover state, no hand (a link for another system).
    bool trackHover = true;
  };

  // Subclasses control; the object must live as long as the control.
  // clicked, when given, runs on a release over the control after a press
  // on it.
  CHoverControl(HWND control, Behaviour behaviour, HoverChanged changed, Clicked clicked = nullptr);

  bool IsHovering() const { return m_hovering; }
  // The left button went down on the control, is not up yet and the pointer
  // is still over the control.
  bool IsPressed() const { return m_pressed && m_inside; }
  HWND Control() const { return Window(); }

 protected:
  bool OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool Contains(LPARAM clientPoint) const;
  void Release(bool click);

  Behaviour m_behaviour;
  bool m_tracking = false;
  bool m_hovering = false;
  bool m_pressed = false;
  bool m_inside = false;
  HoverChanged m_changed;
  Clicked m_clicked;
};
