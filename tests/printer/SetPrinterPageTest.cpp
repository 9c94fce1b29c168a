// The printer settings page in a real wizard, driven through window
// messages as the user's typing and clicks would: what its rows show, the
// rules while typing, and what Next leaves in the printer table, in the
// items' records and, once the table is applied, in the spooler.
#include "printer/SettingsPageFixture.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::TestPrinters;

// The start section lists SET_PRINTER.SET and then NORMAL.DONE. SET_PRINTER.SET takes its list
// control from SET_PRINTER.BASE through BASE_ON and names the sections of its server box and Next
// button. It also carries the tooltip and warning texts that the tests below compare verbatim.
// Next is scripted to open NORMAL.DONE, so a page that accepts its rows moves there.
const char kPages[] =
    "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nSET_PRINTER.SET\r\nNORMAL.DONE\r\n"
    "[SET_PRINTER.SET]\r\nBASE_ON = SET_PRINTER.BASE\r\nFIXED_INSTALL_SERVER = SERVER.SET\r\nFIXED_NEXT = NEXT.SET\r\n"
    "STR_TOOLTIP_INSTALL_SERVER = Share every printer of this computer\r\n"
    "STR_WARNING_SHARE_NAME = A share name cannot hold , / or \\\r\n"
    "STR_WARNING_PRINTER_NAME = A printer name cannot hold ! , or \\\r\n"
    "STR_WARNING_SAME_PRINTER = That printer name is taken\r\n"
    "[SET_PRINTER.BASE]\r\nFIXED_CTL_LIST = LIST.SET\r\n"
    "[LIST.SET]\r\nPOSITION = 10,10\r\nSIZE = 480,200\r\nCOLUMN_NAME_0 = Printer\r\nCOLUMN_NAME_1 = Port\r\n"
    "COLUMN_NAME_2 = Default\r\nCOLUMN_NAME_3 = Share\r\n"
    "[SERVER.SET]\r\nNAME = Share them all\r\nPOSITION = 10,220\r\nSIZE = 200,20\r\n"
    "[NEXT.SET]\r\nNAME = Next\r\nPOSITION = 400,250\r\nSIZE = 80,24\r\nCMD_TYPE = CT_OPEN_DLG\r\n"
    "CMD_PARAM1 = NORMAL.DONE\r\n"
    "[NORMAL.DONE]\r\n";

// page holds the settings page started by BeginSettings. It is null when the first page is not a
// CSetPrinterPage, and every test asserts on that before it uses List().
class SetPrinterPageTest : public testing_support::SettingsPageTest {
 protected:
  // dynamic_cast gives nullptr for a page of any other type, so the caller's ASSERT_NE stops the
  // test before List() could dereference it.
  CSetPrinterPage* BeginSettings(const std::vector<PRINTER_SOURCE>& sources, const OsIdentity* os = nullptr) {
    page = dynamic_cast<CSetPrinterPage*>(Begin(kPages, sources, os));
    return page;
  }
  CMySetPrinterCtl& List() { return page->List(); }
  HWND Server() const { return GetDlgItem(page->Handle(), CSetPrinterPage::kServerId); }
  void Next() { Click(GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId)); }
  // Builds item N's path under the fixture's Items key, where the tests read the item's Share
  // number.
  std::string ItemKey(int item) const { return key.Path("Items") + "\\Item" + std::to_string(item); }

  CSetPrinterPage* page = nullptr;
};

