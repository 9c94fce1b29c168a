// The program's own controls on a plain window under Xvfb: the list with
// check boxes or radio marks, the animated result list and the progress bar
// with its percentage, driven by the messages a user's clicks send.
#include "wizard/MyListCtrl.h"
#include "wizard/PercentProgressBar.h"
#include "wizard/ResultList.h"

#include "app/PrivateMessages.h"
#include "app/WinApp.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a page would be told: the descriptions sent to it.
std::vector<std::string> g_descriptions;
// A click that arrives while the list is still busy with the one before.
HWND g_clickAgain = nullptr;
// Where the re-entrant click lands, in the list's client coordinates.
POINT g_clickAgainAt = {0, 0};

// Window procedure of the test page. It records each description the list sends. When g_clickAgain
// is set, it sends a second WM_LBUTTONDOWN synchronously from inside that notification, so the
// list gets a click while it is still handling the first one.
LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER_SET_DESC) {
    g_descriptions.push_back(reinterpret_cast<const char*>(lParam));
    if (g_clickAgain != nullptr)
      SendMessageA(g_clickAgain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g_clickAgainAt.x, g_clickAgainAt.y));
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Each test gets a fresh popup page. Registering the class again in a later SetUp fails, but the
// class from the first registration stays, so CreateWindowExA still finds it.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list view and progress classes must be initialised before any window of those classes is
    // created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PageProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "HalvornControlsTestPage";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassA(&windowClass);
    page = CreateWindowExA(0, "HalvornControlsTestPage", "Page", WS_POPUP | WS_VISIBLE, 50, 50, 420, 300, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(page, nullptr);
    // Globals are cleared so that a description or a pending re-click left over from an earlier
    // test cannot leak into the next one.
    g_descriptions.clear();
    g_clickAgain = nullptr;
  }
  void TearDown() override { DestroyWindow(page); }

  // A report-style list view with three 120-pixel columns, as a child of the page; its height can
  // be raised for tests that need more rows in view.
  HWND MakeList(int height = 200) {
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                                10, 10, 380, height, page, nullptr, GetModuleHandleA(nullptr), nullptr);
    for (int column = 0; column < 3; ++column) {
      LVCOLUMNA info = {};
      info.mask = LVCF_WIDTH | LVCF_TEXT;
      info.cx = 120;
      info.pszText = const_cast<char*>("Column");
      SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    }
    return list;
  }
  // Row i gets the check value and the text in column 0, plus derived texts. For example, {1,
  // "beta"} gives check 1, texts "beta" and "second beta", and the description "About beta".
  // Refill then puts the rows into the control.
  static void Fill(CMyListCtrl& list, const std::vector<std::pair<WORD, const char*>>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
      CMyListCtrl::Row& row = list.GetRow(static_cast<int>(i));
      row.check = rows[i].first;
      row.texts[0] = rows[i].second;
      row.texts[1] = std::string("second ") + rows[i].second;
      row.description = std::string("About ") + rows[i].second;
    }
    list.Refill();
  }
  // LVM_GETITEMRECT reads rect.left on input as the part of the row wanted. The point returned is
  // 30 pixels into the row and at its vertical middle.
  static POINT RowPoint(HWND list, int row) {
    RECT rect = {};
    rect.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    return {rect.left + 30, (rect.top + rect.bottom) / 2};
  }
  // Both messages are sent rather than posted, so the list has fully handled the click before
  // ClickRow returns.
  static void ClickRow(HWND list, int row) {
    const POINT at = RowPoint(list, row);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  // The state image index sits in bits 12 to 15 of the item state. In these tests it equals the
  // check value plus one, so check 0 shows image 1.
  static int StateImage(HWND list, int row) {
    return static_cast<int>(SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) >> 12);
  }
  // Reads the column 0 text of the row, at most 63 characters.
  static std::string ShownText(HWND list, int row) {
    char text[64] = {};
    LVITEMA item = {};
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }

  HWND page = nullptr;
};

