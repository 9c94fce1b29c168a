// The windows around the wizard: the backdrop that stays behind it, the
// progress window that counts the pages being made, and the program-wide
// dialog colour.
#include "wizard/BackgroundWindow.h"
#include "wizard/ProgressWindow.h"
#include "wizard/WizardFixture.h"

#include <commctrl.h>

using testing_support::WizardTest;

namespace {

// Seven empty pages give the progress bar a known count, BACKDROP is the full-screen window with
// one text, and INIT_WINDOW is a 320 by 90 window with one text, which the progress tests measure
// against.
const char kBackdropPages[] =
    "[DLG_COMMON]\r\nDLG_RECT = 0,0,400,300\r\nBACKGROUND_DLG = BACKDROP\r\n"
    "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\nNORMAL.TWO\r\nNORMAL.THREE\r\n"
    "NORMAL.FOUR\r\nNORMAL.FIVE\r\nNORMAL.SIX\r\nNORMAL.SEVEN\r\n"
    "[NORMAL.ONE]\r\n[NORMAL.TWO]\r\n[NORMAL.THREE]\r\n[NORMAL.FOUR]\r\n[NORMAL.FIVE]\r\n[NORMAL.SIX]\r\n"
    "[NORMAL.SEVEN]\r\n"
    "[BACKDROP]\r\nDLG_POS_TYPE = FULL_SCREEN\r\nNUM_OF_OBJ = 1\r\nOBJ_0 = STATIC.BRAND\r\n"
    "[STATIC.BRAND]\r\nNAME = Halvorn LaserLine\r\nPOSITION = 20,20\r\nSIZE = 300,30\r\n"
    "[INIT_WINDOW]\r\nCAPTION = Preparing setup\r\nDLG_RECT = 0,0,320,90\r\nNUM_OF_OBJ = 1\r\n"
    "OBJ_0 = STATIC.WAIT\r\n"
    "[STATIC.WAIT]\r\nNAME = Please wait\r\nPOSITION = 10,10\r\nSIZE = 200,20\r\n";

// True when first stands above second among the top-level windows.
bool IsAbove(HWND first, HWND second) {
  // Walks the z-order downward from first: finding second below it means first is above. The
  // result is false when second is above first or is not among first's siblings at all.
  for (HWND window = GetWindow(first, GW_HWNDNEXT); window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
    if (window == second) return true;
  }
  return false;
}

// An empty section name, or one the configuration does not have, makes no window.
template <typename Window>
void ExpectNoWindowWithoutASection(const CInstallEnv& env, CPageHost& host) {
  // Each name gets its own fresh window object, so a failed Create on the empty name cannot leave
  // a handle that the second name would then see.
  for (const char* section : {"", "NO_SUCH_SECTION"}) {
    Window missing(env, host);
    EXPECT_FALSE(missing.Create(section, nullptr)) << section;
    EXPECT_EQ(missing.Handle(), nullptr);
  }
}

TEST_F(WizardTest, BackdropFillsTheScreenWithoutTaskbarButtonAndStaysBehind) {
  Start(kBackdropPages);
  ExpectNoWindowWithoutASection<CBackgroundWindow>(*env, *wizard);
  CBackgroundWindow backdrop(*env, *wizard);
  ASSERT_TRUE(backdrop.Create("BACKDROP", nullptr));
  HWND window = backdrop.Handle();
  // The backdrop must be a popup without a caption, and a tool window without WS_EX_APPWINDOW,
  // which keeps it off the taskbar.
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
  EXPECT_EQ(style & WS_CAPTION, 0);
  EXPECT_NE(style & WS_POPUP, 0);
  EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0);
  EXPECT_EQ(exStyle & WS_EX_APPWINDOW, 0);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);  // an owned window would cover the wizard
  RECT rect;
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  // FULL_SCREEN in the section stretches the window to the whole primary screen, whatever DLG_RECT
  // in DLG_COMMON says.
  EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_NE(FindWindowExA(window, nullptr, "Static", "Halvorn LaserLine"), nullptr);

  // The backdrop is told which window to keep in front, and the wizard which window is its
  // backdrop. PumpMessages lets the queued activation and position messages reach both windows
  // before the order is checked.
  backdrop.SetFront(wizard->Handle());
  wizard->SetBackgroundWindow(window);
  ShowWindow(window, SW_SHOW);
  ShowStartPage();
  PumpMessages();
  EXPECT_TRUE(IsAbove(wizard->Handle(), window));

  // The user clicks the backdrop: the wizard comes back on top of it.
  SetForegroundWindow(window);
  PumpMessages();
  EXPECT_TRUE(IsAbove(wizard->Handle(), window));
  EXPECT_EQ(GetForegroundWindow(), wizard->Handle());

  // A wait disables both windows; its end enables both again.
  EnableWindow(wizard->Handle(), FALSE);
  EnableWindow(window, FALSE);
  // Only the wizard gets the end-of-wait message, so enabling the backdrop again as well is the
  // wizard's doing.
  SendMessageA(wizard->Handle(), WM_USER_END_WAIT, 0, 0);
  EXPECT_TRUE(IsWindowEnabled(wizard->Handle()));
  EXPECT_TRUE(IsWindowEnabled(window));
}

