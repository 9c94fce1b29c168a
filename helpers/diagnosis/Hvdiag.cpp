// The test-page and diagnosis library of the family (Hvdiag.dll): prints the
// family's test page, an enhanced metafile or a printer-ready file on a
// printer through the spooler, and reports what the spooler knows about a
// printer in a small window of its own.
//
// The test-page functions return 0 when the job went to the spooler and -1
// when nothing was printed, so that the caller prints the system's test
// page instead.
#include "helpers/HelperApi.h"

#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

HINSTANCE g_module = nullptr;
ATOM g_reportClass = 0;

constexpr int kPrinted = 0;
constexpr int kNotPrinted = -1;
constexpr int kReady = 0;
constexpr int kNotHandled = 1;
constexpr int kNeedsAttention = 2;
constexpr UINT_PTR kAutoCloseTimer = 1;

bool Given(const char* text) { return text != nullptr && *text != '\0'; }

class OpenedPrinter {
 public:
  explicit OpenedPrinter(const char* name) {
    if (Given(name) && !OpenPrinterA(const_cast<char*>(name), &m_handle, nullptr)) m_handle = nullptr;
  }
  ~OpenedPrinter() {
    if (m_handle != nullptr) ClosePrinter(m_handle);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle = nullptr;
};

class PrinterDc {
 public:
  explicit PrinterDc(const char* printer)
      : m_dc(Given(printer) ? CreateDCA("WINSPOOL", printer, nullptr, nullptr) : nullptr) {}
  ~PrinterDc() {
    if (m_dc != nullptr) DeleteDC(m_dc);
  }
  PrinterDc(const PrinterDc&) = delete;
  PrinterDc& operator=(const PrinterDc&) = delete;
  HDC Get() const { return m_dc; }

 private:
  HDC m_dc;
};

template <typename Object>
class GdiObject {
 public:
  explicit GdiObject(Object object) : m_object(object) {}
  ~GdiObject() {
    if (m_object != nullptr) DeleteObject(m_object);
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  Object Get() const { return m_object; }

 private:
  Object m_object;
};

std::string BaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; p = CharNextA(p)) {
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  }
  return name;
}

// One page on dc as a document called title, drawn by draw(); false when
// the spooler refused a step or draw() failed, and then the job is dropped.
template <typename Draw>
bool PrintOnePage(HDC dc, const std::string& title, Draw draw) {
  DOCINFOA doc = {};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = title.c_str();
  if (StartDocA(dc, &doc) <= 0) return false;
  if (StartPage(dc) <= 0) {
    AbortDoc(dc);
    return false;
  }
  const bool drawn = draw();
  if (EndPage(dc) <= 0 || !drawn) {
    AbortDoc(dc);
    return false;
  }
  return EndDoc(dc) > 0;
}

