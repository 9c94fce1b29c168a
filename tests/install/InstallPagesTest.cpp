// The item page and the installation pages in a real wizard, driven as a
// user drives them: the item page's marks and its Next (warning, second
// parameter), then the installation pages running the chosen items through
// an installer library of the test's own, with their results, the failure
// summary, the finishing command and the move on.
#include "install/InstallPage.h"
#include "install/ItemSelectPage.h"

#include "install/ItemList.h"
#include "support/FakePrinterTable.h"
#include "wizard/WizardFixture.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// An installer library whose MyInstall succeeds for the items named GOOD.
class TestInstaller : public CExternalFnt {
 public:
  // Keeps only the text after the last backslash of the item key. When there is no backslash,
  // find_last_of gives npos, and npos + 1 wraps to 0, so the whole key is kept. The call returns 1
  // only when that name is GOOD and 0 for anything else; for example "...\\BAD" records BAD and
  // fails.
  int MyInstall(HWND, const char*, const char* itemKey, int) override {
    const std::string key = itemKey;
    // The installation pages run items on worker threads (TearDown waits for them), while the test
    // reads Calls from its own thread. Both sides take this lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    items.push_back(key.substr(key.find_last_of('\\') + 1));
    return items.back() == "GOOD" ? 1 : 0;
  }
  // Returns a copy taken under the lock, so a comparison in the test is not disturbed by a worker
  // still appending.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied while the lock is held; the lock is released only after the copy is made.
    return items;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> items;
};

// The pages of the item and installation types, as the application makes them.
class TestPages : public CPageFactory {
 public:
  // Holds references only, so the environment, item list, helpers, printer table and runner must
  // outlive the factory. The fixture's TearDown resets the factory before the items.
  TestPages(CInstallEnv& env, CItemList& items, CHelperLibraries& helpers, CPrinterTable& printers,
            CCommandRunner& runner)
      : m_env(env), m_items(items), m_services{items, helpers, printers, runner, nullptr} {}
  // Picks the page class by template number. Only item-select, result and status templates give a
  // page; any other number yields nullptr.
  std::unique_ptr<CScriptDlg> MakePage(int templateNumber, CPageHost& host, HWND parent) override {
    if (templateNumber == CItemSelectPage::kTemplate)
      return std::make_unique<CItemSelectPage>(m_env, host, parent, m_items);
    if (templateNumber == CInstallResultPage::kTemplate)
      return std::make_unique<CInstallResultPage>(m_env, host, parent, m_services);
    if (templateNumber == CInstallStatusPage::kTemplate)
      return std::make_unique<CInstallStatusPage>(m_env, host, parent, m_services);
    return nullptr;
  }
  // Always reports an empty list. The tests read the choice from the item list rows and the
  // registry records instead.
  std::vector<std::string> CheckedItemNames() const override { return {}; }

 private:
  CInstallEnv& m_env;
  CItemList& m_items;
  // The one Services aggregate shared by every installation page this factory makes.
  CInstallPage::Services m_services;
};

// GOOD names a driver (its checked row sends Next to the installation page),
// BAD fails to install, SPARE starts unchecked.
const char kItems[] =
    "[OPTION]\r\nSHOW_INST_ERROR = 1\r\nDEVICE_INSTALL = 0\r\n"
    "[ITEM_INFO]\r\nGOOD\r\nBAD\r\nSPARE\r\n"
    "[GOOD]\r\nDISPLAY_NAME = Good tool\r\nINST_CMD = .\\data\\tool.exe\r\nDRIVER_NAME = Good driver\r\nPRINTER_NAME = "
    "Good printer\r\n"
    "DEFAULT_INST_TYPE = CHK\r\n"
    "[BAD]\r\nDISPLAY_NAME = Bad tool\r\nINST_CMD = .\\data\\tool.exe\r\nDEFAULT_INST_TYPE = CHK\r\n"
    "[SPARE]\r\nDISPLAY_NAME = Spare tool\r\nINST_CMD = .\\data\\tool.exe\r\nDEFAULT_INST_TYPE = UNCHK\r\n";

