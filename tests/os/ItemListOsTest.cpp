// The item list loaded as if on each system: items the system does not
// support are dropped, and keys with the OS part (commands, INF files,
// installer types) take the place of the plain ones.
#include "install/ItemList.h"

#include "app/InstallEnv.h"
#include "printer/ExternalFnt.h"
#include "support/FakePrinterTable.h"
#include "support/MediumEnvironment.h"
#include "support/OsVersions.h"
#include "wizard/CommandHost.h"

#include <memory>
#include <string>

using testing_support::kOsCases;
using testing_support::OsCase;

namespace {

// HALVORN_SAMPLE_DIR is the folder that holds the sample medium, whose setup.dat supplies the OS
// tables below.
const std::string kSample = HALVORN_SAMPLE_DIR;

// A runner whose sends report success without doing anything, and whose posts and posted runs
// report failure.
class NoCommands : public CCommandRunner {
 public:
  void ReadCancelType() override {}
  bool SendCommand(const char*, const char*, const char*, const char*, const char*, const char*) override {
    return true;
  }
  bool PostCommand(const char*, const char*, const char*, const char*, const char*, const char*) override {
    return false;
  }
  bool RunPostedCommand(LPARAM) override { return false; }
};

class ItemListOsTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  void TearDown() override {
    list.reset();
    StopEnvironment();
  }
  // The list and the environment from the previous case are torn down first, and system is set
  // before StartEnvironment, so each load sees only the OS case it is given.
  void LoadAs(const OsCase& os, const std::string& data) {
    list.reset();
    StopEnvironment();
    system = &os;
    medium.Data(data);
    ASSERT_TRUE(StartEnvironment()) << os.name;
    list = std::make_unique<CItemList>(*env, helpers, printers);
    list->SetCommandRunner(&runner);
    ASSERT_TRUE(list->Load()) << os.name;
  }
  // The tests compare the result with nullptr to check that an item was dropped for the current
  // system.
  const CItem* Item(const char* name) const { return list->GetItem(list->FindItem(name)); }
  bool Logged(const std::string& line) const { return LogText().find(line) != std::string::npos; }

  testing_support::FakePrinterTable printers;
  CExternalFnt helpers;
  NoCommands runner;
  std::unique_ptr<CItemList> list;
};

// The sample's OS tables and the sample driver's list of systems it does not support.
std::string SampleData() {
  // Takes setup.dat from [OS_DEFINE] up to [INSTALLER_FILE_INFO], then adds a DRIVER section whose
  // only OS rule is the sample driver's UNSUPPORTED_OS line.
  const std::string text = testing_support::ReadFileBytes(kSample + "\\setup.dat");
  const size_t from = text.find("[OS_DEFINE]");
  const size_t to = text.find("[INSTALLER_FILE_INFO]");
  const size_t driver = text.find("[LASERLINE_DRIVER]");
  // The search starts at [LASERLINE_DRIVER], so the rule comes from that section and not from an
  // earlier one; if the section is missing, the search starts at npos and also gives npos.
  const size_t list = text.find("UNSUPPORTED_OS", driver);
  EXPECT_TRUE(from != std::string::npos && to != std::string::npos && list != std::string::npos);
  if (from == std::string::npos || to == std::string::npos || list == std::string::npos) return std::string();
  // The length runs through the newline, so the copied line keeps its line break; a line at
  // position 500 whose newline is at 540 gives 41 characters.
  return text.substr(from, to - from) + "[DRIVER]\r\nDISPLAY_NAME = Driver\r\nINST_CMD = .\\data\\prog.exe\r\n" +
         text.substr(list, text.find('\n', list) + 1 - list);
}

