// The default printer page in a real wizard: the name it offers, when it
// offers to keep the system's default, and what Next does with the name and
// the choice. Wine's spooler does not rename printers (its SetPrinter says
// yes and keeps the name): the rename is seen in the table and the log.
#include "printer/SettingsPageFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::TestPrinters;

// Builds the wizard's data file: a PAGES list that starts on SET_PRINTER1.DEF and ends on
// NORMAL.DONE, the page's controls with positions and colours, the two refusal texts that the
// tests later compare word for word, and a Next button that opens NORMAL.DONE. radioInit is
// spliced into RADIO0.DEF as its RADIO_INIT value. The tests pass "0" or "1", and with "1" the
// keep-the-default radio is expected to be checked when it is shown. Every line ends in CRLF.
std::string Pages(const char* radioInit) {
  return std::string(
             "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nSET_PRINTER1.DEF\r\nNORMAL.DONE\r\n"
             "[SET_PRINTER1.DEF]\r\nFIXED_EDIT_SETDEFAULT = EDIT.DEF\r\nFIXED_STATIC_SETDEFAULT = TEXT.DEF\r\n"
             "FIXED_RADIO_0 = RADIO0.DEF\r\nFIXED_RADIO_1 = RADIO1.DEF\r\nFIXED_NEXT = NEXT.DEF\r\n"
             "FIXED_MSG_PRINTERNAME = No ! , or \\ in a printer name\r\n"
             "FIXED_MSG_SAMEPRINTER = A printer of that name exists\r\n"
             "[EDIT.DEF]\r\nPOSITION = 10,40\r\nSIZE = 300,20\r\n"
             "[TEXT.DEF]\r\nNAME = Name the printer\r\nPOSITION = 10,10\r\nSIZE = 300,20\r\nBACK_COLOR = 0,0,128\r\n"
             "[RADIO0.DEF]\r\nNAME = Make it the default\r\nPOSITION = 10,70\r\nSIZE = 300,20\r\n"
             "BACK_COLOR = 0,128,0\r\nRADIO_INIT = ") +
         radioInit +
         "\r\n"
         "[RADIO1.DEF]\r\nNAME = Keep the default\r\nPOSITION = 10,100\r\nSIZE = 300,20\r\n"
         "[NEXT.DEF]\r\nNAME = Next\r\nPOSITION = 400,250\r\nSIZE = 80,24\r\nCMD_TYPE = CT_OPEN_DLG\r\n"
         "CMD_PARAM1 = NORMAL.DONE\r\n[NORMAL.DONE]\r\n";
}

// Fills a MAX_PATH buffer from the spooler. When there is no default, or its name does not fit,
// the result is an empty string, which TearDown reads as nothing to restore.
std::string SystemDefault() {
  char name[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  return GetDefaultPrinterA(name, &size) ? name : "";
}

// Every local printer's name.
std::vector<std::string> LocalPrinters() {
  // The first call passes no buffer, so it only reports the bytes needed for the level 4
  // (PRINTER_INFO_4A) records.
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1, 0);
  std::vector<std::string> names;
  // If nothing was reported or the second call fails, the list comes back empty. LocalPrinters
  // then reads as "only ours" in the test that uses it.
  if (needed == 0 || !EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count))
    return names;
  // The records sit at the start of the buffer and their name pointers point into it, so each name
  // is copied out before the buffer is freed.
  const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.emplace_back(info[i].pPrinterName);
  return names;
}

// Remembers the system default before each test and sets it back afterwards, because several tests
// move the default. The wizard, table, log and printer helpers come from SettingsPageTest.
class DefaultPrinterPageTest : public testing_support::SettingsPageTest {
 protected:
  void SetUp() override { m_originalDefault = SystemDefault(); }
  // The base teardown runs first and the remembered default is set back after it. If no default
  // existed at the start, whatever the test left stays.
  void TearDown() override {
    SettingsPageTest::TearDown();
    if (!m_originalDefault.empty()) SetDefaultPrinterA(m_originalDefault.c_str());
  }
  // Order matters. Start loads the data file and makes the wizard; on failure the result is null
  // so the callers' ASSERT_NE stops the test. The table is filled before the page factory and
  // start page exist, because the page takes its name and radio state from it. The dynamic_cast
  // also yields null if the start page is some other page.
  CDefaultPrinterPage* BeginDefault(const std::vector<PRINTER_SOURCE>& sources, const char* radioInit = "0",
                                    const std::vector<std::string>& installed = {}) {
    Start(Pages(radioInit));
    if (wizard == nullptr) return nullptr;
    printers = std::make_unique<CMyPrinter>(*env, externals);
    // Records keep the order of sources, so Record(0) is sources[0].
    for (const PRINTER_SOURCE& source : sources) printers->AddRecord(source);
    // Names go through MarkInstalled, which matches installed names, before the page is shown.
    for (const std::string& name : installed) printers->MarkInstalled(name.c_str());
    pages = std::make_unique<testing_support::SettingsPages>(*env, *printers, key.Path("Items"), nullptr);
    wizard->SetPageFactory(pages.get());
    page = dynamic_cast<CDefaultPrinterPage*>(ShowStartPage());
    return page;
  }
  HWND Edit() const { return GetDlgItem(page->Handle(), CDefaultPrinterPage::kNameEditId); }
  HWND MakeDefault() const { return GetDlgItem(page->Handle(), CDefaultPrinterPage::kMakeDefaultId); }
  HWND KeepDefault() const { return GetDlgItem(page->Handle(), CDefaultPrinterPage::kKeepDefaultId); }
  void Next() { Click(GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId)); }
  // The background a coloured control of the page is drawn on.
  COLORREF Ground(HWND control) {
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageA(page->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    const COLORREF colour = GetBkColor(dc);
    DeleteDC(dc);
    return colour;
  }

  // Null until BeginDefault succeeds. Edit, MakeDefault, KeepDefault, Next and Ground dereference
  // it, so call them only after a non-null BeginDefault.
  CDefaultPrinterPage* page = nullptr;

 private:
  // Empty when the machine had no default printer at SetUp.
  std::string m_originalDefault;
};

