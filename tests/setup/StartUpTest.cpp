// Start-up pieces of the application object: the command line, the start
// section, the single instance, the run values, the watcher threads, the
// pre-installer and the minimum requirements.
#include "app/CommandLine.h"
#include "install/CommandStruct.h"
#include "setup/InstallerApp.h"
#include "setup/StartSection.h"
#include "app/UserMessage.h"
#include "device/DeviceConnectPage.h"
#include "profile/Registry.h"
#include "support/MediumEnvironment.h"
#include "support/TestMedium.h"
#include "wizard/BackgroundWindow.h"
#include "wizard/SystemRequirement.h"
#include "wizard/Wizard.h"

#include <atomic>

using testing_support::Medium;
using testing_support::BuildTreeFile;
using testing_support::ReadFileBytes;
using testing_support::TestKey;

namespace {

// The cases below are the rules: letters are upper-cased, "-" starts a switch even inside a value
// ("-A C:\My-Dir" gives A=C:\My and D=ir), quotes keep spaces, unknown switches such as Z and Q
// are dropped with their values, and between U and R the later one sets the mode ("/r /u" is 2,
// "/u /R" is 3).
TEST(CommandLineTest, SwitchesModesAndValues) {
  struct Case {
    const char* line;
    int mode;
    bool silent;
    const char* values;  // "letter=value;" for each switch in order
  };
  const Case cases[] = {
      {"", 1, false, ""},
      {"/U /S", 2, true, "U=;S=;"},
      {"-A C:\\My-Dir", 6, false, "A=C:\\My;D=ir;"},
      {"/P 10.1.2.3", 1, false, "P=10.1.2.3;"},
      {"/P LPT1:", 1, false, "P=LPT1:;"},
      {"/r /u", 2, false, "R=;U=;"},
      {"/u /R", 3, false, "U=;R=;"},
      {"/L 0x0407 /a \"C:\\Program Files\\X\"", 1, false, "L=0x0407;A=C:\\Program Files\\X;"},
      {"/Z /Q value /s", 1, true, "S=;"},
      {"/d", 6, false, "D=;"},
  };
  for (const Case& c : cases) {
    const std::vector<CommandSwitch> switches = SplitCommandLine(c.line);
    std::string values;
    for (const CommandSwitch& s : switches) values += std::string(1, s.letter) + "=" + s.value + ";";
    EXPECT_EQ(values, c.values) << c.line;
    // Mode 6 follows from a D switch alone, as "/d" and the split "-A C:\My-Dir" both show.
    EXPECT_EQ(CommandLineMode(switches), c.mode) << c.line;
    EXPECT_EQ(CommandLineSilent(switches), c.silent) << c.line;
  }
  // An address gets the "IP_" prefix, a port name such as "LPT1:" is kept, and an empty value
  // stays empty.
  EXPECT_EQ(CommandLinePortName("10.1.2.3"), "IP_10.1.2.3");
  EXPECT_EQ(CommandLinePortName("LPT1:"), "LPT1:");
  EXPECT_EQ(CommandLinePortName(""), "");
}

// Fixture around ChooseStartSection, which returns a start number, fills the section name and
// writes the number as Setup_Type.
class StartSectionTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  void TearDown() override { StopEnvironment(); }
  void Start(const std::string& config, const std::string& data = "") {
    medium.Data(data);
    medium.Write("data\\rorevi.hvi", config);
    ASSERT_TRUE(StartEnvironment());
  }
  int Choose(int mode, bool previous, bool fromMedium) {
    // Cleared first so the name checked comes from this call only.
    section.clear();
    return ChooseStartSection(*env, mode, previous, fromMedium, section);
  }
  DWORD SetupType() const {
    // Stays 0 when Setup_Type was never written.
    DWORD value = 0;
    CRegistry::GetValue(key.Path("Installing").c_str(), "Setup_Type", &value, HKEY_LOCAL_MACHINE);
    return value;
  }

  std::string section;
};

// Every start section, so each mode finds its own without falling back.
const char kAllStarts[] =
    "[INSTALL_START_INFO]\r\n[UNINST_START_INFO]\r\n[REINST_START_INFO]\r\n[REINST_START_INFO_CD]\r\n"
    "[REINST_START_INFO_LOCAL]\r\n[DELETEALL_START_INFO]\r\n";

