// The license, finish and test-print pages in a real wizard, driven as a
// user drives them: what they show at first, what their buttons change and
// which commands they run or post. Commands that would leave the test
// program (a browser, the end of the program) are written down only; the
// test pages reach a helper table of the test's own.
#include "wizard/FinishPage.h"
#include "wizard/LicensePage.h"
#include "wizard/TestPrint.h"
#include "wizard/TestPrintPage.h"

#include "profile/Registry.h"
#include "profile/Win32Holders.h"
#include "wizard/WizardFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the text a call is compared against, "name(a,b,c)". Empty arguments at the end are
// dropped, so CT_OPEN_DLG with {"NORMAL.DONE","","","",""} becomes "CT_OPEN_DLG(NORMAL.DONE)". An
// empty argument before a non-empty one stays, so {"","x"} gives "name(,x)".
std::string Call(const char* name, std::vector<std::string> args) {
  while (!args.empty() && args.back().empty()) args.pop_back();
  std::string text = std::string(name) + "(";
  for (size_t i = 0; i < args.size(); ++i) text += (i > 0 ? "," : "") + args[i];
  return text + ")";
}

// A null argument becomes an empty string, so null parameters at the end of a call drop out of
// Call's text just as empty ones do.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// A printer that is connected after a number of device queries, and test
// pages and diagnoses written down instead of printed.
class PrinterHelpers : public CExternalFnt {
 public:
  // With 2, the first two queries fail and the third reports a port; with 0, the first query
  // already succeeds.
  int queriesBeforeConnected = 0;  // -1: never connected
  // Counts every port query, failed or not; the finish page tests expect it to stay at 0 because
  // that page never asks for the port.
  int queries = 0;
  std::vector<std::string> calls;

  // Reports the single port "USB001" with a count of 1 once enough queries have failed, and FALSE
  // before that or forever when queriesBeforeConnected is -1.
  BOOL GetDevicePort(const char*, const char*, const char*, char* ports, DWORD* count) override {
    ++queries;
    if (queriesBeforeConnected < 0 || queries <= queriesBeforeConnected) return FALSE;
    lstrcpyA(ports, "USB001");
    *count = 1;
    return TRUE;
  }
  // Records the printer, text, address and bitmap but not the fourth argument, and reports success
  // so the caller goes on.
  int PrintTestPage(const char* printer, const char* text, const char* url, const char*, const char* bitmap) override {
    calls.push_back(Call("PrintTestPage", {Text(printer), Text(text), Text(url), Text(bitmap)}));
    return 1;
  }
  int MetaTestPage(const char* printer, const char* file) override {
    calls.push_back(Call("MetaTestPage", {Text(printer), Text(file)}));
    return 1;
  }
  int PrintPrnFile(const char* printer, const char* file) override {
    calls.push_back(Call("PrintPrnFile", {Text(printer), Text(file)}));
    return 1;
  }
  // Records only the printer; the test-print expectations show this entry before the printed page,
  // so diagnosis runs first there.
  int Diagnosis(const char*, const char* printer, const char*, const char*) override {
    calls.push_back(Call("Diagnosis", {Text(printer)}));
    return 0;
  }
  // Not recorded, so no expectation lists it.
  int DiagnosisEx(const char*, const char*, const char*, const char*, int) override { return 1; }
};

// Writes down every command the wizard runs or posts. Run commands go on to
// the interpreter, except the ones that would open a browser or end the
// test program; posted ones stop here.
class RecordingRunner : public CCommandRunner {
 public:
  // Keeps a reference to the fixture's interpreter, which must stay alive while this runner is
  // used.
  explicit RecordingRunner(CCommandRunner& interpreter) : m_interpreter(interpreter) {}
  std::vector<std::string> sent;
  std::vector<std::string> posted;

  void ReadCancelType() override { m_interpreter.ReadCancelType(); }
  // Every sent command is recorded before deciding where it goes, so the lists also hold the two
  // commands that never reach the interpreter.
  bool SendCommand(const char* type, const char* p1, const char* p2, const char* p3, const char* p4,
                   const char* p5) override {
    sent.push_back(Call(type, {Text(p1), Text(p2), Text(p3), Text(p4), Text(p5)}));
    const std::string name = type;
    // Opening a browser or ending the program would leave the test, so these two report success
    // without running.
    if (name == "CT_OPEN_URL" || name == "CT_APP_TERMINATE") return true;
    return m_interpreter.SendCommand(type, p1, p2, p3, p4, p5);
  }
  bool PostCommand(const char* type, const char* p1, const char* p2, const char* p3, const char* p4,
                   const char* p5) override {
    // Posted commands are recorded and reported as accepted but never run, so a posted CT_OPEN_DLG
    // leaves the same page on show and a second Next click can be checked against it.
    posted.push_back(Call(type, {Text(p1), Text(p2), Text(p3), Text(p4), Text(p5)}));
    return true;
  }
  // Returns false for any posted command, in keeping with PostCommand running nothing.
  bool RunPostedCommand(LPARAM) override { return false; }