TEST_F(SetPrinterPageTest, RowsShowTheTableWithTheLastDefaultChecked) {
  ASSERT_NE(BeginSettings({Source(0, "Halvorn A"), Source(1, "Halvorn B", "BSHARE", true), Source(2, "Halvorn C"),
                           Source(3, "Halvorn D", "", true)}),
            nullptr);
  ASSERT_EQ(List().RowCount(), 4);
  EXPECT_EQ(page->RowRecords(), (std::vector<int>{0, 1, 2, 3}));
  HWND list = List().Window();
  // Four header items match the four COLUMN_NAME entries of LIST.SET.
  EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0), 4);
  char title[32] = {};
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT;
  column.pszText = title;
  column.cchTextMax = sizeof title;
  // Reading back column 3's title shows that the columns follow the COLUMN_NAME_n order of the
  // script.
  SendMessageA(list, LVM_GETCOLUMNA, 3, reinterpret_cast<LPARAM>(&column));
  EXPECT_STREQ(title, "Share");

  const char* names[] = {"Halvorn A", "Halvorn B", "Halvorn C", "Halvorn D"};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(Text(List().NameEdit(row)), names[row]);
    // Each cell control's id is a base for its column plus the row, except the port lists, which
    // all carry the same id.
    EXPECT_EQ(GetDlgCtrlID(List().NameEdit(row)), 0x1000 + row);
    EXPECT_EQ(GetDlgCtrlID(List().PortList(row)), 0xFFFF);
    EXPECT_EQ(GetDlgCtrlID(List().DefaultRadio(row)), 0x2000 + row);
    EXPECT_EQ(GetDlgCtrlID(List().ShareCheck(row)), 0x3000 + row);
    EXPECT_EQ(GetDlgCtrlID(List().ShareEdit(row)), 0x4000 + row);
    // The cell controls are children of the list view, so their rectangles map into the list's own
    // coordinates, which the cell test relies on.
    EXPECT_EQ(GetParent(List().NameEdit(row)), list);
    // Only the last row flagged as default keeps the check.
    EXPECT_EQ(List().IsDefault(row), row == 3) << row;
    // Sharing is offered to a printer that has a share name; its edit
    // opens only when the box is checked.
    EXPECT_EQ(IsWindowEnabled(List().ShareCheck(row)) != FALSE, row == 1) << row;
    EXPECT_FALSE(IsWindowEnabled(List().ShareEdit(row))) << row;
    // The share edit's limit of 8 is the length that UniqueShareName keeps when it adds a counter,
    // as with PRINTERS becoming PRINTER1.
    EXPECT_EQ(SendMessageA(List().NameEdit(row), EM_GETLIMITTEXT, 0, 0), 220);
    EXPECT_EQ(SendMessageA(List().ShareEdit(row), EM_GETLIMITTEXT, 0, 0), 8);
    EXPECT_EQ(GetWindowLongPtrA(List().NameEdit(row), GWL_EXSTYLE) & WS_EX_RIGHT, 0);
  }
  EXPECT_EQ(Text(List().ShareEdit(1)), "BSHARE");
  EXPECT_TRUE(IsWindowEnabled(Server()));
  EXPECT_FALSE(Checked(Server()));

  // Checking one by hand clears the others.
  Click(List().DefaultRadio(1));
  // The default radios act as one group: a click moves the single check to the clicked row.
  for (int row = 0; row < 4; ++row) EXPECT_EQ(List().IsDefault(row), row == 1) << row;
  Click(List().DefaultRadio(2));
  for (int row = 0; row < 4; ++row) EXPECT_EQ(List().IsDefault(row), row == 2) << row;

  // The share box opens its own edit, with a border, and hands it the focus.
  Click(List().ShareCheck(1));
  EXPECT_TRUE(IsWindowEnabled(List().ShareEdit(1)));
  EXPECT_NE(GetWindowLongPtrA(List().ShareEdit(1), GWL_STYLE) & WS_BORDER, 0);
  EXPECT_EQ(GetFocus(), List().ShareEdit(1));
  Click(List().ShareCheck(1));
  EXPECT_FALSE(IsWindowEnabled(List().ShareEdit(1)));
  EXPECT_EQ(GetWindowLongPtrA(List().ShareEdit(1), GWL_STYLE) & WS_BORDER, 0);
}

// With no source flagged as default, row 0 gets the check, so the page always shows one default.
TEST_F(SetPrinterPageTest, WithoutAnyDefaultFlagTheFirstRowIsChecked) {
  ASSERT_NE(BeginSettings({Source(0, "Halvorn A"), Source(1, "Halvorn B")}), nullptr);
  EXPECT_TRUE(List().IsDefault(0));
  EXPECT_FALSE(List().IsDefault(1));
  // No printer has a share name: nothing to serve.
  EXPECT_FALSE(IsWindowEnabled(Server()));
}

