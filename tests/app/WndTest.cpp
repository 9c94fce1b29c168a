// The window layer under Xvfb: messages reach the object's handlers, the
// object lets go of its window when it is destroyed, dialogs end with the
// value given.
#include "app/Wnd.h"

#include "app/WinApp.h"
#include "support/TestSupport.h"

#include <vector>

namespace {

// A message id in the application range, so it cannot clash with system messages.
constexpr UINT kPing = WM_APP + 1;

// Counts what reaches its handlers, so the test can see which messages were delivered to the
// object and when the window was let go.
class CountingWindow : public CWnd {
 public:
  int created = 0;
  int pings = 0;
  bool destroyed = false;

 protected:
  // Only kPing is claimed, with twice wParam as the result; WM_CREATE is counted but returns
  // false, so default processing still runs for it.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    if (message == WM_CREATE) ++created;
    if (message == kPing) {
      ++pings;
      result = static_cast<LRESULT>(wParam) * 2;
      return true;
    }
    return false;
  }
  void OnDestroyed() override { destroyed = true; }
};

TEST(WndTest, MessagesReachTheObjectUntilTheWindowIsGone) {
  CountingWindow window;
  const RECT rect = {10, 10, 210, 110};
  ASSERT_TRUE(window.Create("HalvornTestWindow", "test", WS_OVERLAPPEDWINDOW, 0, rect, nullptr));
  EXPECT_EQ(window.created, 1);
  EXPECT_EQ(CWnd::FromHandle(window.Handle()), &window);
  // 21 goes through OnMessage and comes back doubled as 42.
  EXPECT_EQ(window.Send(kPing, 21), 42);
  EXPECT_EQ(window.pings, 1);
  // Default processing still answers what the object leaves alone.
  EXPECT_TRUE(SetWindowTextA(window.Handle(), "renamed"));
  char title[32] = {};
  GetWindowTextA(window.Handle(), title, sizeof title);
  EXPECT_STREQ(title, "renamed");

  const HWND handle = window.Handle();
  // The window is destroyed from outside the object; the layer must still call OnDestroyed, clear
  // the handle and drop the handle's mapping to the object.
  DestroyWindow(handle);
  EXPECT_TRUE(window.destroyed);
  EXPECT_EQ(window.Handle(), nullptr);
  EXPECT_EQ(CWnd::FromHandle(handle), nullptr);

  // A second window of the same class reuses the registration.
  CountingWindow second;
  ASSERT_TRUE(second.Create("HalvornTestWindow", "second", WS_OVERLAPPEDWINDOW, 0, rect, nullptr));
  EXPECT_EQ(second.created, 1);
}

// A dialog template in memory: caption and one OK button.
std::vector<WORD> DialogTemplate() {
  // Laid out as DLGTEMPLATE words in order: style, extended style, control count, x, y, cx, cy,
  // menu, class and title, then the point size and font name that DS_SETFONT requires.
  std::vector<WORD> words;
  auto dword = [&](DWORD value) {
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  };
  auto text = [&](const wchar_t* value) {
    for (const wchar_t* c = value; *c != 0; ++c) words.push_back(static_cast<WORD>(*c));
    words.push_back(0);
  };
  dword(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT);
  dword(0);
  words.push_back(1);  // one control
  words.push_back(10);
  words.push_back(10);
  words.push_back(120);
  words.push_back(60);
  words.push_back(0);  // no menu
  words.push_back(0);  // default class
  text(L"Test dialog");
  words.push_back(8);
  text(L"MS Shell Dlg");
  if (words.size() % 2 != 0) words.push_back(0);  // items start on a DWORD boundary
  dword(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON);
  dword(0);
  words.push_back(30);
  words.push_back(35);
  words.push_back(50);
  words.push_back(14);
  words.push_back(IDOK);
  // 0xFFFF says that the next word is a class number rather than a class name.
  words.push_back(0xFFFF);
  words.push_back(0x0080);  // button
  text(L"OK");
  words.push_back(0);  // no creation data
  return words;
}

// Ends from a posted message rather than inside OnInitDialog, so End is called while DoModal's
// loop is running.
class EndingDialog : public CDialog {
 public:
  int initialized = 0;
  int commands = 0;

 protected:
  bool OnInitDialog() override {
    ++initialized;
    PostMessageA(Handle(), kPing, 0, 0);
    return true;
  }
  // Only kPing is claimed; every other message is left to the dialog's default handling.
  bool OnMessage(UINT message, WPARAM, LPARAM, INT_PTR&) override {
    if (message != kPing) return false;
    End(42);
    return true;
  }
  // Counts the command, then passes it to the base class so its standard handling still runs.
  bool OnCommand(WORD id, WORD code, HWND control) override {
    ++commands;
    return CDialog::OnCommand(id, code, control);
  }
};

TEST(WndTest, ModalDialogEndsWithItsValue) {
  const std::vector<WORD> words = DialogTemplate();
  EndingDialog dialog;
  // The 42 given to End is the value DoModal returns; afterwards the object has let go of its
  // handle.
  EXPECT_EQ(dialog.DoModal(GetModuleHandleA(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), nullptr),
            42);
  EXPECT_EQ(dialog.initialized, 1);
  EXPECT_EQ(dialog.Handle(), nullptr);
}

class PlainDialog : public CDialog {
 public:
  int initialized = 0;
  bool destroyed = false;

 protected:
  bool OnInitDialog() override {
    ++initialized;
    return true;
  }
  void OnDestroyed() override { destroyed = true; }
};

// Checks that CreateModeless returns at once with the dialog built and OnInitDialog already run,
// and that the handle maps back to the object.
TEST(WndTest, ModelessDialogGoesWithCancel) {
  const std::vector<WORD> words = DialogTemplate();
  PlainDialog dialog;
  HWND window =
      dialog.CreateModeless(GetModuleHandleA(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(dialog.initialized, 1);
  EXPECT_EQ(CDialog::FromHandle(window), &dialog);
  EXPECT_NE(GetDlgItem(window, IDOK), nullptr);
  // As a click on the close box would arrive.
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // The base handling of IDCANCEL leads to the dialog's destruction; pumping the queue lets any
  // pending messages run before the checks.
  PumpMessages();
  EXPECT_TRUE(dialog.destroyed);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(dialog.Handle(), nullptr);
}

}  // namespace