TEST_F(StartSectionTest, EveryModeFindsItsSection) {
  Start(kAllStarts);
  struct Case {
    int mode;
    bool fromMedium;
    int result;
    const char* section;
  };
  // Mode 3 gives 5 either way; whether the run came from the medium only picks the CD or the local
  // reinstall section.
  const Case cases[] = {
      {1, false, 1, "INSTALL_START_INFO"},
      {2, false, 2, "UNINST_START_INFO"},
      {3, true, 5, "REINST_START_INFO_CD"},
      {3, false, 5, "REINST_START_INFO_LOCAL"},
      {6, false, 6, "DELETEALL_START_INFO"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Choose(c.mode, false, c.fromMedium), c.result) << c.mode;
    EXPECT_EQ(section, c.section) << c.mode;
    EXPECT_EQ(SetupType(), static_cast<DWORD>(c.result)) << c.mode;
  }
  // Each choice is logged, so the log holds the last one, the delete-all section.
  EXPECT_NE(ReadFileBytes(log->GetPath()).find("Start Section is [DELETEALL_START_INFO]"), std::string::npos);
}

TEST_F(StartSectionTest, FallbacksWhenSectionsAreMissing) {
  Start("[INSTALL_START_INFO]\r\n[REINST_START_INFO]\r\n");
  // With only the plain reinstall section, uninstall, delete-all and reinstall from the medium all
  // end on it as 3.
  EXPECT_EQ(Choose(2, false, false), 3);  // no uninstall section: the reinstall one
  EXPECT_EQ(Choose(6, false, false), 3);
  EXPECT_EQ(Choose(3, false, true), 3);
}

TEST_F(StartSectionTest, UninstallOffTheMediumOpensTheLocalReinstallPage) {
  Start("[INSTALL_START_INFO]\r\n[REINST_START_INFO_LOCAL]\r\n[REINST_START_INFO_CD]\r\n");
  // Here the missing uninstall section leads to the local reinstall section as 4, or to the CD one
  // as 5 when started from the medium.
  EXPECT_EQ(Choose(2, false, false), 4);
  EXPECT_EQ(section, "REINST_START_INFO_LOCAL");
  EXPECT_EQ(Choose(2, false, true), 5);
  EXPECT_EQ(section, "REINST_START_INFO_CD");
}

