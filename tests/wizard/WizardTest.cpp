// The wizard under Xvfb: pages made from small configurations, shown and
// left as a user's clicks would ask, with what the windows show checked.
#include "wizard/Wizard.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/WinApp.h"
#include "wizard/MessageBox.h"

#include <commctrl.h>
#include "printer/ExternalFnt.h"
#include "support/TestMedium.h"
#include "wizard/WizardFixture.h"

#include <string>
#include <vector>

using testing_support::Medium;
using testing_support::ReadFileBytes;
using testing_support::TestKey;
using testing_support::TestWizard;
using testing_support::WizardTest;

namespace {

const char kPages[] =
    "[DLG_COMMON]\r\nCAPTION = Common\r\nDLG_RECT = 0,0,400,300\r\nCANCEL_TYPE = OK_CANCEL\r\n"
    "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n"
    "[PAGES]\r\nNORMAL.ONE\r\nMY_NORMAL.TWO\r\nNORMAL.THREE\r\n"
    "[NORMAL.ONE]\r\nCAPTION = First page\r\nNUM_OF_OBJ = 3\r\nOBJ_0 = STATIC.HELLO\r\nOBJ_1 = BUTTON.GO\r\n"
    "OBJ_2 = BUTTON.MISSING\r\nFIXED_NEXT = NEXT.CMD\r\n"
    "[MY_NORMAL.TWO]\r\nDLG_RECT = 0,0,500,350\r\nBLOCK_CANCEL = 1\r\n"
    "[NORMAL.THREE]\r\n"
    "[FINISH.END]\r\nCAPTION = The end\r\n"
    "[STATIC.HELLO]\r\nNAME = Hello there\r\nPOSITION = 12,34\r\nSIZE = 200,20\r\n"
    "[BUTTON.GO]\r\nNAME = Go\r\nPOSITION = 300,260\r\nSIZE = 80,24\r\nCMD_TYPE = CT_SET_INST_TYPE\r\nCMD_PARAM1 = CLICKED\r\n"
    "[BUTTON.MISSING]\r\nNAME = Never\r\nCMD_TYPE = CT_EXE_FILE_WAIT\r\nCMD_PARAM1 = .\\data\\absent.exe\r\n"
    "[NEXT.CMD]\r\nCMD_TYPE = CT_SET_INST_TYPE\r\nCMD_PARAM1 = NEXT_CLICKED\r\n";

TEST(PageTypeTest, MarkersInTheirOrder) {
  struct Case {
    const char* section;
    int templateNumber;
  };
  const Case cases[] = {
      {"NORMAL.WELCOME", 130},  {"MY_NORMAL.PAGE", 130},  {"INSTALL.RUN", 136},       {"INSTALL1.RUN", 146},
      {"custom.items", 134},    {"FINISH.END", 138},      {"SET_PRINTER1.DEF", 148},  {"SET_PRINTER.X", 144},
      {"LICENSE.EULA", 149},    {"DEVICE_CONNECT.USB", 132}, {"SELECT_NET_PRINTER1.A", 141},
      {"NOTHING.HERE", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CWizard::PageTemplateFor(c.section), c.templateNumber) << c.section;
}

TEST_F(WizardTest, SecondWizardActivatesTheFirst) {
  Start(kPages);
  EXPECT_EQ(wizard->ClassName(), env->ProgramName() + " Installer Program");
  TestWizard second(*env, externals);
  EXPECT_EQ(second.Create(env->ProgramName()), CWizard::kAlreadyRunning);
}

TEST_F(WizardTest, WizardShowsTheProductsIconOnTheMenuColour) {
  Start(kPages);
  EXPECT_EQ(GetClassLongPtrA(wizard->Handle(), GCLP_HBRBACKGROUND), COLOR_MENU + 1);
  EXPECT_NE(GetClassLongPtrA(wizard->Handle(), GCLP_HICON), 0);
  // setup.exe carries the icon the wizard's class takes, in both sizes.
  HMODULE program = LoadLibraryExA(testing_support::BuildTreeFile("setup.exe").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  HRSRC group = FindResourceA(program, MAKEINTRESOURCEA(128), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr);
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(program, group)));
  ASSERT_NE(directory, nullptr);
  // An image drawn for each size, not one scaled: the group names a
  // different image of exactly that width for each.
  int found[2] = {};
  for (int i = 0; i < 2; ++i) {
    const int size = i == 0 ? 32 : 16;
    found[i] = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    HRSRC image = FindResourceA(program, MAKEINTRESOURCEA(found[i]), MAKEINTRESOURCEA(3));  // RT_ICON
    ASSERT_NE(image, nullptr) << size;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(program, image)));
    ASSERT_NE(header, nullptr) << size;
    EXPECT_EQ(header->biWidth, size);
  }
  EXPECT_NE(found[0], found[1]);
  FreeLibrary(program);
}