 private:
  CCommandRunner& m_interpreter;
};

class StandardPagesTest : public testing_support::WizardTest {
 protected:
  // Loads the RichEdit library from the system directory for the whole life of the fixture; if the
  // directory cannot be read, nothing is loaded.
  StandardPagesTest() {
    // The license box is a RichEdit 2.0 control, as in the program.
    char path[MAX_PATH] = {};
    // MAX_PATH - 16 leaves room for the 13 characters of "\\riched20.dll" and the terminating
    // zero.
    if (GetSystemDirectoryA(path, MAX_PATH - 16) > 0) {
      lstrcatA(path, "\\riched20.dll");
      m_richEdit.reset(LoadLibraryA(path));
    }
  }
  // The wizard reaches the printer helpers through this override, so every helper call lands in
  // the fixture's PrinterHelpers.
  CExternalFnt& Helpers() override { return helpers; }

  // The wizard on pages whose first one is firstPage; the page on show.
  template <typename Page>
  Page* Show(const char* firstPage, const std::string& sections) {
    // The page list holds the page under test followed by NORMAL.DONE. END_CMD names END.CMDS,
    // which comes back as "CT_COMMAND(END.CMDS)" when the finish page's End runs.
    Start(std::string("[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\nEND_CMD = END.CMDS\r\n[PAGES]\r\n") + firstPage +
          "\r\nNORMAL.DONE\r\n[NORMAL.DONE]\r\n" + sections);
    // Start leaves wizard null when it fails; callers see the null page and stop at their
    // ASSERT_NE.
    if (wizard == nullptr) return nullptr;
    // The recorder wraps the fixture's interpreter and is installed before the start page is
    // shown, so page commands pass through it.
    runner = std::make_unique<RecordingRunner>(*interpreter);
    wizard->SetCommandRunner(runner.get());
    // "Test printer" is the default printer every helper call and print command in these tests
    // names.
    CRegistry::SetValue(env->InstallingKey().c_str(), "Default_Printer", "Test printer", HKEY_LOCAL_MACHINE);
    // dynamic_cast yields null if the page on show is not of the expected class, which the
    // caller's ASSERT_NE catches.
    Page* page = dynamic_cast<Page*>(ShowStartPage());
    runner->sent.clear();  // the start's own commands
    return page;
  }
  void TearDown() override {
    // The base teardown runs while the runner the wizard points at still exists; the runner goes
    // only afterwards.
    WizardTest::TearDown();
    runner.reset();
  }
  // BM_CLICK makes the button act as if clicked, so the page gets the same notification a user's
  // click sends.
  void Click(CScriptDlg* page, int id) { SendDlgItemMessageA(page->Handle(), id, BM_CLICK, 0, 0); }
  static bool Checked(CScriptDlg* page, int id) { return IsDlgButtonChecked(page->Handle(), id) == BST_CHECKED; }
  static bool Visible(CScriptDlg* page, int id) { return IsWindowVisible(GetDlgItem(page->Handle(), id)) != FALSE; }
  // The colour the page paints behind a control; CLR_INVALID for none of its own.
  static COLORREF BackColour(CScriptDlg* page, int id) {
    HWND control = GetDlgItem(page->Handle(), id);
    HDC dc = GetDC(control);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        page->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    ReleaseDC(control, dc);
    LOGBRUSH info = {};
    if (brush == nullptr || GetObjectA(brush, sizeof info, &info) == 0 || info.lbStyle != BS_SOLID) return CLR_INVALID;
    return info.lbColor;
  }

  PrinterHelpers helpers;
  std::unique_ptr<RecordingRunner> runner;

 private:
  // Holds the loaded RichEdit library so the license box's control class stays available while the
  // fixture lives.
  UniqueLibrary m_richEdit;
};

// ---------------------------------------------------------------------------
// License page

