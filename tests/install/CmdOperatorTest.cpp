// The command interpreter on a small medium with a wizard window of the
// test's own that records what reaches it.
#include "install/CmdOperator.h"
#include "install/NetworkPorts.h"

#include "fileops/FileEngine.h"
#include "fileops/InstallHistory.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/SystemError.h"
#include "app/WinApp.h"
#include "app/Wnd.h"
#include "printer/ExternalFnt.h"
#include "profile/Registry.h"
#include "support/FakePrinterTable.h"
#include "support/MediumEnvironment.h"
#include "support/TestMedium.h"

#include <string>
#include <vector>

using testing_support::Medium;
using testing_support::ReadFileBytes;
using testing_support::TestKey;


using testing_support::MachineNumber;
using testing_support::MachineText;
namespace {

// Stands in for the wizard: records the messages and the host calls.
class RecordingWizard : public CWnd, public CCommandHost {
 public:
  // Filled by OnMessage from WM_USER_OPEN_DLG. A wParam of -1 becomes a "back:" entry and any
  // other value an "open:" entry, followed by the page name that lParam points to.
  std::vector<std::string> opened;  // "open:<page>" or "back:<page>"
  // Pushed together with postedFirst for each WM_USER_COMMAND, so index i of both describes the
  // same message. lParam points at a CMD_STRUCT, so what is recorded is that structure's contents
  // when the message is dispatched, not when it was posted.
  std::vector<std::string> posted;  // command types posted
  std::vector<std::string> postedFirst;  // and their first parameters
  // Pushed together with boxes by ShowMessage, one entry per message box the operator asks for.
  std::vector<UINT> styles;         // message boxes asked
  // A null text or caption is stored as an empty string, so a test can compare entries without
  // null checks.
  std::vector<std::pair<std::string, std::string>> boxes;  // their texts and captions
  // The wParam of each WM_USER_END_WAIT. The wait test expects 1 after a program run with
  // CT_EXE_FILE_WAIT and 0 after one run with CT_EXE_FILE_ACTIVE.
  std::vector<WPARAM> endWaits;
  std::vector<WPARAM> statuses;  // WM_USER_ITEM_STATUS reports
  // Returned by every ShowMessage call, so a test chooses the button a user would press before
  // sending the command.
  int answer = 1;
  int quits = 0;
  int refreshes = 0;
  // When true, WizardWindow returns null. PostCommand then fails, and page and command messages
  // reach no window.
  bool silent = false;

  HWND WizardWindow() const override { return silent ? nullptr : Handle(); }
  HWND BackgroundWindow() const override { return nullptr; }
  // Both page hooks report failure, so a command that needs a current page fails; the language
  // test expects this for CT_SHOW_TOGGLE.
  bool RunModalPage(const char*) override { return false; }
  bool ToggleObjects(const char*) override { return false; }
  // Counts page refreshes; the language tests expect exactly one per CT_CHANGE_LANG.
  void RefreshPages() override { ++refreshes; }
  int ShowMessage(const char* text, const char* caption, UINT style) override {
    styles.push_back(style);
    boxes.emplace_back(text != nullptr ? text : "", caption != nullptr ? caption : "");
    return answer;
  }
  // Starts at -1, so a test can tell "Quit never called" apart from Quit(0).
  int exitCode = -1;
  void Quit(int code) override {
    ++quits;
    exitCode = code;
  }

 protected:
  // Handles the four private messages and returns true for them; anything else returns false so
  // the window's default handling still applies.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) override {
    if (message == WM_USER_OPEN_DLG) {
      opened.push_back((static_cast<int>(wParam) == -1 ? "back:" : "open:") +
                       std::string(reinterpret_cast<const char*>(lParam)));
      return true;
    }
    if (message == WM_USER_COMMAND) {
      posted.push_back(reinterpret_cast<const CMD_STRUCT*>(lParam)->type);
      postedFirst.push_back(reinterpret_cast<const CMD_STRUCT*>(lParam)->param1);
      return true;
    }
    if (message == WM_USER_ITEM_STATUS) {
      statuses.push_back(wParam);
      return true;
    }
    if (message == WM_USER_END_WAIT) {
      endWaits.push_back(wParam);
      // The operator disables the wizard while it waits for a program. This handler enables it
      // again when the end message arrives, which is what the wait test checks afterwards.
      EnableWindow(Handle(), TRUE);
      return true;
    }
    return false;
  }
};

// The helper table with a printer that can be connected or not and a
// diagnosis that records what it was asked.
class DeviceHelpers : public CExternalFnt {
 public:
  // While false, every override forwards to CExternalFnt; while true, the canned behaviour below
  // is used and the real helpers are never called.
  bool fake = false;
  bool connected = false;
  int diagnosisExResult = 1;
  std::vector<std::string> diagnosed;  // "Ex:<printer>" or "<printer>"

  // When faked, a connected printer yields one port, "USB001", with a count of 1 and TRUE. A
  // disconnected one returns FALSE without touching ports or count.
  BOOL GetDevicePort(const char* mfg, const char* mdl, const char* vidpid, char* ports, DWORD* count) override {
    if (!fake) return CExternalFnt::GetDevicePort(mfg, mdl, vidpid, ports, count);
    if (!connected) return FALSE;
    lstrcpyA(ports, "USB001");
    *count = 1;
    return TRUE;
  }
  // Records the bare printer name and returns 0.
  int Diagnosis(const char* mfg, const char* printer, const char* mdl, const char* vidpid) override {
    if (!fake) return CExternalFnt::Diagnosis(mfg, printer, mdl, vidpid);
    diagnosed.emplace_back(printer);
    return 0;
  }
  // Records the name with an "Ex:" prefix and returns diagnosisExResult. The diagnosis test uses 0
  // where the extended call settles the matter and 1 where the operator must also run the plain
  // diagnosis.
  int DiagnosisEx(const char* mfg, const char* printer, const char* mdl, const char* vidpid, int flag) override {
    if (!fake) return CExternalFnt::DiagnosisEx(mfg, printer, mdl, vidpid, flag);
    diagnosed.push_back(std::string("Ex:") + printer);
    return diagnosisExResult;
  }
};