TEST_F(WizardTest, StartShowsTheFirstPageWithItsObjects) {
  Start(kPages);
  ASSERT_TRUE(wizard->SetStartSection("INSTALL_START_INFO"));
  ASSERT_EQ(wizard->PageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(IsWindowVisible(wizard->Page(i)->Handle())) << i;

  SendMessageA(wizard->Handle(), WM_USER_START, 1, 0);
  ASSERT_EQ(wizard->CurrentIndex(), 0);
  CScriptDlg* page = wizard->CurrentPage();
  EXPECT_TRUE(IsWindowVisible(page->Handle()));
  EXPECT_TRUE(IsWindowEnabled(page->Handle()));
  EXPECT_EQ(Title(), "First page");
  EXPECT_EQ(ClientSize().cx, 400);  // the common rectangle sizes the first page shown
  EXPECT_EQ(ClientSize().cy, 300);

  // The window tree a user sees: the text where it was put, one button.
  HWND hello = FindWindowExA(page->Handle(), nullptr, "Static", "Hello there");
  ASSERT_NE(hello, nullptr);
  RECT rect;
  GetWindowRect(hello, &rect);
  MapWindowPoints(nullptr, page->Handle(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 12);
  EXPECT_EQ(rect.top, 34);
  EXPECT_EQ(rect.right - rect.left, 200);
  HWND go = FindWindowExA(page->Handle(), nullptr, "Button", "Go");
  ASSERT_NE(go, nullptr);
  EXPECT_TRUE(IsWindowVisible(go));
  // A button whose program is missing from the medium is not there at all.
  EXPECT_EQ(FindWindowExA(page->Handle(), nullptr, "Button", "Never"), nullptr);

  // A click posts the button's command, run when the wizard gets it.
  SendMessageA(go, BM_CLICK, 0, 0);
  PumpMessages();
  EXPECT_NE(LogText().find("Call Command : Type = CT_SET_INST_TYPE, Param1=CLICKED"), std::string::npos);
}

TEST_F(WizardTest, BackAndForwardStopAtBothEnds) {
  Start(kPages);
  ShowStartPage();
  Open(-1);  // back on the first page: the first page again
  EXPECT_EQ(wizard->CurrentIndex(), 0);
  Open(-2);
  EXPECT_EQ(wizard->CurrentIndex(), 1);
  EXPECT_EQ(Title(), "Common");
  EXPECT_EQ(ClientSize().cx, 500);  // its own rectangle resizes the wizard
  EXPECT_FALSE(IsWindowVisible(wizard->Page(0)->Handle()));
  EXPECT_FALSE(IsWindowEnabled(wizard->Page(0)->Handle()));
  Open(-2);
  EXPECT_EQ(wizard->CurrentIndex(), 2);
  EXPECT_EQ(ClientSize().cx, 500);  // no rectangle of its own: the size stays
  Open(-2);  // forward on the last page changes nothing
  EXPECT_EQ(wizard->CurrentIndex(), 2);
  EXPECT_TRUE(IsWindowVisible(wizard->Page(2)->Handle()));
}

TEST_F(WizardTest, PagesOpenedByNameAreMadeOnDemand) {
  Start(kPages);
  wizard->SetStartSection("INSTALL_START_INFO");
  Open(0, "  FINISH.END - 1 ");
  ASSERT_EQ(wizard->PageCount(), 4);
  EXPECT_EQ(wizard->CurrentIndex(), 3);
  EXPECT_EQ(wizard->CurrentPage()->SectionName(), "FINISH.END");
  EXPECT_EQ(wizard->CurrentPage()->TemplateNumber(), 138);
  EXPECT_EQ(Title(), "The end");
  Open(0, "finish.end");  // found again, not made twice
  EXPECT_EQ(wizard->PageCount(), 4);
  Open(0, "NO_SUCH_SECTION");
  EXPECT_EQ(wizard->CurrentIndex(), 3);
  Open(0, "");
  EXPECT_NE(LogText().find("Dialog section is empty!!!"), std::string::npos);
}

TEST_F(WizardTest, PagesAfterTheFirstAreMadeWhenIdleInListOrder) {
  Start(kPages);
  const auto pageWindows = [this] {
    int count = 0;
    for (HWND child = nullptr; (child = FindWindowExA(wizard->Handle(), child, "#32770", nullptr)) != nullptr;) ++count;
    return count;
  };
  ASSERT_TRUE(wizard->SetStartSection("INSTALL_START_INFO"));
  EXPECT_EQ(pageWindows(), 1);              // only the page shown first is there before the wizard appears
  EXPECT_TRUE(wizard->CreateQueuedPage());  // the second; the third still waits
  EXPECT_EQ(pageWindows(), 2);
  // A page still queued, opened by name, is made in its place in the list.
  Open(0, "NORMAL.THREE");
  EXPECT_EQ(wizard->CurrentIndex(), 2);
  EXPECT_EQ(wizard->CurrentPage()->SectionName(), "NORMAL.THREE");
  EXPECT_FALSE(wizard->CreateQueuedPage());
  EXPECT_EQ(pageWindows(), 3);
  ASSERT_EQ(wizard->PageCount(), 3);
  EXPECT_EQ(wizard->Page(1)->SectionName(), "MY_NORMAL.TWO");
}

TEST_F(WizardTest, BlockedCancelRemovesTheCloseBoxAndIgnoresClosing) {
  Start(kPages);
  ShowStartPage();
  EXPECT_TRUE(GetWindowLongPtrA(wizard->Handle(), GWL_STYLE) & WS_SYSMENU);
  SendMessageA(wizard->Handle(), WM_CLOSE, 0, 0);
  PumpMessages();
  ASSERT_EQ(wizard->messages.size(), 1u);  // asked, as CANCEL_TYPE says
  EXPECT_EQ(wizard->quits, 1);

  Open(-2);  // MY_NORMAL.TWO blocks cancelling
  EXPECT_TRUE(wizard->CancelBlocked());
  EXPECT_FALSE(GetWindowLongPtrA(wizard->Handle(), GWL_STYLE) & WS_SYSMENU);
  SendMessageA(wizard->Handle(), WM_CLOSE, 0, 0);
  PumpMessages();
  EXPECT_EQ(wizard->messages.size(), 1u);
  EXPECT_TRUE(IsWindow(wizard->Handle()));
}

TEST_F(WizardTest, NextCommandIsPostedOncePerShowing) {
  CScriptDlg* page = StartAndShow(kPages);
  EXPECT_TRUE(page->IsArmed());
  page->RunNextCommand(true);
  page->RunNextCommand(true);
  PumpMessages();
  auto count = [&] {
    const std::string text = LogText();
    int n = 0;
    for (size_t pos = text.find("Param1=NEXT_CLICKED"); pos != std::string::npos;
         pos = text.find("Param1=NEXT_CLICKED", pos + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count(), 1);
  Open(-2);
  Open(-1);  // shown again: armed again
  page->RunNextCommand(true);
  PumpMessages();
  EXPECT_EQ(count(), 2);
}

}  // namespace

namespace {

// Clicks a button of the message box once it is there, as a user would.
struct BoxClicker {
  std::string caption;
  int button;
  std::string firstLabel;
  std::string secondLabel;
  bool secondVisible = true;

  static DWORD WINAPI Run(void* self) {
    auto* clicker = static_cast<BoxClicker*>(self);
    for (int i = 0; i < 200; ++i) {
      HWND box = FindWindowA("#32770", clicker->caption.c_str());
      if (box != nullptr) {
        char text[64] = {};
        GetDlgItemTextA(box, CMessageBox::kFirstButtonId, text, sizeof text);
        clicker->firstLabel = text;
        GetDlgItemTextA(box, CMessageBox::kSecondButtonId, text, sizeof text);
        clicker->secondLabel = text;
        clicker->secondVisible = IsWindowVisible(GetDlgItem(box, CMessageBox::kSecondButtonId)) != FALSE;
        PostMessageA(GetDlgItem(box, clicker->button), BM_CLICK, 0, 0);
        return 0;
      }
      Sleep(50);
    }
    return 1;
  }
};

TEST_F(WizardTest, MessageBoxAnswersWithItsButtons) {
  Start(kPages);
  medium.Write("data\\String\\Lang_EN.str",
               "[MESSAGES]\r\nBUTTON.RESUME = Go on\r\nBUTTON.EXIT = Leave\r\nBUTTON.YES = Sure\r\n");
  env->SetLanguage(0x0409, false);
  struct Case {
    UINT type;
    int button;
    int answer;
    const char* first;
    const char* second;
    bool secondVisible;
  };
  const Case cases[] = {
      {0x36, CMessageBox::kSecondButtonId, 2, "Go on", "Leave", true},
      {0x36, CMessageBox::kFirstButtonId, 1, "Go on", "Leave", true},
      {0x34, CMessageBox::kFirstButtonId, 1, "Sure", "Cancel", true},  // no BUTTON.NO: the template's label
      {0x30, CMessageBox::kFirstButtonId, 1, "OK", "Cancel", false},
  };
  for (const Case& c : cases) {
    CMessageBox box(*env);
    ASSERT_TRUE(box.Setup("Are you sure?", "Question box", c.type));
    BoxClicker clicker{"Question box", c.button, "", "", true};
    HANDLE thread = CreateThread(nullptr, 0, &BoxClicker::Run, &clicker, 0, nullptr);
    EXPECT_EQ(box.Run(nullptr), c.answer) << c.type;
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    EXPECT_EQ(clicker.firstLabel, c.first) << c.type;
    if (c.secondVisible) {
      EXPECT_EQ(clicker.secondLabel, c.second) << c.type;
    }
    EXPECT_EQ(clicker.secondVisible, c.secondVisible) << c.type;
  }
  CMessageBox empty(*env);
  EXPECT_FALSE(empty.Setup("", "x", 0));
}

}  // namespace

namespace {

TEST_F(WizardTest, LanguageBoxSwitchesEveryPage) {
  const char languages[] = "[LANGUAGES]\r\n0x0409 = NAME_EN\r\n0x0407 = NAME_GR\r\n";
  medium.Write("data\\String\\Lang_EN.str", std::string("[MESSAGES]\r\nTITLE = English title\r\nHELLO = Hello\r\n"
                                                        "NAME_EN = English\r\nNAME_GR = German\r\n") + languages);
  medium.Write("data\\String\\Lang_GR.str", std::string("[MESSAGES]\r\nTITLE = Deutscher Titel\r\nHELLO = Hallo\r\n"
                                                        "NAME_EN = Englisch\r\nNAME_GR = Deutsch\r\n") + languages);
  CScriptDlg* page = StartAndShow(
      "[DLG_COMMON]\r\nDLG_RECT = 0,0,400,300\r\n[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\n"
      "NORMAL.TWO\r\n[NORMAL.TWO]\r\nNUM_OF_OBJ = 1\r\nOBJ_0 = STATIC.TEXT\r\n"
      "[NORMAL.ONE]\r\nCAPTION = @TITLE@\r\nNUM_OF_OBJ = 3\r\nOBJ_0 = LANG.CHOICE\r\nOBJ_1 = STATIC.TEXT\r\n"
      "OBJ_2 = STATIC.EXTRA\r\n"
      "[LANG.CHOICE]\r\nPOSITION = 10,10\r\nSIZE = 150,20\r\nDATA_SECTION = LANGUAGES\r\n"
      "[STATIC.TEXT]\r\nNAME = @HELLO@\r\nPOSITION = 10,50\r\nSIZE = 200,20\r\n"
      "[STATIC.EXTRA]\r\nNAME = Extra\r\nPOSITION = 10,80\r\nSIZE = 100,20\r\n",
      "[PROGRAM_LANG_INFO]\r\n0x0409\r\n0x0407\r\n");
  HWND box = FindWindowExA(page->Handle(), nullptr, "ComboBox", nullptr);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(SendMessageA(box, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(box, CB_GETCURSEL, 0, 0), 0);  // the current language
  char entry[32] = {};
  SendMessageA(box, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
  EXPECT_STREQ(entry, "German");
  EXPECT_EQ(Title(), "English title");

  // The user picks German, as the list's notification reports it.
  SendMessageA(box, CB_SETCURSEL, 1, 0);
  SendMessageA(page->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
  PumpMessages();
  PumpMessages();
  EXPECT_EQ(env->LanguageAbbr(), "GR");
  EXPECT_EQ(Title(), "Deutscher Titel");
  EXPECT_NE(FindWindowExA(page->Handle(), nullptr, "Static", "Hallo"), nullptr);
  HWND newBox = FindWindowExA(page->Handle(), nullptr, "ComboBox", nullptr);
  ASSERT_NE(newBox, nullptr);
  EXPECT_EQ(SendMessageA(newBox, CB_GETCURSEL, 0, 0), 1);
  // The second page, not made yet when the language changed, comes in German.
  Open(-2);
  ASSERT_EQ(wizard->CurrentIndex(), 1);
  EXPECT_NE(FindWindowExA(wizard->CurrentPage()->Handle(), nullptr, "Static", "Hallo"), nullptr);
  Open(-1);
  page = wizard->CurrentPage();

  // CT_SHOW_TOGGLE hides and shows objects of the page on show by section.
  HWND extra = FindWindowExA(page->Handle(), nullptr, "Static", "Extra");
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(wizard->RunCommand("CT_SHOW_TOGGLE", " \"static.extra\" , NO.SUCH"));
  EXPECT_FALSE(IsWindowVisible(extra));
  EXPECT_TRUE(wizard->RunCommand("CT_SHOW_TOGGLE", "STATIC.EXTRA"));
  EXPECT_TRUE(IsWindowVisible(extra));
}

}  // namespace

namespace {

TEST_F(WizardTest, LinkHoverShowsItsDescriptionAndTooltipsAreThere) {
  CScriptDlg* page = StartAndShow("[DLG_COMMON]\r\nDLG_RECT = 0,0,400,300\r\n[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\n"
        "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = LINK.HELP\r\nOBJ_1 = BUTTON.OK\r\nNORMAL_DESC = DESC.LINE\r\n"
        "[DESC.LINE]\r\nNAME = Pick something\r\nPOSITION = 10,250\r\nSIZE = 300,20\r\n"
        "[LINK.HELP]\r\nNAME = Help\r\nPOSITION = 10,10\r\nSCRIPT = Opens the manual\r\nTOOLTIP = The manual\r\n"
        "[BUTTON.OK]\r\nNAME = OK\r\nPOSITION = 10,50\r\nTOOLTIP = Go on\r\n");
  HWND description = page->DescriptionLine();
  ASSERT_NE(description, nullptr);
  char text[64] = {};
  GetWindowTextA(description, text, sizeof text);
  EXPECT_STREQ(text, "Pick something");
  RECT where;
  GetWindowRect(description, &where);
  MapWindowPoints(nullptr, page->Handle(), reinterpret_cast<POINT*>(&where), 2);
  EXPECT_EQ(where.top, 250);

  HWND link = FindWindowExA(page->Handle(), nullptr, "Static", "Help");
  ASSERT_NE(link, nullptr);
  RECT size;
  GetClientRect(link, &size);
  EXPECT_GT(size.right, 10);  // no SIZE: it fits its text
  SendMessageA(link, WM_MOUSEHOVER, 0, 0);  // as the pointer's tracking reports it
  GetWindowTextA(description, text, sizeof text);
  EXPECT_STREQ(text, "Opens the manual");
  SendMessageA(link, WM_MOUSELEAVE, 0, 0);
  GetWindowTextA(description, text, sizeof text);
  EXPECT_STREQ(text, "Pick something");

  // Both objects with a TOOLTIP have their tool in the page's tooltip window.
  HWND tooltip = testing_support::FindTooltipWindow(GetCurrentThreadId());
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0), 2);
  HWND button = FindWindowExA(page->Handle(), nullptr, "Button", "OK");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(GetWindowLongPtrA(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
}

}  // namespace

namespace {

// Looks at a modal page from another thread while it runs, then clicks one
// of its buttons.
struct ModalClicker {
  std::string caption;
  int button = 0;
  HWND wizard = nullptr;
  bool sawOk = false;
  bool wizardDisabled = false;
  LONG_PTR style = 0;
  std::string okFont;
  std::string okTooltip;
  COLORREF okFace = CLR_INVALID;
  bool backShown = false;
  bool backEnabled = true;

  static DWORD WINAPI Run(void* self) {
    auto* clicker = static_cast<ModalClicker*>(self);
    for (int i = 0; i < 200; ++i) {
      HWND page = FindWindowA("#32770", clicker->caption.c_str());
      if (page != nullptr && IsWindowVisible(page)) {
        clicker->Look(page);
        PostMessageA(GetDlgItem(page, clicker->button), BM_CLICK, 0, 0);
        return 0;
      }
      Sleep(50);
    }
    return 1;
  }

  void Look(HWND page) {
    HWND ok = GetDlgItem(page, CScriptDlg::kModalOkId);
    char text[32] = {};
    GetWindowTextA(ok, text, sizeof text);
    sawOk = std::string(text) == "Fine" && IsWindowVisible(ok);
    wizardDisabled = !IsWindowEnabled(wizard);
    style = GetWindowLongPtrA(page, GWL_STYLE);
    LOGFONTA font = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(ok, WM_GETFONT, 0, 0)), sizeof font, &font);
    okFont = font.lfFaceName;
    HWND back = GetDlgItem(page, CScriptDlg::kModalBackId);
    backShown = IsWindowVisible(back) != FALSE;
    backEnabled = IsWindowEnabled(back) != FALSE;
    // The button's face, inside its edge, once it has been painted.
    RedrawWindow(ok, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(ok);
    okFace = GetPixel(dc, 3, 12);
    ReleaseDC(ok, dc);
    HWND tooltip = testing_support::FindTooltipWindow(GetWindowThreadProcessId(page, nullptr));
    if (tooltip != nullptr) okTooltip = testing_support::TooltipText(tooltip, page, ok);
  }
};

TEST_F(WizardTest, ModalPageRunsOverTheWizard) {
  Start("[DLG_COMMON]\r\nDLG_RECT = 0,0,400,300\r\n[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\n"
        "[NORMAL.ONE]\r\n[NORMAL.ABOUT]\r\nCAPTION = About box\r\nDLG_RECT = 0,0,300,200\r\n"
        "FIXED_BTN_MODAL_OK = BUTTON.MODAL_OK\r\nFIXED_BTN_MODAL_CANCEL = BUTTON.MODAL_CANCEL\r\n"
        "FIXED_BTN_MODAL_BACK = BUTTON.MODAL_BACK\r\n"
        "[BUTTON.MODAL_OK]\r\nNAME = Fine\r\nPOSITION = 120,160\r\nSIZE = 80,24\r\nTOOLTIP = Close the box\r\n"
        "FONT = FONT.MODAL\r\nBACK_COLOR = 0,128,0\r\n"
        "[FONT.MODAL]\r\nLF_FACENAME = Courier New\r\nLF_HEIGHT = 14\r\n"
        "[BUTTON.MODAL_BACK]\r\nNAME = Back\r\nPOSITION = 30,160\r\nSIZE = 80,24\r\nENABLE = 0\r\n"
        "[BUTTON.MODAL_CANCEL]\r\nNAME = Never mind\r\nPOSITION = 210,160\r\nSIZE = 80,24\r\n");
  ShowStartPage();
  for (int button : {CScriptDlg::kModalOkId, CScriptDlg::kModalCancelId}) {
    ModalClicker clicker;
    clicker.caption = "About box";
    clicker.button = button;
    clicker.wizard = wizard->Handle();
    HANDLE thread = CreateThread(nullptr, 0, &ModalClicker::Run, &clicker, 0, nullptr);
    EXPECT_TRUE(wizard->RunCommand("CT_DO_MODAL", "NORMAL.ABOUT"));
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_TRUE(clicker.sawOk);
    EXPECT_TRUE(clicker.wizardDisabled);  // the wizard waits while the page runs
    EXPECT_TRUE(IsWindowEnabled(wizard->Handle()));
    // A caption, and no system menu with a close box that would do nothing.
    EXPECT_EQ(clicker.style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(clicker.style & WS_SYSMENU, 0);
    // The modal buttons are button objects of their sections.
    EXPECT_EQ(clicker.okFont, "Courier New");
    EXPECT_EQ(clicker.okTooltip, "Close the box");
    EXPECT_EQ(clicker.okFace, RGB(0, 128, 0));
    EXPECT_TRUE(clicker.backShown);
    EXPECT_FALSE(clicker.backEnabled);
  }
  EXPECT_EQ(wizard->PageCount(), 1);  // a modal page is not one of the wizard's pages
  EXPECT_TRUE(wizard->RunCommand("CT_DO_MODAL", "NO_PAGE_TYPE"));
}

}  // namespace

namespace {

TEST_F(WizardTest, BitmapObjectsShowThePageThroughTheirTransparentColour) {
  Start("[DLG_COMMON]\r\nDLG_RECT = 0,0,300,200\r\n[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\n"
        "[NORMAL.ONE]\r\nNUM_OF_OBJ = 3\r\nOBJ_0 = LINE.RED\r\nOBJ_1 = BITMAP.SEE_THROUGH\r\nOBJ_2 = BITMAP.SOLID\r\n"
        "[LINE.RED]\r\nPOSITION = 0,0\r\nSIZE = 300,200\r\nCOLOR = 255,0,0\r\n"
        "[BITMAP.SEE_THROUGH]\r\nNAME = PRINTER_BMP\r\nPOSITION = 10,10\r\nTRANS_COLOR = 198,195,198\r\n"
        "[BITMAP.SOLID]\r\nNAME = PRINTER_BMP\r\nPOSITION = 150,10\r\n");
  HMODULE resources = LoadLibraryExA(testing_support::BuildTreeFile("helpers\\HVres.dll").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(resources, nullptr);
  wizard->resources = resources;
  CScriptDlg* page = ShowStartPage();
  UpdateWindow(page->Handle());
  PumpMessages();
  RedrawWindow(page->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);

  // Sized by its bitmap: 96 x 96.
  HWND first = nullptr;
  EnumChildWindows(
      page->Handle(),
      [](HWND child, LPARAM found) WINAPI -> BOOL {
        if ((GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) != SS_OWNERDRAW) return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&first));
  ASSERT_NE(first, nullptr);
  RECT rect;
  GetClientRect(first, &rect);
  EXPECT_EQ(rect.right, 96);
  EXPECT_EQ(rect.bottom, 96);

  // A corner of the printer bitmap is its grey: the red page shows there
  // through the transparent one, the grey stays in the solid one; the
  // printer's body is drawn in both.
  HDC dc = GetDC(page->Handle());
  EXPECT_EQ(GetPixel(dc, 10 + 2, 10 + 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 150 + 2, 10 + 2), RGB(198, 195, 198));
  EXPECT_EQ(GetPixel(dc, 10 + 40, 10 + 50), RGB(70, 100, 145));
  EXPECT_EQ(GetPixel(dc, 150 + 40, 10 + 50), RGB(70, 100, 145));
  ReleaseDC(page->Handle(), dc);
  wizard->resources = nullptr;
  FreeLibrary(resources);
}

}  // namespace

namespace {

TEST_F(WizardTest, TextViewerShowsItsFileReadOnly) {
  medium.Write("data\\notes.txt", "First line\r\nSecond line\r\n");
  CScriptDlg* page = StartAndShow("[DLG_COMMON]\r\nDLG_RECT = 0,0,300,200\r\n[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\n"
        "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = EDIT.NOTES\r\nOBJ_1 = EDIT.MISSING\r\n"
        "[EDIT.NOTES]\r\nTEXT_FILE = .\\data\\notes.txt\r\nPOSITION = 10,10\r\nSIZE = 200,100\r\n"
        "[EDIT.MISSING]\r\nTEXT_FILE = .\\data\\absent.txt\r\nPOSITION = 10,120\r\nSIZE = 200,50\r\n");
  HWND viewer = FindWindowExA(page->Handle(), nullptr, "Edit", nullptr);
  ASSERT_NE(viewer, nullptr);
  char text[64] = {};
  GetWindowTextA(viewer, text, sizeof text);
  EXPECT_STREQ(text, "First line\r\nSecond line\r\n");
  const LONG_PTR style = GetWindowLongPtrA(viewer, GWL_STYLE);
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_TRUE(style & ES_MULTILINE);
  // The one whose file is missing is left out; the page goes on.
  EXPECT_EQ(FindWindowExA(page->Handle(), viewer, "Edit", nullptr), nullptr);
}

}  // namespace

namespace {

TEST_F(WizardTest, PagesPlaceTheWizardByTheirPositionType) {
  Start("[DLG_COMMON]\r\nDLG_RECT = 0,0,400,300\r\n[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n"
        "[PAGES]\r\nNORMAL.CENTRED\r\nNORMAL.FREE\r\nNORMAL.FULL\r\nNORMAL.SAME\r\n"
        "[NORMAL.CENTRED]\r\n"
        "[NORMAL.FREE]\r\nDLG_RECT = 0,0,300,200\r\nDLG_POS_TYPE = free\r\n"
        "[NORMAL.FULL]\r\nDLG_RECT = 0,0,300,200\r\nDLG_POS_TYPE = FULL_SCREEN\r\n"
        "[NORMAL.SAME]\r\n");
  ShowStartPage();
  auto place = [&] {
    RECT rect;
    GetWindowRect(wizard->Handle(), &rect);
    return rect;
  };
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // The first page shown sizes and centres the wizard with the common
  // rectangle, rounding towards zero.
  RECT rect = place();
  EXPECT_EQ(ClientSize().cx, 400);
  EXPECT_EQ(rect.left, (screenWidth - (rect.right - rect.left)) / 2);
  EXPECT_EQ(rect.top, (screenHeight - (rect.bottom - rect.top)) / 2);

  // FREE (in any case) keeps the corner where the user left it.
  SetWindowPos(wizard->Handle(), nullptr, 13, 17, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Open(-2);
  rect = place();
  EXPECT_EQ(rect.left, 13);
  EXPECT_EQ(rect.top, 17);
  EXPECT_EQ(ClientSize().cx, 300);
  EXPECT_EQ(ClientSize().cy, 200);

  // FULL_SCREEN: the whole screen, whatever the rectangle says.
  Open(-2);
  rect = place();
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, screenWidth);
  EXPECT_EQ(rect.bottom, screenHeight);

  // A page with only the common rectangle keeps the wizard as it is.
  Open(-2);
  EXPECT_EQ(wizard->CurrentIndex(), 3);
  rect = place();
  EXPECT_EQ(rect.right, screenWidth);
  EXPECT_EQ(rect.bottom, screenHeight);
}

TEST_F(WizardTest, PageWithoutRectangleTakesItsBackgroundBitmapsSize) {
  Start("[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.PICTURE\r\n"
        "[NORMAL.PICTURE]\r\nBACK_BMP = INIT_BMP\r\n");
  HMODULE resources = LoadLibraryExA(testing_support::BuildTreeFile("helpers\\HVres.dll").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(resources, nullptr);
  wizard->resources = resources;
  CScriptDlg* page = ShowStartPage();
  ASSERT_NE(page, nullptr);
  // The bitmap is 320 x 56: the page and the wizard's client area are that.
  EXPECT_EQ(page->Info().Rect().right, 320);
  EXPECT_EQ(page->Info().Rect().bottom, 56);
  EXPECT_EQ(ClientSize().cx, 320);
  EXPECT_EQ(ClientSize().cy, 56);
  RECT client;
  GetClientRect(page->Handle(), &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 56);
  wizard->resources = nullptr;
  FreeLibrary(resources);
}

}  // namespace

namespace {

TEST_F(WizardTest, BrokenPageListsAreLoggedAndTheWizardGoesOn) {
  struct Case {
    const char* start;  // the start section's lines
    std::vector<const char*> lines;
    int pages;
  };
  const Case cases[] = {
      {"", {"[INSTALL_START_INFO] Get Dialogs fail !"}, 0},
      {"DIALOGS = \r\n", {"Set Start Section Name Fail"}, 0},
      {"DIALOGS = NO_SUCH_LIST\r\n", {"Invalid Dialogs section!!! [NO_SUCH_LIST]"}, 0},
      {"DIALOGS = EMPTY_LIST\r\n", {}, 0},  // nothing to make, nothing wrong
      {"DIALOGS = HUGE_LIST\r\n", {"[HUGE_LIST] Get Dialog Section fail!!", "Add Dialogs Fail"}, 0},
      {"DIALOGS = MIXED_LIST\r\n", {"NOT_A_PAGE Section is invalid dialog section"}, 2},
  };
  // More names than any page list can hold (a list longer than the usual
  // 16 KB still comes back whole, up to 256 KB).
  std::string huge = "[HUGE_LIST]\r\n";
  for (int i = 0; i < 9000; ++i) huge += "NORMAL.PAGE_WITH_A_LONG_NAME_" + std::to_string(i) + "\r\n";
  for (const Case& c : cases) {
    Start(std::string("[DLG_COMMON]\r\nDLG_RECT = 0,0,400,300\r\n[INSTALL_START_INFO]\r\n") + c.start +
          "[EMPTY_LIST]\r\n[MIXED_LIST]\r\nNORMAL.ONE\r\nNOT_A_PAGE\r\nNORMAL.ONE\r\n[NORMAL.ONE]\r\n[NOT_A_PAGE]\r\n" +
          huge);
    EXPECT_TRUE(wizard->SetStartSection("INSTALL_START_INFO")) << c.start;
    EXPECT_EQ(wizard->PageCount(), c.pages) << c.start;  // a name listed twice makes two pages
    const std::string log = LogText();
    for (const char* line : c.lines) EXPECT_NE(log.find(line), std::string::npos) << c.start << ": " << line;
    TearDown();
  }
  Start("[INSTALL_START_INFO]\r\n");
  EXPECT_FALSE(wizard->SetStartSection(""));
  // A failed start ends the program the way the end command would.
  SendMessageA(wizard->Handle(), WM_USER_START, 0, 0);
  EXPECT_NE(LogText().find("Initializing fail"), std::string::npos);
  EXPECT_NE(LogText().find("Call Command : Type = CT_APP_TERMINATE"), std::string::npos);
  EXPECT_EQ(wizard->quits, 1);
}

}  // namespace