TEST_F(SetPrinterPageTest, CellControlsSitInTheirCells) {
  ASSERT_NE(BeginSettings({Source(0, "Halvorn A", "ASHARE"), Source(1, "Halvorn B")}), nullptr);
  HWND list = List().Window();
  UpdateWindow(list);
  for (int row = 0; row < 2; ++row) {
    RECT cell = {};
    // LVM_GETSUBITEMRECT reads the column from top and the kind of rectangle from left, then
    // overwrites both with the cell's bounds.
    cell.top = CMySetPrinterCtl::kDefaultColumn;
    cell.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)));
    RECT radio;
    GetWindowRect(List().DefaultRadio(row), &radio);
    // GetWindowRect gives screen coordinates; mapping both corners into the list lets the radio be
    // compared with the cell.
    MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&radio), 2);
    EXPECT_GE(radio.left, cell.left) << row;
    EXPECT_LE(radio.right, cell.right) << row;
    EXPECT_EQ(radio.top, cell.top) << row;
    EXPECT_TRUE(IsWindowVisible(List().DefaultRadio(row))) << row;
  }
  // A column too narrow for its controls hides them.
  SendMessageA(list, LVM_SETCOLUMNWIDTH, CMySetPrinterCtl::kDefaultColumn, 4);
  List().Reposition();
  EXPECT_FALSE(IsWindowVisible(List().DefaultRadio(0)));
  EXPECT_TRUE(IsWindowVisible(List().NameEdit(0)));
}

TEST_F(SetPrinterPageTest, ThreeEqualShareNamesGetCountersAndTheSpoolerTakesThem) {
  // Real spooler printers are made, and the tests use the names Make returns rather than the
  // literals passed to it.
  testPrinters = std::make_unique<TestPrinters>();
  const std::string a = testPrinters->Make("Share A", "LPT1:");
  const std::string b = testPrinters->Make("Share B", "LPT1:");
  const std::string c = testPrinters->Make("Share C", "LPT1:");
  ASSERT_NE(BeginSettings({Source(0, a, "OLDA"), Source(1, b, "OLDB"), Source(2, c, "OLDC")}), nullptr);
  for (int row = 0; row < 3; ++row) {
    // Each share box is checked before typing, because a share edit is enabled only while its box
    // is checked.
    Click(List().ShareCheck(row));
    Type(List().ShareEdit(row), "OFFICE");
  }
  Next();
  ASSERT_TRUE(Moved());
  // All three rows typed OFFICE, and the collect gives them counters in row order.
  const char* expected[] = {"OFFICE", "OFFICE1", "OFFICE2"};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Record(row).shareName, expected[row]) << row;
    EXPECT_TRUE(Record(row).share) << row;
    // A shared item's Share number reads 1, and an unshared item's reads 999 in the tests below.
    EXPECT_EQ(testing_support::MachineNumber(ItemKey(row), "Share"), 1u) << row;
  }
  // The table as the end of the run applies it.
  for (const std::string& name : {a, b, c}) ASSERT_TRUE(printers->MarkInstalled(name.c_str()));
  printers->ApplyDefaultAndShares();
  EXPECT_EQ(TestPrinters::Read(a).shareName, "OFFICE");
  EXPECT_EQ(TestPrinters::Read(b).shareName, "OFFICE1");
  EXPECT_EQ(TestPrinters::Read(c).shareName, "OFFICE2");
  EXPECT_NE(TestPrinters::Read(c).attributes & PRINTER_ATTRIBUTE_SHARED, 0u);
}

TEST_F(SetPrinterPageTest, AnEightCharacterShareNameThatCollidesIsCutBeforeTheCounter) {
  ASSERT_NE(BeginSettings({Source(0, "Halvorn A", "X"), Source(1, "Halvorn B", "Y")}), nullptr);
  for (int row = 0; row < 2; ++row) {
    Click(List().ShareCheck(row));
    // Two equal 8-character names: the second loses its last character before the counter, giving
    // PRINTER1.
    Type(List().ShareEdit(row), "printers");  // the edit upper-cases it
  }
  EXPECT_EQ(Text(List().ShareEdit(1)), "PRINTERS");
  Next();
  ASSERT_TRUE(Moved());
  EXPECT_EQ(Record(0).shareName, "PRINTERS");
  EXPECT_EQ(Record(1).shareName, "PRINTER1");
}

