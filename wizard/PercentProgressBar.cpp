/*
 * Paints a subclassed progress-bar control itself. Paint reads the control's range and position,
 * fills the part up to the position in one colour and the rest in another, then writes the
 * percentage twice, each time clipped to one part. WM_PAINT and WM_PRINTCLIENT both go through
 * Paint, and background erasing is skipped. PercentText and FilledWidth both work from Share's
 * clamped fraction.
 */
#include "wizard/PercentProgressBar.h"

#include <commctrl.h>

#include <cstdio>

namespace {

// The position's fraction of the range, clamped to 0..1; an empty or inverted range gives 0.
// Example: low 0, high 200, position 50 gives 0.25.
double Share(int low, int high, int position) {
  if (high <= low) return 0.0;
  double share = static_cast<double>(position - low) / static_cast<double>(high - low);
  if (share < 0.0) share = 0.0;
  if (share > 1.0) share = 1.0;
  return share;
}

}  // namespace

std::string CPercentProgressBar::PercentText(int low, int high, int position) {
  char text[16];
  // The cast truncates, so a share of 0.999 reads 99% and only the full range reads 100%.
  snprintf(text, sizeof text, "%d%%", static_cast<int>(Share(low, high, position) * 100.0));
  return text;
}

int CPercentProgressBar::FilledWidth(int width, int low, int high, int position) {
  // Truncated like the text: width 200 at share 0.255 fills 51 pixels.
  return static_cast<int>(width * Share(low, high, position));
}

void CPercentProgressBar::Paint(HDC dc) {
  RECT client;
  GetClientRect(Window(), &client);
  PBRANGE range = {0, 100};
  SendMessageA(Window(), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  const int position = static_cast<int>(SendMessageA(Window(), PBM_GETPOS, 0, 0));
  RECT filled = client;
  filled.right = client.left + FilledWidth(client.right - client.left, range.iLow, range.iHigh, position);
  RECT empty = client;
  // The empty part starts exactly where the filled part ends, so a share of 0 leaves the filled
  // part zero wide.
  empty.left = filled.right;

  HBRUSH bar = CreateSolidBrush(barColour);
  HBRUSH rest = CreateSolidBrush(emptyColour);
  FillRect(dc, &filled, bar);
  FillRect(dc, &empty, rest);
  DeleteObject(bar);
  DeleteObject(rest);

  // The text twice, each clipped to its part, so that it changes colour
  // where the bar ends.
  const std::string text = PercentText(range.iLow, range.iHigh, position);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  // Saving first lets RestoreDC drop this clip before the second pass clips to the other part.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, filled.left, filled.top, filled.right, filled.bottom);
  SetTextColor(dc, textOnBar);
  DrawTextA(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RestoreDC(dc, saved);
  const int savedAgain = SaveDC(dc);
  IntersectClipRect(dc, empty.left, empty.top, empty.right, empty.bottom);
  SetTextColor(dc, textOnEmpty);
  DrawTextA(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RestoreDC(dc, savedAgain);
  SelectObject(dc, oldFont);
}

bool CPercentProgressBar::OnSubclassMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(Window(), &paint);
      Paint(dc);
      EndPaint(Window(), &paint);
      result = 0;
      return true;
    }
    case WM_PRINTCLIENT:
      // Here wParam carries the DC to print into.
      Paint(reinterpret_cast<HDC>(wParam));
      result = 0;
      return true;
    case WM_ERASEBKGND:
      result = 1;  // painting covers the whole bar
      return true;
    default:
      return false;
  }
}