// Builds the page script: the item page, then the given installation page, then NORMAL.DONE. The
// item page's Next opens the installation page with NORMAL.DONE as its second parameter. The
// installation page reports each item through STR_COMPLETED or STR_FAIL, so GOOD becomes "Good
// tool done". The tests find a result page under INSTALL1.RUN and a status page under INSTALL.RUN.
std::string Pages(const std::string& installPage) {
  return "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nCUSTOM.ITEMS\r\n" + installPage +
         "\r\nNORMAL.DONE\r\n"
         "[CUSTOM.ITEMS]\r\nITEM_TYPE = NORMAL\r\nITEM_LIST = LIST\r\nFIXED_NEXT = NEXT.ITEMS\r\n"
         "FIXED_CHECKBOX_ALL = ALL\r\nSTR_WARNING = Choose something\r\n"
         "[LIST]\r\nPOSITION = 10,10\r\nSIZE = 300,100\r\n"
         "[ALL]\r\nNAME = All\r\nPOSITION = 10,120\r\nSIZE = 100,20\r\n"
         "[NEXT.ITEMS]\r\nNAME = Next\r\nPOSITION = 200,150\r\nSIZE = 80,24\r\nCMD_TYPE = CT_OPEN_DLG\r\n"
         "CMD_PARAM1 = " +
         installPage +
         "\r\nCMD_PARAM2 = NORMAL.DONE\r\n"
         "[" +
         installPage +
         "]\r\nFIXED_STATIC_STATE = STATE\r\nFIXED_LIST_RESULT = RESULTS\r\nPROGRESS_BAR = BAR\r\n"
         "FIXED_NEXT = NEXT.RUN\r\nSTR_COMPLETED = %s done\r\nSTR_FAIL = %s failed\r\nSTR_INST_ERROR = Failed:\r\n"
         "NUM_OF_CONTENT = 2\r\nCONTENT_RECT_0 = 50,20,300,40\r\nCONTENT_RECT_1 = 50,60,300,80\r\n"
         "[STATE]\r\nPOSITION = 10,10\r\nSIZE = 300,16\r\n[RESULTS]\r\nPOSITION = 10,30\r\nSIZE = 300,100\r\n"
         "[BAR]\r\nPOSITION = 10,140\r\nSIZE = 300,12\r\n"
         "[NEXT.RUN]\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = NORMAL.DONE\r\n"
         "[NORMAL.DONE]\r\n";
}

