// The item-selection page's rows and choice, on a medium of six program
// items: which items a page of each ITEM_TYPE lists and how their rows
// start, and what the marks make of the items when the user goes on.
#include "install/ItemSelection.h"

#include "install/ItemList.h"
#include "printer/ExternalFnt.h"
#include "support/FakePrinterTable.h"
#include "support/MediumEnvironment.h"
#include "support/TestSupport.h"
#include "wizard/DlgInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Alpha CHK, Beta UNCHK, Gamma GRAYCHK, Delta ALL, Epsilon NO, and Zeta
// (CHK), the only one installed: its uninstall value is there.
const char kItems[] =
    "[ITEM_INFO]\r\nALPHA\r\nBETA\r\nGAMMA\r\nDELTA\r\nEPSILON\r\nZETA\r\n"
    "[ALPHA]\r\nDISPLAY_NAME = Alpha\r\nINST_CMD = .\\data\\tool.exe\r\nUNINST_CMD = .\\data\\tool.exe\r\n"
    "INST_DESC = Install %s now\r\nREMOVE_DESC = Remove %s\r\nTOOLTIP = The alpha tool\r\nDEFAULT_INST_TYPE = CHK\r\n"
    "[BETA]\r\nDISPLAY_NAME = Beta\r\nINST_CMD = .\\data\\tool.exe\r\nDEFAULT_INST_TYPE = UNCHK\r\n"
    "[GAMMA]\r\nDISPLAY_NAME = Gamma\r\nINST_CMD = .\\data\\tool.exe\r\nDEFAULT_INST_TYPE = GRAYCHK\r\n"
    "[DELTA]\r\nDISPLAY_NAME = Delta\r\nINST_CMD = .\\data\\tool.exe\r\nDEFAULT_INST_TYPE = ALL\r\n"
    "[EPSILON]\r\nDISPLAY_NAME = Epsilon\r\nINST_CMD = .\\data\\tool.exe\r\nDEFAULT_INST_TYPE = NO\r\n"
    "[ZETA]\r\nDISPLAY_NAME = Zeta\r\nINST_CMD = .\\data\\tool.exe\r\nUNINST_CMD = .\\data\\tool.exe\r\n"
    "UNINST_KEY = ZetaKey\r\nDEFAULT_INST_TYPE = CHK\r\n";

class ItemSelectionTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  void SetUp() override {
    medium.Data(kItems);
    medium.Write("data\\tool.exe", "not run here");
    ASSERT_TRUE(StartEnvironment());
    ASSERT_EQ(CRegistry::SetValue(env->UninstallInfoKey().c_str(), "ZetaKey", "installed", HKEY_LOCAL_MACHINE),
              ERROR_SUCCESS);
    items = std::make_unique<CItemList>(*env, helpers, printers);
    ASSERT_TRUE(items->Load());
    ASSERT_EQ(items->GetCount(), 6);
    selection = std::make_unique<CItemSelection>(*env, *items);
  }
  void TearDown() override {
    selection.reset();
    items.reset();
    StopEnvironment();
  }
  void SetupType(DWORD type) {
    ASSERT_EQ(CRegistry::SetValue(env->InstallingKey().c_str(), "Setup_Type", type, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  }
  // "Name=value" of each row, in order.
  static std::string Shown(const std::vector<SELECTION_ROW>& rows) {
    std::string text;
    for (const SELECTION_ROW& row : rows)
      text += (text.empty() ? "" : " ") + row.text + "=" + std::to_string(row.value);
    return text;
  }
  const CItem& Item(const char* name) { return *items->GetItem(items->FindItem(name)); }

  testing_support::FakePrinterTable printers;
  CExternalFnt helpers;  // none loaded: no device answers
  std::unique_ptr<CItemList> items;
  std::unique_ptr<CItemSelection> selection;
};

TEST_F(ItemSelectionTest, RowsFollowThePagesItemType) {
  struct Case {
    const char* itemType;
    const char* rows;
  } cases[] = {
      {"NORMAL", "Alpha=1 Beta=0 Gamma=2 Zeta=1"},  // ALL and NO items show no row
      {"INST, TYPE_UNIN", "Zeta=1"},                // installed and removable
      {"NOT_INST", "Alpha=1 Beta=0 Gamma=2"},
      {"ALL, UNCHK", "Alpha=0 Beta=0 Gamma=0 Delta=0 Epsilon=0 Zeta=0"},  // greyed ones too
      {"ALL, CHK", "Alpha=1 Beta=1 Gamma=1 Delta=1 Epsilon=1 Zeta=1"},
      {"NORMAL, UNCHK", "Alpha=1 Beta=0 Gamma=2 Zeta=1"},  // no filter: the forced mark does not apply
      {"NORMAL, TYPE_UNIN", "Alpha=1 Zeta=1"},             // only items with an uninstall
  };
  SetupType(1);
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(selection->BuildRows(ParseItemType(c.itemType))), c.rows) << c.itemType;
  }
  EXPECT_NE(LogText().find("Beta item is invalid to uninstall!!"), std::string::npos);
}