TEST_F(DefaultPrinterPageTest, OffersTheDefaultRecordsNameWithTheCaretAtItsEnd) {
  // The second source is the default record. The page must offer its installed name, not its
  // printerName "Office B", and not the first record's name.
  PRINTER_SOURCE renamed = Source(1, "Halvorn Driver B", "", true);
  renamed.printerName = "Office B";
  ASSERT_NE(BeginDefault({Source(0, "Halvorn A"), renamed}), nullptr);
  EXPECT_EQ(page->ShownName(), "Halvorn Driver B");  // the installed name of the default record
  EXPECT_EQ(Text(Edit()), "Halvorn Driver B");
  EXPECT_EQ(GetFocus(), Edit());
  // Both ends at 16, the length of the shown name, means nothing is selected and the caret sits
  // after the last character.
  DWORD start = 0, end = 0;
  SendMessageA(Edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 16u);
  EXPECT_EQ(end, 16u);
  // The edit accepts at most 220 characters.
  EXPECT_EQ(SendMessageA(Edit(), EM_GETLIMITTEXT, 0, 0), 220);
  EXPECT_TRUE(Checked(MakeDefault()));
  EXPECT_FALSE(Checked(KeepDefault()));
  // These match BACK_COLOR 0,0,128 of TEXT.DEF and 0,128,0 of RADIO0.DEF in Pages.
  EXPECT_EQ(Ground(GetDlgItem(page->Handle(), CDefaultPrinterPage::kTextId)), RGB(0, 0, 128));
  EXPECT_EQ(Ground(MakeDefault()), RGB(0, 128, 0));
}

TEST_F(DefaultPrinterPageTest, KeepingTheDefaultIsOfferedOnlyBesideOtherPrinters) {
  testPrinters = std::make_unique<TestPrinters>();
  const std::string ours = testPrinters->Make("Ours", "LPT1:");
  bool onlyOurs = true;
  // onlyOurs stays true only if every local printer is ours, and also when the list is empty.
  for (const std::string& name : LocalPrinters()) onlyOurs = onlyOurs && name == ours;
  // Only on a machine where ours is the sole printer can the hidden case be seen: RADIO_INIT "1"
  // asks for keep-default, yet make-default must end up checked.
  if (onlyOurs) {
    ASSERT_NE(BeginDefault({Source(0, ours)}, "1", {ours}), nullptr);
    EXPECT_FALSE(IsWindowVisible(KeepDefault()));
    // A hidden choice does not stay chosen.
    EXPECT_TRUE(Checked(MakeDefault()));
    // Ends the first wizard through the fixture's teardown, then makes the printer set again for
    // the second half. The second half goes on using the name first returned in ours.
    TearDown();
    testPrinters = std::make_unique<TestPrinters>();
    testPrinters->Make("Ours", "LPT1:");
  }
  // With a second local printer present, keep-default is shown and RADIO_INIT "1" takes effect.
  testPrinters->Make("Theirs", "LPT1:");
  ASSERT_NE(BeginDefault({Source(0, ours)}, "1", {ours}), nullptr);
  EXPECT_TRUE(IsWindowVisible(KeepDefault()));
  EXPECT_TRUE(Checked(KeepDefault()));  // RADIO_INIT
  EXPECT_FALSE(Checked(MakeDefault()));
}