TEST_F(SetPrinterPageTest, APortChangeSetsThePortFlagAndReachesTheSpooler) {
  testPrinters = std::make_unique<TestPrinters>();
  const std::string name = testPrinters->Make("Port", "LPT1:");
  ASSERT_NE(BeginSettings({Source(0, name)}), nullptr);
  // The record is reset to LPT1: with setPort false, so the FILE: choice below is the only port
  // change the page can see.
  PRINTER_RECORD record = Record(0);
  record.port = "LPT1:";
  record.setPort = false;
  ASSERT_TRUE(printers->PutRecord(record));
  // Leave and come back: the rows are made again from the table.
  Open(0, "NORMAL.DONE");
  Open(0, "SET_PRINTER.SET");
  ASSERT_EQ(wizard->CurrentPage(), page);
  EXPECT_EQ(List().Port(0), "LPT1:");
  // The port list has the ports without "COM".
  HWND ports = List().PortList(0);
  const int count = static_cast<int>(SendMessageA(ports, CB_GETCOUNT, 0, 0));
  ASSERT_GT(count, 1);
  int file = -1;
  for (int index = 0; index < count; ++index) {
    char port[64] = {};
    SendMessageA(ports, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(port));
    EXPECT_EQ(std::string(port).find("COM"), std::string::npos) << port;
    if (std::string(port) == "FILE:") file = index;
  }
  ASSERT_GE(file, 0);
  // CB_SETCURSEL sends no notification, so the test sends the CBN_SELCHANGE that a user's choice
  // would bring to the list control.
  SendMessageA(ports, CB_SETCURSEL, static_cast<WPARAM>(file), 0);
  SendMessageA(List().Window(), WM_COMMAND, MAKEWPARAM(CMySetPrinterCtl::kPortListId, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(ports));
  Next();
  ASSERT_TRUE(Moved());
  EXPECT_EQ(Record(0).port, "FILE:");
  EXPECT_TRUE(Record(0).setPort);
  EXPECT_FALSE(Record(0).share);
  // The row was never shared, so the item gets 999 rather than 1.
  EXPECT_EQ(testing_support::MachineNumber(ItemKey(0), "Share"), 999u);
  ASSERT_TRUE(printers->MarkInstalled(name.c_str()));
  // Only ApplyPortsNamesAndDefault, run after MarkInstalled, carries the FILE: port into the
  // spooler.
  printers->ApplyPortsNamesAndDefault();
  EXPECT_EQ(TestPrinters::Read(name).port, "FILE:");
}

// kept is the edit text after the refused characters are removed. warning is the text of the one
// message box expected.
struct RefusedCase {
  const char* what;
  bool shareEdit;
  bool typeChars;  // WM_CHAR one by one, else one replacement
  const char* typed;
  const char* kept;
  const char* warning;
};

class RefusedCharacterTest : public SetPrinterPageTest, public ::testing::WithParamInterface<RefusedCase> {};

// The check is on the share edit or the name edit of one row. A single warning is expected even
// when the input holds two refused characters, as in "Front!Desk\\2". The focus must return to the
// edit.
TEST_P(RefusedCharacterTest, IsRemovedAfterTheWarningAndTheRestStays) {
  const RefusedCase& c = GetParam();
  ASSERT_NE(BeginSettings({Source(0, "Halvorn A", "ASHARE")}), nullptr);
  HWND edit = c.shareEdit ? List().ShareEdit(0) : List().NameEdit(0);
  // The share edit accepts input only after its box is checked.
  if (c.shareEdit) Click(List().ShareCheck(0));
  // Selecting all and clearing empties the edit, so kept is compared against the typed text alone.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_CLEAR, 0, 0);
  // Messages are cleared after the setup, so only what the typing raises is counted.
  wizard->messages.clear();
  if (c.typeChars) {
    // lParam 1 is a repeat count of one, as for a single key press.
    for (const char* ch = c.typed; *ch != '\0'; ++ch) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*ch), 1);
  } else {
    Type(edit, c.typed);
  }
  EXPECT_EQ(Text(edit), c.kept);
  ASSERT_EQ(wizard->messages.size(), 1u);
  EXPECT_EQ(wizard->messages[0], c.warning);
  EXPECT_NE(wizard->lastStyle & MB_ICONWARNING, 0u);
  EXPECT_EQ(GetFocus(), edit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCharacterTest,
    ::testing::Values(
        RefusedCase{"CommaTyped", false, true, "Off,ice", "Office", "A printer name cannot hold ! , or \\"},
        RefusedCase{"PrinterNamePasted", false, false, "Front!Desk\\2", "FrontDesk2",
                    "A printer name cannot hold ! , or \\"},
        RefusedCase{"SlashTypedInShareName", true, true, "AB/C", "ABC", "A share name cannot hold , / or \\"},
        RefusedCase{"CommaPastedInShareName", true, false, "X,Y", "XY", "A share name cannot hold , / or \\"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.what); });