// The medium, the environment (env, log, key) and StartEnvironment/StopEnvironment come from
// MediumEnvironment; the fixture adds the fake helpers, the recording wizard and the operator
// under test.
class CmdOperatorTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  // Writes the medium first, because StartEnvironment reads these files: two language ids plus any
  // extra data, the start configuration, and a command file whose default section sets the install
  // type. The window exists before the operator is built around it. ReadCancelType runs last, so
  // GetCancelType reflects the configuration.
  void Start(const std::string& config = "",
             const std::string& commands = "[FROM_COMMAND_FILE]\r\nCT_SET_INST_TYPE = FROM_CMD\r\n",
             const std::string& data = "") {
    medium.Data("[PROGRAM_LANG_INFO]\r\n0x0409\r\n0x0407\r\n" + data);
    medium.Write("data\\rorevi.hvi", "[INSTALL_START_INFO]\r\n" + config);
    medium.Write("data\\rorevi.cmd", commands);
    ASSERT_TRUE(StartEnvironment());
    const RECT rect = {0, 0, 200, 100};
    ASSERT_TRUE(wizard.Create("HalvornTestWizard", "wizard", WS_OVERLAPPEDWINDOW, 0, rect, nullptr));
    // The one buffer that PostCommand fills and that posted messages point to. It lives in the
    // fixture so it outlives both the operator and any message still in the queue.
    shared = std::make_unique<CMD_STRUCT>();
    op = std::make_unique<CCmdOperator>(*env, externals, wizard, *shared);
    op->ReadCancelType();
  }
  // The operator goes first because its destruction waits for the remote-install thread, which can
  // still post to the wizard. The window goes next, then the environment it used.
  void TearDown() override {
    op.reset();
    wizard.Destroy();
    StopEnvironment();
  }
  // Starts at 99, so a missing Setup_Type value is distinguishable from a stored 0.
  DWORD SetupType() const {
    DWORD value = 99;
    CRegistry::GetValue(key.Path("Installing").c_str(), "Setup_Type", &value, HKEY_LOCAL_MACHINE);
    return value;
  }

  DeviceHelpers externals;
  RecordingWizard wizard;
  std::unique_ptr<CMD_STRUCT> shared;
  std::unique_ptr<CCmdOperator> op;
};

// Lookup ignores case, and unknown or empty names give CT_UNKNOWN. The loop checks that every id
// from 1 to kCommandCount survives the trip through CommandName and back.
TEST(CommandTableTest, FortyFourNamesInOrder) {
  EXPECT_EQ(FindCommand("CT_OPEN_DLG"), CT_OPEN_DLG);
  EXPECT_EQ(FindCommand("ct_open_manual"), CT_OPEN_MANUAL);
  // The fixed numbers pin the table order: this name must sit at position 32 and the next one at
  // 42.
  EXPECT_EQ(FindCommand("CT_VIEW_LICESNE"), 32);
  EXPECT_EQ(FindCommand("CT_SET_SETUP_TYPE"), 42);
  EXPECT_EQ(FindCommand("CT_NO_SUCH"), CT_UNKNOWN);
  EXPECT_EQ(FindCommand(""), CT_UNKNOWN);
  for (int id = 1; id <= kCommandCount; ++id)
    EXPECT_EQ(FindCommand(CommandName(static_cast<CommandId>(id))), id) << id;
}

TEST_F(CmdOperatorTest, LogsEveryCommandAndAcceptsUnknownOnes) {
  Start();
  // One of these two failures writes "Command Structure is invalid" to the log; a null structure
  // and an empty type both make the call return false.
  EXPECT_FALSE(op->CallCommand(nullptr));
  // An unknown type still succeeds. The log line lists all five parameters, with the unset ones
  // left empty.
  EXPECT_TRUE(op->SendCommand("ct_no_such_command", "a", "b"));
  EXPECT_FALSE(op->SendCommand(""));
  const std::string text = LogText();
  EXPECT_NE(text.find("Command Structure is invalid"), std::string::npos);
  EXPECT_NE(text.find("Call Command : Type = ct_no_such_command, Param1=a,Param2=b,Param3=,Param4=,Param5="),
            std::string::npos);
}

TEST_F(CmdOperatorTest, SetupAndInstallTypes) {
  Start();
  struct Case {
    const char* text;
    DWORD value;
  };
  // The text is matched without regard to case: INSTALL gives 1, uninst 2, reinst 3. Empty or
  // unknown text stores 0, so the 3 from the previous round is overwritten rather than kept.
  for (const Case& c : {Case{"INSTALL", 1}, Case{"uninst", 2}, Case{"reinst", 3}, Case{"", 0}, Case{"other", 0}}) {
    EXPECT_TRUE(op->SendCommand("CT_SET_SETUP_TYPE", c.text));
    EXPECT_EQ(SetupType(), c.value) << c.text;
  }
  // The install type is stored as given, under Install_Type.
  EXPECT_TRUE(op->SendCommand("CT_SET_INST_TYPE", "SILENT_INST"));
  EXPECT_EQ(Installing("Install_Type"), "SILENT_INST");
}

TEST_F(CmdOperatorTest, CommandLinesAndSections) {
  // The command line is split at commas, with empty fields skipped and spaces trimmed. The worked
  // result is Param1=first, Param2=second, Param3=third, with Param4 and Param5 empty. The unknown
  // CT_NO_SUCH line does not stop the section, and the bare ct_set_setup_type line still runs.
  Start("[SECTION]\r\nCT_OPEN_DLG = first,,second, third, dropped\r\nCT_NO_SUCH = x\r\nct_set_setup_type\r\n");
  EXPECT_TRUE(op->SendCommand("CT_COMMAND", "SECTION"));
  // Only one page opens, because the section contains a single CT_OPEN_DLG.
  ASSERT_EQ(wizard.opened, (std::vector<std::string>{"open:first"}));
  EXPECT_NE(LogText().find("Type = CT_OPEN_DLG, Param1=first,Param2=second,Param3=third,Param4=,Param5="),
            std::string::npos);
  // SetupType would read 99 if nothing had been stored; the bare line stored 0.
  EXPECT_EQ(SetupType(), 0u);  // a line without "=" runs with empty parameters

  // Sections are looked up in the command file too: FROM_COMMAND_FILE exists only in rorevi.cmd. A
  // section found nowhere, or an empty name, makes CT_COMMAND fail.
  EXPECT_TRUE(op->SendCommand("CT_COMMAND", "FROM_COMMAND_FILE"));
  EXPECT_EQ(Installing("Install_Type"), "FROM_CMD");
  EXPECT_FALSE(op->SendCommand("CT_COMMAND", "NOWHERE"));
  EXPECT_FALSE(op->SendCommand("CT_COMMAND", ""));
}