class InstallPagesTest : public testing_support::WizardTest {
 protected:
  // Writes the tool file first, because items whose INST_CMD file is missing are dropped on load.
  // The environment is started before the list is built on it. The factory is set before the start
  // page is shown, so every page comes from TestPages.
  CScriptDlg* Begin(const std::string& installPage) {
    medium.Write("data\\tool.exe", "run by the test's installer library only");
    Start(Pages(installPage), kItems);
    items = std::make_unique<CItemList>(*env, installer, printers);
    items->SetCommandRunner(interpreter.get());
    EXPECT_TRUE(items->Load());
    pages = std::make_unique<TestPages>(*env, *items, installer, printers, *interpreter);
    wizard->SetPageFactory(pages.get());
    return ShowStartPage();
  }
  // The order matters. The wizard goes before the factory and the items, because its pages wait
  // for their workers, which still use the items and the installer. The environment stops last,
  // since the items were built on it.
  void TearDown() override {
    interpreter.reset();
    wizard.reset();  // the pages wait for their workers before the items go
    pages.reset();
    items.reset();
    StopEnvironment();
  }
  // Lets the wizard work until the page of that section is on show.
  bool RunUntilShown(const char* section) {
    // There are at most 300 rounds of 50 ms, about 15 seconds. Each round drains the thread's
    // message queue first, because page changes arrive as window messages.
    for (int tick = 0; tick < 300; ++tick) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      CScriptDlg* page = wizard->CurrentPage();
      if (page != nullptr && page->SectionName() == section) return true;
      Sleep(50);
    }
    return false;
  }
  // BM_CLICK is sent rather than posted, so the button's handler has run by the time Click
  // returns.
  void Click(CScriptDlg* page, int id) { SendDlgItemMessageA(page->Handle(), id, BM_CLICK, 0, 0); }
  // Collects the first-column text of every list-view row in row order. A text longer than 127
  // characters comes back cut to fit the buffer.
  static std::vector<std::string> Rows(HWND list) {
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      char text[128] = {};
      LVITEMA item = {};
      item.iSubItem = 0;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      rows.emplace_back(text);
    }
    return rows;
  }
  std::string Record(const char* item, const char* name) const {
    DWORD value = 0;
    return CRegistry::GetValue((env->InstallingKey() + "\\Items\\" + item).c_str(), name, &value, HKEY_LOCAL_MACHINE) ==
                   ERROR_SUCCESS
               ? std::to_string(value)
               : "<none>";
  }

  // Declared before items and pages, so they exist before the list and the factory that refer to
  // them.
  testing_support::FakePrinterTable printers;
  TestInstaller installer;
  std::unique_ptr<CItemList> items;
  std::unique_ptr<TestPages> pages;
};

// The item page marks GOOD and BAD from their DEFAULT_INST_TYPE, and installing them ends with one
// success and one failure.
TEST_F(InstallPagesTest, TheItemPageWarnsOnNothingCheckedThenTheResultPageRunsTheChoice) {
  CScriptDlg* shown = Begin("INSTALL1.RUN");
  auto* page = dynamic_cast<CItemSelectPage*>(shown);
  ASSERT_NE(page, nullptr);
  CMyListCtrl& list = page->List();
  // One row per ITEM_INFO entry, in file order: GOOD, BAD, SPARE.
  ASSERT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.GetRow(0).check, CMyListCtrl::kChecked);
  EXPECT_EQ(list.GetRow(2).check, CMyListCtrl::kUnchecked);

  // SPARE starts unchecked, so the first click checks every row and the second clears them all.
  Click(page, CItemSelectPage::kCheckAllId);  // all checked
  Click(page, CItemSelectPage::kCheckAllId);  // all cleared
  EXPECT_EQ(list.GetRow(0).check, CMyListCtrl::kUnchecked);
  // With no row checked, Next shows STR_WARNING and does not leave the page.
  Click(page, CScriptDlg::kNextButtonId);
  EXPECT_EQ(wizard->messages, (std::vector<std::string>{"Choose something"}));
  EXPECT_EQ(wizard->CurrentPage(), page);  // it stays

  // The checks are set on the rows directly, without clicks, so only GOOD and BAD are chosen.
  list.GetRow(0).check = CMyListCtrl::kChecked;  // GOOD and BAD, not SPARE
  list.GetRow(1).check = CMyListCtrl::kChecked;
  Click(page, CScriptDlg::kNextButtonId);
  // Next has already written InstallNow = 1 for the chosen items; unchosen SPARE gets no record.
  EXPECT_EQ(Record("GOOD", "InstallNow"), "1");  // the records of the choice
  EXPECT_EQ(Record("SPARE", "InstallNow"), "<none>");
  ASSERT_TRUE(RunUntilShown("NORMAL.DONE")) << LogText();
  auto* run = dynamic_cast<CInstallResultPage*>(wizard->Page(wizard->FindDialog("INSTALL1.RUN")));
  ASSERT_NE(run, nullptr);

  // The installer is called only for chosen items and in list order.
  EXPECT_EQ(installer.Calls(), (std::vector<std::string>{"GOOD", "BAD"}));
  // Each item's row uses its display name in STR_COMPLETED or STR_FAIL, and a further row follows
  // them.
  EXPECT_EQ(Rows(GetDlgItem(run->Handle(), CInstallResultPage::kResultListId)),
            (std::vector<std::string>{"Good tool done", "Bad tool failed", "STR_SYSTEMUPDATE"}));
  EXPECT_EQ(SendDlgItemMessageA(run->Handle(), CInstallResultPage::kProgressId, PBM_GETPOS, 0, 0), 100000);
  // After a successful install GOOD's record moves from 1 to 2, while the item list marks only
  // GOOD installed.
  EXPECT_EQ(Record("GOOD", "InstallNow"), "2");
  EXPECT_TRUE(items->GetItem(items->FindItem("GOOD"))->installed);
  EXPECT_FALSE(items->GetItem(items->FindItem("BAD"))->installed);
  // Only the succeeded item's PRINTER_NAME is passed to the printer table.
  EXPECT_EQ(printers.marked, (std::vector<std::string>{"Good printer"}));
  ASSERT_EQ(items->FailureCount(), 1);
  EXPECT_EQ(items->FailureDisplayName(0), "Bad tool");
  // messages[0] is the earlier warning. messages[1] is the failure summary, STR_INST_ERROR
  // followed by the failed display names, shown because SHOW_INST_ERROR = 1.
  ASSERT_EQ(wizard->messages.size(), 2u);
  EXPECT_EQ(wizard->messages[1], "Failed:\r\n\r\nBad tool\r\n");
  const std::string log = LogText();
  EXPECT_NE(log.find(" Good tool Installation/ReInstallation/Uninstallation ==> Success"), std::string::npos);
  EXPECT_NE(log.find(" Bad tool Installation/ReInstallation/Uninstallation ==> Fail"), std::string::npos);
  EXPECT_NE(log.find("CT_INSTALL_UPDATE"), std::string::npos);
}

