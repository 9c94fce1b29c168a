// Drives a running wizard the way the picture-taking script needs it:
//   wizard_driver "<window class>" next|back|title|close
//   wizard_driver "<window class>" language N
//   wizard_driver "<window class>" click TEXT
//   wizard_driver "<box caption>" press 1|2
// next and back go one page on (WM_USER_OPEN_DLG -2 / -1), title prints the
// wizard's title, close asks it to close (its cancel confirmation opens),
// language chooses entry N of the page's language box as a user would, click
// clicks the button or link that shows TEXT, and
// press clicks the first or second button of the program's message box.
// Exit code 0 when the window was found and the step done.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace {

constexpr UINT kOpenDialog = 0x7FA;
constexpr int kFirstButton = 1079;
constexpr int kSecondButton = 1080;

HWND WaitForWindow(const char* className, const char* caption) {
  for (int i = 0; i < 100; ++i) {
    HWND window = FindWindowA(className, caption);
    if (window != nullptr) return window;
    Sleep(100);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: wizard_driver NAME next|back|title|close|press N\n");
    return 2;
  }
  const char* step = argv[2];
  if (std::strcmp(step, "press") == 0) {
    HWND box = WaitForWindow("#32770", argv[1]);
    if (box == nullptr || argc < 4) return 1;
    // 1 and 2 are the message box's buttons; any other number a control id.
    const int which = std::atoi(argv[3]);
    HWND button = GetDlgItem(box, which == 1 ? kFirstButton : which == 2 ? kSecondButton : which);
    PostMessageA(button, BM_CLICK, 0, 0);
    return 0;
  }
  HWND wizard = WaitForWindow(argv[1], nullptr);
  if (wizard == nullptr) return 1;
  if (std::strcmp(step, "next") == 0) SendMessageA(wizard, kOpenDialog, static_cast<WPARAM>(-2), 0);
  else if (std::strcmp(step, "back") == 0) SendMessageA(wizard, kOpenDialog, static_cast<WPARAM>(-1), 0);
  else if (std::strcmp(step, "close") == 0) PostMessageA(wizard, WM_CLOSE, 0, 0);
  else if (std::strcmp(step, "click") == 0 && argc >= 4) {
    // The control showing that text, clicked as a user would.
    struct Search {
      const char* text;
      HWND found;
    } search{argv[3], nullptr};
    EnumChildWindows(
        wizard,
        [](HWND child, LPARAM context) WINAPI -> BOOL {
          auto* s = reinterpret_cast<Search*>(context);
          char text[256] = {};
          GetWindowTextA(child, text, sizeof text);
          if (!IsWindowVisible(child) || std::strcmp(text, s->text) != 0) return TRUE;
          s->found = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return 1;
    char name[32] = {};
    GetClassNameA(search.found, name, sizeof name);
    if (lstrcmpiA(name, "Button") == 0) {
      PostMessageA(search.found, BM_CLICK, 0, 0);
    } else {
      // A link: pressed and released over it.
      PostMessageA(search.found, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
      PostMessageA(search.found, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
  }
  else if (std::strcmp(step, "language") == 0 && argc >= 4) {
    HWND box = nullptr;
    EnumChildWindows(
        wizard,
        [](HWND child, LPARAM found) WINAPI -> BOOL {
          char name[32] = {};
          GetClassNameA(child, name, sizeof name);
          if (lstrcmpiA(name, "ComboBox") != 0 || !IsWindowVisible(child)) return TRUE;
          *reinterpret_cast<HWND*>(found) = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) return 1;
    SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(std::atoi(argv[3])), 0);
    SendMessageA(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(box));
  }
  else if (std::strcmp(step, "title") == 0) {
    char title[256] = {};
    GetWindowTextA(wizard, title, sizeof title);
    std::printf("%s\n", title);
  } else {
    return 2;
  }
  return 0;
}