TEST(StandardPagesLicenseText, RichTextOnlyWithTheMarkerAtTheStartAndTheBraceAtTheEnd) {
  // Rich text needs the marker at the very start, in any case, and a closing brace as the last
  // character before trailing line breaks and zeros. The fourth case is 16 characters: 13 of text,
  // CR, LF and a zero.
  const struct {
    std::string text;
    bool rich;
  } cases[] = {
      {"{\\rtf1 Terms}", true},
      {"{\\RTF1\\ansi Terms}", true},
      {"{\\rtf1 Terms}\r\n", true},  // the line break an editor ends the file with
      {std::string("{\\rtf1 Terms}\r\n\0", 16), true},
      {"{\\rtf1 Terms}\r\n more", false},
      {"{\\rtf1 Terms", false},
      {"Terms {\\rtf1}", false},
      {"{\\rt}", false},
      {"", false},
  };
  // Streaming the text names the failing case in the output.
  for (const auto& c : cases) EXPECT_EQ(CLicensePage::IsRichText(c.text), c.rich) << c.text;
}

struct LicenseCase {
  const char* name;
  const char* file;     // TEXT_FILE; the medium's file of that name
  const char* content;  // null: the file is not written
  const char* logLine;  // "%s" receives the file's path
  const char* shown;    // the box's text
};

class LicenseFileTest : public StandardPagesTest, public ::testing::WithParamInterface<LicenseCase> {};