TEST_F(CmdOperatorTest, PagesAndPosts) {
  Start();
  EXPECT_TRUE(op->SendCommand("CT_OPEN_DLG", "NORMAL.WELCOME"));
  // CT_DLG_BACK reaches the wizard as an open message with wParam -1, hence the "back:" entry.
  EXPECT_TRUE(op->SendCommand("CT_DLG_BACK", "x"));
  EXPECT_EQ(wizard.opened, (std::vector<std::string>{"open:NORMAL.WELCOME", "back:x"}));

  EXPECT_TRUE(op->PostCommand("CT_FIRST"));
  EXPECT_TRUE(op->PostCommand("CT_SECOND"));  // overwrites the one shared buffer
  PumpMessages();
  // Both posts were queued before any dispatch, and both point at the shared CMD_STRUCT, so both
  // report the second type.
  EXPECT_EQ(wizard.posted, (std::vector<std::string>{"CT_SECOND", "CT_SECOND"}));

  wizard.silent = true;
  wizard.posted.clear();
  // With no wizard window a post fails. A sent CT_OPEN_DLG still returns true but opens nothing,
  // so opened stays at two entries.
  EXPECT_FALSE(op->PostCommand("CT_THIRD"));
  EXPECT_TRUE(op->SendCommand("CT_OPEN_DLG", "ignored"));
  PumpMessages();
  EXPECT_TRUE(wizard.posted.empty());
  EXPECT_EQ(wizard.opened.size(), 2u);
}

TEST_F(CmdOperatorTest, WaitingForAProgramDisablesTheWizardUntilItEnds) {
  Start();
  // The relative path is resolved against the medium, and a missing program is only logged under
  // its full path; the command still succeeds and the window stays enabled.
  EXPECT_TRUE(op->SendCommand("CT_EXE_FILE_WAIT", ".\\data\\no-such-setup.exe"));
  EXPECT_TRUE(IsWindowEnabled(wizard.Handle()));
  EXPECT_NE(LogText().find("(" + medium.File("data\\no-such-setup.exe") + ") file does not exist."),
            std::string::npos);

  EXPECT_TRUE(op->SendCommand("CT_EXE_FILE_WAIT", "C:\\windows\\system32\\cmd.exe", "/c exit 0"));
  // The wizard is disabled as soon as the program starts. The loop pumps messages for up to 200 ×
  // 50 ms = 10 s until the end-of-wait message arrives.
  EXPECT_FALSE(IsWindowEnabled(wizard.Handle()));
  for (int i = 0; i < 200 && wizard.endWaits.empty(); ++i) {
    PumpMessages();
    Sleep(50);
  }
  ASSERT_EQ(wizard.endWaits, (std::vector<WPARAM>{1}));
  EXPECT_TRUE(IsWindowEnabled(wizard.Handle()));

  // An active run also reports its end, with wParam 0 this time, appended after the earlier 1.
  EXPECT_TRUE(op->SendCommand("CT_EXE_FILE_ACTIVE", "C:\\windows\\system32\\cmd.exe", "/c exit 0"));
  for (int i = 0; i < 200 && wizard.endWaits.size() < 2; ++i) {
    PumpMessages();
    Sleep(50);
  }
  EXPECT_EQ(wizard.endWaits, (std::vector<WPARAM>{1, 0}));
  // Unlike the waiting form, CT_EXE_FILE_NOWAIT reports a missing program as failure.
  EXPECT_FALSE(op->SendCommand("CT_EXE_FILE_NOWAIT", "missing.exe"));
}

TEST_F(CmdOperatorTest, ProgramThatCannotStartShowsTheSystemsReasonUnderItsPath) {
  Start();
  // There, but no program: the system refuses to start it.
  medium.Write("data\\broken.exe", "this is not a program");
  const std::string path = medium.File("data\\broken.exe");
  // Both forms must show exactly one box: caption is the full path, style is MB_OK |
  // MB_ICONWARNING, and the text is the system's non-success reason. The wizard must not stay
  // disabled for a program that never ran.
  for (const char* type : {"CT_EXE_FILE_WAIT", "CT_EXE_FILE_NOWAIT"}) {
    wizard.boxes.clear();
    wizard.styles.clear();
    op->SendCommand(type, ".\\data\\broken.exe");
    ASSERT_EQ(wizard.boxes.size(), 1u) << type;
    EXPECT_EQ(wizard.boxes[0].second, path) << type;
    EXPECT_EQ(wizard.styles[0], static_cast<UINT>(MB_OK | MB_ICONWARNING)) << type;
    const std::string& text = wizard.boxes[0].first;
    EXPECT_FALSE(text.empty()) << type;
    EXPECT_NE(text, GetSystemErrorText(ERROR_SUCCESS)) << type;  // never "success" for a failure
    EXPECT_TRUE(IsWindowEnabled(wizard.Handle())) << type;        // nothing to wait for
  }
  EXPECT_FALSE(op->SendCommand("CT_EXE_FILE_NOWAIT", ".\\data\\broken.exe"));
}

TEST_F(CmdOperatorTest, CancelAsksAsConfigured) {
  Start();
  // With no CANCEL_TYPE in the configuration, the cancel type defaults to CANCEL_RESUME_EXIT.
  EXPECT_EQ(op->GetCancelType(), CANCEL_RESUME_EXIT);
  wizard.answer = 1;  // Resume (the box answers 2 for Exit)
  EXPECT_TRUE(op->SendCommand("CT_DLG_CANCEL"));
  // The style stays recorded from the first cancel; the second cancel is checked only by its
  // effect on quits.
  EXPECT_EQ(wizard.styles, (std::vector<UINT>{0x36}));
  EXPECT_EQ(wizard.quits, 0);
  wizard.answer = 2;  // Exit
  EXPECT_TRUE(op->SendCommand("CT_DLG_CANCEL"));
  EXPECT_EQ(wizard.quits, 1);
}