// BAD stays checked but GOOD, the only item with a DRIVER_NAME, is not. Next then opens
// CMD_PARAM2, NORMAL.DONE, and skips the installation page.
TEST_F(InstallPagesTest, WithoutADriverChosenNextTakesItsSecondWay) {
  auto* page = dynamic_cast<CItemSelectPage*>(Begin("INSTALL1.RUN"));
  ASSERT_NE(page, nullptr);
  page->List().GetRow(0).check = CMyListCtrl::kUnchecked;  // GOOD, the driver item, left out
  Click(page, CScriptDlg::kNextButtonId);
  ASSERT_TRUE(RunUntilShown("NORMAL.DONE"));
  // No installer call and no message: nothing was installed, and the warning needs an empty
  // choice.
  EXPECT_TRUE(installer.Calls().empty());
  EXPECT_TRUE(wizard->messages.empty());
}

// The status page shows one line per chosen item, with an icon for its result.
TEST_F(InstallPagesTest, TheStatusPageMarksEachLineWithItsResult) {
  auto* page = dynamic_cast<CItemSelectPage*>(Begin("INSTALL.RUN"));
  ASSERT_NE(page, nullptr);
  Click(page, CScriptDlg::kNextButtonId);  // GOOD and BAD, as the data file checks them
  ASSERT_TRUE(RunUntilShown("NORMAL.DONE")) << LogText();
  auto* run = dynamic_cast<CInstallStatusPage*>(wizard->Page(wizard->FindDialog("INSTALL.RUN")));
  ASSERT_NE(run, nullptr);
  // Two lines, one for each item checked by default; SPARE starts unchecked.
  ASSERT_EQ(run->LineCount(), 2);
  EXPECT_EQ(run->LineText(0), "Good tool done");
  EXPECT_EQ(run->LineIcon(0), CInstallStatusPage::kDoneIcon);
  EXPECT_EQ(run->LineText(1), "Bad tool failed");
  EXPECT_EQ(run->LineIcon(1), CInstallStatusPage::kFailedIcon);
  EXPECT_TRUE(wizard->messages.empty());  // the status page shows no summary
}

}  // namespace