TEST_F(StartSectionTest, EarlierInstallationTurnsInstallIntoReinstallUnlessNetwork) {
  // A LangCode value under Installed, written before start, is what the environment reads as an
  // earlier installation.
  ASSERT_EQ(CRegistry::SetValue(key.Path("Installed").c_str(), "LangCode", 0x409u, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  Start(kAllStarts);
  // The previous flag turns an install into the local reinstall, 5.
  EXPECT_EQ(Choose(1, true, false), 5);
  EXPECT_EQ(section, "REINST_START_INFO_LOCAL");
  EXPECT_TRUE(env->InstalledBefore());
  // The registry value alone does not do it: without the flag an install stays 1.
  EXPECT_EQ(Choose(1, false, false), 1);  // no earlier installation reported
}

TEST_F(StartSectionTest, NetworkKeepsInstallAndPrefersItsVariant) {
  ASSERT_EQ(CRegistry::SetValue(key.Path("Installed").c_str(), "LangCode", 0x409u, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  Start(std::string(kAllStarts) + "[INSTALL_START_INFO.NETWORK]\r\n", "[OPTION]\r\nNETWORK = 1\r\n");
  // With NETWORK = 1 an earlier installation leaves the install at 1, and the section with the
  // ".NETWORK" suffix wins over the plain one.
  EXPECT_EQ(Choose(1, true, false), 1);
  EXPECT_EQ(section, "INSTALL_START_INFO.NETWORK");
}

TEST_F(StartSectionTest, ZazeVariantOfTheInstallSection) {
  Start("[INSTALL_START_INFO]\r\n[install_start_info.zaze]\r\n", "[OPTION]\r\nZAZE = 1\r\n");
  // The ZAZE variant is found though written in lower case, and the name comes back as written.
  EXPECT_EQ(Choose(1, false, false), 1);
  EXPECT_EQ(section, "install_start_info.zaze");
}

TEST_F(StartSectionTest, NoStartSectionGivesZero) {
  Start("[SOMETHING_ELSE]\r\n");
  // No start section gives 0, written as Setup_Type 0 and logged with empty brackets.
  EXPECT_EQ(Choose(1, false, false), 0);
  EXPECT_EQ(SetupType(), 0u);
  EXPECT_NE(ReadFileBytes(log->GetPath()).find("Start Section is []"), std::string::npos);
}

// The application object's own environment on the medium (the fixture's
// environment is not started).
class ApplicationTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  // Puts the current directory back on a fixed path for the next test.
  void TearDown() override { SetCurrentDirectoryA("C:\\"); }
  bool Start(CInstallerApp& app, const std::string& data) {
    medium.Data(data);
    // The program file is setup.exe on the medium, from which the environment finds the medium's
    // other files.
    app.Env().SetProgramFile(medium.File("setup.exe"));
    return app.Env().Initialize([&] { app.Externals().Load(app.Env(), app.Log()); });
  }
};

// Atomic because the window procedure and the test read and write it.
std::atomic<int> g_activations{0};

LRESULT CALLBACK CountingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER_ACTIVATE) ++g_activations;
  return DefWindowProcA(window, message, wParam, lParam);
}

// The instance name is the program name plus " Installer Program"; the first start's test passes.
TEST_F(ApplicationTest, SingleInstance) {
  CInstallerApp first;
  ASSERT_TRUE(Start(first, ""));
  const std::string name = first.InstanceName();
  EXPECT_EQ(name, first.Env().ProgramName() + " Installer Program");
  ASSERT_TRUE(first.SingleInstanceTest());

  // A second start while the first is still starting (no wizard yet) ends.
  CInstallerApp second;
  ASSERT_TRUE(Start(second, ""));
  // A second start with no wizard window yet gives up.
  EXPECT_FALSE(second.SingleInstanceTest());

  // Once the first has its wizard window, the second brings it to the front.
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = CountingWindow;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  // A window whose class is the instance name is what the second start looks for.
  windowClass.lpszClassName = name.c_str();
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND wizard = CreateWindowA(name.c_str(), "wizard", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(wizard, nullptr);
  g_activations = 0;
  EXPECT_TRUE(second.SingleInstanceTest());
  // The second start passes once it finds that window, and exactly one WM_USER_ACTIVATE reaches it
  // before the call returns.
  EXPECT_EQ(g_activations.load(), 1);
  DestroyWindow(wizard);
  UnregisterClassA(name.c_str(), GetModuleHandleA(nullptr));
}

TEST_F(ApplicationTest, RunValuesDescribeTheRun) {
  CInstallerApp app;
  ASSERT_TRUE(Start(app, ""));
  app.WriteRunValues(true);
  EXPECT_EQ(Installing("MFG"), "HalvornTests");
  EXPECT_EQ(Installing("MDL"), "Model 7");
  EXPECT_EQ(Installing("VIDPID"), "VID_1234&PID_5678");
  // Printer_Port is written with the same VID/PID text as VIDPID.
  EXPECT_EQ(Installing("Printer_Port"), "VID_1234&PID_5678");
  EXPECT_EQ(Installing("Program_Name"), medium.Program());
  EXPECT_EQ(Installing("LangAbbr"), "EN");
  EXPECT_EQ(Installing("Dest_Dir"), medium.File("dest\\EN"));
  EXPECT_EQ(Installing("STR_FILE"), medium.File("data\\String\\Lang_EN.str"));
  EXPECT_EQ(Installing("Win_Dir"), app.Env().WindowsDirectory());
  DWORD osVersion = 0;
  EXPECT_EQ(CRegistry::GetValue(key.Path("Installing").c_str(), "OS_Ver", &osVersion, HKEY_LOCAL_MACHINE),
            ERROR_SUCCESS);
  EXPECT_EQ(osVersion, 3u);
}

TEST_F(ApplicationTest, CommandLineSwitchesReachTheEnvironment) {
  CInstallerApp app;
  ASSERT_TRUE(Start(app, "[PROGRAM_LANG_INFO]\r\n0x0409\r\n0x0407\r\n"));
  // /R makes the mode 3; /L 0x0407 is in the language list and gives the abbreviation GR; /P
  // stores FILE: as a command-line port.
  EXPECT_EQ(app.ParseCommandLine(("/A " + medium.File("chosen") + " /L 0x0407 /P FILE: /R").c_str()), 3);
  EXPECT_EQ(app.Env().Destination(), medium.File("chosen"));
  EXPECT_EQ(app.Env().LanguageAbbr(), "GR");
  EXPECT_EQ(app.Env().Port(), "FILE:");
  EXPECT_TRUE(app.Env().CommandLinePort());
  const std::string text = ReadFileBytes(app.Log().GetPath());
  EXPECT_NE(text.find("Parameter : /A " + medium.File("chosen")), std::string::npos);
  EXPECT_NE(text.find("Set Port : FILE:"), std::string::npos);
}

// A 1.5 second window allows the first call at once and one after a second; the bound of 3 leaves
// slack for timing.
TEST_F(ApplicationTest, WatchersCallOnceASecondUntilStopped) {
  CPnPWatcher watcher;
  std::atomic<int> calls{0};
  ASSERT_TRUE(watcher.Start([&] { ++calls; }));
  Sleep(1500);
  watcher.Stop();
  watcher.Join();
  const int made = calls.load();
  EXPECT_GE(made, 1);  // the first call comes at once
  EXPECT_LE(made, 3);  // then one a second
  Sleep(1100);
  // After Stop and Join no further call comes in the next 1.1 seconds.
  EXPECT_EQ(calls.load(), made);  // none after the join
  EXPECT_FALSE(watcher.IsRunning());
}

TEST_F(ApplicationTest, PreinstallerRunsOnAWorkerWithTheRunsCommand) {
  CInstallerApp app;
  ASSERT_TRUE(Start(app, "[INSTALLER_FILE_INFO]\r\nPREINSTALLER_DLL = " + BuildTreeFile("helpers\\HVpre.dll") +
                             "\r\nUTILITY_DLL = " + BuildTreeFile("helpers\\Hvutil.dll") + "\r\n"));
  // The command carries the data file, medium directory, destination, history key and language, in
  // this order.
  const std::string command = app.RunPreinstaller(nullptr);
  EXPECT_EQ(command, "/P " + medium.File("setup.dat") + " /S " + medium.Dir() + " /D " + medium.File("dest\\EN") +
                         " /R " + key.Path("Installing\\InstHistory") + " /L EN /A EN");
  const std::string text = ReadFileBytes(app.Log().GetPath());
  EXPECT_NE(text.find("Call Pre-Installer : Command ==> " + command), std::string::npos);
  // The library's Preinstall entry gets the same command and 0.
  EXPECT_NE(text.find("Call Preinstall(" + command + ",0)"), std::string::npos);
}

TEST_F(ApplicationTest, MinimumRequirements) {
  CInstallerApp app;
  ASSERT_TRUE(Start(app, "[OS_DEFINE]\r\n0X00020601.64 = WIN7X64\r\n[INSTALLER_FILE_INFO]\r\nUTILITY_DLL = " +
                             BuildTreeFile("helpers\\Hvutil.dll") + "\r\n"));
  // Messages are written to the log instead of shown, so the failed check below does not block.
  SetSilentMessages(true, &app.Log());  // messages go to the log here
  {
    CSystemRequirement none(app.Env(), app.Externals());
    // Without a SYSTEM_REQUIREMENT section every check passes.
    EXPECT_FALSE(none.HasSection());
    EXPECT_TRUE(none.Check(true));
  }
  // A string file with requirements, read at the next language switch.
  const std::string strings = medium.File("data\\String\\Lang_EN.str");
  HANDLE file = CreateFileA(strings.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  const std::string text =
      "[SYSTEM_REQUIREMENT]\r\nFREE_SPACE = 999999999\r\nUNSUPPORTED_OS = \"WIN98, win7x64 ,WINME\"\r\n"
      "MSG_NO_FREE_SPACE = Free %s please\r\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  // Setting the language again reloads the string file just written.
  app.Env().SetLanguage(0x0409, false);  // reloads the string file

  CSystemRequirement requirement(app.Env(), app.Externals());
  ASSERT_TRUE(requirement.HasSection());
  // C: lacks the free space asked for.
  EXPECT_FALSE(requirement.CheckPath("C:\\", false));
  EXPECT_FALSE(requirement.Check(false));  // the free space fails first
  const std::string log = ReadFileBytes(app.Log().GetPath());
  // The %s of the message is filled with the number and "MB".
  EXPECT_NE(log.find("Free 999999999MB please"), std::string::npos);
  // Silent messages are process-wide, so they are switched off again for later tests.
  SetSilentMessages(false, nullptr);
}

// Windows created on this thread while a test watches, with their owners.
std::vector<std::pair<HWND, HWND>> g_created;

// CBT hook: on each window creation it records the new window and the parent or owner it is
// created with.
LRESULT CALLBACK RecordCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
    g_created.push_back({reinterpret_cast<HWND>(wParam), create->lpcs->hwndParent});
  }
  // Passes every event on so other hooks still see it.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(ApplicationTest, WizardStartsInFrontOfItsBackdropBehindAnInitialisationWindow) {
  medium.Write("data\\rorevi.hvi",
               "[DLG_COMMON]\r\nDLG_RECT = 0,0,400,300\r\n"
               "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\nNORMAL.TWO\r\n"
               "[NORMAL.ONE]\r\n[NORMAL.TWO]\r\n"
               "[BACKDROP]\r\nDLG_POS_TYPE = FULL_SCREEN\r\n"
               "[INIT_WINDOW]\r\nCAPTION = Preparing the test setup\r\nDLG_RECT = 0,0,300,80\r\n");
  // Gives the item's INST_CMD a file on the medium.
  medium.Write("data\\tool.exe", "an item's program, not run here");
  CInstallerApp app;
  ASSERT_TRUE(Start(app, "[ITEM_INFO]\r\nTOOL\r\n[TOOL]\r\nDISPLAY_NAME = Tool\r\nINST_CMD = .\\data\\tool.exe\r\n"));
  ASSERT_TRUE(app.CreateWizardWindow()) << testing_support::ReadFileBytes(app.Log().GetPath());
  // An empty section name makes no backdrop.
  EXPECT_FALSE(app.CreateBackgroundWindow(""));  // no section, no backdrop
  EXPECT_EQ(app.Background(), nullptr);
  ASSERT_TRUE(app.CreateBackgroundWindow("BACKDROP"));
  ASSERT_NE(app.Background(), nullptr);
  HWND backdrop = app.Background()->Handle();
  EXPECT_TRUE(IsWindowVisible(backdrop));
  // The wizard is told which window is its backdrop.
  EXPECT_EQ(app.Wizard()->BackgroundWindow(), backdrop);

  g_created.clear();
  // Hooked on this thread only, and only around InitWizard, so just the windows made while the
  // pages are built are recorded.
  HHOOK hook = SetWindowsHookExA(WH_CBT, RecordCreation, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  const bool started = app.InitWizard();
  UnhookWindowsHookEx(hook);
  ASSERT_TRUE(started);
  EXPECT_EQ(app.Wizard()->PageCount(), 2);

  // The initialisation window stood in front of the backdrop (the one
  // window it owns) while the pages were made, and is gone now.
  int owned = 0;
  // Of those windows only the initialisation window is owned by the backdrop; each one found must
  // be destroyed by now.
  for (const auto& created : g_created) {
    if (created.second != backdrop) continue;
    ++owned;
    EXPECT_FALSE(IsWindow(created.first));
  }
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(FindWindowA(nullptr, "Preparing the test setup"), nullptr);
}

// The device connection page of a configuration is the application's own:
// its Next button placed, its window registered for USB arrivals.
TEST_F(ApplicationTest, TheApplicationMakesTheDeviceConnectionPage) {
  // FIXED_NEXT names the section that defines the page's Next button: its text, position, size and
  // command.
  medium.Write("data\\rorevi.hvi",
               "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nDEVICE_CONNECT.WAIT\r\nNORMAL.DONE\r\n"
               "[DEVICE_CONNECT.WAIT]\r\nFIXED_NEXT = NEXT.WAIT\r\n"
               "[NEXT.WAIT]\r\nNAME = Go on\r\nPOSITION = 20,30\r\nSIZE = 80,24\r\nCMD_TYPE = CT_OPEN_DLG\r\n"
               "CMD_PARAM1 = NORMAL.DONE\r\n[NORMAL.DONE]\r\n");
  medium.Write("data\\tool.exe", "an item's program, not run here");
  CInstallerApp app;
  ASSERT_TRUE(Start(app, "[ITEM_INFO]\r\nTOOL\r\n[TOOL]\r\nDISPLAY_NAME = Tool\r\nINST_CMD = .\\data\\tool.exe\r\n"));
  ASSERT_TRUE(app.CreateWizardWindow()) << testing_support::ReadFileBytes(app.Log().GetPath());
  ASSERT_TRUE(app.InitWizard()) << testing_support::ReadFileBytes(app.Log().GetPath());
  ASSERT_EQ(app.Wizard()->PageCount(), 2);
  // Page 0 comes from the DEVICE_CONNECT section as a device connection page; the NORMAL page
  // after it is not one.
  auto* page = dynamic_cast<CDeviceConnectPage*>(app.Wizard()->Page(0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(dynamic_cast<CDeviceConnectPage*>(app.Wizard()->Page(1)), nullptr);
  // The page's window is registered for device arrival notifications.
  EXPECT_TRUE(page->HasNotification());
  HWND next = GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId);
  char text[32] = {};
  GetWindowTextA(next, text, sizeof text);
  EXPECT_STREQ(text, "Go on");
  RECT place;
  GetWindowRect(next, &place);
  // The button's width comes from SIZE = 80,24.
  EXPECT_EQ(place.right - place.left, 80);
}

TEST_F(ApplicationTest, BackdropIsPaintedInTheDialogColourFromTheStart) {
  medium.Write("data\\rorevi.hvi",
               "[DLG_COMMON]\r\nDLG_RECT = 0,0,400,300\r\nBACKGROUND_DLG = BACKDROP\r\nDLG_BACK_COLOR = 0x00C87814\r\n"
               "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\n[NORMAL.ONE]\r\n"
               "[BACKDROP]\r\nDLG_POS_TYPE = FULL_SCREEN\r\n");
  CInstallerApp app;
  ASSERT_TRUE(Start(app, ""));
  ASSERT_TRUE(app.CreateWizardWindow());
  app.CreateBackdrop();
  ASSERT_NE(app.Background(), nullptr);
  // What the screen shows of it now, before anything else repaints it.
  HWND backdrop = app.Background()->Handle();
  // Read at once after CreateBackdrop, so the pixel shows the colour the backdrop was first
  // painted in.
  HDC dc = GetDC(backdrop);
  const COLORREF shown = GetPixel(dc, 5, 5);
  ReleaseDC(backdrop, dc);
  // Reset before the check, since the dialog colour is held program-wide.
  CDialog::SetDialogColour(CLR_INVALID);  // the colour is the whole program's: none for the next test
  EXPECT_EQ(shown, static_cast<COLORREF>(0x00C87814));
}

// The network settings are read once the printers are known, and their
// messages again after a language change; the pages' factory hands out the
// network side and the printer table.
TEST_F(ApplicationTest, TheNetworkSideIsReadAtStartAndFollowsTheLanguage) {
  medium.Write("data\\rorevi.hvi",
               "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nNORMAL.ONE\r\n[NORMAL.ONE]\r\n"
               "[NETWORK_PRINTER_INFO]\r\nNET_ID_STRING = Model 7, LX\r\n");
  medium.Write("data\\String\\Lang_EN.str", "[COMMON_MESSAGES]\r\nFIXED_IP_ERROR = No answer at %s\r\n");
  medium.Write("data\\String\\Lang_GR.str", "[COMMON_MESSAGES]\r\nFIXED_IP_ERROR = Keine Antwort von %s\r\n");
  medium.Write("data\\tool.exe", "an item's program, not run here");
  CInstallerApp app;
  ASSERT_TRUE(Start(app,
                    "[PROGRAM_LANG_INFO]\r\n0x0409\r\n0x0407\r\n[ITEM_INFO]\r\nTOOL\r\n[TOOL]\r\n"
                    "DISPLAY_NAME = Tool\r\nINST_CMD = .\\data\\tool.exe\r\n"));
  // The network settings stay empty until the wizard is initialised and the printers are known.
  EXPECT_TRUE(app.Network().IdStrings().empty());  // not before the printers are known
  EXPECT_EQ(app.Pages().Network(), &app.Network());
  EXPECT_EQ(app.Pages().MyPrinter(), &app.Printers());
  ASSERT_TRUE(app.CreateWizardWindow());
  ASSERT_TRUE(app.InitWizard()) << testing_support::ReadFileBytes(app.Log().GetPath());
  // NET_ID_STRING is split at the comma with the spaces dropped.
  EXPECT_EQ(app.Network().IdStrings(), (std::vector<std::string>{"Model 7", "LX"}));
  EXPECT_EQ(app.Network().Message("FIXED_IP_ERROR"), "No answer at %s");

  CMD_STRUCT change;
  MakeCommand(change, "CT_CHANGE_LANG", "0x0407");
  // A CT_CHANGE_LANG command sent to the wizard window switches to German and rereads the network
  // messages from Lang_GR.str.
  SendMessageA(app.Wizard()->Handle(), WM_USER_COMMAND, 0, reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(app.Env().LanguageAbbr(), "GR");
  EXPECT_EQ(app.Network().Message("FIXED_IP_ERROR"), "Keine Antwort von %s");
}

}  // namespace
