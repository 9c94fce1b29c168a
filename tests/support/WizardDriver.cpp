// Drives a running wizard the way the picture-taking script needs it:
//   wizard_driver "<window class>" next|back|title|close
//   wizard_driver "<window class>" language N
//   wizard_driver "<window class>" click TEXT
//   wizard_driver "<box caption>" press 1|2
//   wizard_driver "<window class>" button ID
//   wizard_driver "<window class>" select ID ROW
//   wizard_driver "<window class>" type ID TEXT
//   wizard_driver "<window class>" address ID A.B.C.D
//   wizard_driver serve ADDRESS PORT TABLE
// next and back go one page on (WM_USER_OPEN_DLG -2 / -1), title prints the
// wizard's title, close asks it to close (its cancel confirmation opens),
// language chooses entry N of the page's language box as a user would, click
// clicks the button or link that shows TEXT, and
// press clicks the first or second button of the program's message box;
// button clicks the visible button with control id ID whatever its text
// (a page in any language); press 1 on a standard message box (which has
// no buttons of the program's box) clicks its OK;
// select selects row ROW of the visible list view with control id ID as a
// click would (the page hears of it), type puts TEXT into the visible
// control with id ID (an edit: the page hears EN_CHANGE), address fills the
// IP address control with id ID (the page hears each field change); click also
// checks a radio button or a check box by its text. serve starts the tests'
// SNMP agent (SnmpResponder.exe beside this program) on ADDRESS:PORT with
// the TABLE file and keeps it running until this program is ended.
// Exit code 0 when the window was found and the step done.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

namespace {

constexpr UINT kOpenDialog = 0x7FA;
constexpr int kFirstButton = 1079;
constexpr int kSecondButton = 1080;

// A visible descendant of window with the control id.
HWND FindControl(HWND window, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  for (int i = 0; i < 100 && search.found == nullptr; ++i) {
    EnumChildWindows(
        window,
        [](HWND child, LPARAM context) WINAPI -> BOOL {
          auto* s = reinterpret_cast<Search*>(context);
          if (GetDlgCtrlID(child) != s->id || !IsWindowVisible(child)) return TRUE;
          s->found = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(100);
  }
  return search.found;
}

// Selects a row of a list view of another process, through memory of that
// process for the item record.
bool SelectRow(HWND list, int row) {
  DWORD owner = 0;
  GetWindowThreadProcessId(list, &owner);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, owner);
  if (process == nullptr) return false;
  void* remote = VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  const bool done = remote != nullptr && WriteProcessMemory(process, remote, &item, sizeof item, nullptr) &&
                    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return done;
}

// The tests' SNMP agent, running until this program ends (the agent ends
// with its parent).
int Serve(const char* address, const char* port, const char* table) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string folder(self);
  folder = folder.substr(0, folder.find_last_of('\\'));
  const std::string base = "HalvornScreenshotAgent-" + std::to_string(GetCurrentProcessId());
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (base + "-ready").c_str());
  HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, (base + "-quit").c_str());
  std::string command = "\"" + folder + "\\SnmpResponder.exe\" " + address + " " + port + " \"" + table + "\" " + base +
                        "-ready " + base + "-quit " + std::to_string(GetCurrentProcessId());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION agent = {};
  if (ready == nullptr || quit == nullptr ||
      !CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &agent)) {
    return 1;
  }
  const HANDLE either[] = {ready, agent.hProcess};
  if (WaitForMultipleObjects(2, either, FALSE, 30000) != WAIT_OBJECT_0) return 1;
  std::printf("serving\n");
  std::fflush(stdout);
  WaitForSingleObject(agent.hProcess, INFINITE);
  return 0;
}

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
  if (std::strcmp(argv[1], "serve") == 0) return argc >= 5 ? Serve(argv[2], argv[3], argv[4]) : 2;
  const char* step = argv[2];
  if (std::strcmp(step, "press") == 0) {
    HWND box = WaitForWindow("#32770", argv[1]);
    if (box == nullptr || argc < 4) return 1;
    // 1 and 2 are the message box's buttons; any other number a control id.
    const int which = std::atoi(argv[3]);
    HWND button = GetDlgItem(box, which == 1 ? kFirstButton : which == 2 ? kSecondButton : which);
    if (button == nullptr && which == 1) button = GetDlgItem(box, IDOK);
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
  } else if (std::strcmp(step, "button") == 0 && argc >= 4) {
    HWND button = FindControl(wizard, std::atoi(argv[3]));
    if (button == nullptr) return 1;
    PostMessageA(button, BM_CLICK, 0, 0);
  } else if ((std::strcmp(step, "select") == 0 || std::strcmp(step, "type") == 0 ||
              std::strcmp(step, "address") == 0) &&
             argc >= 5) {
    HWND control = FindControl(wizard, std::atoi(argv[3]));
    if (control == nullptr) return 1;
    if (std::strcmp(step, "select") == 0) return SelectRow(control, std::atoi(argv[4])) ? 0 : 1;
    if (std::strcmp(step, "type") == 0) {
      SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
      // An edit tells its parent of the change by itself; say it for any other.
      char name[32] = {};
      GetClassNameA(control, name, sizeof name);
      if (lstrcmpiA(name, "Edit") != 0)
        SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), EN_CHANGE),
                     reinterpret_cast<LPARAM>(control));
      return 0;
    }
    // The control fills its fields one by one, and each tells the page of
    // its change as typing does.
    int fields[4] = {};
    if (std::sscanf(argv[4], "%d.%d.%d.%d", &fields[0], &fields[1], &fields[2], &fields[3]) != 4) return 2;
    SendMessageA(control, IPM_SETADDRESS, 0, MAKEIPADDRESS(fields[0], fields[1], fields[2], fields[3]));
    return 0;
  } else if (std::strcmp(step, "language") == 0 && argc >= 4) {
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
  } else if (std::strcmp(step, "title") == 0) {
    char title[256] = {};
    GetWindowTextA(wizard, title, sizeof title);
    std::printf("%s\n", title);
  } else {
    return 2;
  }
  return 0;
}
