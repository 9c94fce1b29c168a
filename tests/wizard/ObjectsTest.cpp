// Object kinds on a shown page: texts that paint and size themselves, links
// that show bitmaps, buttons in the GUI font, the control that takes the
// focus, the list of chosen items and the animation.
#include "wizard/WizardFixture.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

using testing_support::WizardTest;

namespace {

// Each page test shares this text: DLG_COMMON makes every page 400 by 300, the start section shows
// the pages NORMAL.ONE and NORMAL.TWO in that order, and NORMAL.TWO is left empty. The text ends
// with a section header, so each test appends a [NORMAL.ONE] section that starts cleanly on its
// own line.
const char kCommon[] =
    "[DLG_COMMON]\r\nDLG_RECT = 0,0,400,300\r\n[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\n"
    "NORMAL.TWO\r\n[NORMAL.TWO]\r\n";

class ObjectsTest : public WizardTest {
 protected:
  // Starts the wizard on the shared text plus the test's page, then forces an immediate, erased
  // repaint of the page and every child. The pixel reads that follow need that repaint, or they
  // could see windows that have not painted yet; a page that did not show gives null.
  CScriptDlg* ShowFirstPage(const std::string& page) {
    CScriptDlg* shown = StartAndShow(std::string(kCommon) + page);
    if (shown == nullptr) return nullptr;
    RedrawWindow(shown->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    return shown;
  }
  // The window rectangle is taken in screen coordinates and mapped into the parent's client area,
  // which is the frame that POSITION and SIZE use, so results compare directly with the section
  // values.
  static RECT PlaceOf(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  // The first and last rows of a control that hold a pixel of colour.
  static std::pair<int, int> RowsOf(HWND control, COLORREF colour) {
    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    int first = -1;
    int last = -1;
    // A row counts as soon as one of its pixels matches, so the break goes on to the next row.
    // When nothing matches, first and last stay -1, which the callers assert against.
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x)
        if (GetPixel(dc, x, y) == colour) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    ReleaseDC(control, dc);
    return {first, last};
  }
};

TEST_F(ObjectsTest, TextsPaintInTheirColourAndCentreThemselvesWhenAsked) {
  CScriptDlg* page = ShowFirstPage(
      "[NORMAL.ONE]\r\nNUM_OF_OBJ = 3\r\nOBJ_0 = STATIC.TOP\r\nOBJ_1 = STATIC.MIDDLE\r\nOBJ_2 = STATIC.AUTO\r\n"
      "[STATIC.TOP]\r\nNAME = Top text\r\nPOSITION = 10,10\r\nSIZE = 200,60\r\nCOLOR = 255,0,0\r\n"
      "[STATIC.MIDDLE]\r\nNAME = Middle text\r\nPOSITION = 10,80\r\nSIZE = 200,60\r\nCOLOR = 255,0,0\r\n"
      "TEXT_ALIGN_CENTER = 1\r\n"
      "[STATIC.AUTO]\r\nNAME = @HELLO@\r\nPOSITION = 10,150\r\n");  // two lines
  HWND top = FindWindowExA(page->Handle(), nullptr, "Static", "Top text");
  HWND middle = FindWindowExA(page->Handle(), nullptr, "Static", "Middle text");
  ASSERT_NE(top, nullptr);
  ASSERT_NE(middle, nullptr);
  const auto topRows = RowsOf(top, RGB(255, 0, 0));
  const auto middleRows = RowsOf(middle, RGB(255, 0, 0));
  ASSERT_GE(topRows.first, 0);
  ASSERT_GE(middleRows.first, 0);
  // The statics are found by class and exact text, so a NAME that renders differently would make
  // these lookups fail rather than measure the wrong window.
  EXPECT_LT(topRows.first, 5);  // from the top
  // Centred: as much room above the letters as below them, give or take
  // the font's own leading.
  const int above = middleRows.first;
  // SIZE gives a height of 60, so the last client row is 59, and below counts the rows under the
  // lowest red row.
  const int below = 59 - middleRows.second;
  // More than 15 empty rows above the letters rules out top alignment in a 60-high control holding
  // one line.
  EXPECT_GT(above, 15);
  EXPECT_LE(std::abs(above - below), 6);
  // The page shows through around the letters.
  HDC dc = GetDC(top);
  // The point 190,50 lies right of and below the short one-line text inside the 200 by 60 control,
  // so only background can be there.
  EXPECT_EQ(GetPixel(dc, 190, 50), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(top, dc);

  // Without a size: as big as its two lines measured in bold.
  HWND sized = nullptr;
  for (HWND child = GetWindow(page->Handle(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[64] = {};
    GetWindowTextA(child, text, sizeof text);
    // NAME @HELLO@ comes out as the two lines Hello and world, so the static is matched on that
    // text with its newline.
    if (std::string(text) == "Hello\nworld") sized = child;
  }
  ASSERT_NE(sized, nullptr);
  const RECT place = PlaceOf(sized);
  EXPECT_EQ(place.left, 10);
  EXPECT_EQ(place.top, 150);
  // One line of this font is more than 10 but less than 20 pixels high, so two lines must fall
  // between 20 and 40.
  EXPECT_GT(place.bottom - place.top, 20);  // two lines
  EXPECT_LT(place.bottom - place.top, 40);
}

TEST_F(ObjectsTest, BitmapLinksShowOffOnAndClickedBitmaps) {
  CScriptDlg* page = ShowFirstPage(
      "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = LINE.GREEN\r\nOBJ_1 = LINK.ICON\r\n"
      "[LINE.GREEN]\r\nPOSITION = 0,0\r\nSIZE = 400,300\r\nCOLOR = 0,255,0\r\n"
      "[LINK.ICON]\r\nNAME = Readme\r\nPOSITION = 20,20\r\nUSE_BITMAP_ICON = 1\r\nCMD_TYPE = CT_SET_INST_TYPE\r\n"
      "CMD_PARAM1 = ICON\r\n");
  HWND link = FindWindowExA(page->Handle(), nullptr, "Static", "Readme");
  ASSERT_NE(link, nullptr);
  RECT client;
  GetClientRect(link, &client);
  EXPECT_EQ(client.right, 16);  // the size of the program's link bitmaps
  EXPECT_EQ(client.bottom, 16);
  // UpdateWindow finishes any repaint still pending after a state change, so the pixel read shows
  // the bitmap for the state just set.
  auto pixel = [&](int x, int y) {
    UpdateWindow(link);
    HDC dc = GetDC(link);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(link, dc);
    return colour;
  };
  EXPECT_EQ(pixel(0, 0), RGB(0, 255, 0));  // the corner is the page's, seen through the grey
  EXPECT_EQ(pixel(3, 7), RGB(40, 90, 190));  // off
  // The hover, press, release and leave messages are sent directly, which drives the link through
  // its off, on and clicked bitmaps without moving the real pointer.
  SendMessageA(link, WM_MOUSEHOVER, 0, 0);
  EXPECT_EQ(pixel(3, 7), RGB(230, 120, 20));  // on
  SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(pixel(4, 8), RGB(150, 70, 10));  // clicked
  SendMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(pixel(3, 7), RGB(230, 120, 20));
  SendMessageA(link, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(pixel(3, 7), RGB(40, 90, 190));
  EXPECT_EQ(pixel(0, 0), RGB(0, 255, 0));
  // Messages are handled before the log is read, so a command that runs from the queue after the
  // click shows up.
  PumpMessages();
  EXPECT_NE(LogText().find("Param1=ICON"), std::string::npos);  // the click ran its command
}

TEST_F(ObjectsTest, ButtonsUseTheGuiFontAndFitTheirLines) {
  CScriptDlg* page = ShowFirstPage(
      "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = BUTTON.TWO_LINES\r\nOBJ_1 = BUTTON.ONE_LINE\r\n"
      "[BUTTON.TWO_LINES]\r\nNAME = @HELLO@\r\nPOSITION = 20,20\r\n"  // Hello, world
      "[BUTTON.ONE_LINE]\r\nNAME = Hello\r\nPOSITION = 20,100\r\n");
  HWND one = FindWindowExA(page->Handle(), nullptr, "Button", "Hello");
  HWND two = FindWindowExA(page->Handle(), nullptr, "Button", "Hello\nworld");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  LOGFONTA font = {};
  // The font in use is read back from the button through WM_GETFONT and compared with the stock
  // GUI font's face and a normal weight, unlike the bold measure used for sized statics.
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(one, WM_GETFONT, 0, 0)), sizeof font, &font);
  LOGFONTA gui = {};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  EXPECT_STREQ(font.lfFaceName, gui.lfFaceName);
  const RECT onePlace = PlaceOf(one);
  const RECT twoPlace = PlaceOf(two);
  EXPECT_EQ(twoPlace.left, 20);
  EXPECT_EQ(twoPlace.top, 20);
  // Two lines are one line higher than one; the width is the wider line's.
  HDC dc = GetDC(one);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(one, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(one, dc);
  EXPECT_EQ((twoPlace.bottom - twoPlace.top) - (onePlace.bottom - onePlace.top), metrics.tmHeight);
  // The two-line button is at least as wide as the one-line one, since its wider line, Hello, is
  // the same text, and it stays under double that width.
  EXPECT_GE(twoPlace.right - twoPlace.left, onePlace.right - onePlace.left);
  EXPECT_LT(twoPlace.right - twoPlace.left, 2 * (onePlace.right - onePlace.left));
}

// The red letters of a button: how many pixels, and the box around them.
struct Letters {
  // The number of pure red pixels; the fitted and roomy buttons must match it exactly.
  int count = 0;
  // The box starts inverted, with left and top very large and right and bottom at -1, so the first
  // red pixel sets all four edges; right and bottom hold inclusive pixel coordinates.
  RECT box = {10000, 10000, -1, -1};
};

Letters LettersOf(HWND button) {
  // Forces a synchronous repaint so that the count reflects the button as drawn now.
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT client;
  GetClientRect(button, &client);
  Letters letters;
  HDC dc = GetDC(button);
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) {
      if (GetPixel(dc, x, y) != RGB(255, 0, 0)) continue;
      ++letters.count;
      // Grows the box one pixel at a time with min and max, so after the scan it spans every red
      // pixel found.
      letters.box = {std::min<LONG>(letters.box.left, x), std::min<LONG>(letters.box.top, y),
                     std::max<LONG>(letters.box.right, x), std::max<LONG>(letters.box.bottom, y)};
    }
  ReleaseDC(button, dc);
  return letters;
}

TEST_F(ObjectsTest, ButtonSizedByItsTextShowsEveryLetterInsideItsFrame) {
  CScriptDlg* page = ShowFirstPage(
      "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = BUTTON.FITTED\r\nOBJ_1 = BUTTON.ROOMY\r\n"
      "[BUTTON.FITTED]\r\nNAME = Gypsy Jig\r\nPOSITION = 20,20\r\nCOLOR = 255,0,0\r\n"
      "[BUTTON.ROOMY]\r\nNAME = Gypsy Jig\r\nPOSITION = 20,100\r\nSIZE = 200,60\r\nCOLOR = 255,0,0\r\n");
  HWND fitted = FindWindowExA(page->Handle(), nullptr, "Button", "Gypsy Jig");
  ASSERT_NE(fitted, nullptr);
  HWND roomy = FindWindowExA(page->Handle(), fitted, "Button", "Gypsy Jig");
  ASSERT_NE(roomy, nullptr);
  // Both buttons carry the same text, so the one placed at top 20 is taken as the fitted one,
  // whatever order the search returns them in.
  if (PlaceOf(fitted).top != 20) std::swap(fitted, roomy);
  const Letters inFitted = LettersOf(fitted);
  const Letters inRoomy = LettersOf(roomy);
  ASSERT_GT(inRoomy.count, 0);
  // Nothing of the letters is cut away by the edge ...
  EXPECT_EQ(inFitted.count, inRoomy.count);
  // ... and they stand inside the edge and the focus rectangle (4 pixels in).
  RECT client;
  GetClientRect(fitted, &client);
  // Because right and bottom are inclusive, right < client.right - 5 leaves at least five clear
  // columns; with a client 80 wide, the last red column may be at most 74.
  EXPECT_GT(inFitted.box.left, 4);
  EXPECT_GT(inFitted.box.top, 4);
  EXPECT_LT(inFitted.box.right, client.right - 5);
  EXPECT_LT(inFitted.box.bottom, client.bottom - 5);
}

TEST_F(ObjectsTest, DefaultObjectTakesTheFocusLinkFirst) {
  struct Case {
    const char* defaults;  // which of link, button, language box are marked
    const char* focused;
  };
  // Link beats button and button beats language box: with all three marked the link's Static has
  // the focus, without the link the Button does, and with only the box marked the ComboBox does.
  const Case cases[] = {{"LBG", "Static"}, {"BG", "Button"}, {"G", "ComboBox"}};
  for (const Case& c : cases) {
    const std::string marks = c.defaults;
    // Writes DEFAULT_BUTTON as 1 for each kind named in the case's letters and as 0 for the
    // others, so every section states its mark explicitly.
    auto flag = [&](char kind) { return std::string("DEFAULT_BUTTON = ") + (marks.find(kind) != std::string::npos ? "1" : "0") + "\r\n"; };
    ShowFirstPage(
        "[NORMAL.ONE]\r\nNUM_OF_OBJ = 4\r\nOBJ_0 = BUTTON.PLAIN\r\nOBJ_1 = BUTTON.MARKED\r\nOBJ_2 = LINK.MARKED\r\n"
        "OBJ_3 = LANG.MARKED\r\n"
        "[BUTTON.PLAIN]\r\nNAME = Plain\r\nPOSITION = 10,10\r\n"
        "[BUTTON.MARKED]\r\nNAME = Marked\r\nPOSITION = 10,50\r\n" + flag('B') +
        "[LINK.MARKED]\r\nNAME = Marked link\r\nPOSITION = 10,90\r\n" + flag('L') +
        "[LANG.MARKED]\r\nPOSITION = 10,130\r\nSIZE = 120,20\r\nDATA_SECTION = LANGUAGES\r\n" + flag('G'));
    HWND focus = GetFocus();
    ASSERT_NE(focus, nullptr) << c.defaults;
    char className[32] = {};
    GetClassNameA(focus, className, sizeof className);
    EXPECT_STREQ(className, c.focused) << c.defaults;
    // For the button case the text also proves that the marked button, not the unmarked Plain one,
    // took the focus.
    if (std::string(c.focused) == "Button") {
      char text[32] = {};
      GetWindowTextA(focus, text, sizeof text);
      EXPECT_STREQ(text, "Marked");
    }
    // Each case tears the wizard down so the next ShowFirstPage builds a new page and focus starts
    // over.
    TearDown();
  }
}

TEST_F(ObjectsTest, ResultListFillsItselfEachTimeThePageIsShown) {
  Start(std::string(kCommon) +
        "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = RESULTLIST.CHOSEN\r\nOBJ_1 = RESULTLIST.HIDDEN\r\n"
        "[RESULTLIST.CHOSEN]\r\nPOSITION = 10,10\r\nSIZE = 120,80\r\n"
        "[RESULTLIST.HIDDEN]\r\nPOSITION = 10,100\r\nSIZE = 120,80\r\nSHOW = 0\r\n");
  // The chosen items are set before the page first shows, because the list fills itself while the
  // page is being shown.
  wizard->checkedItems = {"Printer driver", "Status monitor for every printer of the family"};
  CScriptDlg* page = ShowStartPage();
  HWND list = FindWindowExA(page->Handle(), nullptr, "ListBox", nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  // The list only displays names, with no selection, and it has a sunken client edge.
  EXPECT_NE(GetWindowLongPtrA(list, GWL_STYLE) & LBS_NOSEL, 0);
  EXPECT_NE(GetWindowLongPtrA(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  char text[64] = {};
  SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Status monitor for every printer of the family");
  // Scrolls sideways as far as the widest name and 10 pixels more.
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  SIZE extent;
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &extent);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  // Item 1 is the longer name, so its width in the list's own font plus 10 is the expected scroll
  // extent; for example, a name 280 pixels wide gives 290.
  EXPECT_EQ(SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), extent.cx + 10);
  // The search starts after the first list, so this finds RESULTLIST.HIDDEN, which SHOW = 0 keeps
  // invisible.
  HWND hidden = FindWindowExA(page->Handle(), list, "ListBox", nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(IsWindowVisible(hidden));

  // Shown again after the choice changed: the list empties and refills.
  wizard->checkedItems = {"Manual"};
  SendMessageA(wizard->Handle(), WM_USER_OPEN_DLG, static_cast<WPARAM>(-2), 0);
  SendMessageA(wizard->Handle(), WM_USER_OPEN_DLG, static_cast<WPARAM>(-1), 0);
  // A count of 1, not 3, shows that the old entries were removed before the single new item was
  // added.
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
}

TEST_F(ObjectsTest, AnimationNeedsItsFileAndPlaysIt) {
  // The clip comes from the build tree; the size check stops the test early if the file is missing
  // or empty.
  const std::string clip = testing_support::ReadFileBytes(testing_support::BuildTreeFile("test-data\\printing.avi"));
  ASSERT_GT(clip.size(), 1000u);
  medium.Write("data\\printing.avi", clip);
  CScriptDlg* page = ShowFirstPage(
      "[NORMAL.ONE]\r\nNUM_OF_OBJ = 4\r\nOBJ_0 = AVI.PRINTING\r\nOBJ_1 = AVI.NO_FILE\r\nOBJ_2 = AVI.SIZED\r\n"
      "OBJ_3 = LINE.GREEN\r\n[LINE.GREEN]\r\nPOSITION = 0,0\r\nSIZE = 400,300\r\nCOLOR = 0,255,0\r\n"
      "[AVI.PRINTING]\r\nAVI_FILE = .\\data\\printing.avi\r\nPOSITION = 10,10\r\n"
      "[AVI.NO_FILE]\r\nPOSITION = 10,150\r\n"
      "[AVI.SIZED]\r\nAVI_FILE = .\\data\\printing.avi\r\nPOSITION = 200,10\r\nSIZE = 64,48\r\n");
  HWND first = FindWindowExA(page->Handle(), nullptr, ANIMATE_CLASSA, nullptr);
  ASSERT_NE(first, nullptr);
  HWND second = FindWindowExA(page->Handle(), first, ANIMATE_CLASSA, nullptr);
  ASSERT_NE(second, nullptr);
  // AVI.NO_FILE has no AVI_FILE, so only two animation controls exist.
  EXPECT_EQ(FindWindowExA(page->Handle(), second, ANIMATE_CLASSA, nullptr), nullptr);  // no file, no control
  // Only the first control is checked for ACS_TRANSPARENT, and its grey corner shows the green
  // line behind it further down.
  EXPECT_NE(GetWindowLongPtrA(first, GWL_STYLE) & ACS_TRANSPARENT, 0);
  const RECT place = PlaceOf(second);
  EXPECT_EQ(place.left, 200);
  EXPECT_EQ(place.right - place.left, 64);
  // Both controls that have a file opened it without a logged failure.
  EXPECT_EQ(LogText().find("Open AVI file fail"), std::string::npos);

  // The clip's grey corner lets the page's green through; its printer is drawn.
  Sleep(400);
  PumpMessages();
  HDC dc = GetDC(first);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 20, 30), RGB(60, 64, 72));
  ReleaseDC(first, dc);
}

}  // namespace

namespace {

TEST_F(ObjectsTest, FixedControlsTakeTheirPlaceTextAndColourFromTheirSections) {
  CScriptDlg* page = ShowFirstPage(
      "[NORMAL.ONE]\r\nFIXED_TEXT = TEXT.FIXED\r\nFIXED_OFF = BUTTON.OFF\r\nFIXED_GONE = \r\n"
      "[TEXT.FIXED]\r\nNAME = Copying files\r\nPOSITION = 30,40\r\nSIZE = 200,18\r\nBACK_COLOR = 0,0,128\r\n"
      "[BUTTON.OFF]\r\nNAME = Later\r\nENABLE = 0\r\n");
  // Each control starts as a hidden child at 5,6 with a size of 70 by 20, so the checks below can
  // tell the section's place, text and visibility apart from the control's own.
  auto make = [&](const char* className) {
    return CreateWindowExA(0, className, "template", WS_CHILD, 5, 6, 70, 20, page->Handle(), nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  };
  HWND text = make("STATIC");
  ASSERT_TRUE(page->ConfigureFixedControl("FIXED_TEXT", text, CScriptDlg::kFixedText));
  const RECT place = PlaceOf(text);
  EXPECT_EQ(place.left, 30);
  EXPECT_EQ(place.top, 40);
  EXPECT_EQ(place.right - place.left, 200);
  char caption[32] = {};
  GetWindowTextA(text, caption, sizeof caption);
  EXPECT_STREQ(caption, "Copying files");
  // The control was created without WS_VISIBLE, so being visible now comes from the configuration.
  EXPECT_TRUE(IsWindowVisible(text));
  HDC dc = GetDC(text);
  // The page's WM_CTLCOLORSTATIC answer for this control is a brush, and its colour must be
  // BACK_COLOR.
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(page->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(text)));
  LOGBRUSH info = {};
  GetObjectA(brush, sizeof info, &info);
  EXPECT_EQ(info.lbColor, RGB(0, 0, 128));
  ReleaseDC(text, dc);
  EXPECT_EQ(page->GetFixedBackColor("FIXED_TEXT"), RGB(0, 0, 128));
  // BUTTON.OFF gives no BACK_COLOR, so its background falls back to the button face colour.
  EXPECT_EQ(page->GetFixedBackColor("FIXED_OFF"), GetSysColor(COLOR_BTNFACE));

  // No POSITION or SIZE: the template's place stays; ENABLE 0 disables.
  HWND off = make("BUTTON");
  ASSERT_TRUE(page->ConfigureFixedControl("FIXED_OFF", off, CScriptDlg::kFixedPlain));
  // The control keeps its template left edge of 5 and width of 70.
  EXPECT_EQ(PlaceOf(off).left, 5);
  EXPECT_EQ(PlaceOf(off).right - PlaceOf(off).left, 70);
  EXPECT_FALSE(IsWindowEnabled(off));
  EXPECT_TRUE(IsWindowVisible(off));

  // An empty or missing key hides the control.
  for (const char* key : {"FIXED_GONE", "FIXED_NOWHERE"}) {
    HWND gone = make("BUTTON");
    // Shown first, so that being hidden afterwards is the configuration's doing.
    ShowWindow(gone, SW_SHOW);
    EXPECT_FALSE(page->ConfigureFixedControl(key, gone, CScriptDlg::kFixedPlain)) << key;
    EXPECT_FALSE(IsWindowVisible(gone)) << key;
  }
}

}  // namespace

namespace {

TEST_F(ObjectsTest, EnterClicksTheFocusedButtonAndOnlyThatOne) {
  CScriptDlg* page = ShowFirstPage(
      "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = BUTTON.FIRST\r\nOBJ_1 = BUTTON.SECOND\r\n"
      "[BUTTON.FIRST]\r\nNAME = First\r\nPOSITION = 10,10\r\nCMD_TYPE = CT_SET_INST_TYPE\r\nCMD_PARAM1 = FIRST\r\n"
      "[BUTTON.SECOND]\r\nNAME = Second\r\nPOSITION = 10,50\r\nCMD_TYPE = CT_SET_INST_TYPE\r\nCMD_PARAM1 = SECOND\r\n");
  HWND second = FindWindowExA(page->Handle(), nullptr, "Button", "Second");
  ASSERT_NE(second, nullptr);
  SetFocus(second);
  // The key as the message loop hands it to the dialog manager.
  MSG key = {second, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  // The dialog manager reports the key as handled; the focused button's command must run, and the
  // page must not close as a dialog would on a default Enter.
  EXPECT_TRUE(IsDialogMessageA(page->Handle(), &key));
  PumpMessages();
  const std::string log = LogText();
  EXPECT_NE(log.find("Param1=SECOND"), std::string::npos);
  EXPECT_EQ(log.find("Param1=FIRST"), std::string::npos);
  EXPECT_TRUE(IsWindowVisible(page->Handle()));  // and the page stays
}

TEST_F(ObjectsTest, LinkForAnotherSystemIsGreyAndTellsNothing) {
  // This system is THIS_OS whatever Wine says it is.
  Start(std::string(kCommon) +
            "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = LINK.OTHER\r\nOBJ_1 = LINK.OURS\r\nNORMAL_DESC = DESC.LINE\r\n"
            "[DESC.LINE]\r\nNAME = Normal\r\nPOSITION = 10,200\r\nSIZE = 300,18\r\n"
            "[LINK.OTHER]\r\nNAME = Other\r\nPOSITION = 10,10\r\nSCRIPT = Other system\r\n"
            "UNSUPPORTED_OS = WIN95, THIS_OS\r\n"
            "[LINK.OURS]\r\nNAME = Ours\r\nPOSITION = 10,40\r\nSCRIPT = This system\r\nUNSUPPORTED_OS = WIN95\r\n",
        "[OS_DEFINE]\r\nDEF_WIN2KS = THIS_OS\r\n");
  // The extra configuration maps this system's definition to THIS_OS, and the test stops here if
  // it did not.
  ASSERT_EQ(env->OsDefine(), "THIS_OS");
  CScriptDlg* page = ShowStartPage();
  HWND other = FindWindowExA(page->Handle(), nullptr, "Static", "Other");
  HWND ours = FindWindowExA(page->Handle(), nullptr, "Static", "Ours");
  ASSERT_NE(other, nullptr);
  ASSERT_NE(ours, nullptr);
  // Asks the page for the colours of the link's DC, as painting would, and reads back the text
  // colour it set.
  auto colourOf = [&](HWND link) {
    HDC dc = GetDC(link);
    SendMessageA(page->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(link));
    const COLORREF colour = GetTextColor(dc);
    ReleaseDC(link, dc);
    return colour;
  };
  // LINK.OTHER lists THIS_OS among its unsupported systems, so it is drawn in the system's grey
  // text colour.
  EXPECT_EQ(colourOf(other), GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(colourOf(ours), RGB(0, 0, 255));
  auto description = [&] {
    char text[64] = {};
    GetWindowTextA(page->DescriptionLine(), text, sizeof text);
    return std::string(text);
  };
  SendMessageA(other, WM_MOUSEHOVER, 0, 0);
  // Hovering over the unsupported link leaves the description line at NORMAL_DESC's text rather
  // than showing its SCRIPT.
  EXPECT_EQ(description(), "Normal");
  SendMessageA(ours, WM_MOUSEHOVER, 0, 0);
  EXPECT_EQ(description(), "This system");
  EXPECT_EQ(colourOf(ours), RGB(255, 0, 0));  // red while the pointer is over it
}

TEST_F(ObjectsTest, LinkRunsItsCommandOnlyWhenReleasedOverIt) {
  // This system is THIS_OS: a link for another system still runs its command.
  Start(std::string(kCommon) +
            "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = LINK.OURS\r\nOBJ_1 = LINK.OTHER\r\n"
            "[LINK.OURS]\r\nNAME = Ours\r\nPOSITION = 10,10\r\nCMD_TYPE = CT_SET_INST_TYPE\r\nCMD_PARAM1 = OURS\r\n"
            "[LINK.OTHER]\r\nNAME = Other\r\nPOSITION = 10,40\r\nUNSUPPORTED_OS = THIS_OS\r\n"
            "CMD_TYPE = CT_SET_INST_TYPE\r\nCMD_PARAM1 = OTHER\r\n",
        "[OS_DEFINE]\r\nDEF_WIN2KS = THIS_OS\r\n");
  CScriptDlg* page = ShowStartPage();
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* link;
    const char* parameter;
    bool releasedOver;
  };
  // Each link is both released over itself and dragged off and released elsewhere; the unsupported
  // link is included, so being unsupported does not block its command.
  for (const Case& c : {Case{"Ours", "Param1=OURS", false}, Case{"Ours", "Param1=OURS", true},
                        Case{"Other", "Param1=OTHER", false}, Case{"Other", "Param1=OTHER", true}}) {
    HWND link = FindWindowExA(page->Handle(), nullptr, "Static", c.link);
    ASSERT_NE(link, nullptr) << c.link;
    RECT client;
    GetClientRect(link, &client);
    SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PumpMessages();
    // The press alone must log nothing; the command waits for the release.
    EXPECT_EQ(LogText().find(c.parameter), std::string::npos) << c.link << ": nothing on the press";
    // Released over the link, or dragged off to the right and released there.
    const int x = c.releasedOver ? 2 : client.right + 40;
    SendMessageA(link, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 2));
    SendMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(x, 2));
    PumpMessages();
    // Only a release over the link runs the command; a release 40 pixels past its right edge does
    // not.
    EXPECT_EQ(LogText().find(c.parameter) != std::string::npos, c.releasedOver) << c.link;
    EXPECT_NE(GetCapture(), link) << c.link;  // the pointer is free again
  }
}

TEST_F(ObjectsTest, ViewerAndLanguageBoxFollowShowEnableAndTooltip) {
  medium.Write("data\\notes.txt", "Notes\r\n");
  // Every kind with every SHOW and ENABLE: EDIT.S0E1 is a viewer with SHOW = 0, ENABLE = 1.
  std::string page = "[NORMAL.ONE]\r\nNUM_OF_OBJ = 8\r\n";
  std::string sections;
  int number = 0;
  for (const char* kind : {"EDIT", "LANG"}) {
    for (int shown = 0; shown <= 1; ++shown) {
      for (int enabled = 0; enabled <= 1; ++enabled) {
        const std::string name = std::string(kind) + ".S" + std::to_string(shown) + "E" + std::to_string(enabled);
        page += "OBJ_" + std::to_string(number) + " = " + name + "\r\n";
        sections += "[" + name + "]\r\nPOSITION = 10," + std::to_string(10 + 30 * number) +
                    "\r\nSIZE = 150,25\r\nTEXT_FILE = .\\data\\notes.txt\r\nDATA_SECTION = LANGUAGES\r\n"
                    "TOOLTIP = Tip of " + name + "\r\nSHOW = " + std::to_string(shown) +
                    "\r\nENABLE = " + std::to_string(enabled) + "\r\n";
        ++number;
      }
    }
  }
  // Gives the language boxes one entry, so they can fill themselves.
  CScriptDlg* shown = ShowFirstPage(page + sections + "[LANGUAGES]\r\n0x0409 = NAME_EN\r\n");
  ASSERT_NE(shown, nullptr);
  // The one tooltip window of this thread holds the tips of every control on the page.
  HWND tooltip = testing_support::FindTooltipWindow(GetCurrentThreadId());
  int checked = 0;
  for (ObjectKind kind : {OBJECT_EDIT, OBJECT_LANG}) {
    for (const auto& record : shown->Info().Objects(kind)) {
      SCOPED_TRACE(record->section);
      ASSERT_NE(record->control, nullptr);
      // SHOW and ENABLE are read back from the section name: .S1 for shown, E1 for enabled.
      const bool wantShown = record->section.find(".S1") != std::string::npos;
      const bool wantEnabled = record->section.find("E1") != std::string::npos;
      EXPECT_EQ(IsWindowVisible(record->control) != FALSE, wantShown);
      EXPECT_EQ(IsWindowEnabled(record->control) != FALSE, wantEnabled);
      // Only the language boxes are checked for their TOOLTIP text, even when they are hidden or
      // disabled.
      if (kind == OBJECT_LANG) {
        // The language box has its tooltip.
        ASSERT_NE(tooltip, nullptr);
        EXPECT_EQ(testing_support::TooltipText(tooltip, shown->Handle(), record->control), "Tip of " + record->section);
      }
      ++checked;
    }
  }
  // All eight records were found and checked, so none was silently skipped.
  EXPECT_EQ(checked, 8);
}

}  // namespace

namespace {

TEST_F(ObjectsTest, LanguageBoxShowsTenEntriesAtATimeAndSaysWhenNoneFits) {
  std::string languages = "[LANGUAGES]\r\n";
  std::string names;
  // Fourteen language codes, each named through its own NAME_ entry in the string file.
  const char* codes[] = {"0x0409", "0x0407", "0x040C", "0x0410", "0x040A", "0x0413", "0x0416",
                         "0x0419", "0x0411", "0x0412", "0x0404", "0x0804", "0x041D", "0x0406"};
  for (int i = 0; i < 14; ++i) {
    languages += std::string(codes[i]) + " = NAME_" + std::to_string(i) + "\r\n";
    names += "NAME_" + std::to_string(i) + " = Language number " + std::to_string(i) + "\r\n";
  }
  // The string file holds the display names, the fourteen LANGUAGES entries, and a FOREIGN list of
  // two languages that are not the run's own.
  medium.Write("data\\String\\Lang_EN.str", "[MESSAGES]\r\n" + names + languages +
                                                "[FOREIGN]\r\n0x0407 = NAME_1\r\n0x040C = NAME_2\r\n");
  CScriptDlg* page = ShowFirstPage(
      "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = LANG.MANY\r\nOBJ_1 = LANG.FOREIGN\r\n"
      "[LANG.MANY]\r\nPOSITION = 10,10\r\nSIZE = 150,20\r\nDATA_SECTION = LANGUAGES\r\n"
      "[LANG.FOREIGN]\r\nPOSITION = 10,200\r\nSIZE = 150,20\r\nDATA_SECTION = FOREIGN\r\n");
  HWND many = FindWindowExA(page->Handle(), nullptr, "ComboBox", nullptr);
  ASSERT_NE(many, nullptr);
  // All fourteen are listed, and the first entry starts out selected.
  ASSERT_EQ(SendMessageA(many, CB_GETCOUNT, 0, 0), 14);
  EXPECT_EQ(SendMessageA(many, CB_GETCURSEL, 0, 0), 0);
  SendMessageA(many, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(many, &info));
  RECT list;
  GetClientRect(info.hwndList, &list);
  // Dividing the visible list height by one item's height counts the rows on view.
  const int itemHeight = static_cast<int>(SendMessageA(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(itemHeight, 0);
  EXPECT_EQ(list.bottom / itemHeight, 10);  // ten on view, the rest by scrolling
  EXPECT_NE(GetWindowLongPtrA(info.hwndList, GWL_STYLE) & WS_VSCROLL, 0);
  SendMessageA(many, CB_SHOWDROPDOWN, FALSE, 0);

  // Neither English nor the language of the run among the entries.
  HWND foreign = FindWindowExA(page->Handle(), many, "ComboBox", nullptr);
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(SendMessageA(foreign, CB_GETCOUNT, 0, 0), 2);
  // With no fitting entry, nothing is selected, and the failed selection is logged.
  EXPECT_EQ(SendMessageA(foreign, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_NE(LogText().find("Initialize Language Combo Box Error!! --> Error SetCurSel function"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ObjectsTest, BrokenClipIsLoggedAndThePageGoesOn) {
  // The data starts with a RIFF header but holds no playable clip.
  medium.Write("data\\broken.avi", "RIFF\x10\x00\x00\x00" "AVI not really a clip");
  CScriptDlg* page = ShowFirstPage(
      "[NORMAL.ONE]\r\nNUM_OF_OBJ = 2\r\nOBJ_0 = AVI.BROKEN\r\nOBJ_1 = STATIC.AFTER\r\n"
      "[AVI.BROKEN]\r\nAVI_FILE = .\\data\\broken.avi\r\nPOSITION = 10,10\r\n"
      "[STATIC.AFTER]\r\nNAME = Still here\r\nPOSITION = 10,150\r\nSIZE = 100,20\r\n");
  EXPECT_NE(LogText().find("Open AVI file fail"), std::string::npos);
  // The object after the broken clip is still created, so the page kept building.
  EXPECT_NE(FindWindowExA(page->Handle(), nullptr, "Static", "Still here"), nullptr);
  EXPECT_TRUE(IsWindowVisible(page->Handle()));
}

}  // namespace

namespace {

TEST(OsListedTest, ALinkIsUnsupportedOnlyOnTheSystemsItNamesWhole) {
  struct Case {
    const char* list;
    const char* os;
    bool listed;
  };
  // Names may be separated by commas or spaces and quoted as a whole, and a name must match
  // exactly. An empty list or an empty system name never matches.
  const Case cases[] = {
      {"WINXP, WIN7", "WIN7", true}, {"winxp win7", "WIN7", true}, {"\"WIN98,WINME\"", "WINME", true},
      {"WIN7X64", "WIN7", false},  // another system whose name starts the same
      {"WINXP64", "WINXP", false},   {"WIN7", "WIN7X64", false},   {"", "WIN7", false},
      {"WIN7", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(OsListed(c.list, c.os), c.listed) << c.list << " / " << c.os;
}

}  // namespace