TEST_F(ItemSelectionTest, DescriptionsFollowTheSetupType) {
  SetupType(1);
  std::vector<SELECTION_ROW> rows = selection->BuildRows(0);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].description, "Install Alpha now");
  EXPECT_EQ(rows[0].tooltip, "The alpha tool");
  SetupType(2);
  rows = selection->BuildRows(0);
  EXPECT_EQ(rows[0].description, "Remove Alpha");
  SetupType(7);
  EXPECT_EQ(selection->BuildRows(0)[0].description, "");
}

TEST_F(ItemSelectionTest, TheMarksBecomeTheChoice) {
  SetupType(1);
  std::vector<SELECTION_ROW> rows = selection->BuildRows(0);  // Alpha, Beta, Gamma, Zeta
  ASSERT_EQ(rows.size(), 4u);
  rows[0].value = 0;  // Alpha cleared
  rows[1].value = 1;  // Beta checked
  const CItemSelection::Choice choice = selection->Apply(rows);
  EXPECT_TRUE(choice.anyChosen);
  EXPECT_FALSE(choice.anyDriver);
  EXPECT_FALSE(Item("ALPHA").checked);
  EXPECT_EQ(Item("ALPHA").checkState, CHECK_UNCHK);
  EXPECT_TRUE(Item("BETA").checked);
  EXPECT_EQ(Item("BETA").checkState, CHECK_CHK);
  EXPECT_TRUE(Item("GAMMA").checked);  // greyed: always
  EXPECT_TRUE(Item("DELTA").checked);  // every installation takes it, row or not
  EXPECT_FALSE(Item("EPSILON").checked);
}

TEST_F(ItemSelectionTest, AnAlwaysItemWithAnEmptyRowIsInstalledButNotRemoved) {
  SetupType(1);
  std::vector<SELECTION_ROW> rows = selection->BuildRows(ParseItemType("ALL, UNCHK"));
  CItemSelection::Choice choice = selection->Apply(rows);
  EXPECT_FALSE(choice.anyChosen);
  EXPECT_TRUE(Item("DELTA").checked);
  EXPECT_FALSE(Item("ALPHA").checked);

  selection->Reset();
  SetupType(2);
  rows = selection->BuildRows(ParseItemType("ALL, UNCHK, TYPE_UNIN"));
  choice = selection->Apply(rows);
  EXPECT_FALSE(Item("DELTA").checked);
}

TEST_F(ItemSelectionTest, ComingBackDropsTheRecordsOfTheEarlierVisit) {
  SetupType(1);
  selection->Apply(selection->BuildRows(0));
  selection->Commit(true);
  EXPECT_TRUE(env->UseParam2());
  const std::string records = env->InstallingKey() + "\\Items";
  EXPECT_TRUE(key.Exists("Installing\\Items\\ALPHA")) << records;
  selection->Reset();
  EXPECT_FALSE(key.Exists("Installing\\Items"));
  for (int index = 0; index < items->GetCount(); ++index) EXPECT_FALSE(items->GetItem(index)->checked);
  DWORD type = 0;
  EXPECT_EQ(CRegistry::GetValue(env->InstallingKey().c_str(), "Setup_Type", &type, HKEY_LOCAL_MACHINE),
            ERROR_SUCCESS);  // the run's other values stay
}

}  // namespace