// For this OS identity the server box, the share boxes and the share edits are all disabled, and
// the name edits allow 31 characters instead of 220.
TEST_F(SetPrinterPageTest, OnWindows9xSharingIsOffAndNamesAreShort) {
  const OsIdentity win98 = {6, 10};
  ASSERT_NE(BeginSettings({Source(0, "Halvorn A", "ASHARE"), Source(1, "Halvorn B", "BSHARE")}, &win98), nullptr);
  EXPECT_FALSE(IsWindowEnabled(Server()));
  for (int row = 0; row < 2; ++row) {
    EXPECT_FALSE(IsWindowEnabled(List().ShareCheck(row))) << row;
    EXPECT_FALSE(IsWindowEnabled(List().ShareEdit(row))) << row;
    EXPECT_EQ(SendMessageA(List().NameEdit(row), EM_GETLIMITTEXT, 0, 0), 31) << row;
  }
}

// The tooltip text comes from STR_TOOLTIP_INSTALL_SERVER. A checked server box marks every row
// shared, locks the share boxes and opens every share edit, even row 1's, which has no name.
TEST_F(SetPrinterPageTest, TheServerBoxSharesEveryPrinterAndASharedRowWithoutAnyNameStaysUnshared) {
  ASSERT_NE(BeginSettings({Source(0, "Halvorn A", "ASHARE"), Source(1, "Halvorn B")}), nullptr);
  HWND tooltip = testing_support::FindTooltipWindow(GetCurrentThreadId());
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(testing_support::TooltipText(tooltip, page->Handle(), Server()), "Share every printer of this computer");

  Click(Server());
  for (int row = 0; row < 2; ++row) {
    EXPECT_TRUE(List().IsShared(row)) << row;
    EXPECT_FALSE(IsWindowEnabled(List().ShareCheck(row))) << row;
    EXPECT_TRUE(IsWindowEnabled(List().ShareEdit(row))) << row;
  }
  EXPECT_EQ(GetFocus(), List().ShareEdit(0));
  // Start 1 and end 0 cannot both survive the call unchanged and still pass, so the test proves
  // EM_GETSEL wrote them. The end of 6 is the full length of "ASHARE".
  DWORD start = 1, end = 0;
  SendMessageA(List().ShareEdit(0), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 6u);

  Click(Server());
  for (int row = 0; row < 2; ++row) {
    EXPECT_FALSE(List().IsShared(row)) << row;
    EXPECT_FALSE(IsWindowEnabled(List().ShareEdit(row))) << row;
  }
  // A row without a share name is not offered sharing again.
  EXPECT_TRUE(IsWindowEnabled(List().ShareCheck(0)));
  EXPECT_FALSE(IsWindowEnabled(List().ShareCheck(1)));

  // Checked again before Next: row 1 is shared with no name, so ApplySettingRow leaves it
  // unshared, and it gets 999.
  Click(Server());
  Next();
  ASSERT_TRUE(Moved());
  EXPECT_TRUE(Record(0).share);
  EXPECT_EQ(Record(0).shareName, "ASHARE");
  EXPECT_FALSE(Record(1).share);
  EXPECT_EQ(Record(1).shareName, "");
  EXPECT_EQ(testing_support::MachineNumber(ItemKey(0), "Share"), 1u);
  EXPECT_EQ(testing_support::MachineNumber(ItemKey(1), "Share"), 999u);
}

