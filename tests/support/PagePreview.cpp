// Pictures of a medium's pages, for script authors and the screenshot script:
//   page_preview SETUP_EXE OUT_DIR [setup switches]
// starts as setup.exe on SETUP_EXE's medium would (the same start-up: data
// file, language, helper libraries, backdrop, start section for the
// switches, its START_CMD and the pre-installer), then, instead of starting
// the wizard, brings up each page of the start section's page list in turn
// and saves the screen as OUT_DIR\<START_SECTION>-<NN>-<PAGE>.bmp. A page is
// brought up without its OnShow (the wizard's PresentPage): nothing that a
// page starts when it is shown runs, so the copy and installation pages are
// pictured as they first appear and nothing is installed. With each page go
// the modal pages its objects open (CT_DO_MODAL), as
// <START_SECTION>-<NN>-<PAGE>-modal-<MODAL>.bmp, and with the first page the
// cancel confirmation, <START_SECTION>-01-<PAGE>-cancel.bmp; each is answered
// the way that goes on. A start section already pictured in OUT_DIR (two
// switches that lead to the same one) is left alone. Every picture is named
// in the run's log ("Preview picture [...]").
// Exit code 0 when every picture was saved, 1 when one was not, 2 for bad
// arguments, else what the start-up ended with.
#include "app/GdiHolders.h"
#include "app/PrivateMessages.h"
#include "install/CommandTable.h"
#include "profile/Mbcs.h"
#include "setup/InstallerApp.h"
#include "wizard/MessageBox.h"
#include "wizard/ScriptDlg.h"
#include "wizard/Wizard.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A device context of the screen, and one in memory to copy it into.
class ScreenDc {
 public:
  ScreenDc() : m_dc(GetDC(nullptr)) {}
  ~ScreenDc() {
    if (m_dc != nullptr) ReleaseDC(nullptr, m_dc);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return m_dc; }

 private:
  HDC m_dc;
};

class MemoryDc {
 public:
  explicit MemoryDc(HDC like) : m_dc(CreateCompatibleDC(like)) {}
  ~MemoryDc() {
    if (m_dc != nullptr) DeleteDC(m_dc);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return m_dc; }

 private:
  HDC m_dc;
};