TEST_P(LicenseFileTest, LoadsTheFileAsItsFormatSaysAndLogsIt) {
  const LicenseCase& c = GetParam();
  // An empty file name gives an empty path, so the NoName case writes "TEXT_FILE = " with nothing
  // after it.
  const std::string path = *c.file != '\0' ? medium.File(std::string("data\\") + c.file) : std::string();
  // The Missing case names a path but writes no file, so opening it fails.
  if (c.content != nullptr) medium.Write(std::string("data\\") + c.file, c.content);
  auto* page = Show<CLicensePage>("LICENSE.EULA",
                                  "[LICENSE.EULA]\r\nFIXED_RICHEDIT_LICENSE = LICENSE.TEXT\r\n"
                                  "[LICENSE.TEXT]\r\nPOSITION = 10,10\r\nSIZE = 300,100\r\nTEXT_FILE = " +
                                      path + "\r\n");
  ASSERT_NE(page, nullptr);
  char shown[256] = {};
  // For the RTF case, the box shows the text without its control words and braces, "Read these
  // terms".
  GetDlgItemTextA(page->Handle(), CLicensePage::kTextId, shown, sizeof shown);
  EXPECT_EQ(std::string(shown), c.shown);
  EXPECT_TRUE(Visible(page, CLicensePage::kTextId));
  char expected[512];
  // Puts the path into the lines that hold %s; lines without %s pass through unchanged.
  wsprintfA(expected, c.logLine, path.c_str());
  const std::string log = LogText();
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  if (c.content != nullptr) {
    // The file's name is logged only when a file was actually written.
    EXPECT_NE(log.find("License File : [" + path + "]"), std::string::npos) << log;
  }
  // No case, even a missing or unnamed file, may log a "GPF Error".
  EXPECT_EQ(log.find("GPF Error"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    StandardPagesLicense, LicenseFileTest,
    ::testing::Values(LicenseCase{"Rtf", "eula.rtf", "{\\rtf1\\ansi Read \\b these\\b0  terms}",
                                  "License File Format is RTF !!", "Read these terms"},
                      LicenseCase{"Plain", "eula.txt", "Plain terms", "License File Format is not RTF !!",
                                  "Plain terms"},
                      LicenseCase{"MarkerWithoutClosingBrace", "eula.rtf", "{\\rtf1 Unclosed terms",
                                  "License File Format is not RTF !!", "{\\rtf1 Unclosed terms"},
                      LicenseCase{"Empty", "empty.txt", "", "License File Format is not RTF !!", ""},
                      LicenseCase{"Missing", "absent.rtf", nullptr, "Couldn't open the License File : [%s]", ""},
                      LicenseCase{"NoName", "", nullptr, "License File name is empty !!", ""}),
    [](const ::testing::TestParamInfo<LicenseCase>& info) { return std::string(info.param.name); });

TEST_F(StandardPagesTest, LicenseShowsFromItsTopWithNothingSelected) {
  std::string terms;
  // 200 lines of about 26 characters, roughly 5,500 in all, so the text is far longer than the
  // 100-high box and scrolling would show.
  for (int i = 1; i <= 200; ++i) terms += "Term " + std::to_string(i) + " of the agreement.\r\n";
  const std::string path = medium.File("data\\eula.txt");
  medium.Write("data\\eula.txt", terms);
  auto* page = Show<CLicensePage>(
      "LICENSE.EULA",
      "[LICENSE.EULA]\r\nFIXED_RICHEDIT_LICENSE = TEXT.EULA\r\nFIXED_RADIO_0 = AGREE\r\n"
      "FIXED_RADIO_1 = DISAGREE\r\n[TEXT.EULA]\r\nPOSITION = 10,10\r\nSIZE = 300,100\r\nTEXT_FILE = " +
          path +
          "\r\n[AGREE]\r\nNAME = I agree\r\nPOSITION = 10,150\r\nSIZE = 200,20\r\n"
          "[DISAGREE]\r\nNAME = I do not agree\r\nPOSITION = 10,175\r\nSIZE = 200,20\r\n");
  ASSERT_NE(page, nullptr);
  // Lets the pending focus and selection messages run before the box is examined.
  PumpMessages();
  HWND box = GetDlgItem(page->Handle(), CLicensePage::kTextId);
  ASSERT_GT(GetWindowTextLengthA(box), 1000);
  // The dialog manager selects all of an edit box that gets the focus as the
  // page's first control: the reader would see the end of the text, selected.
  DWORD start = 1, end = 1;
  SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
  EXPECT_EQ(SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // The focus is on the choice the reader makes, the one checked.
  EXPECT_EQ(GetFocus(), GetDlgItem(page->Handle(), CLicensePage::kDisagreeId));
}

struct RadioCase {
  const char* name;
  const char* init;  // FIXED_RADIO_INIT line, may be empty
  bool both;         // the disagree radio configured too
  bool agreeChecked;
  bool disagreeChecked;
  bool nextEnabled;
};

class LicenseRadioTest : public StandardPagesTest, public ::testing::WithParamInterface<RadioCase> {};

TEST_P(LicenseRadioTest, NextWaitsForAgreementOnlyWhenBothRadiosAreThere) {
  const RadioCase& c = GetParam();
  auto* page = Show<CLicensePage>(
      "LICENSE.EULA",
      std::string("[LICENSE.EULA]\r\nFIXED_NEXT = NEXT.LICENSE\r\nFIXED_RADIO_0 = AGREE\r\n") +
          (c.both ? "FIXED_RADIO_1 = DISAGREE\r\n" : "") + c.init +
          "[NEXT.LICENSE]\r\nNAME = Next\r\nPOSITION = 250,200\r\nSIZE = 80,24\r\nCMD_TYPE = CT_OPEN_DLG\r\n"
          "CMD_PARAM1 = NORMAL.DONE\r\n"
          "[AGREE]\r\nNAME = I agree\r\nPOSITION = 10,150\r\nSIZE = 200,20\r\nBACK_COLOR = 255,0,0\r\n"
          "[DISAGREE]\r\nNAME = I do not agree\r\nPOSITION = 10,175\r\nSIZE = 200,20\r\n");
  ASSERT_NE(page, nullptr);
  // Next is the script dialog's shared button, not one of the license page's own controls.
  HWND next = GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId);
  EXPECT_EQ(Checked(page, CLicensePage::kAgreeId), c.agreeChecked);
  EXPECT_EQ(Checked(page, CLicensePage::kDisagreeId), c.disagreeChecked);
  EXPECT_EQ(IsWindowEnabled(next) != FALSE, c.nextEnabled);
  EXPECT_TRUE(Visible(page, CLicensePage::kAgreeId));
  // The disagree radio is shown only when the script configures it.
  EXPECT_EQ(Visible(page, CLicensePage::kDisagreeId), c.both);
  EXPECT_EQ(BackColour(page, CLicensePage::kAgreeId), RGB(255, 0, 0));
  // AGREE has BACK_COLOR and DISAGREE has none, so only the first gets a solid brush.
  EXPECT_EQ(BackColour(page, CLicensePage::kDisagreeId), CLR_INVALID);  // no colour: the page shows through

  // Only with both radios can choosing disagree turn Next off again.
  if (c.both) {
    Click(page, CLicensePage::kDisagreeId);
    EXPECT_FALSE(IsWindowEnabled(next));
  }
  Click(page, CLicensePage::kAgreeId);
  EXPECT_TRUE(IsWindowEnabled(next));
  // Choosing a radio enables Next but posts no command.
  EXPECT_TRUE(runner->posted.empty());
  Click(page, CScriptDlg::kNextButtonId);
  Click(page, CScriptDlg::kNextButtonId);  // once per showing
  // The second click posts nothing, and Call drops CT_OPEN_DLG's empty trailing parameters.
  EXPECT_EQ(runner->posted, (std::vector<std::string>{"CT_OPEN_DLG(NORMAL.DONE)"}));
}

INSTANTIATE_TEST_SUITE_P(
    StandardPagesLicense, LicenseRadioTest,
    ::testing::Values(RadioCase{"BothWithoutInit", "", true, false, true, false},
                      RadioCase{"BothInitDisagree", "FIXED_RADIO_INIT = 1\r\n", true, false, true, false},
                      RadioCase{"BothInitAgree", "FIXED_RADIO_INIT = 0\r\n", true, true, false, true},
                      RadioCase{"AgreeOnly", "", false, false, true, true}),
    [](const ::testing::TestParamInfo<RadioCase>& info) { return std::string(info.param.name); });

// The radios come from the BASE_ON section, but its FIXED_RADIO_INIT = 0 is not applied, so
// disagree stays checked and Next disabled.
TEST_F(StandardPagesTest, LicenseRadioInitComesFromThePageSectionOnly) {
  auto* page = Show<CLicensePage>(
      "LICENSE.EULA",
      "[LICENSE.EULA]\r\nBASE_ON = LICENSE.BASE\r\nFIXED_NEXT = NEXT.LICENSE\r\n"
      "[LICENSE.BASE]\r\nFIXED_RADIO_0 = AGREE\r\nFIXED_RADIO_1 = DISAGREE\r\nFIXED_RADIO_INIT = 0\r\n"
      "[NEXT.LICENSE]\r\nCMD_TYPE = CT_OPEN_DLG\r\n[AGREE]\r\nNAME = Yes\r\n[DISAGREE]\r\nNAME = No\r\n");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Visible(page, CLicensePage::kAgreeId));  // radios from the base section
  EXPECT_TRUE(Checked(page, CLicensePage::kDisagreeId));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId)));
}