// "Front desk" and "FRONT DESK" differ only in case, so the page is refused with the
// STR_WARNING_SAME_PRINTER text. Every control keeps its input, and neither the records nor the
// item values change.
TEST_F(SetPrinterPageTest, SameNamesAreRefusedWithTheInputKeptAndNothingApplied) {
  ASSERT_NE(BeginSettings({Source(0, "Halvorn A", "ASHARE"), Source(1, "Halvorn B", "BSHARE")}), nullptr);
  Type(List().NameEdit(0), "Front desk");
  Click(List().ShareCheck(0));
  Type(List().ShareEdit(0), "FRONT");
  Type(List().NameEdit(1), "FRONT DESK");
  Click(List().DefaultRadio(1));
  wizard->messages.clear();
  Next();
  EXPECT_FALSE(Moved());
  EXPECT_EQ(wizard->CurrentPage(), page);
  ASSERT_EQ(wizard->messages.size(), 1u);
  EXPECT_EQ(wizard->messages[0], "That printer name is taken");
  EXPECT_EQ(Text(List().NameEdit(0)), "Front desk");
  EXPECT_EQ(Text(List().NameEdit(1)), "FRONT DESK");
  EXPECT_EQ(Text(List().ShareEdit(0)), "FRONT");
  EXPECT_TRUE(List().IsDefault(1));
  EXPECT_EQ(Record(0).printerName, "Halvorn A");
  EXPECT_EQ(Record(0).shareName, "ASHARE");
  EXPECT_FALSE(Record(0).share);
  EXPECT_EQ(Record(1).printerName, "Halvorn B");
  // The share box was checked, but the refused page wrote nothing, so the item still reads 999.
  EXPECT_EQ(testing_support::MachineNumber(ItemKey(0), "Share"), 999u);

  // Put right, the page goes on with the input as it stood.
  Type(List().NameEdit(1), " Back desk ");
  Next();
  ASSERT_TRUE(Moved());
  EXPECT_EQ(Record(0).printerName, "Front desk");
  EXPECT_EQ(Record(0).shareName, "FRONT");
  EXPECT_EQ(Record(1).printerName, "Back desk");
  EXPECT_TRUE(Record(1).makeDefault);
  EXPECT_FALSE(Record(0).makeDefault);
}

// A name held by another printer in the system gets the same warning text as two equal rows, and
// the record keeps its old name.
TEST_F(SetPrinterPageTest, ANameOfAnotherPrinterOfTheSystemIsRefused) {
  testPrinters = std::make_unique<TestPrinters>();
  const std::string other = testPrinters->Make("Other", "LPT1:");
  ASSERT_NE(BeginSettings({Source(0, "Halvorn A")}), nullptr);
  Type(List().NameEdit(0), other.c_str());
  Next();
  EXPECT_FALSE(Moved());
  EXPECT_EQ(wizard->messages, (std::vector<std::string>{"That printer name is taken"}));
  EXPECT_EQ(Record(0).printerName, "Halvorn A");
}

TEST_F(SetPrinterPageTest, TheRowImageComesFromTheResourceLibraryOrTheLogSaysWhy) {
  ASSERT_NE(BeginSettings({Source(0, "Halvorn A")}), nullptr);
  // The test program has no IDB_PRINTER of its own and no library was given.
  EXPECT_NE(LogText().find("Load check box bitmap error (BITMAP_PRINTER)"), std::string::npos);
  // When the bitmap fails to load, the list gets no small image list.
  EXPECT_EQ(SendMessageA(List().Window(), LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
}

class SetPrinterPageResourceTest : public SetPrinterPageTest {};

// The library is loaded as data only, to supply resources. The steps of BeginSettings are done by
// hand so that wizard->resources is set before the start page is shown. That is the point at which
// the previous test already finds the load error logged.
TEST_F(SetPrinterPageResourceTest, WithTheResourceLibraryRowsShowThePrinter) {
  HMODULE resources =
      LoadLibraryExA(testing_support::BuildTreeFile("helpers\\HVres.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(resources, nullptr);
  Start(kPages);
  wizard->resources = resources;
  printers = std::make_unique<CMyPrinter>(*env, externals);
  printers->AddRecord(Source(0, "Halvorn A"));
  pages = std::make_unique<testing_support::SettingsPages>(*env, *printers, key.Path("Items"), nullptr);
  wizard->SetPageFactory(pages.get());
  page = dynamic_cast<CSetPrinterPage*>(ShowStartPage());
  ASSERT_NE(page, nullptr);
  const auto images = reinterpret_cast<HIMAGELIST>(SendMessageA(List().Window(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 1);
  int width = 0, height = 0;
  ImageList_GetIconSize(images, &width, &height);
  // The image list holds one image, 18 by 18.
  EXPECT_EQ(width, 18);
  EXPECT_EQ(height, 18);
  EXPECT_EQ(LogText().find("Load check box bitmap error"), std::string::npos);
  // The interpreter and the wizard are destroyed before FreeLibrary, so nothing that took
  // resources from the module outlives it.
  interpreter.reset();
  wizard.reset();
  FreeLibrary(resources);
}

}  // namespace