TEST_F(CmdOperatorTest, CancelTypesOkCancelAndNull) {
  // The configured value is matched without regard to case: "ok_cancel" selects CANCEL_OK_CANCEL.
  Start("[DLG_COMMON]\r\nCANCEL_TYPE = ok_cancel\r\n");
  EXPECT_EQ(op->GetCancelType(), CANCEL_OK_CANCEL);
  wizard.answer = 2;  // No
  op->SendCommand("CT_DLG_CANCEL");
  EXPECT_EQ(wizard.quits, 0);
  wizard.answer = 1;  // Yes
  op->SendCommand("CT_DLG_CANCEL");
  EXPECT_EQ(wizard.quits, 1);
  // Both cancels ask with the same style; only the answer decides whether the program quits.
  EXPECT_EQ(wizard.styles, (std::vector<UINT>{0x34, 0x34}));
  // The run's Installing key goes with the program.
  EXPECT_FALSE(key.Exists("Installing"));
}

TEST_F(CmdOperatorTest, CancelTypeNullEndsWithoutAsking) {
  Start("[DLG_COMMON]\r\nCANCEL_TYPE = NULL\r\n");
  // CANCEL_NULL skips the question entirely and quits at once.
  EXPECT_EQ(op->GetCancelType(), CANCEL_NULL);
  EXPECT_TRUE(op->SendCommand("CT_DLG_CANCEL"));
  EXPECT_TRUE(wizard.styles.empty());
  EXPECT_EQ(wizard.quits, 1);
  EXPECT_EQ(wizard.exitCode, ERROR_INSTALL_USEREXIT);  // a cancelled setup says so
  // A later CT_APP_TERMINATE quits again with 0, overwriting the cancel's exit code.
  EXPECT_TRUE(op->SendCommand("CT_APP_TERMINATE"));
  EXPECT_EQ(wizard.exitCode, 0);
}

TEST_F(CmdOperatorTest, LanguageSwitchRefreshesThePages) {
  Start();
  // 0x0407 is the second language listed in Start's data; after the switch the environment's
  // abbreviation is "GR".
  EXPECT_TRUE(op->SendCommand("CT_CHANGE_LANG", "0x0407"));
  EXPECT_EQ(env->LanguageAbbr(), "GR");
  EXPECT_EQ(wizard.refreshes, 1);
  EXPECT_FALSE(op->SendCommand("CT_SHOW_TOGGLE", "BUTTON.A"));  // no page is current
}

// Without valid items the item check says so and takes the many-items way.
TEST_F(CmdOperatorTest, CheckItemWithoutItemsWarnsAndTakesTheSecondChoice) {
  Start();
  // With no items, a warning box appears and the second parameter, NORMAL.MANY, is opened rather
  // than the first.
  EXPECT_TRUE(op->SendCommand("CT_CHECK_ITEM", "NORMAL.ONE", "NORMAL.MANY"));
  ASSERT_EQ(wizard.boxes.size(), 1u);
  EXPECT_EQ(wizard.boxes[0].first, "There is no item to be installed!!!!");
  ASSERT_EQ(wizard.opened.size(), 1u);
  EXPECT_EQ(wizard.opened[0], "open:NORMAL.MANY");
}

}  // namespace

namespace {

TEST_F(CmdOperatorTest, ManualOpensThroughTheOpenHelperElseByItself) {
  Start();
  // A copy of cmd.exe serves as the manual, so opening it runs a program that the "/c exit 0"
  // argument ends at once.
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  // A "manual" that is a program, so that opening it starts no viewer here.
  ASSERT_TRUE(CopyFileA((std::string(system) + "\\cmd.exe").c_str(), medium.File("data\\manual.exe").c_str(), FALSE));
  medium.Write("data\\broken.exe", "this is not a program");

  // No open helper on the medium: the manual is opened by itself.
  EXPECT_TRUE(op->SendCommand("CT_OPEN_MANUAL", ".\\data\\manual.exe", "/c exit 0"));
  EXPECT_NE(LogText().find("Open Manual"), std::string::npos);
  EXPECT_TRUE(wizard.boxes.empty());
  // Neither way opens it: the error box under the manual's path.
  EXPECT_FALSE(op->SendCommand("CT_OPEN_MANUAL", ".\\data\\broken.exe"));
  ASSERT_EQ(wizard.boxes.size(), 1u);
  EXPECT_EQ(wizard.boxes[0].second, medium.File("data\\broken.exe"));
  EXPECT_FALSE(op->SendCommand("CT_OPEN_MANUAL", ".\\data\\absent.pdf"));

  // With the open helper of the medium, it opens the manual with the argument.
  ASSERT_TRUE(CopyFileA(testing_support::BuildTreeFile("helpers\\Hvopen.exe").c_str(), medium.File("data\\Hvopen.exe").c_str(),
                        FALSE));
  // Load is called again after the helper is copied, because the helper table is only filled by
  // Load; OpenHelperPath then points at the medium's copy.
  externals.Load(*env, *log);
  ASSERT_EQ(externals.OpenHelperPath(), medium.File("data\\Hvopen.exe"));
  EXPECT_TRUE(op->SendCommand("CT_OPEN_MANUAL", ".\\data\\manual.exe", "/c exit 0"));
}

}  // namespace