// The picture of the test page: a bitmap file, else a bitmap resource of
// that name in the resource library.
HBITMAP LoadPicture(const char* bitmap, const char* resourceFile) {
  if (!Given(bitmap)) return nullptr;
  if (GetFileAttributesA(bitmap) != INVALID_FILE_ATTRIBUTES)
    return static_cast<HBITMAP>(LoadImageA(nullptr, bitmap, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!Given(resourceFile)) return nullptr;
  HMODULE resources = LoadLibraryExA(resourceFile, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (resources == nullptr) return nullptr;
  HBITMAP picture = static_cast<HBITMAP>(LoadImageA(resources, bitmap, IMAGE_BITMAP, 0, 0, 0));
  FreeLibrary(resources);
  return picture;
}

// Draws picture at (x, y) at most width wide, at its size on a 96-dpi
// screen; returns the height used. Printers take device-independent bits
// more reliably than a blit from a memory DC.
int DrawPicture(HDC dc, HBITMAP picture, int x, int y, int width) {
  BITMAP info = {};
  if (GetObjectA(picture, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return 0;
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = info.bmWidth;
  format.bmiHeader.biHeight = info.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> bits(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
  HDC screen = GetDC(nullptr);
  const int rows =
      GetDIBits(screen, picture, 0, static_cast<UINT>(info.bmHeight), bits.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != info.bmHeight) return 0;
  int drawnWidth = MulDiv(info.bmWidth, GetDeviceCaps(dc, LOGPIXELSX), 96);
  int drawnHeight = MulDiv(info.bmHeight, GetDeviceCaps(dc, LOGPIXELSY), 96);
  if (drawnWidth > width) {
    drawnHeight = MulDiv(drawnHeight, width, drawnWidth);
    drawnWidth = width;
  }
  if (StretchDIBits(dc, x, y, drawnWidth, drawnHeight, 0, 0, info.bmWidth, info.bmHeight, bits.data(), &format,
                    DIB_RGB_COLORS, SRCCOPY) == 0)
    return 0;
  return drawnHeight;
}

HFONT PageFont(HDC dc, int points, int weight) {
  return CreateFontA(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, "Arial");
}

// Writes text word-wrapped from *y down within [left, right]; moves *y below it.
void WriteBlock(HDC dc, HFONT font, const std::string& text, int left, int right, int* y) {
  if (text.empty()) return;
  HGDIOBJ previous = SelectObject(dc, font);
  RECT area = {left, *y, right, *y};
  DrawTextA(dc, text.c_str(), -1, &area, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  area.right = right;
  DrawTextA(dc, text.c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  *y = area.bottom + metrics.tmHeight / 2;
  SelectObject(dc, previous);
}

// ---------------------------------------------------------------------------
// What the spooler knows about a printer

struct PrinterState {
  std::string port;
  std::string driver;
  std::string shareName;
  DWORD status = 0;
  DWORD attributes = 0;
  DWORD jobs = 0;
};

bool ReadState(const char* name, PrinterState* state) {
  OpenedPrinter printer(name);
  if (printer.Get() == nullptr) return false;
  DWORD needed = 0;
  GetPrinterA(printer.Get(), 2, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterA(printer.Get(), 2, buffer.data(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  state->port = info->pPortName != nullptr ? info->pPortName : "";
  state->driver = info->pDriverName != nullptr ? info->pDriverName : "";
  state->shareName = info->pShareName != nullptr ? info->pShareName : "";
  state->status = info->Status;
  state->attributes = info->Attributes;
  state->jobs = info->cJobs;
  // Some spoolers leave the count at 0 while jobs wait: count them.
  DWORD size = 0;
  DWORD count = 0;
  EnumJobsA(printer.Get(), 0, 0xFFFF, 1, nullptr, 0, &size, &count);
  if (size > 0) {
    std::vector<BYTE> jobs(size);
    if (EnumJobsA(printer.Get(), 0, 0xFFFF, 1, jobs.data(), size, &size, &count) && count > state->jobs)
      state->jobs = count;
  }
  return true;
}

struct StatusName {
  DWORD bit;
  const char* name;
  bool problem;
};

const StatusName kStatusNames[] = {
    {PRINTER_STATUS_PAUSED, "Paused", true},
    {PRINTER_STATUS_ERROR, "Error", true},
    {PRINTER_STATUS_PENDING_DELETION, "Being deleted", true},
    {PRINTER_STATUS_PAPER_JAM, "Paper jam", true},
    {PRINTER_STATUS_PAPER_OUT, "Out of paper", true},
    {PRINTER_STATUS_MANUAL_FEED, "Waiting for manual feed", true},
    {PRINTER_STATUS_PAPER_PROBLEM, "Paper problem", true},
    {PRINTER_STATUS_OFFLINE, "Offline", true},
    {PRINTER_STATUS_IO_ACTIVE, "Receiving data", false},
    {PRINTER_STATUS_BUSY, "Busy", false},
    {PRINTER_STATUS_PRINTING, "Printing", false},
    {PRINTER_STATUS_OUTPUT_BIN_FULL, "Output bin full", true},
    {PRINTER_STATUS_NOT_AVAILABLE, "Not available", true},
    {PRINTER_STATUS_WAITING, "Waiting", false},
    {PRINTER_STATUS_PROCESSING, "Processing", false},
    {PRINTER_STATUS_INITIALIZING, "Initializing", false},
    {PRINTER_STATUS_WARMING_UP, "Warming up", false},
    {PRINTER_STATUS_TONER_LOW, "Toner low", false},
    {PRINTER_STATUS_NO_TONER, "No toner", true},
    {PRINTER_STATUS_PAGE_PUNT, "Page too complex", true},
    {PRINTER_STATUS_USER_INTERVENTION, "Needs attention", true},
    {PRINTER_STATUS_OUT_OF_MEMORY, "Out of memory", true},
    {PRINTER_STATUS_DOOR_OPEN, "Door open", true},
    {PRINTER_STATUS_SERVER_UNKNOWN, "Server unknown", true},
    {PRINTER_STATUS_POWER_SAVE, "Power save", false},
};

bool NeedsAttention(const PrinterState& state) {
  if (state.attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) return true;
  for (const StatusName& entry : kStatusNames) {
    if ((state.status & entry.bit) && entry.problem) return true;
  }
  return false;
}

std::string StateText(const PrinterState& state) {
  std::string text;
  auto add = [&text](const char* name) { text += (text.empty() ? "" : ", ") + std::string(name); };
  for (const StatusName& entry : kStatusNames) {
    if (state.status & entry.bit) add(entry.name);
  }
  if (state.attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) add("Working offline");
  return text.empty() ? "Ready" : text;
}

std::string Report(const char* mfg, const char* printer, const char* mdl, const PrinterState* state) {
  std::string text = std::string("Printer: ") + printer + "\r\n";
  if (Given(mfg) || Given(mdl)) {
    text += "Model: " + std::string(Given(mfg) ? mfg : "");
    text += std::string(Given(mfg) && Given(mdl) ? " " : "") + (Given(mdl) ? mdl : "") + "\r\n";
  }
  if (state == nullptr) return text + "State: Not found. The printer is not installed on this computer.";
  text += "Driver: " + state->driver + "\r\n";
  text += "Port: " + state->port + "\r\n";
  if (!state->shareName.empty() && (state->attributes & PRINTER_ATTRIBUTE_SHARED))
    text += "Shared as: " + state->shareName + "\r\n";
  text += "State: " + StateText(*state) + "\r\n";
  text += "Jobs waiting: " + std::to_string(state->jobs);
  return text;
}

// ---------------------------------------------------------------------------
// The report window

LRESULT CALLBACK ReportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) DestroyWindow(window);
      return 0;
    case WM_TIMER:
      if (wParam == kAutoCloseTimer) DestroyWindow(window);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      KillTimer(window, kAutoCloseTimer);
      *reinterpret_cast<bool*>(GetWindowLongPtrA(window, GWLP_USERDATA)) = true;
      // Closed from a message sent by another thread, GetMessage would
      // otherwise sleep on until something is posted.
      PostMessageA(nullptr, WM_NULL, 0, 0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool RegisterReportClass() {
  if (g_reportClass != 0) return true;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ReportProc;
  windowClass.hInstance = g_module;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kDiagnosisWindowClass;
  g_reportClass = RegisterClassA(&windowClass);
  return g_reportClass != 0;
}

// Shows the report and returns when it is closed (OK, Esc, the close box,
// or by itself after a while); false when no window could be made.
bool ShowReport(const std::string& printer, const std::string& text) {
  if (!RegisterReportClass()) return false;
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, font);
  RECT textArea = {0, 0, 420, 0};
  DrawTextA(screen, text.c_str(), -1, &textArea, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(screen, &metrics);
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);

  const int margin = 12;
  const int buttonWidth = 80;
  const int buttonHeight = metrics.tmHeight + 10;
  const int textWidth = textArea.right < 240 ? 240 : textArea.right;
  RECT frame = {0, 0, textWidth + 2 * margin, textArea.bottom + buttonHeight + 3 * margin};
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const std::string title = "Printer diagnosis - " + printer;
  HWND window = CreateWindowExA(
      WS_EX_DLGMODALFRAME, kDiagnosisWindowClass, title.c_str(), style, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
      (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, nullptr, g_module, nullptr);
  if (window == nullptr) return false;
  bool closed = false;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&closed));
  HWND report = CreateWindowExA(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin,
                                margin, textWidth, textArea.bottom, window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDiagnosisReportId)), g_module, nullptr);
  HWND ok = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                            margin + textWidth - buttonWidth, 2 * margin + textArea.bottom, buttonWidth, buttonHeight,
                            window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), g_module, nullptr);
  SendMessageA(report, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageA(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetTimer(window, kAutoCloseTimer, kDiagnosisAutoCloseMs, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  SetFocus(ok);

  MSG message;
  bool quit = false;
  while (!closed) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      quit = got == 0;
      DestroyWindow(window);
      break;
    }
    if (IsDialogMessageA(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // A quit meant for the caller's own loop is handed back to it.
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
  return true;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  if (reason == DLL_PROCESS_DETACH && g_reportClass != 0) UnregisterClassA(kDiagnosisWindowClass, g_module);
  return TRUE;
}

// The family's test page: a title, the printer's name, the text, the
// address and the picture (a bitmap file, or a bitmap of that name in the
// resource library) when there is one.
__declspec(dllexport) int WINAPI PrintTestPage(const char* printer, const char* text, const char* url,
                                               const char* resourceFile, const char* bitmap) {
  PrinterDc dc(printer);
  if (dc.Get() == nullptr) return kNotPrinted;
  GdiObject<HBITMAP> picture(LoadPicture(bitmap, resourceFile));
  GdiObject<HFONT> titleFont(PageFont(dc.Get(), 20, FW_BOLD));
  GdiObject<HFONT> bodyFont(PageFont(dc.Get(), 12, FW_NORMAL));
  const bool printed = PrintOnePage(dc.Get(), std::string("Test page - ") + printer, [&] {
    const int inch = GetDeviceCaps(dc.Get(), LOGPIXELSX);
    const int left = inch / 2;
    const int right = GetDeviceCaps(dc.Get(), HORZRES) - inch / 2;
    int y = GetDeviceCaps(dc.Get(), LOGPIXELSY) / 2;
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    WriteBlock(dc.Get(), titleFont.Get(), "Printer test page", left, right, &y);
    WriteBlock(dc.Get(), bodyFont.Get(), std::string("Printer: ") + printer, left, right, &y);
    if (Given(text)) WriteBlock(dc.Get(), bodyFont.Get(), text, left, right, &y);
    if (Given(url)) WriteBlock(dc.Get(), bodyFont.Get(), url, left, right, &y);
    if (picture.Get() != nullptr) DrawPicture(dc.Get(), picture.Get(), left, y, right - left);
    return true;
  });
  return printed ? kPrinted : kNotPrinted;
}

// An enhanced metafile played onto one page, fitted into the printable area
// with its proportions kept.
__declspec(dllexport) int WINAPI MetaTestPage(const char* printer, const char* file) {
  if (!Given(file)) return kNotPrinted;
  HENHMETAFILE metafile = GetEnhMetaFileA(file);
  if (metafile == nullptr) return kNotPrinted;
  ENHMETAHEADER header = {};
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  bool printed = false;
  PrinterDc dc(printer);
  if (dc.Get() != nullptr) {
    printed = PrintOnePage(dc.Get(), BaseName(file), [&] {
      const int pageWidth = GetDeviceCaps(dc.Get(), HORZRES);
      const int pageHeight = GetDeviceCaps(dc.Get(), VERTRES);
      // The picture's size in device units, from its frame in 0.01 mm.
      int width = MulDiv(header.rclFrame.right - header.rclFrame.left, GetDeviceCaps(dc.Get(), LOGPIXELSX), 2540);
      int height = MulDiv(header.rclFrame.bottom - header.rclFrame.top, GetDeviceCaps(dc.Get(), LOGPIXELSY), 2540);
      if (width <= 0 || height <= 0) {
        width = pageWidth;
        height = pageHeight;
      }
      if (width > pageWidth) {
        height = MulDiv(height, pageWidth, width);
        width = pageWidth;
      }
      if (height > pageHeight) {
        width = MulDiv(width, pageHeight, height);
        height = pageHeight;
      }
      const RECT area = {0, 0, width, height};
      return PlayEnhMetaFile(dc.Get(), metafile, &area) != FALSE;
    });
  }
  DeleteEnhMetaFile(metafile);
  return printed ? kPrinted : kNotPrinted;
}

// A printer-ready file sent unchanged as one RAW job.
__declspec(dllexport) int WINAPI PrintPrnFile(const char* printer, const char* file) {
  if (!Given(file)) return kNotPrinted;
  HANDLE input =
      CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (input == INVALID_HANDLE_VALUE) return kNotPrinted;
  std::vector<char> bytes;
  char chunk[65536];
  DWORD read = 0;
  bool readAll = true;
  while ((readAll = ReadFile(input, chunk, sizeof chunk, &read, nullptr) != FALSE) && read > 0)
    bytes.insert(bytes.end(), chunk, chunk + read);
  CloseHandle(input);
  // An empty file would make an empty job: nothing to print.
  if (!readAll || bytes.empty()) return kNotPrinted;

  OpenedPrinter spooler(printer);
  if (spooler.Get() == nullptr) return kNotPrinted;
  const std::string name = BaseName(file);
  char dataType[] = "RAW";
  DOC_INFO_1A doc = {};
  doc.pDocName = const_cast<char*>(name.c_str());
  doc.pDatatype = dataType;
  if (StartDocPrinterA(spooler.Get(), 1, reinterpret_cast<BYTE*>(&doc)) == 0) return kNotPrinted;
  bool written = StartPagePrinter(spooler.Get()) != FALSE;
  for (size_t done = 0; written && done < bytes.size();) {
    const DWORD size = static_cast<DWORD>(bytes.size() - done < sizeof chunk ? bytes.size() - done : sizeof chunk);
    DWORD wrote = 0;
    written = WritePrinter(spooler.Get(), bytes.data() + done, size, &wrote) && wrote > 0;
    done += wrote;
  }
  if (written) written = EndPagePrinter(spooler.Get()) != FALSE;
  if (!written) {
    // Some spoolers cannot abort a job: ending it is the next best thing.
    if (!AbortPrinter(spooler.Get())) EndDocPrinter(spooler.Get());
    return kNotPrinted;
  }
  return EndDocPrinter(spooler.Get()) ? kPrinted : kNotPrinted;
}

// The printer's state in the report window; 0 when the printer was found,
// 1 when it was not (the window says so).
__declspec(dllexport) int WINAPI Diagnosis(const char* mfg, const char* printer, const char* mdl, const char*) {
  if (!Given(printer)) return kNotHandled;
  PrinterState state;
  const bool found = ReadState(printer, &state);
  ShowReport(printer, Report(mfg, printer, mdl, found ? &state : nullptr));
  return found ? kReady : kNotHandled;
}

// Like Diagnosis for a printer that is installed; 1 (not handled, no
// window) when it is not. With kDiagnosisCheckOnly no window: 0 when the
// printer is ready, 2 when it needs attention.
__declspec(dllexport) int WINAPI
    DiagnosisEx(const char* mfg, const char* printer, const char* mdl, const char*, int flag) {
  PrinterState state;
  if (!Given(printer) || !ReadState(printer, &state)) return kNotHandled;
  if (flag & kDiagnosisCheckOnly) return NeedsAttention(state) ? kNeedsAttention : kReady;
  ShowReport(printer, Report(mfg, printer, mdl, &state));
  return kReady;
}

}  // extern "C"