// The whole screen (Wine's virtual desktop, frames drawn) as a 24-bit
// bitmap file.
bool SaveScreen(const std::string& path) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  ScreenDc screen;
  MemoryDc memory(screen.get());
  if (screen.get() == nullptr || memory.get() == nullptr || width <= 0 || height <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as a bitmap file keeps its rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return false;
  HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
  const bool copied = BitBlt(memory.get(), 0, 0, width, height, screen.get(), 0, 0, SRCCOPY) != FALSE;
  GdiFlush();
  SelectObject(memory.get(), previous);
  if (!copied) return false;

  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD imageSize = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + imageSize;
  info.bmiHeader.biSizeImage = imageSize;
  UniqueHandle out(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return false;
  DWORD written = 0;
  return WriteFile(out.get(), &file, sizeof file, &written, nullptr) && written == sizeof file &&
         WriteFile(out.get(), &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
         written == sizeof info.bmiHeader && WriteFile(out.get(), bits, imageSize, &written, nullptr) &&
         written == imageSize;
}

// Dispatches the thread's messages for a while: the page paints, its
// animations and lists fill.
void Settle(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) WaitStepWithMessages(nullptr, 0, 50);
}

// The visible top-level windows of a thread.
std::set<HWND> VisibleWindowsOf(DWORD thread) {
  std::set<HWND> windows;
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM found) WINAPI -> BOOL {
        if (IsWindowVisible(window)) reinterpret_cast<std::set<HWND>*>(found)->insert(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// Pictures the window that a blocking call of the UI thread opens (a modal
// page, a message box) from a thread of its own, then ends it with the
// WM_COMMAND of the control id answer, as a click on that button would.
class ModalPicture {
 public:
  ModalPicture(std::string path, int answer)
      : m_path(std::move(path)), m_answer(answer), m_before(VisibleWindowsOf(GetCurrentThreadId())) {
    m_thread = std::thread([this, ui = GetCurrentThreadId()] { Watch(ui); });
  }
  ~ModalPicture() {
    if (m_thread.joinable()) m_thread.join();
  }
  ModalPicture(const ModalPicture&) = delete;
  ModalPicture& operator=(const ModalPicture&) = delete;

  // After the blocking call: whether the picture was saved.
  bool Saved() {
    if (m_thread.joinable()) m_thread.join();
    return m_saved;
  }

 private:
  void Watch(DWORD ui) {
    for (int i = 0; i < 100; ++i) {
      for (HWND window : VisibleWindowsOf(ui)) {
        if (m_before.count(window) != 0) continue;
        Sleep(800);  // painted
        m_saved = SaveScreen(m_path);
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(m_answer, BN_CLICKED), 0);
        return;
      }
      Sleep(100);
    }
  }

  std::string m_path;
  int m_answer;
  std::set<HWND> m_before;
  bool m_saved = false;
  std::thread m_thread;
};

// A file name part from a section name: blanks and characters that a file
// name cannot hold become '_'.
std::string FilePart(const std::string& text) {
  std::string part = text;
  for (char& c : part)
    if (c == ' ' || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|')
      c = '_';
  return part;
}

class CPreviewApp : public CInstallerApp {
 public:
  CPreviewApp(std::string setupFile, std::string outDirectory)
      : m_setupFile(std::move(setupFile)), m_out(std::move(outDirectory)) {}

 protected:
  bool InitInstance() override {
    // Everything is read from the medium as if the medium's setup.exe ran.
    Env().SetProgramFile(m_setupFile);
    if (!CInstallerApp::InitInstance()) return false;
    SetExitCode(Preview() ? 0 : 1);
    return false;  // no message loop: the wizard is never started
  }

 private:
  bool Preview() {
    CWizard& wizard = *Wizard();
    const std::string start = wizard.StartSection();
    const std::string pattern = m_out + "\\" + FilePart(start) + "-*";
    WIN32_FIND_DATAA found;
    HANDLE earlier = FindFirstFileA(pattern.c_str(), &found);
    if (earlier != INVALID_HANDLE_VALUE) {
      FindClose(earlier);
      Log().Write("Preview of [%s] is there already", start.c_str());
      return true;
    }
    if (Env().Options().rightAlign)  // as the wizard's start does
      SetWindowLongPtrA(wizard.Handle(), GWL_EXSTYLE,
                        GetWindowLongPtrA(wizard.Handle(), GWL_EXSTYLE) | WS_EX_LAYOUTRTL);

    const CScriptProfile& config = Env().ConfigProfile();
    std::string list;
    std::vector<std::string> names;
    if (!config.GetString(start.c_str(), "DIALOGS", list) || !config.GetAllKeys(list.c_str(), names)) {
      Log().Write("Preview: [%s] names no page list", start.c_str());
      return false;
    }
    bool allSaved = true;
    std::set<std::string> modalsTaken;
    int number = 0;
    for (const std::string& name : names) {
      if (name.empty()) break;  // as the wizard reads the list
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "-%02d-", ++number);
      const std::string base = m_out + "\\" + FilePart(start) + prefix + FilePart(name);
      const int index = wizard.FindDialog(name.c_str());
      if (index < 0 || !wizard.PresentPage(index)) {
        Log().Write("Preview: no page for [%s]", name.c_str());
        allSaved = false;
        continue;
      }
      CScriptDlg* page = wizard.Page(index);
      // What a plain page's OnShow does besides arming it: its result lists fill.
      if (dynamic_cast<CNormalPage*>(page) != nullptr) page->SendToChildren(WM_USER_DLG_SHOWN, 0, 0, false);
      Settle(1000);
      allSaved = Save(base + ".bmp", SaveScreen(base + ".bmp")) && allSaved;

      for (int kind = OBJECT_LINK; kind <= OBJECT_RESULT_LIST; ++kind) {
        for (const auto& object : page->Info().Objects(static_cast<ObjectKind>(kind))) {
          if (FindCommand(object->command.type.c_str()) != CT_DO_MODAL) continue;
          const std::string& modal = object->command.params[0];
          std::string key = modal;
          mbcs::MakeUpper(key);
          if (modal.empty() || !modalsTaken.insert(key).second) continue;
          const std::string path = base + "-modal-" + FilePart(modal) + ".bmp";
          ModalPicture picture(path, CScriptDlg::kModalCancelId);
          wizard.RunModalPage(modal.c_str());
          allSaved = Save(path, picture.Saved()) && allSaved;
          Settle(300);
        }
      }
      if (number == 1) allSaved = PictureCancel(wizard, base + "-cancel.bmp") && allSaved;
    }
    return allSaved;
  }

  // The confirmation a cancel asks, answered so that the run goes on:
  // Resume of Resume/Exit, No of Yes/No. A configuration whose cancel asks
  // nothing ends the run at once, so it is not asked.
  bool PictureCancel(CWizard& wizard, const std::string& path) {
    std::string type;
    Env().ConfigProfile().GetString("DLG_COMMON", "CANCEL_TYPE", type, false);
    if (mbcs::EqualNoCase(type.c_str(), "NULL")) return true;
    const bool yesNo = mbcs::EqualNoCase(type.c_str(), "OK_CANCEL");
    ModalPicture picture(path, yesNo ? CMessageBox::kSecondButtonId : CMessageBox::kFirstButtonId);
    wizard.RunCommand("CT_DLG_CANCEL");
    const bool saved = Save(path, picture.Saved());
    Settle(300);
    return saved;
  }

  bool Save(const std::string& path, bool saved) {
    Log().Write(saved ? "Preview picture [%s]" : "Preview picture fail [%s]", path.c_str());
    return saved;
  }

  std::string m_setupFile;
  std::string m_out;
};

// The switches for setup, each argument quoted again when it has a blank.
std::string SetupCommandLine(int argc, char** argv, int first) {
  std::string line;
  for (int i = first; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!line.empty()) line += ' ';
    line += argument.find(' ') != std::string::npos ? "\"" + argument + "\"" : argument;
  }
  return line;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 3) return 2;
  char setupFile[MAX_PATH] = {};
  char out[MAX_PATH] = {};
  if (GetFullPathNameA(__argv[1], MAX_PATH, setupFile, nullptr) == 0 ||
      GetFullPathNameA(__argv[2], MAX_PATH, out, nullptr) == 0)
    return 2;
  CreateDirectoryA(out, nullptr);
  CPreviewApp app(setupFile, out);
  return app.Run(instance, SetupCommandLine(__argc, __argv, 3).c_str());
}