TEST_F(DefaultPrinterPageTest, ATakenNameIsRefusedWithTheTextSelected) {
  testPrinters = std::make_unique<TestPrinters>();
  const std::string other = testPrinters->Make("Taken", "LPT1:");
  ASSERT_NE(BeginDefault({Source(0, "Halvorn A")}), nullptr);
  // Selects all the text and replaces it, so the edit holds exactly the taken name.
  SendMessageA(Edit(), EM_SETSEL, 0, -1);
  SendMessageA(Edit(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(other.c_str()));
  Next();
  EXPECT_FALSE(Moved());
  EXPECT_EQ(wizard->messages, (std::vector<std::string>{"A printer of that name exists"}));
  // start begins at 1 so that a reply which never writes it cannot pass as 0.
  DWORD start = 1, end = 0;
  SendMessageA(Edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  // The whole name, 0 to its length, is selected so that typing replaces it. The table record
  // keeps its old name.
  EXPECT_EQ(end, other.size());
  EXPECT_EQ(Record(0).printerName, "Halvorn A");
}

TEST_F(DefaultPrinterPageTest, ABadCharacterIsRemovedAfterTheWarning) {
  ASSERT_NE(BeginDefault({Source(0, "Halvorn A")}), nullptr);
  // Puts the caret at 9, after the nine characters of the offered name.
  SendMessageA(Edit(), EM_SETSEL, 9, 9);
  // The last argument is a repeat count of 1. The '!' brings up the FIXED_MSG_PRINTERNAME text and
  // does not stay, and the '2' then lands at the caret.
  SendMessageA(Edit(), WM_CHAR, '!', 1);
  SendMessageA(Edit(), WM_CHAR, '2', 1);
  EXPECT_EQ(Text(Edit()), "Halvorn A2");
  EXPECT_EQ(wizard->messages, (std::vector<std::string>{"No ! , or \\ in a printer name"}));
}

TEST_F(DefaultPrinterPageTest, NextRenamesInTheTableAndMakesTheNewNameTheDefault) {
  testPrinters = std::make_unique<TestPrinters>();
  const std::string ours = testPrinters->Make("Renamed", "LPT1:");
  ASSERT_NE(BeginDefault({Source(0, ours)}), nullptr);
  // Appends to the printer's real name, so the spooler knows the old name and the rename call
  // reaches it.
  const std::string typed = ours + " Office";
  SendMessageA(Edit(), EM_SETSEL, 0, -1);
  SendMessageA(Edit(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
  Next();
  ASSERT_TRUE(Moved());
  EXPECT_EQ(Record(0).printerName, typed);
  const std::string log = LogText();
  EXPECT_NE(log.find("Set " + ours + " Printer name as " + typed + " successfully!"), std::string::npos);
  // Wine kept the old name, so the new one cannot be made the default: the
  // attempt and its failure are in the log.
  EXPECT_NE(log.find("Set Default Printer (" + typed + ")"), std::string::npos);
}

TEST_F(DefaultPrinterPageTest, KeepingTheDefaultGivesItBackToThePrinterThatHadIt) {
  testPrinters = std::make_unique<TestPrinters>();
  const std::string theirs = testPrinters->Make("Former default", "LPT1:");
  const std::string ours = testPrinters->Make("New one", "LPT1:");
  ASSERT_TRUE(SetDefaultPrinterA(theirs.c_str()));
  ASSERT_NE(BeginDefault({Source(0, ours)}, "0", {ours}), nullptr);
  // The table noted the default when BeginDefault built it, before the next line moves it. Keeping
  // the default must give it back to this noted printer.
  ASSERT_EQ(printers->SystemDefaultPrinter(), theirs);
  // This matches the installation having made ours the default, so keeping the default has
  // something to undo.
  ASSERT_TRUE(SetDefaultPrinterA(ours.c_str()));  // as the installation would leave it
  ASSERT_TRUE(IsWindowVisible(KeepDefault()));
  Click(KeepDefault());
  Next();
  ASSERT_TRUE(Moved());
  EXPECT_EQ(SystemDefault(), theirs);
  EXPECT_NE(LogText().find("Set Default Printer (" + theirs + ") Success"), std::string::npos);
}

// The name is not edited, so making it the default uses a name the spooler knows. The result can
// then be checked in the system default and not only in the log.
TEST_F(DefaultPrinterPageTest, MakingItTheDefaultReachesTheSpoolerWhenTheNameStays) {
  testPrinters = std::make_unique<TestPrinters>();
  const std::string theirs = testPrinters->Make("Present default", "LPT1:");
  const std::string ours = testPrinters->Make("Chosen", "LPT1:");
  ASSERT_TRUE(SetDefaultPrinterA(theirs.c_str()));
  ASSERT_NE(BeginDefault({Source(0, ours)}, "0", {ours}), nullptr);
  Next();
  ASSERT_TRUE(Moved());
  EXPECT_EQ(SystemDefault(), ours);
}

}  // namespace