// ---------------------------------------------------------------------------
// Finish page

std::string FinishSections(bool withUrl) {
  // REBOOT.NOW carries RADIO_INIT = 1 and TEST_PAGE_TYPE is the quoted lower-case "wmf"; withUrl
  // false leaves out ONLINE_REG_URL.
  return std::string(
             "[FINISH.END]\r\nFIXED_END = END.BUTTON\r\nFIXED_CHECKBOX = ONLINE\r\n"
             "FIXED_CHECKBOX_TESTPRINT = TESTPRINT\r\nFIXED_CHECKBOX_REBOOT = REBOOT\r\n"
             "FIXED_RADIO_REBOOT = REBOOT.NOW\r\nFIXED_RADIO_NO_REBOOT = REBOOT.LATER\r\n"
             "TEST_PAGE_TYPE = \"wmf\"\r\nTESTPAGE_FILE = page.wmf\r\n") +
         (withUrl ? "ONLINE_REG_URL = www.register.example\r\n" : "") +
         "[END.BUTTON]\r\nNAME = End\r\nPOSITION = 250,200\r\nSIZE = 80,24\r\nCMD_TYPE = CT_EXE_FILE\r\n"
         "CMD_PARAM1 = after.exe\r\n"
         "[ONLINE]\r\nNAME = Register\r\nPOSITION = 10,100\r\nSIZE = 200,20\r\nCHECK_BOX_INIT = 1\r\n"
         "BACK_COLOR = 0,128,0\r\n"
         "[TESTPRINT]\r\nNAME = Print\r\nPOSITION = 10,125\r\nSIZE = 200,20\r\nCHECK_BOX_INIT = 0\r\n"
         "[REBOOT]\r\nNAME = Restart\r\nPOSITION = 10,150\r\nSIZE = 200,20\r\nCHECK_BOX_INIT = 1\r\n"
         "[REBOOT.NOW]\r\nNAME = Now\r\nPOSITION = 20,175\r\nSIZE = 100,20\r\nRADIO_INIT = 1\r\n"
         "BACK_COLOR = 0,0,255\r\n"
         "[REBOOT.LATER]\r\nNAME = Later\r\nPOSITION = 130,175\r\nSIZE = 100,20\r\n";
}

