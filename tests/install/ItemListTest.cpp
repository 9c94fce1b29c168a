// The item list on a small medium with items, INF files and installer
// programs of the test's own, a printer table that records what it is given
// and helper libraries that answer the device test as the test says.
#include "install/ItemList.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/Wnd.h"
#include "install/InfInfo.h"
#include "install/PrinterTable.h"
#include "printer/ExternalFnt.h"
#include "profile/Registry.h"
#include "support/FakePrinterTable.h"
#include "support/MediumEnvironment.h"
#include "support/TestMedium.h"
#include "wizard/CommandHost.h"

#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>


using testing_support::MachineNumber;
using testing_support::MachineText;
namespace {

// Answers the device test; no helper library is loaded.
class FakeHelpers : public CExternalFnt {
 public:
  // Each field sets what the matching override answers, so a test case can change them before
  // reloading the list.
  bool portFound = true;    // GetDevicePort finds a printer on USB001
  std::string deviceId;     // empty: the port gives no identification
  std::string description;  // empty: the printer at the address does not answer
  // Every question is logged here as "ports:mfg/mdl", "port:name" or "ip:address". The device test
  // checks the last entry.
  std::vector<std::string> asked;

  // Logs the question. Then it either fails, or writes the list "USB001" ended by two nulls into
  // ports and reports one port; the buffer must hold at least 8 bytes.
  BOOL GetDevicePort(const char* mfg, const char* mdl, const char*, char* ports, DWORD* count) override {
    asked.push_back(std::string("ports:") + mfg + "/" + mdl);
    if (!portFound) return FALSE;
    std::memcpy(ports, "USB001\0\0", 8);
    *count = 1;
    return TRUE;
  }
  // Answers 0 when deviceId is empty. Otherwise it copies deviceId into id and answers 1.
  int MyGetDeviceIDFromPort(const char* port, char* id) override {
    asked.push_back(std::string("port:") + port);
    if (deviceId.empty()) return 0;
    std::strcpy(id, deviceId.c_str());
    return 1;
  }
  // Answers 4096 when description is empty, and 0 after copying the description into text.
  DWORD MyGetPrinterDesc(const char* ip, char* text, int) override {
    asked.push_back(std::string("ip:") + ip);
    if (description.empty()) return 4096;
    std::strcpy(text, description.c_str());
    return 0;
  }
};

// SendCommand records each command as "TYPE:p1", with an empty p1 for null, and reports success.
// Posting always fails.
class FakeRunner : public CCommandRunner {
 public:
  std::vector<std::string> sent;  // "TYPE:p1"
  void ReadCancelType() override {}
  bool SendCommand(const char* type, const char* p1, const char*, const char*, const char*, const char*) override {
    sent.push_back(std::string(type) + ":" + (p1 != nullptr ? p1 : ""));
    return true;
  }
  bool PostCommand(const char*, const char*, const char*, const char*, const char*, const char*) override {
    return false;
  }
  bool RunPostedCommand(LPARAM) override { return false; }
};

// Records the progress it is sent.
class ProgressWindow : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> steps;

 protected:
  // Records wParam and lParam of each WM_USER_PROGRESS and reports it handled; any other message
  // is left to the default handling.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) override {
    if (message != WM_USER_PROGRESS) return false;
    steps.emplace_back(wParam, lParam);
    return true;
  }
};

// The system is THIS_OS whatever Wine says it is; German and English are the
// product's languages.
const char kCommonData[] =
    "[OS_DEFINE]\r\nDEF_WIN2KS = THIS_OS\r\n"
    "[PROGRAM_LANG_INFO]\r\n0x0409\r\n0x0407\r\n"
    "[LANGUAGE_ABBR]\r\n0x0409 = EN\r\n0x0407 = GR\r\n"
    "[LANGUAGE_DIR]\r\n0x0409 = English\r\n0x0407 = German\r\n"
    "[ITEM_TYPE_INFO]\r\nTYPE_PRINTER\r\nTYPE_GONE\r\n"
    "[TYPE_PRINTER]\r\nCLASS = Printer\r\nINSTALLER = .\\data\\drvinst.exe\r\n"
    "INST_PARAM = /S \"$SRC_INF$\" /I 3 /Q\r\nUNINST_PARAM = /U \"$DEST_INF$\" /L $LANG_ABBR$\r\n"
    "REINST_PARAM = /R $INF$\r\n"
    "[TYPE_GONE]\r\nCLASS = Image\r\nINSTALLER = .\\data\\missing.exe\r\n";

// The class is written in lower case, while the installer type says Printer. Items from this file
// still match that type, so class matching ignores case.
const char kPrinterInf[] = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=printer\r\nProvider=Halvorn\r\n";

class ItemListTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  // Starts the environment on the data (after the common part) and loads the list.
  void Start(const std::string& data, const std::string& commands = "[NOTHING]\r\n") {
    // The drv directory must exist before the INF files are written into it.
    CreateDirectoryA(medium.File("data\\drv").c_str(), nullptr);
    medium.Write("data\\prog.exe", "program");
    medium.Write("data\\drvinst.exe", "installer");
    medium.Write("data\\drv\\printer.inf", kPrinterInf);
    medium.Write("data\\drv\\noclass.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\nProvider=Halvorn\r\n");
    medium.Write("data\\drv\\image.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Image\r\n");
    // The test's own sections follow the common ones, so every test has the OS define, the
    // languages and the installer types.
    medium.Data(kCommonData + data);
    // An optional second data text, written as the command file; it defaults to a lone empty
    // section.
    medium.Write("data\\rorevi.cmd", commands);
    ASSERT_TRUE(StartEnvironment());
    ASSERT_EQ(env->OsDefine(), "THIS_OS");
    list = std::make_unique<CItemList>(*env, helpers, printers);
    list->SetCommandRunner(&runner);
    ASSERT_TRUE(list->Load());
  }
  // The list is built on the environment, so it is destroyed before the environment stops.
  void TearDown() override {
    list.reset();
    StopEnvironment();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < list->GetCount(); ++i) names.push_back(list->GetItemName(i));
    return names;
  }
  // Throws for an unknown name, so a missing item fails the test with its name instead of
  // dereferencing null.
  CItem& Item(const char* name) {
    CItem* item = list->GetItem(list->FindItem(name));
    if (item == nullptr) throw std::runtime_error(std::string("no item ") + name);
    return *item;
  }
  bool Logged(const std::string& line) const { return LogText().find(line) != std::string::npos; }
  // Builds the registry path of an item's record under InstallingKey\Items.
  std::string ItemKey(const char* name) const { return env->InstallingKey() + "\\Items\\" + name; }

  testing_support::FakePrinterTable printers;
  FakeHelpers helpers;
  FakeRunner runner;
  std::unique_ptr<CItemList> list;
};

