// The sample medium's command sections run as its buttons and installation
// pages run them, on a copy of the medium whose product keys are the test's
// own: an install keeps its files, settings and shortcuts until the
// uninstall removes every one of them; a cancelled run leaves nothing behind.
// (SampleSetupTest runs setup.exe itself, with its items.)
#include "install/CmdOperator.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "fileops/CopyFile.h"
#include "fileops/FileEngine.h"
#include "install/ItemList.h"
#include "printer/ExternalFnt.h"
#include "profile/Registry.h"
#include "support/FakePrinterTable.h"
#include "support/TestSupport.h"

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::TestKey;


using testing_support::MachineNumber;
using testing_support::MachineText;
namespace {

using testing_support::Replaced;

const std::string kSample = HALVORN_SAMPLE_DIR;

// Stands in for the wizard of a run without windows; the cancel box answers Exit.
class SilentHost : public CCommandHost {
 public:
  HWND WizardWindow() const override { return nullptr; }
  HWND BackgroundWindow() const override { return nullptr; }
  bool RunModalPage(const char*) override { return false; }
  bool ToggleObjects(const char*) override { return false; }
  void RefreshPages() override {}
  int ShowMessage(const char* text, const char*, UINT) override {
    boxes.emplace_back(text != nullptr ? text : "");
    return 2;
  }
  void Quit(int code) override { exitCodes.push_back(code); }

  std::vector<std::string> boxes;
  std::vector<int> exitCodes;
};

class SampleRunTest : public ::testing::Test {
 protected:
  // A copy of the sample medium: the product's keys under the test's key, the
  // installer library beside its scripts, the destination in the copy.
  SampleRunTest() : key(HKEY_LOCAL_MACHINE) {
    const std::string name = key.Path().substr(key.Path().find_last_of('\\') + 1);
    for (const char* folder : {"data", "data\\Driver", "data\\String", "logs"})
      CreateDirectoryA(medium.File(folder).c_str(), nullptr);
    for (const char* file : {"data\\rorevi.hvi", "data\\Readme.txt", "data\\printing.avi", "data\\Driver\\hvll420.inf",
                             "data\\Driver\\hvll420.ppd", "data\\String\\Lang_EN.str", "data\\String\\Lang_GR.str"})
      CopyFileA((kSample + "\\" + file).c_str(), medium.File(file).c_str(), FALSE);
    std::string data = ReadFileBytes(kSample + "\\setup.dat");
    data = Replaced(data, "MFG = Halvorn", "MFG = HalvornTests");
    data = Replaced(data, "PROGRAM_NAME = Halvorn Printer Installer Program", "PROGRAM_NAME = " + name);
    data = Replaced(data, "DESTINATION_DIR = $PROGRAM_FILES_DIR$\\Halvorn\\LaserLine 420",
                    "DESTINATION_DIR = " + medium.File("Program Files\\LaserLine 420"));
    medium.Write("setup.dat", data);
    std::string commands = ReadFileBytes(kSample + "\\data\\rorevi.cmd");
    commands = Replaced(commands, "Software\\Halvorn\\LaserLine 420", Settings());
    commands = Replaced(commands, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Halvorn LaserLine 420",
                        UninstallEntry());
    medium.Write("data\\rorevi.cmd", commands);
    CopyFileA(testing_support::BuildTreeFile("helpers\\Hvrun.dll").c_str(), medium.File("data\\Hvrun.dll").c_str(),
              FALSE);
  }
  ~SampleRunTest() override { SetCurrentDirectoryA("C:\\"); }

  std::string Settings() const { return key.Path("LaserLine 420"); }
  std::string UninstallEntry() const { return key.Path("Uninstall\\Halvorn LaserLine 420"); }
  std::string Destination() const { return medium.File("Program Files\\LaserLine 420"); }
  static std::string ProgramsGroup() {
    char programs[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE);
    return std::string(programs) + "\\Halvorn LaserLine 420";
  }

  // One run of the program on the medium, up to its end: the environment,
  // the helper libraries and the interpreter as the application makes them.
  struct Run {
    explicit Run(const TempDir& medium)
        : log("SampleRunTest", (medium.File("logs") + "\\").c_str()), env(log, &CreateDirectoryChain) {
      env.SetProgramFile(medium.File("setup.exe"));
      started = env.Initialize([this] { helpers.Load(env, log); });
      // The run's values that the application writes at start-up.
      CRegistry::SetValue(env.InstallingKey().c_str(), "Dest_Dir", env.Destination().c_str(), HKEY_LOCAL_MACHINE);
      CRegistry::SetValue(env.InstallingKey().c_str(), "LangCode", static_cast<DWORD>(env.LanguageId()),
                          HKEY_LOCAL_MACHINE);
      op = std::make_unique<CCmdOperator>(env, helpers, host, *buffer);
      op->ReadCancelType();
      // The medium's items need their installers, which this copy lacks:
      // the list is empty, its records are the product's own.
      items.SetCommandRunner(op.get());
      items.Load();
      op->SetItems(&items, &printers);
    }
    ~Run() { items.SetCommandRunner(nullptr); }
    bool Section(const char* name) { return op->SendCommand("CT_COMMAND", name); }
    // What the item page and the copy page do between the options page and
    // the installation page: the records, then the copy of what they list.
    bool CopyProduct() {
      return op->SendCommand("CT_WRITE_ITEM_INFO") &&
             CCopyFile(env.InstallingHistoryKey(), &log).CopyAll((env.InstallingKey() + "\\CopyFiles").c_str());
    }
    std::string LogText() const { return ReadFileBytes(log.GetPath()); }

