#include "wizard/PercentProgressBar.h"

#include <commctrl.h>

#include <cstdio>

namespace {

constexpr char kObjectProperty[] = "HalvornPercentBar";

double Share(int low, int high, int position) {
  if (high <= low) return 0.0;
  double share = static_cast<double>(position - low) / static_cast<double>(high - low);
  if (share < 0.0) share = 0.0;
  if (share > 1.0) share = 1.0;
  return share;
}

}  // namespace

CPercentProgressBar::~CPercentProgressBar() {
  if (m_bar != nullptr && IsWindow(m_bar)) {
    SetWindowLongPtrA(m_bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_original));
    RemovePropA(m_bar, kObjectProperty);
  }
}

bool CPercentProgressBar::Attach(HWND bar) {
  if (bar == nullptr || m_bar != nullptr) return false;
  m_bar = bar;
  SetPropA(m_bar, kObjectProperty, this);
  m_original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(m_bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CPercentProgressBar::WindowProc)));
  return true;
}

std::string CPercentProgressBar::PercentText(int low, int high, int position) {
  char text[16];
  snprintf(text, sizeof text, "%d%%", static_cast<int>(Share(low, high, position) * 100.0));
  return text;
}

int CPercentProgressBar::FilledWidth(int width, int low, int high, int position) {
  return static_cast<int>(width * Share(low, high, position));
}

void CPercentProgressBar::Paint(HDC dc) {
  RECT client;
  GetClientRect(m_bar, &client);
  PBRANGE range = {0, 100};
  SendMessageA(m_bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  const int position = static_cast<int>(SendMessageA(m_bar, PBM_GETPOS, 0, 0));
  RECT filled = client;
  filled.right = client.left + FilledWidth(client.right - client.left, range.iLow, range.iHigh, position);
  RECT empty = client;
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

LRESULT CALLBACK CPercentProgressBar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<CPercentProgressBar*>(GetPropA(window, kObjectProperty));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  const WNDPROC original = self->m_original;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      self->Paint(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      self->Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painting covers the whole bar
    case WM_NCDESTROY:
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      RemovePropA(window, kObjectProperty);
      self->m_bar = nullptr;
      return CallWindowProcA(original, window, message, wParam, lParam);
    default:
      break;
  }
  return CallWindowProcA(original, window, message, wParam, lParam);
}