TEST(ItemTest, CheckStateKeywordsInAnyCase) {
  const struct {
    const char* text;
    int state;
    bool selects;
  } cases[] = {
      {"NO", CHECK_NO, false},          {"all", CHECK_ALL, true},
      {"Chk", CHECK_CHK, true},         {"UNCHK", CHECK_UNCHK, false},
      {"grayChk", CHECK_GRAYCHK, true}, {"DEVCHK", CHECK_NO, false},
      {"CHECKED", CHECK_NO, false},     {"", CHECK_NO, false},
      {"2", CHECK_NO, false},
  };
  // ParseCheckState ignores case and knows NO, ALL, CHK, UNCHK and GRAYCHK. DEVCHK, other words,
  // empty text and digits all give CHECK_NO. Only ALL, CHK and GRAYCHK select the item.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCheckState(c.text), c.state) << c.text;
    EXPECT_EQ(CheckStateSelects(ParseCheckState(c.text)), c.selects) << c.text;
  }
  EXPECT_EQ(ParseCheckState(nullptr), CHECK_NO);
}

TEST(InfInfoTest, DriverArgumentTakesThePlaceOfAnEarlierOne) {
  const struct {
    const char* parameter;
    int index;
    const char* driver;
    const char* expected;
  } cases[] = {
      {"/S x.inf /I 3 /Q", 5, "Halvorn LL", "/S x.inf /Q /I 5"},  // the other switch stays
      {"/s /i 9", 7, "Halvorn LL", "/s /I 7"},                    // found in any case
      {"", 2, "Halvorn LL", "/I 2"},
      {"/S x.inf /O \"Old\" /Q", -1, " \"Halvorn LL 420\"\t", "/S x.inf /Q /O \"Halvorn LL 420\""},
      {"/S x.inf", -1, "", "/S x.inf"},  // no driver: nothing to add
      {"/S x.inf /I 3", 4, "", "/S x.inf /I 3"},
  };
  // With an index of 0 or more, any earlier /I switch and its value are removed in any case, and
  // "/I n" is appended, so "/S x.inf /I 3 /Q" with 5 becomes "/S x.inf /Q /I 5". With index -1, /O
  // is replaced by the trimmed driver name in quotes. An empty driver name leaves the parameter as
  // it is, even when an index is set.
  for (const auto& c : cases) {
    CItem item;
    item.index = c.index;
    item.driverName = c.driver;
    EXPECT_EQ(CInfInfo::WithDriverArgument(c.parameter, item), c.expected) << c.parameter;
  }
  // RemoveSwitch drops the switch with its attached quoted value, matching the switch in any case.
  // AppendArgument trims trailing spaces before adding one space and the argument.
  EXPECT_EQ(RemoveSwitch("/x /P\"Old name\" /Q", "/P"), "/x /Q");
  EXPECT_EQ(RemoveSwitch("/x /p\"Old\"", "/P"), "/x");
  EXPECT_EQ(AppendArgument("/x  ", "/P\"A\""), "/x /P\"A\"");
}