namespace {

TEST_F(CmdOperatorTest, RemoteInstallReportsAndLeavesNoPasswordBehind) {
  Start();
  const std::string remote = env->InstallingKey() + "\\Remote_Info";
  // The settings are written before each attempt, because even the failed attempt removes the
  // password.
  auto writeSettings = [&] {
    ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "User_Name", "admin"), ERROR_SUCCESS);
    ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "Password", "secret"), ERROR_SUCCESS);
    ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "Domain", "OFFICE"), ERROR_SUCCESS);
    ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "NumOfPCs", 1u), ERROR_SUCCESS);
    ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "PC_0", "192.0.2.10"), ERROR_SUCCESS);
  };
  // True only if the Password value can still be read from the machine hive.
  auto passwordLeft = [&] {
    char text[CRegistry::kMaxString] = {};
    return CRegistry::GetValue(remote.c_str(), "Password", text, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS;
  };
  // The temporary directory is joined with a backslash only when it lacks one; the settings file
  // must not be left behind there.
  const std::string settings = env->TempDirectory() + (env->TempDirectory().back() == '\\' ? "" : "\\") + "RtReg.reg";

  // Without the utility library the settings cannot be saved: no thread.
  writeSettings();
  // Without Hvutil.dll the command fails, yet the password is gone afterwards all the same.
  EXPECT_FALSE(op->SendCommand("CT_RUN_REMOTE_INSTALL"));
  EXPECT_FALSE(passwordLeft());

  // With it, the thread runs; without the remote library it reports all done at once.
  ASSERT_TRUE(CopyFileA(testing_support::BuildTreeFile("helpers\\Hvutil.dll").c_str(), medium.File("data\\Hvutil.dll").c_str(),
                        FALSE));
  externals.Load(*env, *log);
  writeSettings();
  ASSERT_TRUE(op->SendCommand("CT_RUN_REMOTE_INSTALL"));
  for (int i = 0; i < 200 && wizard.statuses.empty(); ++i) {
    PumpMessages();
    Sleep(20);
  }
  // With no remote library configured, the thread reports a single status of 6. The loop waits up
  // to 200 × 20 ms for it.
  EXPECT_EQ(wizard.statuses, (std::vector<WPARAM>{6}));
  // The password and file checks are only meaningful once the thread has finished, which resetting
  // the operator waits for.
  op.reset();  // waits for the thread to end
  EXPECT_FALSE(passwordLeft());
  EXPECT_FALSE(testing_support::FileExists(settings));
  EXPECT_EQ(LogText().find("secret"), std::string::npos);  // never in the log
}

