// The printer settings pages shown as if on each system: Windows 9x gives
// printers short names and no sharing; the pages learn the system from the
// environment.
#include "printer/SettingsPageFixture.h"
#include "support/OsVersions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using testing_support::OsNamed;

// The script has a settings page with a four-column printer list and a "share them all" server
// check, followed by a done page.
const char kSettingsPages[] =
    "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nSET_PRINTER.SET\r\nNORMAL.DONE\r\n"
    "[SET_PRINTER.SET]\r\nFIXED_CTL_LIST = LIST.SET\r\nFIXED_INSTALL_SERVER = SERVER.SET\r\n"
    "[LIST.SET]\r\nPOSITION = 10,10\r\nSIZE = 480,200\r\nCOLUMN_NAME_0 = Printer\r\nCOLUMN_NAME_1 = Port\r\n"
    "COLUMN_NAME_2 = Default\r\nCOLUMN_NAME_3 = Share\r\n"
    "[SERVER.SET]\r\nNAME = Share them all\r\nPOSITION = 10,220\r\nSIZE = 200,20\r\n"
    "[NORMAL.DONE]\r\n";

// The script has a default-printer page with a name edit and two radio buttons, followed by a done
// page.
const char kDefaultPages[] =
    "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nSET_PRINTER1.DEF\r\nNORMAL.DONE\r\n"
    "[SET_PRINTER1.DEF]\r\nFIXED_EDIT_SETDEFAULT = EDIT.DEF\r\nFIXED_RADIO_0 = RADIO0.DEF\r\n"
    "FIXED_RADIO_1 = RADIO1.DEF\r\n"
    "[EDIT.DEF]\r\nPOSITION = 10,40\r\nSIZE = 300,20\r\n"
    "[RADIO0.DEF]\r\nNAME = Make it the default\r\nPOSITION = 10,70\r\nSIZE = 300,20\r\n"
    "[RADIO1.DEF]\r\nNAME = Keep the default\r\nPOSITION = 10,100\r\nSIZE = 300,20\r\n"
    "[NORMAL.DONE]\r\n";

// win9x is the expected outcome for the system, listed beside it.
struct PageCase {
  const char* os;
  bool win9x;
};
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.os; }

class SettingsPagesOsTest : public testing_support::SettingsPageTest, public ::testing::WithParamInterface<PageCase> {
 protected:
  // The system is chosen before Begin starts the environment, so each page learns it from there.
  void SetUp() override { system = &OsNamed(GetParam().os); }
};

// Two printers come with share names, so any disabled sharing control comes from the system check
// and not from missing data.
TEST_P(SettingsPagesOsTest, SettingsPageLimitsNamesAndSharing) {
  auto* page = dynamic_cast<CSetPrinterPage*>(
      Begin(kSettingsPages, {Source(0, "Halvorn A", "ASHARE"), Source(1, "Halvorn B", "BSHARE")}));
  ASSERT_NE(page, nullptr);
  const bool win9x = GetParam().win9x;
  // The server check is enabled only outside the 9x family.
  EXPECT_EQ(IsWindowEnabled(GetDlgItem(page->Handle(), CSetPrinterPage::kServerId)) != FALSE, !win9x);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(IsWindowEnabled(page->List().ShareCheck(row)) != FALSE, !win9x) << row;
    // EM_GETLIMITTEXT returns the edit's length limit: 31 characters per row name on 9x, 220
    // elsewhere.
    EXPECT_EQ(SendMessageA(page->List().NameEdit(row), EM_GETLIMITTEXT, 0, 0), win9x ? 31 : 220) << row;
  }
}

// The name limit on this page is 30 on 9x, one less than the settings list's 31, and 220 on other
// systems.
TEST_P(SettingsPagesOsTest, DefaultPrinterPageLimitsTheName) {
  CScriptDlg* page = Begin(kDefaultPages, {Source(0, "Halvorn A", "", true)});
  ASSERT_NE(page, nullptr);
  HWND edit = GetDlgItem(page->Handle(), 1073);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), GetParam().win9x ? 30 : 220);
}

// Windows 95, 98 SE and ME form the 9x side; NT 4 is on the other side with XP and 7 x64.
INSTANTIATE_TEST_SUITE_P(Systems, SettingsPagesOsTest,
                         ::testing::Values(PageCase{"Windows 95", true}, PageCase{"Windows 98 SE", true},
                                           PageCase{"Windows ME", true}, PageCase{"Windows NT 4", false},
                                           PageCase{"Windows XP", false}, PageCase{"Windows 7 x64", false}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                           return testing_support::OsTestName(info.param.os);
                         });

}  // namespace