// Check values are 0 unchecked, 1 checked and 2 fixed. For example, in check style with {0, 1, 2},
// clicking row 1 unchecks it and gives {0, 0, 2}. In radio style with {1, 0, 2}, clicking row 1
// moves the mark there and gives {0, 1, 2}.
TEST_F(ControlsTest, ClicksFollowTheCheckAndRadioRules) {
  struct Case {
    bool checkStyle;
    std::vector<WORD> before;
    int clicked;
    std::vector<WORD> after;
  };
  const Case cases[] = {
      {true, {0, 1, 2}, 0, {1, 1, 2}},  // check: any number may be checked
      {true, {0, 1, 2}, 1, {0, 0, 2}},
      {true, {0, 1, 2}, 2, {0, 1, 2}},  // fixed: nothing changes it
      {false, {1, 0, 2}, 1, {0, 1, 2}},  // radio: the mark moves, the fixed row keeps its own
      {false, {1, 0, 2}, 0, {1, 0, 2}},  // radio: a checked row stays checked
      {false, {1, 0, 2}, 2, {1, 0, 2}},
  };
  for (const Case& c : cases) {
    HWND window = MakeList();
    CMyListCtrl list;
    ASSERT_TRUE(list.Attach(window));
    ASSERT_TRUE(list.Init(3, c.checkStyle, page, false, nullptr));
    Fill(list, {{c.before[0], "alpha"}, {c.before[1], "beta"}, {c.before[2], "gamma"}});
    // Only the description caused by the click is counted, not anything that filling the list may
    // have sent.
    g_descriptions.clear();
    ClickRow(window, c.clicked);
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(list.GetRow(row).check, c.after[static_cast<size_t>(row)])
          << "check style " << c.checkStyle << ", clicked " << c.clicked << ", row " << row;
      EXPECT_EQ(StateImage(window, row), c.after[static_cast<size_t>(row)] + 1) << "row " << row;
    }
    // The page hears what the clicked row is about.
    ASSERT_EQ(g_descriptions.size(), 1u);
    // The description matches the clicked row's shown text, which proves that the page heard about
    // that row and not another.
    EXPECT_EQ(g_descriptions[0], std::string("About ") + ShownText(window, c.clicked));
    DestroyWindow(window);
  }
}

// Check style and radio style must both load three 16 by 16 state images.
TEST_F(ControlsTest, MarksComeFromTheProgramsBitmaps) {
  for (bool checkStyle : {true, false}) {
    HWND window = MakeList();
    CMyListCtrl list;
    list.Attach(window);
    list.Init(2, checkStyle, nullptr, false, nullptr);
    const auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(window, LVM_GETIMAGELIST, LVSIL_STATE, 0));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(images), 3);  // unchecked, checked, fixed
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(images, &width, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    DestroyWindow(window);
  }
}

TEST_F(ControlsTest, ClickOutsideTheRowsAndClickWhileBusyChangeNothing) {
  HWND window = MakeList();
  CMyListCtrl list;
  list.Attach(window);
  list.Init(2, true, page, false, nullptr);
  Fill(list, {{0, "alpha"}, {0, "beta"}});
  // With two rows, a 200-pixel-high list has empty space at y = 180. A click there must neither
  // change a mark nor tell the page anything.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 180));  // below the last row
  EXPECT_EQ(list.GetRow(0).check, 0);
  EXPECT_EQ(list.GetRow(1).check, 0);
  EXPECT_TRUE(g_descriptions.empty());

  // The page, told about the first click, causes a second click on the
  // other row: that one is dropped.
  g_clickAgain = window;
  // PageProc will click row 1 while the list is still inside its handling of the row 0 click. Row
  // 1 staying unchecked shows that the nested click is dropped, and IsBusy being false afterwards
  // shows the busy state is cleared.
  g_clickAgainAt = RowPoint(window, 1);
  ClickRow(window, 0);
  g_clickAgain = nullptr;
  EXPECT_EQ(list.GetRow(0).check, 1);
  EXPECT_EQ(list.GetRow(1).check, 0);
  EXPECT_FALSE(list.IsBusy());
  ClickRow(window, 1);  // and the list takes clicks again afterwards
  EXPECT_EQ(list.GetRow(1).check, 1);
}