TEST_F(ItemListOsTest, SampleDriverIsOfferedFrom2000On) {
  CreateDirectoryA(medium.File("data\\drv").c_str(), nullptr);
  medium.Write("data\\prog.exe", "program");
  const std::string data = "[ITEM_INFO]\r\nDRIVER\r\n" + SampleData();
  for (const OsCase& os : kOsCases) {
    LoadAs(os, data);
    // The driver is expected only in cases whose family is 17; every other case must log that
    // DRIVER is not available, with the environment's OS define.
    const bool offered = os.family == 17;
    EXPECT_EQ(Item("DRIVER") != nullptr, offered) << os.name;
    EXPECT_EQ(Logged(" DRIVER is not available in this OS(" + env->OsDefine() + ")"), !offered) << os.name;
  }
}

TEST_F(ItemListOsTest, KeysWithTheOsPartWin) {
  CreateDirectoryA(medium.File("data\\drv").c_str(), nullptr);
  for (const char* file :
       {"data\\prog.exe", "data\\prog64.exe", "data\\prog9x.exe", "data\\inst.exe", "data\\inst64.exe"})
    medium.Write(file, "program");
  // Both INF files have the same content, so only the file name shows which key was chosen.
  const char inf[] = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=printer\r\nProvider=Halvorn\r\n";
  medium.Write("data\\drv\\plain.inf", inf);
  medium.Write("data\\drv\\x64.inf", inf);
  const std::string data =
      SampleData() +
      "[ITEM_INFO]\r\nTOOL\r\nPRINTER\r\n"
      "[TOOL]\r\nDISPLAY_NAME = Tool\r\nINST_CMD = .\\data\\prog.exe\r\nINST_CMD.WIN98 = .\\data\\prog9x.exe\r\n"
      "INST_CMD.WINXP64 = .\\data\\prog64.exe\r\nINST_CMD.VISTA64 = .\\data\\prog64.exe\r\n"
      "INST_CMD.WIN7X64 = .\\data\\prog64.exe\r\n"
      "[PRINTER]\r\nDISPLAY_NAME = Printer\r\nINF_FILE = .\\data\\drv\\plain.inf\r\n"
      "INF_FILE.VISTA64 = .\\data\\drv\\x64.inf\r\nINF_FILE.WIN7X64 = .\\data\\drv\\x64.inf\r\n"
      "INF_FILE.WINXP64 = .\\data\\drv\\x64.inf\r\n"
      "[ITEM_TYPE_INFO]\r\nTYPE_PRINTER\r\n"
      "[TYPE_PRINTER]\r\nCLASS = Printer\r\nINSTALLER = .\\data\\inst.exe\r\nINSTALLER.WIN7X64 = "
      ".\\data\\inst64.exe\r\n"
      "INSTALLER.VISTA64 = .\\data\\inst64.exe\r\nINSTALLER.WINXP64 = .\\data\\inst64.exe\r\n"
      "INST_PARAM = /S \"$SRC_INF$\"\r\n";
  for (const OsCase& os : kOsCases) {
    LoadAs(os, data);
    const CItem* tool = Item("TOOL");
    ASSERT_NE(tool, nullptr) << os.name;
    // 64-bit cases expect the 64-bit program; family 10 cases other than id 9 expect the WIN98
    // program; every other case falls back to the plain INST_CMD.
    const std::string program = os.is64Bit ? "prog64.exe" : os.family == 10 && os.id != 9 ? "prog9x.exe" : "prog.exe";
    EXPECT_NE(tool->installCmd.find(program), std::string::npos) << os.name << ": " << tool->installCmd;

    const CItem* printer = Item("PRINTER");
    ASSERT_NE(printer, nullptr) << os.name;
    EXPECT_NE(printer->infFile.find(os.is64Bit ? "x64.inf" : "plain.inf"), std::string::npos)
        << os.name << ": " << printer->infFile;
    // The INF says Class=printer and TYPE_PRINTER says CLASS = Printer, so the two differ only in
    // case, and the item still gets an installer type.
    EXPECT_TRUE(printer->installerType) << os.name;
    // The installer command comes from the type's INSTALLER key, with the OS-specific one chosen
    // on 64-bit cases.
    EXPECT_NE(printer->installCmd.find(os.is64Bit ? "inst64.exe" : "inst.exe"), std::string::npos)
        << os.name << ": " << printer->installCmd;
  }
}

}  // namespace