TEST_F(StandardPagesTest, FinishPageStartsAsConfigured) {
  auto* page = Show<CFinishPage>("FINISH.END", FinishSections(true));
  ASSERT_NE(page, nullptr);
  for (int id : {CFinishPage::kEndId, CFinishPage::kOnlineId, CFinishPage::kTestPrintId, CFinishPage::kRebootId,
                 CFinishPage::kRebootNowId, CFinishPage::kRebootLaterId})
    EXPECT_TRUE(Visible(page, id)) << id;
  EXPECT_TRUE(Checked(page, CFinishPage::kOnlineId));
  EXPECT_FALSE(Checked(page, CFinishPage::kTestPrintId));
  EXPECT_TRUE(Checked(page, CFinishPage::kRebootId));
  // Although REBOOT.NOW has RADIO_INIT = 1, the page starts with Later checked.
  EXPECT_FALSE(Checked(page, CFinishPage::kRebootNowId));
  EXPECT_TRUE(Checked(page, CFinishPage::kRebootLaterId));
  EXPECT_EQ(BackColour(page, CFinishPage::kOnlineId), RGB(0, 128, 0));
  EXPECT_EQ(BackColour(page, CFinishPage::kRebootNowId), RGB(0, 0, 255));
  // TESTPRINT has no BACK_COLOR, so the page returns no brush of its own.
  EXPECT_EQ(BackColour(page, CFinishPage::kTestPrintId), CLR_INVALID);
  EXPECT_EQ(page->EndCommand().type, "CT_EXE_FILE");
  EXPECT_EQ(page->EndCommand().params[0], "after.exe");
  EXPECT_EQ(page->OnlineRegistrationUrl(), "www.register.example");
  // The quoted lower-case "wmf" still maps to a metafile page.
  EXPECT_EQ(page->TestPageType(), CTestPrint::kMetafile);

  // Hidden, End does nothing.
  ShowWindow(page->Handle(), SW_HIDE);
  // The click reaches a page that is not shown, and no command may be sent or posted.
  Click(page, CFinishPage::kEndId);
  EXPECT_TRUE(runner->sent.empty());
  EXPECT_TRUE(runner->posted.empty());
}

// A finish section naming only its End button.
TEST_F(StandardPagesTest, FinishPageWithoutKeysHidesItsControls) {
  auto* page =
      Show<CFinishPage>("FINISH.END", "[FINISH.END]\r\nFIXED_END = END.BUTTON\r\n[END.BUTTON]\r\nNAME = End\r\n");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Visible(page, CFinishPage::kEndId));
  for (int id : {CFinishPage::kOnlineId, CFinishPage::kTestPrintId, CFinishPage::kRebootId, CFinishPage::kRebootNowId,
                 CFinishPage::kRebootLaterId})
    EXPECT_FALSE(Visible(page, id)) << id;
  EXPECT_TRUE(page->EndCommand().type.empty());  // a section without CMD_TYPE
  Click(page, CFinishPage::kEndId);
  // Even without its own command, End sends the script's END_CMD and posts the end of the program.
  EXPECT_EQ(runner->sent, (std::vector<std::string>{"CT_COMMAND(END.CMDS)"}));
  EXPECT_EQ(runner->posted, (std::vector<std::string>{"CT_APP_TERMINATE()"}));
}

struct EndCase {
  const char* name;
  bool withUrl;
  bool online;
  bool testPrint;
  std::vector<std::string> sent;
};

class FinishEndTest : public StandardPagesTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(FinishEndTest, EndRunsWhatTheBoxesAskThenTheEndCommandAndEnds) {
  const EndCase& c = GetParam();
  auto* page = Show<CFinishPage>("FINISH.END", FinishSections(c.withUrl));
  ASSERT_NE(page, nullptr);
  // CheckDlgButton sets the state without a click, so nothing runs before End.
  CheckDlgButton(page->Handle(), CFinishPage::kOnlineId, c.online ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page->Handle(), CFinishPage::kTestPrintId, c.testPrint ? BST_CHECKED : BST_UNCHECKED);
  // The restart box is checked, yet no command for it appears.
  CheckDlgButton(page->Handle(), CFinishPage::kRebootId, BST_CHECKED);  // never acted upon
  Click(page, CFinishPage::kEndId);
  EXPECT_EQ(runner->sent, c.sent);
  EXPECT_EQ(runner->posted, (std::vector<std::string>{"CT_APP_TERMINATE()"}));
  // The finish page prints without waiting for the printer or diagnosing it.
  EXPECT_EQ(helpers.calls,
            c.testPrint ? std::vector<std::string>{"MetaTestPage(Test printer,page.wmf)"} : std::vector<std::string>{});
  // Zero queries mean GetDevicePort was never called, so the finish page never waits for a
  // connection.
  EXPECT_EQ(helpers.queries, 0);
  // No message box was shown while ending.
  EXPECT_TRUE(wizard->messages.empty());
}