    CLog log;
    CInstallEnv env;
    CExternalFnt helpers;
    SilentHost host;
    std::unique_ptr<CMD_STRUCT> buffer = std::make_unique<CMD_STRUCT>();
    std::unique_ptr<CCmdOperator> op;
    testing_support::FakePrinterTable printers;
    CItemList items{env, helpers, printers};
    bool started = false;
  };

  TestKey key;
  TempDir medium;
};

TEST_F(SampleRunTest, AnInstallKeepsWhatItMadeAndTheUninstallRemovesEveryPiece) {
  const std::string destination = Destination();
  {
    Run run(medium);
    ASSERT_TRUE(run.started) << run.LogText();
    ASSERT_EQ(run.env.Destination(), destination);
    // The start command clears what a beta left.
    ASSERT_TRUE(CreateDirectoryA((destination + "\\Beta").c_str(), nullptr));
    medium.Write("Program Files\\LaserLine 420\\Beta\\old.dll", "beta");
    medium.Write("Program Files\\LaserLine 420\\beta-notes.txt", "beta");
    EXPECT_TRUE(run.Section("INSTALL_START"));
    EXPECT_FALSE(FileExists(destination + "\\Beta"));
    EXPECT_FALSE(FileExists(destination + "\\beta-notes.txt"));

    // The setup speaks German: the German texts and settings.
    EXPECT_TRUE(run.op->SendCommand("CT_CHANGE_LANG", "0x0407"));
    EXPECT_TRUE(run.Section("COPY_PRODUCT"));
    EXPECT_TRUE(run.CopyProduct());
    EXPECT_EQ(ReadFileBytes(destination + "\\Readme.txt"), ReadFileBytes(kSample + "\\data\\Readme.txt"));
    EXPECT_TRUE(FileExists(destination + "\\Driver\\hvll420.inf"));
    EXPECT_EQ(ReadFileBytes(destination + "\\Language.str"), ReadFileBytes(kSample + "\\data\\String\\Lang_GR.str"));
    EXPECT_FALSE(FileExists(destination + "\\Legacy"));  // for older systems only

    // The installation page's update, then Finish and the end.
    EXPECT_TRUE(run.op->SendCommand("CT_INSTALL_UPDATE"));
    EXPECT_TRUE(run.Section("FINISH_INSTALL"));
    EXPECT_TRUE(run.op->SendCommand("CT_APP_TERMINATE"));
    EXPECT_EQ(run.host.exitCodes, (std::vector<int>{0}));
    EXPECT_EQ(MachineText(Settings(), "PaperSize"), "A4");
    EXPECT_EQ(MachineText(Settings(), "InstallFolder"), destination);
    EXPECT_EQ(MachineText(UninstallEntry(), "DisplayName"), "Halvorn LaserLine 420");
    EXPECT_TRUE(FileExists(ProgramsGroup() + "\\Halvorn LaserLine 420 release notes.lnk")) << run.LogText();
    EXPECT_TRUE(FileExists(ProgramsGroup() + "\\Halvorn LaserLine 420 driver files.lnk"));
    EXPECT_TRUE(FileExists(destination + "\\Readme.txt"));  // an installed product keeps its files
    EXPECT_TRUE(key.Exists("Installed\\InstHistory"));
    EXPECT_FALSE(key.Exists("Installing"));
  }
  {
    // "setup.exe /U": the uninstall page's update, then Finish.
    Run run(medium);
    ASSERT_TRUE(run.started) << run.LogText();
    EXPECT_TRUE(run.op->SendCommand("CT_DELETE_ALL"));
    EXPECT_TRUE(run.Section("REMOVE_DONE"));
    EXPECT_EQ(run.host.exitCodes, (std::vector<int>{0}));
    EXPECT_FALSE(FileExists(destination)) << run.LogText();
    EXPECT_FALSE(FileExists(ProgramsGroup()));
    EXPECT_FALSE(key.Exists("LaserLine 420"));
    EXPECT_FALSE(key.Exists("Uninstall\\Halvorn LaserLine 420"));
    EXPECT_FALSE(key.Exists("Installed"));
    EXPECT_FALSE(key.Exists("Installing"));
    EXPECT_TRUE(FileExists(medium.File("data\\Readme.txt")));  // the medium is untouched
  }
}

TEST_F(SampleRunTest, ACancelledRunTakesBackWhatItCopied) {
  Run run(medium);
  ASSERT_TRUE(run.started) << run.LogText();
  EXPECT_TRUE(run.Section("INSTALL_START"));
  EXPECT_TRUE(run.Section("COPY_PRODUCT"));
  EXPECT_TRUE(run.CopyProduct());
  ASSERT_TRUE(FileExists(Destination() + "\\Driver\\hvll420.inf"));
  EXPECT_EQ(ReadFileBytes(Destination() + "\\Language.str"), ReadFileBytes(kSample + "\\data\\String\\Lang_EN.str"));

  EXPECT_TRUE(run.op->SendCommand("CT_DLG_CANCEL"));  // the box answers Exit
  ASSERT_EQ(run.host.boxes.size(), 1u);
  EXPECT_EQ(run.host.exitCodes, (std::vector<int>{ERROR_INSTALL_USEREXIT}));
  EXPECT_FALSE(FileExists(Destination())) << run.LogText();
  EXPECT_FALSE(key.Exists("LaserLine 420"));
  EXPECT_FALSE(key.Exists("Installed"));
  EXPECT_FALSE(key.Exists("Installing"));
}

}  // namespace