TEST_F(CmdOperatorTest, RemoteInstallHandsEveryComputerToTheLibraryAndHidesThePassword) {
  // The medium names a remote library that writes down what it is handed.
  const std::string stub = medium.File("data\\remote.dll");
  // The stub library appends each call it receives to "<dll>.calls.txt" beside itself, which the
  // checks below read.
  ASSERT_TRUE(CopyFileA(testing_support::BuildTreeFile("tests\\bin\\remote_stub.dll").c_str(), stub.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(testing_support::BuildTreeFile("helpers\\Hvutil.dll").c_str(), medium.File("data\\Hvutil.dll").c_str(),
                        FALSE));
  // The data names the remote library before StartEnvironment reads the medium, and Load then
  // finds both libraries; DoRemoteInstallFunction must be non-null before the run.
  medium.Data("[INSTALLER_FILE_INFO]\r\nREMOTE_INSTALL_DLL = .\\data\\remote.dll\r\n");
  ASSERT_TRUE(StartEnvironment());
  const RECT rect = {0, 0, 200, 100};
  ASSERT_TRUE(wizard.Create("HalvornTestWizard", "wizard", WS_OVERLAPPEDWINDOW, 0, rect, nullptr));
  shared = std::make_unique<CMD_STRUCT>();
  externals.Load(*env, *log);
  ASSERT_NE(externals.DoRemoteInstallFunction(), nullptr);
  op = std::make_unique<CCmdOperator>(*env, externals, wizard, *shared);
  const std::string remote = env->InstallingKey() + "\\Remote_Info";
  ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "User_Name", "admin"), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "Password", "secret"), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "Domain", "OFFICE"), ERROR_SUCCESS);
  // The count says three computers but PC_1 is absent. The expected statuses show two computers
  // handled: the missing index yields no start or result.
  ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "NumOfPCs", 3u), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "PC_0", "192.0.2.10"), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(remote.c_str(), "PC_2", "fail.example"), ERROR_SUCCESS);  // PC_1 is missing

  ASSERT_TRUE(op->SendCommand("CT_RUN_REMOTE_INSTALL"));
  for (int i = 0; i < 200 && (wizard.statuses.empty() || wizard.statuses.back() != 6); ++i) {
    PumpMessages();
    Sleep(20);
  }
  // Started and done for the first, started and failed for the third, then all done.
  EXPECT_EQ(wizard.statuses, (std::vector<WPARAM>{2, 1, 2, 0, 6}));
  op.reset();
  const std::string calls = testing_support::ReadFileBytes(stub + ".calls.txt");
  // The library itself receives the real password; only the log masks it.
  EXPECT_NE(calls.find("192.0.2.10|admin|secret|OFFICE|"), std::string::npos) << calls;
  EXPECT_NE(calls.find("|setup.exe /Remote"), std::string::npos) << calls;
  EXPECT_NE(calls.find("fail.example|"), std::string::npos) << calls;
  const std::string text = LogText();
  EXPECT_EQ(text.find("secret"), std::string::npos);  // the log shows asterisks
  EXPECT_NE(text.find("Call DoRemoteInstall(192.0.2.10,,admin,******,OFFICE,"), std::string::npos) << text;
  char password[CRegistry::kMaxString] = {};
  // After the run the Password value can no longer be read.
  EXPECT_NE(CRegistry::GetValue(remote.c_str(), "Password", password, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(CmdOperatorTest, RemoteInstallOptionTakesTheNumber) {
  Start();
  // Spaces around the number are ignored: " 1 " gives 1, and empty text gives 0.
  EXPECT_TRUE(op->SendCommand("CT_SET_REMOTE_INSTALL", " 1 "));
  EXPECT_EQ(env->Options().remoteInstall, 1);
  EXPECT_TRUE(op->SendCommand("CT_SET_REMOTE_INSTALL", ""));
  EXPECT_EQ(env->Options().remoteInstall, 0);
}

}  // namespace

namespace {

// What CT_APP_TERMINATE leaves of a folder the run made and recorded, with
// or without an installation that counts.
class TerminationTest : public CmdOperatorTest {
 protected:
  // A folder holding one file is recorded as a destination in the Installing history. If installed
  // is true, a Dest_Dir under the Installed key also marks an installation. Then CT_APP_TERMINATE
  // must quit once and remove the Installing key in either case.
  void Terminate(bool installed) {
    Start();
    made = medium.File("made");
    ASSERT_TRUE(CreateDirectoryA(made.c_str(), nullptr));
    medium.Write("made\\readme.txt", "r");
    ASSERT_TRUE(RecordHistory(made.c_str(), HISTORY_DEST_DIR, env->InstallingHistoryKey().c_str()));
    if (installed) {
      ASSERT_EQ(CRegistry::SetValue(env->InstalledKey().c_str(), "Dest_Dir", made.c_str()), ERROR_SUCCESS);
    }
    EXPECT_TRUE(op->SendCommand("CT_APP_TERMINATE"));
    EXPECT_EQ(wizard.quits, 1);
    EXPECT_FALSE(key.Exists("Installing"));  // the run in progress is over
  }
  std::string made;
};

TEST_F(TerminationTest, NothingInstalledTakesAwayWhatTheRunMade) {
  Terminate(false);
  // With nothing installed, the recorded folder goes along with its file, and no Installed key is
  // left.
  EXPECT_FALSE(testing_support::FileExists(made));
  EXPECT_FALSE(key.Exists("Installed"));
}

TEST_F(TerminationTest, AnInstallationKeepsWhatTheRunMadeAndItsHistory) {
  Terminate(true);
  // With an installation, the folder stays and the run's history ends up under the Installed
  // history, with one destination directory.
  EXPECT_TRUE(testing_support::FileExists(made + "\\readme.txt"));
  DWORD count = 0;
  ASSERT_EQ(CRegistry::GetValue(env->InstalledHistoryKey().c_str(), "NumOfDestDirs", &count, HKEY_LOCAL_MACHINE),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 1u);
}

}  // namespace

namespace {

TEST_F(TerminationTest, DeleteAllStartsTheUninstallerFromACopyAndRemovesTheInstallation) {
  Start();
  const std::string product = medium.File("product");
  ASSERT_TRUE(CreateDirectoryA(product.c_str(), nullptr));
  medium.Write("product\\monitor.exe", "m");
  // Here the product folder is recorded straight into the Installed history, as a finished earlier
  // installation would leave it.
  ASSERT_TRUE(RecordHistory(product.c_str(), HISTORY_DEST_DIR, env->InstalledHistoryKey().c_str()));
  ASSERT_EQ(CRegistry::SetValue(env->InstalledKey().c_str(), "Dest_Dir", product.c_str()), ERROR_SUCCESS);

  // Without an uninstaller on the medium the rest is still done, and said.
  EXPECT_TRUE(op->SendCommand("CT_DELETE_ALL"));
  EXPECT_NE(LogText().find("Copy uninstaller fail. create uninstall process fail!!"), std::string::npos);
  EXPECT_FALSE(testing_support::FileExists(product));
  EXPECT_FALSE(key.Exists("Installed"));

  // With it, a copy in the temporary directory is started on the destination.
  ASSERT_TRUE(CopyFileA(testing_support::BuildTreeFile("helpers\\HVDelAll.exe").c_str(),
                        medium.File("data\\HVDelAll.exe").c_str(), FALSE));
  externals.Load(*env, *log);
  ASSERT_EQ(externals.UninstallerPath(), medium.File("data\\HVDelAll.exe"));
  // The copy of the uninstaller goes into the environment's temporary directory, and no warning
  // box appears.
  EXPECT_TRUE(op->SendCommand("CT_DELETE_ALL"));
  std::string copy = env->TempDirectory();
  if (copy.back() != '\\') copy += '\\';
  copy += "HVDelAll.exe";
  EXPECT_TRUE(testing_support::FileExists(copy));
  EXPECT_TRUE(wizard.boxes.empty());  // no warning box: it started
  // It says so in its own log: the destination and this process to wait for.
  char expected[64];
  // The expected text carries this process's id in hexadecimal, which the uninstaller writes into
  // its own log.
  wsprintfA(expected, "setup process 0x%lx", GetCurrentProcessId());
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  bool seen = false;
  // The uninstaller runs on its own, so the system temp directory is polled for up to 100 × 50 ms
  // for any matching log that contains the text.
  for (int i = 0; i < 100 && !seen; ++i) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((std::string(temp) + "HVDelAll*.log").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do seen = seen || testing_support::ReadFileBytes(std::string(temp) + entry.cFileName).find(expected) != std::string::npos;
      while (FindNextFileA(search, &entry));
      FindClose(search);
    }
    if (!seen) Sleep(50);
  }
  EXPECT_TRUE(seen) << expected;
}

// A successful run's update: the shortcuts of the command file made and
// recorded, the item registry section, the destination in the history, and
// the records an uninstall needs published under the Installed key.
TEST_F(CmdOperatorTest, InstallUpdateMakesShortcutsAndPublishesWhatAnUninstallNeeds) {
  const std::string target = "C:\\windows\\notepad.exe";
  // SC_README goes to the desktop group. SC_KEPT, named through a key=value line, goes into a
  // folder with DELETE = 0. SC_GERMAN applies only to the GR language, which this run does not
  // use. SC_NO_NAME has no NAME. The ADD_REG section writes a DisplayName value under the test's
  // Uninstall key.
  Start("", "[SHORTCUT_INFO]\r\nSC_README\r\nSECOND = SC_KEPT\r\nSC_GERMAN\r\nSC_NO_NAME\r\n"
            "[SC_README]\r\nNAME = Halvorn Test Readme\r\nTARGET = " + target + "\r\nGROUP = desktop\r\n"
            "DESCRIPTION = Read me\r\n"
            "[SC_KEPT]\r\nNAME = Halvorn Test Kept\r\nTARGET = " + target + "\r\nFOLDER_NAME = Halvorn Test\r\n"
            "DELETE = 0\r\n"
            "[SC_GERMAN]\r\nNAME = Halvorn Test German\r\nTARGET = " + target + "\r\nSUPPORTED_LANG = GR\r\n"
            "[SC_NO_NAME]\r\nTARGET = " + target + "\r\n"
            "[ADD_REG.UNINSTKEY]\r\nKEYNAME = " + key.Path("Uninstall") + "\r\n"
            "VALUE = REG_SZ, DisplayName, Halvorn\r\n");
  // Hvrun.dll is placed on the medium and loaded before the update runs.
  ASSERT_TRUE(CopyFileA(testing_support::BuildTreeFile("helpers\\Hvrun.dll").c_str(),
                        medium.File("data\\Hvrun.dll").c_str(), FALSE));
  externals.Load(*env, *log);
  const std::string installing = env->InstallingKey();
  const std::string installed = env->InstalledKey();
  // The run's Dest_Dir is what the shortcut records and the Installed key are expected to carry.
  ASSERT_EQ(CRegistry::SetValue(installing.c_str(), "Dest_Dir", env->Destination().c_str()), ERROR_SUCCESS);
  // Item records as the installation leaves them: only an item installed
  // now that an uninstall can act on is published.
  ASSERT_EQ(CRegistry::SetValue((installing + "\\Items\\DONE").c_str(), "InstallNow", 2u), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue((installing + "\\Items\\DONE").c_str(), "UninstCmd", "remove.exe"), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue((installing + "\\Items\\CHECKED").c_str(), "InstallNow", 1u), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue((installing + "\\Items\\CHECKED").c_str(), "UninstCmd", "remove.exe"), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue((installing + "\\Items\\NO_WAY_BACK").c_str(), "InstallNow", 2u), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue((installing + "\\Items\\BY_NAME").c_str(), "InstallNow", 2u), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue((installing + "\\Items\\BY_NAME").c_str(), "Uninstall_Value_Name", "Monitor"),
            ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(env->UninstallInfoKey().c_str(), "Monitor", "monitor.exe /u"), ERROR_SUCCESS);

  // CT_WRITE_ITEM_INFO records each named shortcut under Installing\Shortcut\<NAME>: Group 1 for
  // the desktop, 0 for a folder, and Delete 1 unless the section sets DELETE.
  EXPECT_TRUE(op->SendCommand("CT_WRITE_ITEM_INFO"));
  const std::string readme = installing + "\\Shortcut\\Halvorn Test Readme";
  const std::string kept = installing + "\\Shortcut\\Halvorn Test Kept";
  struct Field {
    std::string key;
    const char* name;
    std::string text;
  };
  for (const Field& f : {Field{readme, "Target", target}, Field{readme, "Icon_Description", "Read me"},
                         Field{kept, "Folder_Name", "Halvorn Test"}, Field{readme, "Dest_Dir", env->Destination()}})
    EXPECT_EQ(MachineText(f.key, f.name), f.text) << f.key << " " << f.name;
  EXPECT_EQ(MachineNumber(readme, "Group"), 1u);
  EXPECT_EQ(MachineNumber(readme, "Delete"), 1u);  // goes with the product unless the section says otherwise
  EXPECT_EQ(MachineNumber(kept, "Group"), 0u);
  EXPECT_EQ(MachineNumber(kept, "Delete"), 0u);
  // Recorded everywhere; made only where it applies.
  EXPECT_TRUE(key.Exists("Installing\\Shortcut\\Halvorn Test German"));

  EXPECT_TRUE(op->SendCommand("CT_INSTALL_UPDATE"));
  const std::string readmeLink = MachineText(readme, "Shortcut_Path");
  const std::string keptLink = MachineText(kept, "Shortcut_Path");
  EXPECT_TRUE(testing_support::FileExists(readmeLink)) << readmeLink;
  EXPECT_TRUE(testing_support::FileExists(keptLink)) << keptLink;
  EXPECT_NE(keptLink.find("\\Halvorn Test\\Halvorn Test Kept.lnk"), std::string::npos) << keptLink;
  EXPECT_EQ(MachineText(installing + "\\Shortcut\\Halvorn Test German", "Shortcut_Path"), "<none>");
  EXPECT_NE(LogText().find("Create Shorcut [" + readme + "]"), std::string::npos);
  // Only the link that goes with the product is in the history.
  const std::string history = env->InstallingHistoryKey();
  EXPECT_EQ(MachineNumber(history, "NumOfShortcuts"), 1u);
  EXPECT_EQ(MachineText(history, "Shortcut0"), readmeLink);
  EXPECT_EQ(MachineText(history, "DestDir0"), env->ExpandDefinedStrings("$DEST_INST_DIR$"));
  EXPECT_EQ(MachineText(key.Path("Uninstall"), "DisplayName"), "Halvorn");
  // Published: the run's values, the items an uninstall can act on, the shortcuts.
  EXPECT_EQ(MachineText(installed, "Dest_Dir"), env->Destination());
  EXPECT_TRUE(key.Exists("Installed\\Items\\DONE"));
  EXPECT_TRUE(key.Exists("Installed\\Items\\BY_NAME"));
  EXPECT_FALSE(key.Exists("Installed\\Items\\CHECKED"));
  EXPECT_FALSE(key.Exists("Installed\\Items\\NO_WAY_BACK"));
  EXPECT_EQ(MachineText(installed + "\\Shortcut\\Halvorn Test Readme", "Shortcut_Path"), readmeLink);

  // The end keeps an installed product; an uninstall of its history takes the link away.
  EXPECT_TRUE(op->SendCommand("CT_APP_TERMINATE"));
  EXPECT_TRUE(testing_support::FileExists(readmeLink));
  CInstallHistory(log.get()).Uninstall(env->InstalledHistoryKey().c_str());
  EXPECT_FALSE(testing_support::FileExists(readmeLink));
  EXPECT_TRUE(testing_support::FileExists(keptLink));
  EXPECT_TRUE(DeleteFileAndEmptiedFolders(keptLink.c_str()));
}

// The test-page commands fall back to the system's test page when the
// family's library cannot print one, for the named or the run's printer.
TEST_F(CmdOperatorTest, TestPagesFallBackToTheSystemTestPage) {
  Start();
  externals.Load(*env, *log);  // the medium has no test-page library
  // The run's Default_Printer is used when a command names no printer, as in the meta case.
  ASSERT_EQ(CRegistry::SetValue(env->InstallingKey().c_str(), "Default_Printer", "Run Printer"), ERROR_SUCCESS);
  struct Case {
    const char* type;
    const char* printer;
    const char* missing;
    const char* used;
  };
  for (const Case& c : {Case{"CT_PRINT_TEST_PAGE", "Named Printer", "PrintTestPage", "Named Printer"},
                        Case{"CT_PRINT_META_TEST_PAGE", "", "MetaTestPage", "Run Printer"},
                        Case{"CT_PRINT_PRN_TEST_PAGE", "Other", "PrintPrnFile", "Other"}}) {
    // Only the log written by this command is searched, so each case cannot match lines from an
    // earlier one.
    const size_t before = LogText().size();
    EXPECT_TRUE(op->SendCommand(c.type, c.printer, "page.emf"));
    const std::string text = LogText().substr(before);
    EXPECT_NE(text.find(std::string("Call ") + c.missing + " ==> NULL"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("Print the system test page [") + c.used + "]"), std::string::npos) << text;
  }
}

}  // namespace