// The expected sent commands, in the order End sends them: address, test page, then the script's
// END_CMD.
const char kOpenUrl[] = "CT_OPEN_URL(www.register.example)";
const char kPrintMeta[] = "CT_PRINT_META_TEST_PAGE(Test printer,page.wmf)";
const char kEnd[] = "CT_COMMAND(END.CMDS)";

// OnlineWithoutAddress has the box checked but no ONLINE_REG_URL, so no address opens. TestPrint
// sends CT_PRINT_META_TEST_PAGE with the default printer and TESTPAGE_FILE, and the interpreter
// turns it into a MetaTestPage helper call.
INSTANTIATE_TEST_SUITE_P(StandardPagesFinish, FinishEndTest,
                         ::testing::Values(EndCase{"Neither", true, false, false, {kEnd}},
                                           EndCase{"Online", true, true, false, {kOpenUrl, kEnd}},
                                           EndCase{"OnlineWithoutAddress", false, true, false, {kEnd}},
                                           EndCase{"TestPrint", true, false, true, {kPrintMeta, kEnd}},
                                           EndCase{"Both", true, true, true, {kOpenUrl, kPrintMeta, kEnd}}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Test-print page

TEST(StandardPagesTestPageType, TrimmedAndInAnyCase) {
  // Spaces, tabs and quotes around the name are trimmed and case is ignored, so " \tWmf\" " is a
  // metafile. A space inside, as in "W MF", or any other name falls back to the standard page, as
  // does an empty one.
  const struct {
    const char* text;
    CTestPrint::Type type;
  } cases[] = {
      {"WMF", CTestPrint::kMetafile},     {"\"wmf\"", CTestPrint::kMetafile},    {" \tWmf\" ", CTestPrint::kMetafile},
      {"PRN", CTestPrint::kPrinterFile},  {"\"prn\"", CTestPrint::kPrinterFile}, {"", CTestPrint::kStandardPage},
      {"BMP", CTestPrint::kStandardPage}, {"W MF", CTestPrint::kStandardPage},
  };
  for (const auto& c : cases) EXPECT_EQ(CTestPrint::TypeOf(c.text), c.type) << c.text;
}

// Text passed as more goes into the page's own section. Callers append PRINT.BOX and NO, and
// anything appended directly lands in the YES section that ends this text.
std::string TestPrintSections(const std::string& more) {
  return "[TEST_PAGE.PRINT]\r\nFIXED_NEXT = NEXT.PRINT\r\nFIXED_CHECKBOX = PRINT.BOX\r\nFIXED_RADIO_0 = YES\r\n"
         "FIXED_RADIO_1 = NO\r\nDEVICE_CONNECT_MSG = Connect the printer\r\nTESTPAGE_FILE = page.file\r\n"
         "TESTPAGE_STRING = Hello\r\nTESTPAGE_URL = www.page.example\r\nTESTPAGE_BITMAP = page.bmp\r\n" +
         more +
         "[NEXT.PRINT]\r\nNAME = Next\r\nPOSITION = 250,200\r\nSIZE = 80,24\r\nCMD_TYPE = CT_OPEN_DLG\r\n"
         "CMD_PARAM1 = NORMAL.DONE\r\nCMD_PARAM2 = NORMAL.SKIPPED\r\n"
         "[YES]\r\nNAME = Yes\r\nPOSITION = 10,150\r\nSIZE = 100,20\r\nBACK_COLOR = 255,255,0\r\n";
}

struct TypeCase {
  const char* name;
  const char* typeLine;
  const char* printed;
};

class TestPrintTypeTest : public StandardPagesTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TestPrintTypeTest, PrintsThePageOfTheConfiguredType) {
  const TypeCase& c = GetParam();
  auto* page = Show<CTestPrintPage>(
      "TEST_PAGE.PRINT", TestPrintSections(c.typeLine) + "[PRINT.BOX]\r\nNAME = Print\r\n[NO]\r\nNAME = No\r\n");
  ASSERT_NE(page, nullptr);
  Click(page, CScriptDlg::kNextButtonId);
  // This page diagnoses the printer before printing the page of the configured type.
  EXPECT_EQ(helpers.calls, (std::vector<std::string>{"Diagnosis(Test printer)", c.printed}));
  // Both script parameters reach the posted command when a page was printed.
  EXPECT_EQ(runner->posted, (std::vector<std::string>{"CT_OPEN_DLG(NORMAL.DONE,NORMAL.SKIPPED)"}));
}

INSTANTIATE_TEST_SUITE_P(
    StandardPagesTestPrint, TestPrintTypeTest,
    ::testing::Values(
        TypeCase{"Standard", "", "PrintTestPage(Test printer,Hello,www.page.example,page.bmp)"},
        TypeCase{"Unknown", "TEST_PAGE_TYPE = BMP\r\n", "PrintTestPage(Test printer,Hello,www.page.example,page.bmp)"},
        TypeCase{"QuotedLowerMetafile", "TEST_PAGE_TYPE = \"wmf\"\r\n", "MetaTestPage(Test printer,page.file)"},
        TypeCase{"PrinterFile", "TEST_PAGE_TYPE = PRN\r\n", "PrintPrnFile(Test printer,page.file)"}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

struct NextCase {
  const char* name;
  int boxInit;
  int radioInit;               // RADIO_INIT of the yes radio: non-zero selects no
  int queriesBeforeConnected;  // -1: never
  std::vector<int> answers;    // to the connect message: 1 OK, 2 cancel
  int messages;
  bool printed;
};

class TestPrintNextTest : public StandardPagesTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(TestPrintNextTest, NextGoesOnWholeOnlyWhenAPageWasPrinted) {
  const NextCase& c = GetParam();
  // Set before Show so the page's first port query already uses it.
  helpers.queriesBeforeConnected = c.queriesBeforeConnected;
  auto* page = Show<CTestPrintPage>(
      "TEST_PAGE.PRINT",
      TestPrintSections("") + "RADIO_INIT = " + std::to_string(c.radioInit) +
          "\r\n[PRINT.BOX]\r\nNAME = Print\r\nPOSITION = 10,120\r\nSIZE = 100,20\r\nCHECK_BOX_INIT = " +
          std::to_string(c.boxInit) + "\r\n[NO]\r\nNAME = No\r\nPOSITION = 120,150\r\nSIZE = 100,20\r\n");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Checked(page, CTestPrintPage::kPrintId), c.boxInit != 0);
  // A non-zero RADIO_INIT on the yes radio selects no, as the field comment says.
  EXPECT_EQ(Checked(page, CTestPrintPage::kYesId), c.radioInit == 0);
  EXPECT_EQ(Checked(page, CTestPrintPage::kNoId), c.radioInit != 0);
  EXPECT_EQ(BackColour(page, CTestPrintPage::kYesId), RGB(255, 255, 0));
  // Answers handed out in order to the connect messages: 1 for OK, 2 for cancel.
  wizard->answers = c.answers;

  Click(page, CScriptDlg::kNextButtonId);
  // In ConnectedAfterTwoAsks, queries 1 and 2 fail, each showing the message answered OK, and
  // query 3 connects. In UserGivesUpWaiting, the second answer, cancel, stops after two messages
  // with nothing printed.
  EXPECT_EQ(wizard->messages, std::vector<std::string>(static_cast<size_t>(c.messages), "Connect the printer"));
  const std::vector<std::string> pages = {"Diagnosis(Test printer)",
                                          "PrintTestPage(Test printer,Hello,www.page.example,page.bmp)"};
  EXPECT_EQ(helpers.calls, c.printed ? pages : std::vector<std::string>{});
  // A printed page posts both names; otherwise the command carries only NORMAL.SKIPPED.
  EXPECT_EQ(runner->posted, (std::vector<std::string>{c.printed ? "CT_OPEN_DLG(NORMAL.DONE,NORMAL.SKIPPED)"
                                                                : "CT_OPEN_DLG(NORMAL.SKIPPED)"}));
}

// A checked print box prints even when no is selected, as NoSelectedButBoxChecked shows; with no
// selected and the box clear, nothing is diagnosed or printed.
INSTANTIATE_TEST_SUITE_P(StandardPagesTestPrint, TestPrintNextTest,
                         ::testing::Values(NextCase{"YesConnected", 0, 0, 0, {}, 0, true},
                                           NextCase{"NoSelected", 0, 1, 0, {}, 0, false},
                                           NextCase{"NoSelectedButBoxChecked", 1, 1, 0, {}, 0, true},
                                           NextCase{"ConnectedAfterTwoAsks", 0, 0, 2, {1, 1}, 2, true},
                                           NextCase{"UserGivesUpWaiting", 0, 0, -1, {1, 2}, 2, false}),
                         [](const ::testing::TestParamInfo<NextCase>& info) { return std::string(info.param.name); });

}  // namespace