// Only items available on this system whose INST_CMD file or INF can be used are kept, in
// ITEM_INFO order. NOT_HERE's UNSUPPORTED_OS entry "this_os" matches after trimming, in any case.
// THIS_OS_2 does not match, so OTHER_OS stays. ONLY_NAME, EMPTY and MISSING_CMD are dropped.
TEST_F(ItemListTest, ItemsForThisSystemThatCanBeInstalledLoadInListOrder) {
  Start(
      "[ITEM_INFO]\r\nPROGRAM\r\nNOT_HERE\r\nOTHER_OS\r\nONLY_NAME\r\nEMPTY\r\nMISSING_CMD\r\n"
      "[PROGRAM]\r\nDISPLAY_NAME = Program\r\nINST_CMD = .\\data\\prog.exe\r\n"
      "[NOT_HERE]\r\nDISPLAY_NAME = Not here\r\nINST_CMD = .\\data\\prog.exe\r\n"
      "UNSUPPORTED_OS = WIN95 ,  this_os\t, WINME\r\n"
      "[OTHER_OS]\r\nDISPLAY_NAME = Other\r\nINST_CMD = .\\data\\prog.exe\r\nUNSUPPORTED_OS = WIN95, THIS_OS_2\r\n"
      "[ONLY_NAME]\r\nDISPLAY_NAME = Only a name\r\n"
      "[EMPTY]\r\nTOOLTIP = nothing to install\r\n"
      "[MISSING_CMD]\r\nDISPLAY_NAME = Missing\r\nINST_CMD = .\\data\\none.exe\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"PROGRAM", "OTHER_OS"}));
  EXPECT_TRUE(Logged(" NOT_HERE is not available in this OS(THIS_OS)"));
  EXPECT_TRUE(Logged("[Only a name] Inf name[] and installation command[] are invalid!!!"));
  EXPECT_TRUE(Logged("ONLY_NAME item is not available!!"));
  EXPECT_TRUE(Logged("EMPTY item is invalid because inf, install command and display name are empty"));
  EXPECT_TRUE(Logged("[Missing] Inf name[] and installation command[.\\data\\none.exe] are invalid!!!"));
  EXPECT_TRUE(Logged("PROGRAM item is available!!"));
  // Indexes out of range give nullptr or an empty name, never a failure.
  EXPECT_EQ(list->GetItem(2), nullptr);
  EXPECT_EQ(list->GetItem(-1), nullptr);
  EXPECT_EQ(list->GetItemName(5), "");
  // Names are found in any case, and the index counts only the kept items.
  EXPECT_EQ(list->FindItem("other_os"), 1);
  // With no DEFAULT_INST_TYPE an item starts UNCHK, with port LPT1: and no registry wait value.
  EXPECT_EQ(Item("PROGRAM").checkState, CHECK_UNCHK);  // no DEFAULT_INST_TYPE
  EXPECT_EQ(Item("PROGRAM").port, "LPT1:");
  EXPECT_EQ(Item("PROGRAM").waitRegIntData, kNoWaitIntData);

  // A progress window hears of every line; a missing list leaves the list empty.
  ProgressWindow progress;
  const RECT rect = {0, 0, 100, 20};
  ASSERT_TRUE(progress.Create("HalvornTestProgress", "progress", WS_OVERLAPPEDWINDOW, 0, rect, nullptr));
  // Reloading with a window sends one first step, whose lParam is the six names in ITEM_INFO. Then
  // one (0, 0) step follows for each of those six names, including the dropped ones.
  EXPECT_TRUE(list->Load("ITEM_INFO", progress.Handle()));
  const WPARAM first = env->Options().precreateDlg ? 10 : 70;
  std::vector<std::pair<WPARAM, LPARAM>> expected = {{first, 6}};
  expected.insert(expected.end(), 6, {0, 0});
  EXPECT_EQ(progress.steps, expected);
  progress.steps.clear();
  // An unknown list section makes Load fail, empties the list and sends no progress.
  EXPECT_FALSE(list->Load("NO_SUCH_LIST", progress.Handle()));
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_TRUE(progress.steps.empty());
  progress.Destroy();
}

// An INF item without its own command takes an installer type whose CLASS matches the INF's class.
// Types whose INSTALLER file is missing are dropped, so TYPE_GONE goes. IMAGE then has no type,
// and NO_CLASS has no class, so both items are dropped.
TEST_F(ItemListTest, InfItemWithoutCommandNeedsAnInstallerTypeOfItsClass) {
  Start(
      "[ITEM_INFO]\r\nBY_INDEX\r\nBY_NAME\r\nNO_CLASS\r\nIMAGE\r\nWITH_CMD\r\n"
      "[BY_INDEX]\r\nDISPLAY_NAME = By index\r\nINF_FILE = .\\data\\drv\\printer.inf\r\n"
      "DRIVER_NAME = Halvorn LL 420\r\nINDEX = 5\r\n"
      "[BY_NAME]\r\nDISPLAY_NAME = By name\r\nINF_FILE = .\\data\\drv\\printer.inf\r\n"
      "DRIVER_NAME = Halvorn LL 420 PCL\r\n"
      "[NO_CLASS]\r\nDISPLAY_NAME = No class\r\nINF_FILE = .\\data\\drv\\noclass.inf\r\n"
      "[IMAGE]\r\nDISPLAY_NAME = Image\r\nINF_FILE = .\\data\\drv\\image.inf\r\n"
      "[WITH_CMD]\r\nDISPLAY_NAME = With command\r\nINF_FILE = .\\data\\drv\\printer.inf\r\n"
      "INST_CMD = .\\data\\prog.exe\r\n");
  // The type whose installer is missing is not kept.
  ASSERT_EQ(list->InstallerTypes().size(), 1u);
  EXPECT_EQ(list->InstallerTypes()[0].className, "Printer");
  EXPECT_EQ(Names(), (std::vector<std::string>{"BY_INDEX", "BY_NAME", "WITH_CMD"}));

  const std::string source = env->SourceDirectory();
  const std::string installDir = env->InstallDirectory();
  ASSERT_NE(installDir.find(medium.File("dest")), std::string::npos);
  const std::string inf = source + "\\data\\drv\\printer.inf";
  const std::string destInf = installDir + "\\data\\drv\\printer.inf";
  const CItem& byIndex = Item("BY_INDEX");
  EXPECT_TRUE(byIndex.installerType);
  EXPECT_EQ(byIndex.destInf, destInf);
  EXPECT_EQ(byIndex.installCmd, installDir + "\\data\\drvinst.exe");
  EXPECT_EQ(byIndex.uninstallCmd, installDir + "\\data\\drvinst.exe");
  EXPECT_EQ(byIndex.reinstallCmd, installDir + "\\data\\drvinst.exe");
  // $SRC_INF$ becomes the INF path in the source directory. The INDEX of 5 then replaces the
  // type's "/I 3".
  EXPECT_EQ(byIndex.installParam, "/S \"" + inf + "\" /Q /I 5");
  // $DEST_INF$ becomes the INF's path under the install directory, and $LANG_ABBR$ becomes EN. The
  // index switch is added here too.
  EXPECT_EQ(byIndex.uninstallParam, "/U \"" + destInf + "\" /L EN /I 5");
  EXPECT_EQ(byIndex.reinstallParam, "/R " + inf + " /I 5");
  const CItem& byName = Item("BY_NAME");
  // Without INDEX the type's "/I 3" stays, and the driver name is appended as a quoted /O
  // argument.
  EXPECT_EQ(byName.installParam, "/S \"" + inf + "\" /I 3 /Q /O \"Halvorn LL 420 PCL\"");
  EXPECT_FALSE(Item("WITH_CMD").installerType);  // its own command is enough

  EXPECT_TRUE(Logged("Get Class Name from " + source + "\\data\\drv\\noclass.inf Inf file fail [No class]"));
  EXPECT_TRUE(Logged("there is no matched inf installer section [" + source + "\\data\\drv\\image.inf]"));
  // A PCL driver switches ZAZE on, as the configuration did not say.
  EXPECT_TRUE(env->Options().zaze);
  EXPECT_TRUE(Logged("ZAZE Option is ON"));

  CInfInfo info(*env);
  std::string className;
  EXPECT_TRUE(info.GetClass(inf.c_str(), className));
  // GetClass returns the class as the INF writes it, in lower case.
  EXPECT_EQ(className, "printer");
  const std::string missing = source + "\\data\\drv\\missing.inf";
  EXPECT_FALSE(info.GetClass(missing.c_str(), className));
  EXPECT_TRUE(Logged("SetupOpenInfFile(" + missing + ")"));
  // An item with no INF name never matches a type, and the failure is logged with its display
  // name.
  CItem unnamed;
  unnamed.displayName = "Nameless";
  EXPECT_FALSE(info.MatchInstallerType(list->InstallerTypes(), unnamed, false));
  EXPECT_TRUE(Logged("Invalid Inf File Name [Nameless]"));
  // Paths outside the setup directory keep their place.
  EXPECT_EQ(info.ToInstallDirectory("C:\\elsewhere\\a.inf"), "C:\\elsewhere\\a.inf");
  EXPECT_EQ(info.ToInstallDirectory(source + "x\\a.inf"), source + "x\\a.inf");
}

TEST_F(ItemListTest, ItemLanguageAndCheckStates) {
  Start(
      "[ITEM_INFO]\r\nGERMAN\r\nBY_PRIMARY\r\nNO_KEY\r\nEXPRESS\r\nPLAIN\r\n"
      "[LANG.GERMAN]\r\n0X0409 = 0x0407\r\n"
      "[LANG.PRIMARY]\r\n0X0009 = 0x0407\r\n"
      "[LANG.OTHER]\r\n0X0C0A = 0x0407\r\n"
      "[GERMAN]\r\nITEM_LANG = LANG.GERMAN\r\nDISPLAY_NAME = Anzeige $LANG_ABBR$ $LANG_DIR$\r\n"
      "INST_CMD = .\\data\\prog.exe\r\nDEFAULT_INST_TYPE = all\r\n"
      "[BY_PRIMARY]\r\nITEM_LANG = LANG.PRIMARY\r\nDISPLAY_NAME = $LANG_ABBR$\r\nINST_CMD = .\\data\\prog.exe\r\n"
      "[NO_KEY]\r\nITEM_LANG = LANG.OTHER\r\nDISPLAY_NAME = $LANG_ABBR$\r\nINST_CMD = .\\data\\prog.exe\r\n"
      "[EXPRESS]\r\nDISPLAY_NAME = Express\r\nINST_CMD = .\\data\\prog.exe\r\nDEFAULT_INST_TYPE = UNCHK\r\n"
      "EXPRESS_TYPE = GRAYCHK\r\n"
      "[PLAIN]\r\nDISPLAY_NAME = Plain\r\nINST_CMD = .\\data\\prog.exe\r\nDEFAULT_INST_TYPE = CHK\r\n");
  // The environment's language is 0x0409, the lookup key for each ITEM_LANG section.
  ASSERT_EQ(env->LanguageId(), 0x0409);
  const struct {
    const char* item;
    WORD id;
    const char* display;
  } languages[] = {
      {"GERMAN", 0x0407, "Anzeige GR German"},
      {"BY_PRIMARY", 0x0407, "GR"},
      {"NO_KEY", 0x0409, "EN"},
  };
  // GERMAN maps 0x0409 directly. BY_PRIMARY matches through the primary language 0x0009 of 0x0409.
  // NO_KEY's section has neither, so it keeps 0x0409 and EN. $LANG_ABBR$ and $LANG_DIR$ in the
  // display name take the item's language.
  for (const auto& c : languages) {
    EXPECT_EQ(Item(c.item).langId, c.id) << c.item;
    EXPECT_EQ(Item(c.item).displayName, c.display) << c.item;
  }
  EXPECT_EQ(Item("GERMAN").langAbbr, "GR");
  EXPECT_EQ(Item("GERMAN").langDir, "German");

  const int express = list->FindItem("EXPRESS");
  const int plain = list->FindItem("PLAIN");
  // GetInstallType reads Install_Type under InstallingKey and uses the item key of that name. It
  // falls back to DEFAULT_INST_TYPE when there is no such value or key.
  EXPECT_EQ(list->GetInstallType(list->FindItem("GERMAN"), false), CHECK_ALL);
  EXPECT_EQ(list->GetInstallType(express, false), CHECK_UNCHK);  // no Install_Type yet
  ASSERT_EQ(CRegistry::SetValue(env->InstallingKey().c_str(), "Install_Type", "EXPRESS_TYPE"), ERROR_SUCCESS);
  EXPECT_EQ(list->GetInstallType(express, false), CHECK_GRAYCHK);
  EXPECT_EQ(list->GetInstallType(plain, false), CHECK_CHK);  // no such key: DEFAULT_INST_TYPE
  ASSERT_EQ(CRegistry::SetValue(env->InstallingKey().c_str(), "Install_Type", "NO_SUCH_TYPE"), ERROR_SUCCESS);
  // With true, EXPRESS stays GRAYCHK although Install_Type now names no key; with false it falls
  // back to DEFAULT_INST_TYPE.
  EXPECT_EQ(list->GetInstallType(express, true), CHECK_GRAYCHK);  // the stored state
  EXPECT_EQ(list->GetInstallType(express, false), CHECK_UNCHK);
  // An index outside the list gives CHECK_NO.
  EXPECT_EQ(list->GetInstallType(99, false), CHECK_NO);
}

TEST_F(ItemListTest, DeviceCheckAsksThePrinterWhereverItIs) {
  Start(
      "[ITEM_INFO]\r\nDEVICE\r\nNO_STRING\r\n"
      "[DEVICE]\r\nDISPLAY_NAME = Device\r\nINST_CMD = .\\data\\prog.exe\r\nDEFAULT_INST_TYPE = devchk\r\n"
      "DEVICE_STRING = MDL:Model 7;\r\n"
      "[NO_STRING]\r\nDISPLAY_NAME = No string\r\nINST_CMD = .\\data\\prog.exe\r\nDEFAULT_INST_TYPE = DEVCHK\r\n");
  const struct {
    const char* name;
    const char* ip;
    bool portGiven;
    bool portFound;
    const char* answer;  // device id or description; empty: none
    int state;
    const char* asked;  // the last question
  } cases[] = {
      {"local match", "", false, true, "MFG:Halvorn;MDL:model 7;CLS:PRINTER;", CHECK_CHK, "port:USB001"},
      {"local mismatch", "", false, true, "MFG:Halvorn;MDL:Model 9;", CHECK_NO, "port:USB001"},
      {"local no answer", "", false, true, "", CHECK_UNCHK, "port:USB001"},
      {"no local printer", "", false, false, "MFG:Halvorn;MDL:Model 7;", CHECK_UNCHK, "ports:HalvornTests/Model 7"},
      {"given port", "", true, false, "MFG:Halvorn;MDL:Model 7;", CHECK_CHK, "port:USB007"},
      {"address match", "10.0.0.5", true, false, "Halvorn MDL:Model 7;", CHECK_CHK, "ip:10.0.0.5"},
      {"address mismatch", "10.0.0.5", false, false, "Halvorn MDL:Model 9;", CHECK_NO, "ip:10.0.0.5"},
      {"address silent", "10.0.0.5", false, false, "", CHECK_UNCHK, "ip:10.0.0.5"},
  };
  // Each case reloads the list, which repeats the device check. A given IP is always asked, even
  // when a port was given on the command line. Otherwise a given port is asked directly. Otherwise
  // the port search is made first, and then the port it finds is asked. A reply matching the
  // DEVICE_STRING model, in any case, gives CHK. A different model gives NO, and no reply gives
  // UNCHK.
  for (const auto& c : cases) {
    env->SetIP(c.ip);
    env->SetPort("USB007");
    env->SetCommandLinePort(c.portGiven);
    helpers.portFound = c.portFound;
    helpers.deviceId = helpers.description = c.answer;
    helpers.asked.clear();
    ASSERT_TRUE(list->Load());
    EXPECT_EQ(Item("DEVICE").checkState, c.state) << c.name;
    ASSERT_FALSE(helpers.asked.empty()) << c.name;
    EXPECT_EQ(helpers.asked.back(), c.asked) << c.name;
    // A DEVCHK item without DEVICE_STRING stays UNCHK whatever the printer answers.
    EXPECT_EQ(Item("NO_STRING").checkState, CHECK_UNCHK) << c.name;
  }
}

TEST_F(ItemListTest, InstalledByDriverUninstallKeyOrRecord) {
  // The uninstall values and the installed destination are written before Start, so the load
  // already sees them.
  const std::string uninstallInfo = key.Path("UninstallInfo");
  ASSERT_EQ(CRegistry::SetValue(uninstallInfo.c_str(), "Monitor", "C:\\monitor\\uninstall.exe"), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(uninstallInfo.c_str(), "Blank", ""), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(key.Path("Installed").c_str(), "Dest_Dir", "C:\\product"), ERROR_SUCCESS);
  Start(
      "[ITEM_INFO]\r\nDRIVER\r\nMONITOR\r\nRECORDED\r\nBLANK\r\n"
      "[DRIVER]\r\nDISPLAY_NAME = Driver\r\nINST_CMD = .\\data\\prog.exe\r\nDRIVER_NAME = Halvorn LL 420\r\n"
      "UNINST_KEY = Monitor\r\n"
      "[MONITOR]\r\nDISPLAY_NAME = Monitor\r\nINST_CMD = .\\data\\prog.exe\r\nUNINST_KEY = Monitor\r\n"
      "[RECORDED]\r\nDISPLAY_NAME = Recorded\r\nINST_CMD = .\\data\\prog.exe\r\n"
      "UNINST_CMD = .\\data\\prog.exe\r\n"
      "[BLANK]\r\nDISPLAY_NAME = Blank\r\nINST_CMD = .\\data\\prog.exe\r\nUNINST_KEY = Blank\r\n");
  ASSERT_EQ(env->UninstallInfoKey(), uninstallInfo);
  EXPECT_EQ(list->FindItem("MONITOR"), 1);
  // The driver decides for a driver item, whatever its uninstall key says.
  EXPECT_FALSE(list->IsInstalled("DRIVER"));
  EXPECT_TRUE(Item("MONITOR").installed);
  EXPECT_TRUE(Logged("MONITOR is installed"));
  EXPECT_TRUE(list->ProductInstalled());
  const std::string record = key.Path("Installed\\Items\\RECORDED");
  // A record of InstallNow 1 means chosen, not installed; 2 counts as installed, and the lookup
  // ignores case.
  ASSERT_EQ(CRegistry::SetValue(record.c_str(), "InstallNow", 1u), ERROR_SUCCESS);
  EXPECT_FALSE(list->IsInstalled("RECORDED"));
  ASSERT_EQ(CRegistry::SetValue(record.c_str(), "InstallNow", 2u), ERROR_SUCCESS);
  EXPECT_TRUE(list->IsInstalled("recorded"));
  printers.drivers.insert("Halvorn LL 420");
  EXPECT_TRUE(list->IsInstalled("DRIVER"));
  EXPECT_FALSE(list->IsInstalled("NO_SUCH_ITEM"));
  EXPECT_TRUE(list->AnyInstalled());

  // The uninstall verification.
  const struct {
    const char* item;
    bool passes;
  } verifications[] = {{"MONITOR", true}, {"RECORDED", true}, {"BLANK", false}};
  // An item passes when it has an uninstall value with text, an uninstall command or an INF.
  // BLANK's key holds an empty value, so it fails and is logged.
  for (const auto& c : verifications) EXPECT_EQ(list->CanUninstall(Item(c.item)), c.passes) << c.item;
  EXPECT_TRUE(Logged("Verify Uninstall Item(Blank)"));
  EXPECT_TRUE(Logged("Inf[],UninstallCmd[],Uninstallkey[Blank],Display Name[Blank]"));
  CItem nothing;
  EXPECT_FALSE(list->CanUninstall(nothing));

  // Without Dest_Dir the product counts as not installed.
  ASSERT_EQ(CRegistry::DeleteValue(key.Path("Installed").c_str(), "Dest_Dir"), ERROR_SUCCESS);
  EXPECT_FALSE(list->ProductInstalled());
  ASSERT_EQ(CRegistry::DeleteValue(uninstallInfo.c_str(), "Monitor"), ERROR_SUCCESS);
  // AnyInstalled still sees BLANK's empty uninstall value, RECORDED's record and the known driver.
  // Only after all three are removed does it answer false.
  EXPECT_TRUE(list->AnyInstalled());  // an uninstall value counts even when it is empty
  ASSERT_EQ(CRegistry::DeleteValue(uninstallInfo.c_str(), "Blank"), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::DeleteValue(record.c_str(), "InstallNow"), ERROR_SUCCESS);
  printers.drivers.clear();
  EXPECT_FALSE(list->AnyInstalled());
}

TEST_F(ItemListTest, ItemRecordsFollowTheTable) {
  // AUTO_PRINTER_CMD is on, and the command file lists COPY_LISTED for copying and SC_APP as a
  // shortcut.
  Start(
      "[OPTION]\r\nAUTO_PRINTER_CMD = 1\r\n"
      "[ITEM_INFO]\r\nAPP\r\nWAITER\r\nDRIVER\r\n"
      "[APP]\r\nDISPLAY_NAME = App\r\nINST_CMD = .\\data\\prog.exe\r\nINST_PARAM = /a \"$LANG_ABBR$\"\r\n"
      "UNINST_CMD.THIS_OS = $DEST_DIR$\\app\\remove.exe\r\nUNINST_CMD = .\\data\\other.exe\r\n"
      "INST_PARAM2 = /second\r\nUNINST_PARAM = /u\r\nUNINST_PARAM2 = /u2\r\nA = b\r\n"
      "INST_PARAM  =  /b C:\\new\\path \r\nWAIT_FILE = C:\\app\\done.txt\r\nSUCCESS_RET_VAL = 3\r\n"
      "UNINST_KEY = App\r\nCOPY_FILE = COPY_A , COPY_B\r\nDEFAULT_INST_TYPE = CHK\r\n"
      "[WAITER]\r\nDISPLAY_NAME = Waiter\r\nINST_CMD = .\\data\\prog.exe\r\nREG_WAIT_INT_DATA = 7\r\n"
      "REG_WAIT_KEY = Software\\Waiter\r\nCOPY_FILE = COPY_UNUSED\r\n"
      "[DRIVER]\r\nDISPLAY_NAME = Driver\r\nINST_CMD = .\\data\\prog.exe\r\nINST_PARAM = /x\r\n"
      "DRIVER_NAME = Halvorn LL 420\r\nPRINTER_NAME = Office printer\r\nDEFAULT_PRINTER = 1\r\n"
      "SHARE_PRINTER = 1\r\nSHARE_NAME = office\r\nINF_FILE = .\\data\\drv\\none.inf\r\n"
      "INF_FILE.THIS_OS = .\\data\\drv\\printer.inf\r\nINF_NT = .\\data\\drv\\nt.inf\r\nDEFAULT_INST_TYPE = "
      "GRAYCHK\r\n",
      "[COPY_FILE_INFO]\r\nCOPY_LISTED\r\n"
      "[COPY_A]\r\nDESCRIPTION = A files\r\nSOURCE = .\\data\\a\r\nDESTINATION = $DEST_DIR$\\a\r\n"
      "[COPY_A.THIS_OS]\r\nDESCRIPTION = A files here\r\nSOURCE = .\\data\\a\r\nDESTINATION = $DEST_DIR$\\a\r\n"
      "COPY_SUBDIR = 0\r\nDELETE = 0\r\n"
      "[COPY_B]\r\nDESCRIPTION = B files\r\nSOURCE = .\\data\\b\r\nDESTINATION = C:\\b\r\n"
      "[COPY_UNUSED]\r\nDESCRIPTION = unused\r\n"
      "[COPY_LISTED]\r\nDESCRIPTION = Listed\r\nCOPY_SUBDIR = 1\r\n"
      "[SHORTCUT_INFO]\r\nSC_APP\r\n[SC_APP]\r\nNAME = App link\r\nTARGET = C:\\app\\app.exe\r\n");
  ASSERT_TRUE(env->Options().autoPrinterCmd);
  Item("APP").checked = true;
  Item("DRIVER").checked = true;
  // Records are written for every item, but only the checked ones, APP and DRIVER, are installed
  // now.
  ASSERT_TRUE(list->WriteItemRecords());

  // Only the chosen item with a printer name makes a printer record.
  ASSERT_EQ(printers.records.size(), 1u);
  const PRINTER_SOURCE& printer = printers.records[0];
  const std::string inf = medium.Dir() + "\\data\\drv\\printer.inf";
  EXPECT_EQ(printer.itemIndex, 2);
  EXPECT_EQ(printer.installedName, "Office printer");
  EXPECT_EQ(printer.printerName, "Office printer");
  EXPECT_EQ(printer.shareName, "office");
  EXPECT_EQ(printer.infPath, inf);
  EXPECT_TRUE(printer.makeDefault);
  EXPECT_TRUE(printer.share);

  const std::string app = ItemKey("APP");
  const std::string dest = env->Destination();
  const struct {
    std::string key;
    const char* name;
    std::string text;
  } texts[] = {
      {app, "Item_Name", "APP"},
      {app, "InstCmd", ".\\data\\prog.exe"},
      {app, "UninstCmd", dest + "\\app\\remove.exe"},
      {app, "ReinstCmd", "<none>"},
      {app, "InstParam", "/a \"EN\" /b C:\\new\\path"},  // both lines, in file order
      {app, "UninstParam", "/u"},
      {app, "ReinstParam", "<none>"},
      {app, "Uninstall_Value_Name", "App"},
      {app, "LangAbbr", "EN"},
      {app, "WaitFile", "C:\\app\\done.txt"},
      {app, "WaitRegKey", "<none>"},
      {app, "Driver_Name", "<none>"},
      {ItemKey("WAITER"), "WaitRegKey", "Software\\Waiter"},
      {ItemKey("DRIVER"), "InstParam", "/x \"" + inf + "\" /L\"EN\""},
      {ItemKey("DRIVER"), "UninstParam", "\"" + inf + "\" /U"},
      {ItemKey("DRIVER"), "Driver_Name", "Halvorn LL 420"},
      {ItemKey("DRIVER"), "Printer_Name", "Office printer"},
      {ItemKey("DRIVER"), "Inf_Path", ".\\data\\drv\\printer.inf"},
      {ItemKey("DRIVER"), "Win_NT_Inf", ".\\data\\drv\\nt.inf"},
      {ItemKey("DRIVER"), "Win_9x_Inf", "<none>"},
      {ItemKey("DRIVER"), "Share_Name", "office"},
      {env->InstallingKey(), "Default_Printer", "Office printer"},
  };
  for (const auto& c : texts) EXPECT_EQ(MachineText(c.key, c.name), c.text) << c.key << " " << c.name;
  // WAITER is not chosen, so it has no InstallNow, yet its wait value and a Success_Return of 0
  // are still written.
  const struct {
    std::string key;
    const char* name;
    DWORD number;  // 999: absent
  } numbers[] = {
      {app, "LangCode", 0x0409},
      {app, "Success_Return", 3},
      {app, "InstallNow", 1},
      {app, "WaitRegIntData", 999},
      {app, "Printer", 999},
      {ItemKey("WAITER"), "WaitRegIntData", 7},
      {ItemKey("WAITER"), "InstallNow", 999},
      {ItemKey("WAITER"), "Success_Return", 0},
      {ItemKey("DRIVER"), "Printer", 1},
      {ItemKey("DRIVER"), "Share", 1},
  };
  for (const auto& c : numbers) EXPECT_EQ(MachineNumber(c.key, c.name), c.number) << c.key << " " << c.name;

  // Copy-file records: the system's own section in place of the plain one,
  // only for chosen items, and every section COPY_FILE_INFO lists.
  const std::string copies = env->InstallingKey() + "\\CopyFiles\\";
  EXPECT_EQ(MachineText(copies + "COPY_A.THIS_OS", "Description"), "A files here");
  EXPECT_EQ(MachineText(copies + "COPY_A.THIS_OS", "Dest"), dest + "\\a");
  EXPECT_EQ(MachineNumber(copies + "COPY_A.THIS_OS", "CopySubDir"), 0u);
  EXPECT_EQ(MachineNumber(copies + "COPY_A.THIS_OS", "Delete"), 0u);
  EXPECT_FALSE(key.Exists("Installing\\CopyFiles\\COPY_A"));
  EXPECT_EQ(MachineText(copies + "COPY_B", "Src"), ".\\data\\b");
  EXPECT_EQ(MachineNumber(copies + "COPY_B", "CopySubDir"), 999u);
  EXPECT_EQ(MachineNumber(copies + "COPY_B", "Delete"), 1u);
  EXPECT_EQ(MachineNumber(copies + "COPY_LISTED", "CopySubDir"), 1u);
  EXPECT_FALSE(key.Exists("Installing\\CopyFiles\\COPY_UNUSED"));
  EXPECT_EQ(MachineText(env->InstallingKey() + "\\Shortcut\\App link", "Target"), "C:\\app\\app.exe");

  // The use-parameter-2 choice writes parameter 2 where the item has one.
  env->SetUseParam2(true);
  Item("WAITER").checked = true;
  ASSERT_TRUE(list->WriteItemRecords());
  EXPECT_EQ(MachineText(app, "InstParam"), "/second");
  EXPECT_EQ(MachineText(app, "UninstParam"), "/u2");
  EXPECT_EQ(MachineText(ItemKey("DRIVER"), "InstParam"), "/x \"" + inf + "\" /L\"EN\"");  // no parameter 2
  EXPECT_EQ(MachineNumber(ItemKey("WAITER"), "InstallNow"), 1u);
  EXPECT_TRUE(key.Exists("Installing\\CopyFiles\\COPY_UNUSED"));
}

TEST_F(ItemListTest, PrinterArgumentFailuresAndCommands) {
  Start(
      "[ITEM_INFO]\r\nAPP\r\nDRIVER\r\nNO_PRINTER\r\n"
      "[APP]\r\nDISPLAY_NAME = App\r\nINST_CMD = .\\data\\prog.exe\r\nUNINST_KEY = App\r\n"
      "[DRIVER]\r\nDISPLAY_NAME = Driver\r\nINST_CMD = .\\data\\prog.exe\r\nINST_PARAM = /x /P\"Old\" /Q\r\n"
      "DRIVER_NAME = Halvorn LL 420\r\nPRINTER_NAME = Office printer\r\nDEFAULT_INST_TYPE = CHK\r\n"
      "[NO_PRINTER]\r\nDISPLAY_NAME = No printer\r\nINST_CMD = .\\data\\prog.exe\r\nDRIVER_NAME = Halvorn LL 9\r\n");
  const int app = list->FindItem("APP");
  const int driver = list->FindItem("DRIVER");
  const int noPrinter = list->FindItem("NO_PRINTER");
  // Filling clears the table first, then records only DRIVER, the one item with both a driver and
  // a printer name.
  list->FillPrinterTable(false);
  EXPECT_EQ(printers.clears, 1);
  ASSERT_EQ(printers.records.size(), 1u);
  EXPECT_EQ(printers.records[0].itemIndex, driver);
  // The records are written for the chosen items' printers.
  ASSERT_TRUE(list->WriteItemRecords());
  EXPECT_EQ(printers.clears, 2);
  ASSERT_EQ(printers.records.size(), 1u);
  ASSERT_EQ(MachineText(ItemKey("DRIVER"), "InstParam"), "/x /P\"Old\" /Q");

  // Without a Setup_Type value the call fails. Setup types 0, 2 and 6 succeed but leave the
  // parameter unchanged.
  EXPECT_FALSE(list->SetPrinterArgument(driver));  // no Setup_Type
  const std::string installing = env->InstallingKey();
  for (DWORD type : {0u, 2u, 6u}) {
    ASSERT_EQ(CRegistry::SetValue(installing.c_str(), "Setup_Type", type), ERROR_SUCCESS);
    EXPECT_TRUE(list->SetPrinterArgument(driver)) << type;
    EXPECT_EQ(Item("DRIVER").installParam, "/x /P\"Old\" /Q") << type;
  }
  // Under setup type 1, an unknown index fails, an item without a driver succeeds untouched, and a
  // driver without a printer name fails.
  ASSERT_EQ(CRegistry::SetValue(installing.c_str(), "Setup_Type", 1u), ERROR_SUCCESS);
  EXPECT_FALSE(list->SetPrinterArgument(7));
  EXPECT_TRUE(list->SetPrinterArgument(app));  // no driver: nothing to do
  EXPECT_FALSE(list->SetPrinterArgument(noPrinter));
  // The old /P"Old" switch is removed and the printer name appended as /P"...". Both the item and
  // its registry record change, and the change is logged.
  ASSERT_TRUE(list->SetPrinterArgument(driver));
  EXPECT_EQ(Item("DRIVER").installParam, "/x /Q /P\"Office printer\"");
  EXPECT_EQ(MachineText(ItemKey("DRIVER"), "InstParam"), "/x /Q /P\"Office printer\"");
  EXPECT_TRUE(Logged("Modify install param of printer[Driver] from [/x /P\"Old\" /Q] to [/x /Q /P\"Office printer\"]"));

  // The failure list, in the order of failure.
  EXPECT_EQ(list->FailureCount(), 0);
  // Failures are stored under InstallFail as values "0", "1", ... with a Count. An index with no
  // item, like 42, is skipped.
  list->AddFailure(driver);
  list->AddFailure(app);
  list->AddFailure(noPrinter);
  list->AddFailure(42);  // no such item
  const std::string failures = installing + "\\InstallFail";
  EXPECT_EQ(MachineNumber(failures, "Count"), 3u);
  EXPECT_EQ(list->FailureCount(), 3);
  const char* expected[] = {"DRIVER", "APP", "NO_PRINTER"};
  const char* displayed[] = {"Driver", "App", "No printer"};
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(MachineText(failures, std::to_string(n).c_str()), expected[n]) << n;
    EXPECT_EQ(list->FailureDisplayName(n), displayed[n]) << n;
  }
  // Positions outside the failure list give an empty display name.
  EXPECT_EQ(list->FailureDisplayName(3), "");
  EXPECT_EQ(list->FailureDisplayName(-1), "");

  // Delete all: the installed items are chosen and recorded, then the run turns to uninstalling.
  ASSERT_EQ(CRegistry::SetValue(env->UninstallInfoKey().c_str(), "App", "C:\\app\\remove.exe"), ERROR_SUCCESS);
  ASSERT_TRUE(list->Load());
  // Delete all checks only the installed items, overriding DRIVER's CHK default. It writes their
  // InstallNow = 1 and sends CT_SET_SETUP_TYPE with UNINST.
  list->SetDeleteAll();
  EXPECT_TRUE(Item("APP").checked);
  EXPECT_FALSE(Item("DRIVER").checked);
  EXPECT_EQ(MachineNumber(ItemKey("APP"), "InstallNow"), 1u);
  // AddRegistry and DeleteRegistry each send one command naming ADD_REG.UNINSTKEY through the
  // runner.
  EXPECT_TRUE(list->AddRegistry());
  EXPECT_TRUE(list->DeleteRegistry());
  EXPECT_EQ(runner.sent, (std::vector<std::string>{"CT_SET_SETUP_TYPE:UNINST", "CT_ADDREG:ADD_REG.UNINSTKEY",
                                                   "CT_DELREG:ADD_REG.UNINSTKEY"}));
  list->SetCommandRunner(nullptr);
  // Without a command runner, AddRegistry fails.
  EXPECT_FALSE(list->AddRegistry());
}

}  // namespace