namespace {

// Where the local-printer and test-page commands go, by whether a printer of
// the model is connected and one was installed in this run.
TEST_F(CmdOperatorTest, LocalPrinterCommandsFollowTheConnection) {
  Start();
  externals.fake = true;
  struct Case {
    bool connected, installed;
    const char* secondTestPage;
    const char* found;
    const char* testPage;
  } cases[] = {
      {true, true, "NORMAL.NO_TEST", "open:NORMAL.FOUND", "NORMAL.TEST"},
      {true, false, "NORMAL.NO_TEST", "open:NORMAL.FOUND", "NORMAL.NO_TEST"},
      {false, true, "NORMAL.NO_TEST", "open:NORMAL.MISSING", "NORMAL.NO_TEST"},
      {false, false, "", "open:NORMAL.MISSING", "NORMAL.TEST"},  // no other page: the first one
  };
  for (const Case& c : cases) {
    externals.connected = c.connected;
    env->SetPrinterInstalled(c.installed);
    wizard.opened.clear();
    wizard.postedFirst.clear();
    EXPECT_TRUE(op->SendCommand("CT_FIND_LOCAL_PRINTER", "NORMAL.FOUND", "NORMAL.MISSING"));
    EXPECT_EQ(wizard.opened, (std::vector<std::string>{c.found})) << c.connected << c.installed;
    EXPECT_TRUE(op->SendCommand("CT_OPEN_TEST_PAGE", "NORMAL.TEST", c.secondTestPage));
    MSG message;
    while (PeekMessageA(&message, wizard.Handle(), 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(wizard.postedFirst, (std::vector<std::string>{c.testPage})) << c.connected << c.installed;
  }
}

TEST_F(CmdOperatorTest, DiagnosisTakesTheNamedOrTheInstalledPrinter) {
  Start();
  externals.fake = true;
  testing_support::FakePrinterTable printers;
  // Gives the operator a printer table whose marked entries count as installed; with none marked
  // and none named, the command fails and logs why.
  op->SetItems(nullptr, &printers);
  EXPECT_FALSE(op->SendCommand("CT_DIAGNOSIS"));  // none named, none installed
  EXPECT_NE(LogText().find("Diagnosis fail!! (Printer Name not found)"), std::string::npos);
  EXPECT_TRUE(externals.diagnosed.empty());

  printers.marked = {"Office printer"};
  struct Case {
    const char* named;
    int exResult;
    std::vector<std::string> calls;
  } cases[] = {
      {"", 1, {"Office printer"}},                          // the installed one: the plain diagnosis
      {"office PRINTER", 0, {"office PRINTER"}},            // the same in other letters: no extended one
      {"Hall printer", 0, {"Ex:Hall printer"}},             // another one: the extended diagnosis did it
      {"Hall printer", 1, {"Ex:Hall printer", "Hall printer"}},  // not handled there: the plain one too
  };
  for (const Case& c : cases) {
    externals.diagnosed.clear();
    externals.diagnosisExResult = c.exResult;
    EXPECT_TRUE(op->SendCommand("CT_DIAGNOSIS", c.named));
    EXPECT_EQ(externals.diagnosed, c.calls) << c.named << c.exResult;
  }
  EXPECT_NE(LogText().find("Diagnose [Hall printer]"), std::string::npos);
}

}  // namespace

namespace {

// Counts DeleteNetworkPorts calls instead of deleting anything, so the test can see whether the
// operator asked for the ports to go.
class RecordingNetworkPorts : public CNetworkPorts {
 public:
  void DeleteNetworkPorts() override { ++deletions; }
  int deletions = 0;
};

// The network ports a run made go when a network run is cancelled and
// nothing counts as installed; otherwise they stay for the printers.
TEST_F(CmdOperatorTest, ACancelledNetworkRunTakesBackItsPorts) {
  struct Case {
    const char* name;
    bool network;
    const char* command;
    bool installed;
    int deletions;
  };
  // Ports go only for a cancelled network run with nothing installed. Finishing, a local run, or
  // an Installed Dest_Dir each keep them.
  const Case cases[] = {
      {"cancelled network run", true, "CT_DLG_CANCEL", false, 1},
      {"finished network run", true, "CT_APP_TERMINATE", false, 0},
      {"cancelled local run", false, "CT_DLG_CANCEL", false, 0},
      {"cancelled after an installation", true, "CT_DLG_CANCEL", true, 0},
  };
  for (const Case& c : cases) {
    // Each case needs its own configuration, so the environment is rebuilt per case. CANCEL_TYPE
    // NULL makes a cancel quit without a box, "[NOTHING]" replaces the default command file, and
    // NETWORK = 1 marks a network run.
    Start("[DLG_COMMON]\r\nCANCEL_TYPE = NULL\r\n", "[NOTHING]\r\n", c.network ? "[OPTION]\r\nNETWORK = 1\r\n" : "");
    RecordingNetworkPorts ports;
    op->SetNetworkPorts(&ports);
    if (c.installed) {
      ASSERT_EQ(CRegistry::SetValue(env->InstalledKey().c_str(), "Dest_Dir", medium.Dir().c_str()), ERROR_SUCCESS);
    }
    EXPECT_TRUE(op->SendCommand(c.command));
    EXPECT_EQ(ports.deletions, c.deletions) << c.name;
    EXPECT_EQ(wizard.quits, 1) << c.name;
    op.reset();
    wizard.Destroy();
    wizard.quits = 0;
    StopEnvironment();
    // Ends the case as TearDown would, and also deletes the test key tree so that one case's
    // Installed key cannot reach the next.
    testing_support::DeleteTree(HKEY_LOCAL_MACHINE, key.Path());
  }
}

// A language change lets the parts above the interpreter read their texts
// again before the pages refresh.
TEST_F(CmdOperatorTest, LanguageChangeIsAnnouncedBeforeThePagesRefresh) {
  Start();
  std::vector<std::string> seen;
  const int refreshesBefore = wizard.refreshes;
  op->SetLanguageChanged(
      [&] { seen.push_back(env->LanguageAbbr() + " after " + std::to_string(wizard.refreshes - refreshesBefore)); });
  EXPECT_TRUE(op->SendCommand("CT_CHANGE_LANG", "0x0407"));
  EXPECT_EQ(seen, std::vector<std::string>{"GR after 0"});
  EXPECT_EQ(wizard.refreshes, refreshesBefore + 1);
}

}  // namespace
