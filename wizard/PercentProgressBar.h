// CPercentProgressBar: a progress bar that paints itself, with the percentage
// written across it in the bar's colour over the empty part and in the
// window's colour over the filled part.
#pragma once

#include "app/Subclass.h"

#include <windows.h>

#include <string>

class CPercentProgressBar : public CSubclass {
 public:
  // Takes over a progress-bar control with Attach; its range and position
  // stay the control's own messages.
  HWND Handle() const { return Window(); }

  // "25%" for a quarter of the range: the share truncated, never rounded up.
  static std::string PercentText(int low, int high, int position);
  // The filled width of a bar client width wide.
  static int FilledWidth(int width, int low, int high, int position);

  COLORREF barColour = GetSysColor(COLOR_HIGHLIGHT);
  COLORREF emptyColour = GetSysColor(COLOR_WINDOW);
  COLORREF textOnBar = GetSysColor(COLOR_WINDOW);
  COLORREF textOnEmpty = GetSysColor(COLOR_HIGHLIGHT);

 protected:
  bool OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void Paint(HDC dc);
};