TEST_F(WizardTest, BackdropChangesLanguageWithThePages) {
  // The second text given to Start lists two language codes. The backdrop's text is the key
  // @HELLO@, and the expected texts show that it is looked up in the current language.
  Start("[DLG_COMMON]\r\nDLG_RECT = 0,0,400,300\r\n[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\n"
        "[NORMAL.ONE]\r\n[BACKDROP]\r\nDLG_POS_TYPE = FULL_SCREEN\r\nNUM_OF_OBJ = 1\r\nOBJ_0 = STATIC.GREETING\r\n"
        "[STATIC.GREETING]\r\nNAME = @HELLO@\r\nPOSITION = 20,20\r\nSIZE = 300,30\r\n",
        "[PROGRAM_LANG_INFO]\r\n0x0409\r\n0x0407\r\n");
  CBackgroundWindow backdrop(*env, *wizard);
  ASSERT_TRUE(backdrop.Create("BACKDROP", nullptr));
  backdrop.SetFront(wizard->Handle());
  wizard->SetBackgroundWindow(backdrop.Handle());
  ShowWindow(backdrop.Handle(), SW_SHOW);
  ShowStartPage();
  EXPECT_NE(FindWindowExA(backdrop.Handle(), nullptr, "Static", "Hello\nworld"), nullptr);

  // Switching to the second listed language must rewrite the backdrop's text in place. The
  // backdrop stays shown and stays below the wizard.
  ASSERT_TRUE(wizard->RunCommand("CT_CHANGE_LANG", "0x0407"));
  PumpMessages();
  EXPECT_NE(FindWindowExA(backdrop.Handle(), nullptr, "Static", "Hallo"), nullptr);
  EXPECT_TRUE(IsWindowVisible(backdrop.Handle()));
  EXPECT_TRUE(IsAbove(wizard->Handle(), backdrop.Handle()));
}

TEST_F(WizardTest, ProgressWindowCountsThePagesBeingMade) {
  // PRECREATE_DLG = 1 has the wizard make its pages up front, which is what the progress window is
  // meant to count.
  Start(kBackdropPages, "[OPTION]\r\nPRECREATE_DLG = 1\r\n");
  ExpectNoWindowWithoutASection<CProgressWindow>(*env, *wizard);
  CProgressWindow progress(*env, *wizard);
  ASSERT_TRUE(progress.Create("INIT_WINDOW", nullptr));
  HWND window = progress.Handle();
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 90);
  RECT rect;
  GetWindowRect(window, &rect);
  // The window is centred across the screen; one pixel of slack allows for the integer halving of
  // odd widths.
  EXPECT_LE(std::abs((rect.left + rect.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 1);
  char caption[64] = {};
  GetWindowTextA(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "Preparing setup");
  EXPECT_NE(FindWindowExA(window, nullptr, "Static", "Please wait"), nullptr);
  HWND bar = progress.ProgressBar();
  ASSERT_NE(bar, nullptr);
  RECT barRect;
  GetWindowRect(bar, &barRect);
  // The two POINTs of the RECT are turned from screen coordinates into the progress window's
  // client coordinates.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&barRect), 2);
  EXPECT_GE(barRect.top, 40);  // under the text, inside the window
  EXPECT_LE(barRect.bottom, 90);

  // Seven pages: each a step of 60 / 7 = 8, so the bar ends at 56.
  ShowWindow(window, SW_SHOW);
  ASSERT_TRUE(wizard->SetStartSection("INSTALL_START_INFO", window));
  EXPECT_EQ(wizard->PageCount(), 7);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 56);

  // Closing it does nothing: the wizard ends it when the pages are made.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(WizardTest, DialogColourPaintsEveryDialogAndItsTexts) {
  Start(kBackdropPages);
  // The dialog colour is shared by every dialog in the program, so the test clears it again at its
  // end for the tests that follow.
  CDialog::SetDialogColour(RGB(10, 120, 200));
  CProgressWindow progress(*env, *wizard);
  ASSERT_TRUE(progress.Create("INIT_WINDOW", nullptr));
  HDC dc = GetDC(progress.Handle());
  // WM_CTLCOLORDLG is sent by hand to get the brush the dialog would paint with. The same call
  // sets the text colour on dc, which is checked afterwards.
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(progress.Handle(), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(progress.Handle())));
  ASSERT_NE(brush, nullptr);
  LOGBRUSH info;
  GetObjectA(brush, sizeof info, &info);
  EXPECT_EQ(info.lbColor, RGB(10, 120, 200));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  ReleaseDC(progress.Handle(), dc);
  // CLR_INVALID switches the program-wide colour off again.
  CDialog::SetDialogColour(CLR_INVALID);
  EXPECT_FALSE(CDialog::HasDialogColour());
}

}  // namespace