TEST_F(ControlsTest, HeaderClicksSortAscendingThenDescending) {
  HWND window = MakeList();
  CMyListCtrl list;
  list.Attach(window);
  list.Init(4, true, nullptr, false, nullptr);
  Fill(list, {{0, "beta"}, {1, "Zulu"}, {0, "alpha"}, {2, "beta"}});
  // Different texts in column 2 tell the two "beta" rows apart after sorting.
  list.GetRow(0).texts[2] = "first beta";
  list.GetRow(3).texts[2] = "second beta";
  HWND header = reinterpret_cast<HWND>(SendMessageA(window, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  // The notification is built by hand and sent directly to the list, as the header would send it
  // on a click on column.
  auto clickHeader = [&](int column) {
    NMHEADERA notice = {};
    notice.hdr.hwndFrom = header;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(header));
    notice.hdr.code = HDN_ITEMCLICKW;  // what the list's header sends
    notice.iItem = column;
    SendMessageA(window, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
  };
  clickHeader(0);
  // Byte order: capitals first; equal texts keep their order.
  const char* ascending[] = {"Zulu", "alpha", "beta", "beta"};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(list.GetRow(row).texts[0], ascending[row]) << row;
    EXPECT_EQ(ShownText(window, row), ascending[row]) << row;
  }
  // Start order beta(first), Zulu, alpha, beta(second) sorts to Zulu, alpha, beta(first),
  // beta(second). Row 2 keeping "first beta" shows that the sort keeps equal texts in order.
  EXPECT_EQ(list.GetRow(2).texts[2], "first beta");
  EXPECT_EQ(list.GetRow(1).check, 0);  // marks travel with their rows
  // Zulu carried its check 1 to row 0, so its state image is 2.
  EXPECT_EQ(StateImage(window, 0), 2);
  clickHeader(0);
  const char* descending[] = {"beta", "beta", "alpha", "Zulu"};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(ShownText(window, row), descending[row]) << row;
  // A plain reversal would put "second beta" first. Row 0 holding "first beta" shows that the
  // descending sort also keeps equal texts in their start order.
  EXPECT_EQ(list.GetRow(0).texts[2], "first beta");
  clickHeader(3);  // not a sortable column
  for (int row = 0; row < 4; ++row) EXPECT_EQ(ShownText(window, row), descending[row]) << row;
}

TEST_F(ControlsTest, ResultListAnimatesTheRunningRowUntilAResultArrives) {
  HWND window = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, 10, 10, 300, 80, page, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  CResultList results;
  ASSERT_TRUE(results.Init(window, false));
  // -1 means that no row is running.
  EXPECT_EQ(results.CurrentRow(), -1);
  RECT client;
  GetClientRect(window, &client);
  // The single column is widened to the full client width.
  EXPECT_EQ(SendMessageA(window, LVM_GETCOLUMNWIDTH, 0, 0), client.right);
  const auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(window, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 8);

  EXPECT_EQ(results.AddRunningRow("Printer driver"), 0);
  EXPECT_EQ(results.CurrentRow(), 0);
  LVITEMA item = {};
  item.mask = LVIF_IMAGE;
  SendMessageA(window, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iImage, CResultList::kRunning);
  // Painting the row now means each tick's frame is drawn over a row that is already on screen.
  UpdateWindow(window);

  // Each tick draws the next frame over the row's icon.
  for (int frame = 0; frame < 7; ++frame) {
    results.Tick();
    EXPECT_EQ(results.FrameCounter(), frame + 1);
  }
  RECT icon = {};
  icon.left = LVIR_ICON;
  SendMessageA(window, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon));
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP expected = CreateCompatibleBitmap(dc, 16, 16);
  HGDIOBJ old = SelectObject(memory, expected);
  // The counter reaches 7 after seven ticks, and the frame on screen is image 6 modulo kFrames.
  // The 16 by 16 pixels at the row's icon are compared with that image drawn into memory.
  ImageList_Draw(images, 6 % CResultList::kFrames, memory, 0, 0, ILD_NORMAL);
  int differing = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (GetPixel(dc, icon.left + x, icon.top + y) != GetPixel(memory, x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  SelectObject(memory, old);
  DeleteObject(expected);
  DeleteDC(memory);
  ReleaseDC(window, dc);

  // A result for an earlier row still stops the one running now.
  EXPECT_EQ(results.AddRunningRow("Status monitor"), 1);
  results.SetResult("Printer driver: failed", false, 0);
  // The result ends the running state: there is no current row, and a further tick resets the
  // counter to 0 instead of advancing it.
  EXPECT_EQ(results.CurrentRow(), -1);
  results.Tick();
  EXPECT_EQ(results.FrameCounter(), 0);
  item.iItem = 0;
  item.mask = LVIF_IMAGE;
  SendMessageA(window, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iImage, CResultList::kFailed);
  // "Manual" becomes row 2, and its result marks it as succeeded.
  results.AddRunningRow("Manual");
  results.SetResult("Manual: done", true);
  item.iItem = 2;
  SendMessageA(window, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iImage, CResultList::kSucceeded);

  // Rows beyond the bottom bring the list down with them.
  for (int i = 0; i < 12; ++i) results.AddRunningRow("More " + std::to_string(i));
  EXPECT_GT(SendMessageA(window, LVM_GETTOPINDEX, 0, 0), 0);
  DestroyWindow(window);
}

TEST_F(ControlsTest, ProgressBarFillsItsShareAndWritesThePercentage) {
  HWND window = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 10, 400, 20, page, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  CPercentProgressBar bar;
  ASSERT_TRUE(bar.Attach(window));
  bar.barColour = RGB(0, 0, 160);
  bar.emptyColour = RGB(255, 255, 255);
  // With a range of 0 to 100000 and position 25000, a quarter of the bar is filled. WM_PRINTCLIENT
  // paints into the memory bitmap, so the pixels can be read without depending on the screen.
  SendMessageA(window, PBM_SETRANGE32, 0, 100000);
  SendMessageA(window, PBM_SETPOS, 25000, 0);

  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, 400, 20);
  HGDIOBJ old = SelectObject(memory, picture);
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  EXPECT_EQ(GetPixel(memory, 2, 1), RGB(0, 0, 160));
  EXPECT_EQ(GetPixel(memory, 98, 1), RGB(0, 0, 160));  // a quarter of 400 is filled
  // The boundary lies at x = 100, a quarter of 400. Pixel 98 is still filled and pixel 101 is
  // already empty.
  EXPECT_EQ(GetPixel(memory, 101, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(memory, 398, 1), RGB(255, 255, 255));
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(window, screen);

  struct Case {
    int low, high, position;
    const char* text;
    int filled;  // of 400
  };
  // The percentage and the width are truncated, not rounded: 99999 of 100000 gives "99%", and 400
  // × 99999 / 100000 = 399.996 gives 399.
  const Case cases[] = {
      {0, 100000, 25000, "25%", 100}, {0, 100000, 99999, "99%", 399}, {0, 100, 0, "0%", 0},
      {0, 100, 100, "100%", 400},     {50, 50, 50, "0%", 0},  // an empty range divides by nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CPercentProgressBar::PercentText(c.low, c.high, c.position), c.text) << c.position;
    EXPECT_EQ(CPercentProgressBar::FilledWidth(400, c.low, c.high, c.position), c.filled) << c.position;
  }
  DestroyWindow(window);
}

}  // namespace
