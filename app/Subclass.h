// CSubclass: an object of the program that takes over the window procedure
// of a control it adds behaviour to. The control's own procedure gets every
// message the object leaves alone, and gets its procedure back when the
// object goes or the window is destroyed, whichever comes first.
#pragma once

#include <windows.h>

class CSubclass {
 public:
  CSubclass() = default;
  virtual ~CSubclass();
  CSubclass(const CSubclass&) = delete;
  CSubclass& operator=(const CSubclass&) = delete;

  // False for no window or when this object already has one.
  bool Attach(HWND window);
  void Detach();
  HWND Window() const { return m_window; }

 protected:
  // True when the message was handled and result holds its answer; false
  // lets the control's own procedure have it.
  virtual bool OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
  LRESULT CallOriginal(UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  WNDPROC m_original = nullptr;
};
