// The network pages in a real wizard with a scripted network side. The
// wizard here writes down the commands the pages post or run instead of
// running them, so that each Next target and each modal page can be read.
#include "printer/ChoicePage.h"
#include "printer/FoundPrinterPage.h"
#include "printer/MyPrinter.h"
#include "printer/PortSelectPage.h"
#include "printer/SetIPPage.h"
#include "printer/TcpipPortPage.h"

#include "support/FakeNetworkSetup.h"
#include "wizard/WizardFixture.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::FakeNetworkSetup;

// A wizard that records each command instead of acting on it: posted and run commands go into one
// list in call order. RunPageCommand reports success, so a page carries on as if the command had
// worked. Tests read the last entry's first parameter as the Next target.
class RecordingWizard : public testing_support::TestWizard {
 public:
  using TestWizard::TestWizard;
  // Filled in call order. Begin makes a new wizard each time, so the list starts empty on each
  // fresh page.
  std::vector<CommandText> commands;
  void PostPageCommand(const CommandText& command) override { commands.push_back(command); }
  bool RunPageCommand(const CommandText& command) override {
    commands.push_back(command);
    return true;
  }
};

// Maps each template number to its page class. Every page gets the same services except
// CChoicePage, which takes none. A number with no match yields nullptr.
class NetworkPages : public CPageFactory {
 public:
  explicit NetworkPages(const NET_PAGE_SERVICES& services) : m_services(services) {}
  std::unique_ptr<CScriptDlg> MakePage(int templateNumber, CPageHost& host, HWND parent) override {
    if (templateNumber == CPortSelectPage::kTemplate)
      return std::make_unique<CPortSelectPage>(m_services.env, host, parent, m_services);
    if (templateNumber == CFoundPrinterPage::kTemplate)
      return std::make_unique<CFoundPrinterPage>(m_services.env, host, parent, m_services);
    if (templateNumber == CSetIPPage::kTemplate)
      return std::make_unique<CSetIPPage>(m_services.env, host, parent, m_services);
    if (templateNumber == CTcpipPortPage::kTemplate)
      return std::make_unique<CTcpipPortPage>(m_services.env, host, parent, m_services);
    if (templateNumber == CChoicePage::kTemplate) return std::make_unique<CChoicePage>(m_services.env, host, parent);
    return nullptr;
  }
  // Reports no checked item names.
  std::vector<std::string> CheckedItemNames() const override { return {}; }

 private:
  // Kept by value from the constructor, so the local struct built in Begin may go out of scope.
  NET_PAGE_SERVICES m_services;
};

// Builds a found entry marked network and matching, with a fixed mask and gateway. The default MAC
// is the one the SetIP tests expect in the list and in SetPrinterIP calls. Passing "" gives an
// entry with no MAC.
NET_PRINTER_ENTRY Network(const char* name, const char* address, const char* mac = "0080AA112233") {
  NET_PRINTER_ENTRY entry;
  entry.name = name;
  entry.address = address;
  entry.mac = mac;
  entry.subnetMask = "255.255.255.0";
  entry.gateway = "10.0.0.1";
  entry.network = true;
  entry.match = true;
  return entry;
}

// A local entry keeps its port name in the address field, which the list shows in column 1. It is
// marked matching but not network.
NET_PRINTER_ENTRY Local(const char* name, const char* port) {
  NET_PRINTER_ENTRY entry;
  entry.name = name;
  entry.address = port;
  entry.match = true;
  return entry;
}

// Tail appended to every configuration. CTL enables the controls named with it. NEXT.PORT names
// the three targets the tests compare, in order: after a normal Next, after a local choice and
// after the empty fallback. SEARCHING describes the animation window, whose clip NAME is the file
// Begin writes. The empty target sections at the end give each target a section to open.
const char kControls[] =
    "[CTL]\r\nENABLE = 1\r\n"
    "[NEXT.PORT]\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = NORMAL.NEXT\r\nCMD_PARAM2 = NORMAL.LOCAL\r\n"
    "CMD_PARAM3 = NORMAL.EMPTY\r\n"
    "[SEARCHING]\r\nSEARCH_AVI = SEARCH_CLIP\r\nDLG_RECT = 0,0,200,80\r\n"
    "[SEARCH_CLIP]\r\nNAME = .\\data\\printing.avi\r\nPOSITION = 10,20\r\n"
    "[NORMAL.NEXT]\r\n[NORMAL.LOCAL]\r\n[NORMAL.EMPTY]\r\n";

// Starts the run on the port selection page. A non-empty parameter is appended after " - ", so
// "NO_LOCAL" gives "SELECT_NET_PRINTER1.PORT - NO_LOCAL". The extra keys land inside the page's
// section, before NETWORK_PRINTER_INFO, whose LOCAL_PRINTER_NAME is the text of the fallback row.
std::string PortPageConfig(const std::string& extra, const std::string& parameter = "") {
  return "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = SELECT_NET_PRINTER1.PORT" +
         (parameter.empty() ? std::string() : " - " + parameter) +
         "\r\n[PAGES]\r\nSELECT_NET_PRINTER1.PORT\r\n"
         "[SELECT_NET_PRINTER1.PORT]\r\nFIXED_RADIO_TCPIP = CTL\r\nFIXED_RADIO_UNC = CTL\r\nFIXED_RADIO_ADDPORT = "
         "CTL\r\n"
         "FIXED_NEXT = NEXT.PORT\r\nFIXED_CTL_LIST = CTL\r\nFIXED_UPDATE = CTL\r\nFIXED_BTN_SETIP = CTL\r\n"
         "FIXED_EDIT_UNCNAME = CTL\r\nFIXED_EDIT_IP = CTL\r\nFIXED_EDIT_PORTNAME = CTL\r\n" +
         extra + "[NETWORK_PRINTER_INFO]\r\nLOCAL_PRINTER_NAME = Fallback Printer\r\n" + kControls;
}

// Thread body that releases a held search after 200 ms, so the release arrives while the main
// thread is already tearing the wizard down.
DWORD WINAPI ReleaseLater(void* fake) {
  Sleep(200);
  static_cast<FakeNetworkSetup*>(fake)->Release();
  return 0;
}

class NetworkPagesTest : public testing_support::WizardTest {
 protected:
  // The wizard on its first page, made by the network pages' factory.
  CScriptDlg* Begin(const std::string& config, const std::string& data = "") {
    // The configuration and the clip are written to the medium before the environment starts, so
    // both are in place when it reads them.
    medium.Data(data);
    medium.Write("data\\rorevi.hvi", config);
    medium.Write("data\\printing.avi", testing_support::ReadFileBytes(AviPath()));
    if (!StartEnvironment()) return nullptr;
    shared = std::make_unique<CMD_STRUCT>();
    auto recording = std::make_unique<RecordingWizard>(*env, Helpers());
    // The raw pointer is taken before ownership moves into wizard. It stays valid until wizard is
    // reset.
    recorder = recording.get();
    wizard = std::move(recording);
    interpreter = std::make_unique<CCmdOperator>(*env, Helpers(), *wizard, *shared);
    // The command runner is set before Create, so the start section's command can be run when the
    // wizard is created.
    wizard->SetCommandRunner(interpreter.get());
    if (wizard->Create(env->ProgramName()) != CWizard::kCreated) return nullptr;
    printers = std::make_unique<CMyPrinter>(*env, externals);
    NET_PAGE_SERVICES services{*env, network, *printers};
    services.stopStep = 10;
    pages = std::make_unique<NetworkPages>(services);
    // The factory is installed before ShowStartPage, so the first page shown is built by
    // NetworkPages from the services above.
    wizard->SetPageFactory(pages.get());
    return ShowStartPage();
  }
  static std::string AviPath() { return HALVORN_SAMPLE_AVI; }
  // Releases the fake first, so a search it holds can end before the pages are destroyed. Then it
  // resets the interpreter before the wizard, and the wizard before the factory and printers. Loop
  // tests call this between cases so the next Begin starts fresh.
  void TearDown() override {
    network.Release();
    interpreter.reset();
    wizard.reset();
    pages.reset();
    printers.reset();
    StopEnvironment();
  }
  // Drains every queued message of this thread without blocking, so posted page and worker
  // messages are handled.
  static void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // Pumps and polls up to ticks times with a 10 ms sleep between, so the default of 500 waits
  // about five seconds. It returns true as soon as done holds and false on timeout.
  template <typename Done>
  bool RunUntil(Done done, int ticks = 500) {
    for (int tick = 0; tick < ticks; ++tick) {
      Pump();
      if (done()) return true;
      Sleep(10);
    }
    return false;
  }
  // Reads one column of every row with LVM_GETITEMTEXTA. Text longer than 127 characters is cut.
  // In these tests column 0 is the name, column 1 the address or port and column 2 the MAC.
  static std::vector<std::string> Rows(HWND list, int column) {
    std::vector<std::string> rows;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      char text[128] = {};
      LVITEMA item = {};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
      rows.emplace_back(text);
    }
    return rows;
  }
  // Marks a row selected and focused through LVM_SETITEMSTATE, so the page receives the same
  // state-change notification a user selection would send.
  static void Select(HWND list, int row) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
  // BM_CLICK makes the button send its click to the page as if pressed.
  static void Click(HWND page, int id) { SendDlgItemMessageA(page, id, BM_CLICK, 0, 0); }
  // Counts recorded commands whose type equals the given name, e.g. "CT_DO_MODAL".
  int CountCommands(const char* type) const {
    int count = 0;
    for (const CommandText& command : recorder->commands) count += command.type == type ? 1 : 0;
    return count;
  }

  // The scripted network side. Tests set found and the result fields before Begin, and read
  // Calls() afterwards.
  FakeNetworkSetup network;
  std::unique_ptr<CMyPrinter> printers;
  std::unique_ptr<NetworkPages> pages;
  RecordingWizard* recorder = nullptr;
};

// Runs twice on one fixture. The fake's search count survives TearDown, so it is compared with the
// count taken before each Begin.
TEST_F(NetworkPagesTest, ANothingFoundSearchOffersTheFallbackRowUnlessNoLocal) {
  for (const char* parameter : {"", "NO_LOCAL"}) {
    SCOPED_TRACE(parameter);
    const int searchesBefore = network.Searches();
    auto* page = dynamic_cast<CPortSelectPage*>(Begin(PortPageConfig("", parameter)));
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page->Handle(), CNetSearchPage::kListId);
    // The empty parameter: the fallback row shows LOCAL_PRINTER_NAME with "FILE:" as its address.
    // With NO_LOCAL the list stays empty.
    if (*parameter == '\0') {
      EXPECT_EQ(Rows(list, 0), std::vector<std::string>{"Fallback Printer"});
      EXPECT_EQ(Rows(list, 1), std::vector<std::string>{"FILE:"});
    } else {
      EXPECT_TRUE(Rows(list, 0).empty());
    }
    // Showing the page searches exactly once.
    EXPECT_EQ(network.Searches(), searchesBefore + 1);
    // No row is selected yet, so Next stays disabled.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId)));
    TearDown();
  }
}

// Each case gives the found entries, the page parameter and the expected count of modal commands.
// Only a list of local printers alone asks. OFF_WIRELESS, an empty result or any network entry
// gives no modal. The data section turns on the WIRELESS option for every case.
TEST_F(NetworkPagesTest, WirelessPageOpensOncePerFillOnlyAfterOnlyLocalPrinters) {
  struct Case {
    std::vector<NET_PRINTER_ENTRY> found;
    const char* parameter;
    int modals;
  } cases[] = {
      {{Local("MFG MDL", "USB001")}, "", 1},
      {{Local("MFG MDL", "USB001")}, "OFF_WIRELESS", 0},
      {{}, "", 0},
      {{Network("Net", "10.0.0.5"), Local("MFG MDL", "USB001")}, "", 0},
  };
  for (const Case& c : cases) {
    // Labels the case by parameter and entry count, e.g. "OFF_WIRELESS1".
    SCOPED_TRACE(c.parameter + std::to_string(c.found.size()));
    network.found = c.found;
    auto* page = dynamic_cast<CPortSelectPage*>(
        Begin(PortPageConfig("WIRELESS_DLG = NORMAL.WIRELESS\r\n", c.parameter), "[OPTION]\r\nWIRELESS = 1\r\n"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CountCommands("CT_DO_MODAL"), c.modals);
    if (c.modals == 1) {
      // The modal opens the section named by the page's WIRELESS_DLG key.
      EXPECT_EQ(recorder->commands.back().params[0], "NORMAL.WIRELESS");
      // The update fills the list again, and asks again.
      page->Search();
      // Read right after Search returns, with no pumping, so the second fill has already asked
      // again.
      EXPECT_EQ(CountCommands("CT_DO_MODAL"), 2);
    }
    TearDown();
  }
}

TEST_F(NetworkPagesTest, PortNameFollowsTheTypedAddressUntilTheUserNamesIt) {
  auto* page = dynamic_cast<CPortSelectPage*>(Begin(PortPageConfig("")));
  ASSERT_NE(page, nullptr);
  // The add-port radio switches the page to mode 2, which shows the port name edit and hides the
  // list.
  Click(page->Handle(), CPortSelectPage::kRadioAddPort);
  EXPECT_EQ(page->Mode(), 2);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page->Handle(), CPortSelectPage::kPortName)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page->Handle(), CNetSearchPage::kListId)));
  HWND ip = GetDlgItem(page->Handle(), CPortSelectPage::kIpAddress);
  // The page reacts to EN_CHANGE from the address control, so the lambda sends that notification
  // itself after setting the address.
  auto type = [&](BYTE a, BYTE b, BYTE c, BYTE d) {
    SendMessageA(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(a, b, c, d));
    SendMessageA(page->Handle(), WM_COMMAND, MAKEWPARAM(CPortSelectPage::kIpAddress, EN_CHANGE),
                 reinterpret_cast<LPARAM>(ip));
  };
  auto portName = [&] {
    char text[64] = {};
    GetDlgItemTextA(page->Handle(), CPortSelectPage::kPortName, text, sizeof text);
    return std::string(text);
  };
  // The port name is derived as "IP_" plus the dotted address. It is rewritten on each change
  // until the user types a name of their own.
  type(192, 168, 1, 20);
  EXPECT_EQ(portName(), "IP_192.168.1.20");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId)));
  type(192, 168, 1, 21);
  EXPECT_EQ(portName(), "IP_192.168.1.21");
  SetDlgItemTextA(page->Handle(), CPortSelectPage::kPortName, "Office");
  type(192, 168, 1, 22);
  EXPECT_EQ(portName(), "Office");
  // An address with a first byte of 0 leaves Next disabled.
  type(0, 168, 1, 22);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId)));
  type(10, 1, 1, 22);
  Click(page->Handle(), CScriptDlg::kNextButtonId);
  // Next makes the port quietly with the typed address and the user's name. It then stores port,
  // IP and the network flag in the run and opens NEXT.PORT's first target.
  EXPECT_EQ(network.Calls().back(), "SetTCPIPPort 10.1.1.22 Office quiet");
  EXPECT_EQ(env->Port(), "Office");
  EXPECT_EQ(env->IP(), "10.1.1.22");
  EXPECT_TRUE(env->NetworkPort());
  ASSERT_EQ(CountCommands("CT_OPEN_DLG"), 1);
  EXPECT_EQ(recorder->commands.back().params[0], "NORMAL.NEXT");
  EXPECT_NE(LogText().find("Set all printer port as Office , 1"), std::string::npos);
}

// Row 0 is a network printer: Next creates a port named from its address and MAC and goes to the
// first target. Row 1 is local: Next deletes network ports, takes the row's port and goes to the
// second target.
TEST_F(NetworkPagesTest, NextInListModeGoesWhereTheChosenRowLeads) {
  struct Case {
    int row;
    const char* fallbackText;
    const char* call;  // the last call of the network side
    const char* target;
    const char* port;  // the run's port after Next ("" keeps the default)
  } cases[] = {
      {0, "FILE:", "CreateTCPIPPort IP_10.0.0.5 10.0.0.5 0080AA112233", "NORMAL.NEXT", "IP_10.0.0.5"},
      {1, "FILE:", "DeleteNetworkPorts", "NORMAL.LOCAL", "USB001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    network.found = {Network("Net", "10.0.0.5"), Local("MFG MDL", "USB001")};
    auto* page = dynamic_cast<CPortSelectPage*>(Begin(PortPageConfig("")));
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page->Handle(), CNetSearchPage::kListId);
    ASSERT_EQ(Rows(list, 0), (std::vector<std::string>{"Net", "MFG MDL"}));
    Select(list, c.row);
    Click(page->Handle(), CScriptDlg::kNextButtonId);
    EXPECT_EQ(network.Calls().back(), c.call);
    ASSERT_FALSE(recorder->commands.empty());
    EXPECT_EQ(recorder->commands.back().params[0], c.target);
    EXPECT_EQ(env->Port(), c.port);
    EXPECT_TRUE(env->NetworkPort());
    TearDown();
  }
  // The fallback row: with a text the second target and no port; empty, the third.
  network.found.clear();
  for (const char* text : {"FILE:", ""}) {
    SCOPED_TRACE(text);
    auto* page = dynamic_cast<CPortSelectPage*>(
        Begin(PortPageConfig(std::string("FIXED_NOT_FOUND_PORT_MSG =") + text + "\r\n")));
    ASSERT_NE(page, nullptr);
    Select(GetDlgItem(page->Handle(), CNetSearchPage::kListId), 0);
    Click(page->Handle(), CScriptDlg::kNextButtonId);
    // Exactly one command: choosing the fallback row posts nothing before its target.
    ASSERT_EQ(recorder->commands.size(), 1u);
    EXPECT_EQ(recorder->commands.back().params[0], *text ? "NORMAL.LOCAL" : "NORMAL.EMPTY");
    EXPECT_FALSE(env->NetworkPort());
    TearDown();
  }
}

TEST_F(NetworkPagesTest, SearchRunsOnAWorkerBehindTheAnimationWindow) {
  // Hold makes the fake's search block until Release, so the running state can be observed.
  network.Hold();
  network.found = {Network("Net", "10.0.0.5")};
  auto* page = dynamic_cast<CPortSelectPage*>(Begin(PortPageConfig("SEARCH_DLG = SEARCHING\r\n")));
  ASSERT_NE(page, nullptr);
  // Waits until the worker has entered the fake's search before inspecting the window.
  ASSERT_TRUE(RunUntil([&] { return network.Searching(); }));
  const CSearchAnimation* animation = page->PrinterSearch().Animation();
  ASSERT_NE(animation, nullptr);
  EXPECT_TRUE(IsWindowVisible(animation->Handle()));
  EXPECT_TRUE(animation->VideoOpened());
  RECT clip;
  GetWindowRect(animation->Animation(), &clip);
  EXPECT_EQ(clip.right - clip.left, 100);
  // The page is disabled for as long as the search runs.
  EXPECT_FALSE(IsWindowEnabled(page->Handle()));
  EXPECT_TRUE(page->PrinterSearch().IsRunning());
  EXPECT_NE(LogText().find("Creat thread OK"), std::string::npos);
  network.Release();
  // Each tick pumps messages while waiting for the worker to end.
  ASSERT_TRUE(RunUntil([&] { return !page->PrinterSearch().IsRunning(); }));
  EXPECT_FALSE(IsWindowVisible(animation->Handle()));
  EXPECT_TRUE(IsWindowEnabled(page->Handle()));
  // After the search, the fallback row follows the found network row.
  EXPECT_EQ(Rows(GetDlgItem(page->Handle(), CNetSearchPage::kListId), 0),
            (std::vector<std::string>{"Net", "Fallback Printer"}));
}

TEST_F(NetworkPagesTest, ThePageWaitsForItsSearchBeforeItGoes) {
  // The search is held, then the wizard is destroyed while it still runs.
  network.Hold();
  auto* page = dynamic_cast<CPortSelectPage*>(Begin(PortPageConfig("SEARCH_DLG = SEARCHING\r\n")));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(RunUntil([&] { return network.Searching(); }));
  // Released a moment later, from another thread, while the page is torn down.
  HANDLE releaser = CreateThread(nullptr, 0, &ReleaseLater, &network, 0, nullptr);
  ASSERT_NE(releaser, nullptr);
  // Same order as TearDown: interpreter before wizard.
  interpreter.reset();
  wizard.reset();
  // The search ended before the page was gone.
  EXPECT_EQ(network.Searches(), 1);
  EXPECT_FALSE(network.Searching());
  // Joined before the test ends, so the thread no longer touches the fixture's network.
  WaitForSingleObject(releaser, INFINITE);
  CloseHandle(releaser);
}

// Starts on the SET_IP.ADDRESS page, the only one in PAGES. The confirm text's three %s take IP,
// mask and gateway in that order. The success text lives in COMMON_MESSAGES.
const char kSetIpConfig[] =
    "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nSET_IP.ADDRESS\r\n"
    "[SET_IP.ADDRESS]\r\nFIXED_CTL_LIST = CTL\r\nFIXED_NEXT = NEXT.PORT\r\nFIXED_EDIT_MACADDR = CTL\r\n"
    "FIXED_IPADDRESS = CTL\r\nFIXED_SUBNET = CTL\r\nFIXED_GATEWAY = CTL\r\nFIXED_BTN_SETIP = CTL\r\n"
    "FIXED_BTN_EWS = CTL\r\nFIXED_SETIP_CONFIRM_MSG = Set %s / %s / %s?\r\n"
    "[COMMON_MESSAGES]\r\nFIXED_SETIP_SUCCESS_MSG = Done\r\n";

TEST_F(NetworkPagesTest, ARefusedAddressChangeRestoresTheFourFields) {
  network.found = {Network("Net", "10.0.0.5"), Network("NoMac", "10.0.0.6", "")};
  auto* page = dynamic_cast<CSetIPPage*>(Begin(std::string(kSetIpConfig) + kControls));
  ASSERT_NE(page, nullptr);
  HWND list = GetDlgItem(page->Handle(), CNetSearchPage::kListId);
  // The list has a single row: the entry with an empty MAC is not shown.
  ASSERT_EQ(Rows(list, 2), std::vector<std::string>{"0080AA112233"});
  Select(list, 0);
  // Snapshot of the four fields as filled from row 0, compared after the refusal.
  const ADDRESS_VALUES read = page->Controls();
  EXPECT_EQ(read.ip, "10.0.0.5");
  EXPECT_EQ(read.mask, "255.255.255.0");
  // The MAC edit drops what is no hexadecimal digit.
  SetDlgItemTextA(page->Handle(), CSetIPPage::kMacEdit, "0080AA11223Z");
  // The trailing Z is dropped, leaving eleven digits.
  EXPECT_EQ(page->Controls().mac, "0080AA11223");
  SetDlgItemTextA(page->Handle(), CSetIPPage::kMacEdit, "0080AA112299");
  SendDlgItemMessageA(page->Handle(), CSetIPPage::kIpAddress, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 0, 0, 77));
  wizard->answer = 2;  // Cancel
  Click(page->Handle(), CSetIPPage::kSetButton);
  ASSERT_FALSE(wizard->messages.empty());
  EXPECT_EQ(wizard->messages.front(), "Set 10.0.0.77 / 255.255.255.0 / 10.0.0.1?");
  EXPECT_TRUE(page->Controls() == read);
  for (const std::string& call : network.Calls()) EXPECT_EQ(call.find("SetPrinterIP"), std::string::npos);

  // Accepted: set, then the port of the new address on Next.
  SendDlgItemMessageA(page->Handle(), CSetIPPage::kIpAddress, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 0, 0, 78));
  wizard->messages.clear();
  wizard->answer = 1;
  Click(page->Handle(), CScriptDlg::kNextButtonId);
  // Next with a changed address asks again (message 0), sets the address, then shows the success
  // text (message 1).
  ASSERT_EQ(wizard->messages.size(), 2u);
  EXPECT_EQ(wizard->messages[1], "Done");
  const std::vector<std::string> calls = network.Calls();
  ASSERT_GE(calls.size(), 2u);
  // The MAC is the restored 0080AA112233, not the 0080AA112299 typed before the refusal.
  EXPECT_EQ(calls[calls.size() - 2], "SetPrinterIP 0080AA112233 10.0.0.78 255.255.255.0 10.0.0.1");
  // After the address is set, the port is made for the new address with the derived name and no
  // "quiet".
  EXPECT_EQ(calls.back(), "SetTCPIPPort 10.0.0.78 IP_10.0.0.78");
  EXPECT_EQ(env->Port(), "IP_10.0.0.78");
  EXPECT_EQ(env->IP(), "10.0.0.78");
  EXPECT_EQ(recorder->commands.back().params[0], "NORMAL.NEXT");
}

// setIpResult false makes SetPrinterIP fail. The configuration has no FIXED_SETIP_FAIL_MSG, so the
// message shown is the section name and key.
TEST_F(NetworkPagesTest, AFailedAddressChangeSaysSoWithTheFallbackText) {
  network.found = {Network("Net", "10.0.0.5")};
  network.setIpResult = false;
  auto* page = dynamic_cast<CSetIPPage*>(Begin(std::string(kSetIpConfig) + kControls));
  ASSERT_NE(page, nullptr);
  Select(GetDlgItem(page->Handle(), CNetSearchPage::kListId), 0);
  const ADDRESS_VALUES read = page->Controls();
  SendDlgItemMessageA(page->Handle(), CSetIPPage::kGateway, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 0, 0, 254));
  wizard->answer = 1;
  Click(page->Handle(), CScriptDlg::kNextButtonId);
  ASSERT_EQ(wizard->messages.size(), 2u);
  EXPECT_EQ(wizard->messages[1], "[COMMON_MESSAGES]\r\nFIXED_SETIP_FAIL_MSG");
  // A failed change restores the fields as after a refusal. No target opens and the run gets no
  // network port.
  EXPECT_TRUE(page->Controls() == read);
  EXPECT_TRUE(recorder->commands.empty());
  EXPECT_FALSE(env->NetworkPort());
}

// The configuration of one page, the first of the run, and its controls.
std::string OnePageConfig(const std::string& page, const std::string& keys) {
  // For "ADD_TCPIP_PORT.PORT" the start command opens that page, PAGES lists only it, and its
  // section holds keys. keys may go on with further sections before kControls.
  return "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = " + page +
         "\r\n[PAGES]\r\n" + page + "\r\n[" + page + "]\r\n" + keys + kControls;
}

// In a check box list view, state image 2 is the checked box, so this checks the row as a click on
// the box would.
void CheckRow(HWND list, int row) {
  LVITEMA item = {};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(2);
  SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

TEST_F(NetworkPagesTest, FoundPrinterPageMakesThePortOfTheCheckedPrinter) {
  for (const bool made : {true, false}) {
    SCOPED_TRACE(made);
    // Entry 0 does not match the model, so only entries 1 and 2 become rows.
    network.found = {Network("Other", "10.0.0.9"), Network("Laser", "10.0.0.5"), Local("Laser", "USB001")};
    network.found[0].match = false;
    network.portResult = made;
    auto* page = dynamic_cast<CFoundPrinterPage*>(
        Begin(OnePageConfig("SELECT_NET_PRINTER.FOUND", "FIXED_CTL_LIST = CTL\r\nFIXED_NEXT = NEXT.PORT\r\n")));
    ASSERT_NE(page, nullptr);
    const std::string portBefore = env->Port();
    HWND list = GetDlgItem(page->Handle(), CNetSearchPage::kListId);
    HWND next = GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId);
    // Only the printers of this model are offered, each row tied to its entry.
    EXPECT_EQ(Rows(list, 0), (std::vector<std::string>{"Laser", "Laser"}));
    EXPECT_EQ(Rows(list, 1), (std::vector<std::string>{"10.0.0.5", "USB001"}));
    // Each row keeps the index of its entry in found, so checking row 0 chooses entry 1.
    EXPECT_EQ(page->RowEntries(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(IsWindowEnabled(next));
    CheckRow(list, 0);
    EXPECT_EQ(page->Chosen(), 0);
    EXPECT_TRUE(IsWindowEnabled(next));
    Click(page->Handle(), CScriptDlg::kNextButtonId);
    // Next asks the network side for the port of the chosen entry by index; portResult decides
    // whether it is made.
    EXPECT_EQ(network.Calls().back(), "CreatePortForEntry 1");
    if (made) {
      EXPECT_EQ(env->Port(), "IP_10.0.0.5");
      ASSERT_EQ(recorder->commands.size(), 1u);
      EXPECT_EQ(recorder->commands.back().params[0], "NORMAL.NEXT");
    } else {
      // No port: the run keeps its port and the page stays.
      EXPECT_EQ(env->Port(), portBefore);
      EXPECT_TRUE(recorder->commands.empty());
    }
    TearDown();
  }
}

TEST_F(NetworkPagesTest, ChoicePageRunsTheCommandOfTheCheckedButton) {
  // Two radio sections, each naming a button and its command. FIXED_RADIO_INIT checks button 1 at
  // start.
  const std::string keys =
      "FIXED_RADIO_0 = RADIO.A\r\nFIXED_RADIO_1 = RADIO.B\r\nFIXED_RADIO_INIT = 1\r\nFIXED_NEXT = NEXT.PORT\r\n"
      "[RADIO.A]\r\nNAME = Local\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = NORMAL.LOCAL\r\n"
      "[RADIO.B]\r\nNAME = Network\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = NORMAL.EMPTY\r\n";
  struct Case {
    int click;  // radio to click first, -1 for none
    int checked;
    const char* target;
  };
  // With no click the initial button 1 runs NORMAL.EMPTY. Clicking button 0 runs NORMAL.LOCAL.
  for (const Case& c : {Case{-1, 1, "NORMAL.EMPTY"}, Case{0, 0, "NORMAL.LOCAL"}}) {
    SCOPED_TRACE(c.click);
    auto* page = dynamic_cast<CChoicePage*>(Begin(OnePageConfig("SELECT_TYPE.CHOOSE", keys)));
    ASSERT_NE(page, nullptr);
    // Buttons without a section stay hidden.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page->Handle(), CChoicePage::kFirstRadio + 2)));
    if (c.click >= 0) Click(page->Handle(), CChoicePage::kFirstRadio + c.click);
    EXPECT_EQ(page->Checked(), c.checked);
    Click(page->Handle(), CScriptDlg::kNextButtonId);
    Click(page->Handle(), CScriptDlg::kNextButtonId);  // once per showing
    // Despite two clicks, only one command: Next acts once per showing of the page.
    ASSERT_EQ(recorder->commands.size(), 1u);
    EXPECT_EQ(recorder->commands.back().params[0], c.target);
    TearDown();
  }
}

TEST_F(NetworkPagesTest, TcpipPortPageMakesThePortOfTheTypedAddress) {
  struct Case {
    const char* ip;
    const char* name;
    bool made;
    const char* call;
  };
  // An empty name gives "IP_" plus the typed text. made is the port result the fake returns.
  const Case cases[] = {
      {"10.0.0.7", "", true, "SetTCPIPPort 10.0.0.7 IP_10.0.0.7"},
      {"10.0.0.7", "Lab", true, "SetTCPIPPort 10.0.0.7 Lab"},
      {"10.0.0.7", "", false, "SetTCPIPPort 10.0.0.7 IP_10.0.0.7"},
      // What is no address is the network side's to refuse, with its message.
      {"printer", "", false, "SetTCPIPPort printer IP_printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ip) + " " + c.name);
    network.portResult = c.made;
    auto* page = dynamic_cast<CTcpipPortPage*>(Begin(OnePageConfig(
        "ADD_TCPIP_PORT.PORT", "FIXED_EDIT_IP = CTL\r\nFIXED_EDIT_PORTNAME = CTL\r\nFIXED_NEXT = NEXT.PORT\r\n")));
    ASSERT_NE(page, nullptr);
    const std::string portBefore = env->Port();
    SetDlgItemTextA(page->Handle(), CTcpipPortPage::kIpText, c.ip);
    SetDlgItemTextA(page->Handle(), CTcpipPortPage::kPortName, c.name);
    Click(page->Handle(), CScriptDlg::kNextButtonId);
    ASSERT_FALSE(network.Calls().empty());
    EXPECT_EQ(network.Calls().back(), c.call);
    if (c.made) {
      EXPECT_EQ(env->Port(), *c.name ? c.name : std::string("IP_") + c.ip);
      EXPECT_EQ(env->IP(), c.ip);
      ASSERT_EQ(recorder->commands.size(), 1u);
      EXPECT_EQ(recorder->commands.back().params[0], "NORMAL.NEXT");
    } else {
      EXPECT_EQ(env->Port(), portBefore);
      EXPECT_TRUE(recorder->commands.empty());
    }
    TearDown();
  }
}

TEST_F(NetworkPagesTest, WebPageButtonOpensThePrinterOnlyWhenItAnswers) {
  struct Case {
    int check;
    bool opens;
  };
  // kCheckIpMatch and kCheckIpMismatch open the printer's page. The other results open nothing.
  for (const Case& c : {Case{kCheckIpMatch, true}, Case{kCheckIpMismatch, true}, Case{1, false}, Case{2, false},
                        Case{kCheckIpNoAnswer, false}}) {
    SCOPED_TRACE(c.check);
    network.found = {Network("Net", "10.0.0.5")};
    network.checkResult = c.check;
    auto* page = dynamic_cast<CSetIPPage*>(Begin(std::string(kSetIpConfig) + kControls));
    ASSERT_NE(page, nullptr);
    Select(GetDlgItem(page->Handle(), CNetSearchPage::kListId), 0);
    Click(page->Handle(), CSetIPPage::kWebButton);
    // The button checks the selected row's address and passes "messages" to the check before
    // deciding.
    EXPECT_EQ(network.Calls().back(), "CheckIP 10.0.0.5 messages");
    if (c.opens) {
      ASSERT_EQ(recorder->commands.size(), 1u);
      EXPECT_EQ(recorder->commands.back().type, "CT_OPEN_URL");
      EXPECT_EQ(recorder->commands.back().params[0], "http://10.0.0.5");
    } else {
      EXPECT_TRUE(recorder->commands.empty());
    }
    TearDown();
  }
}

}  // namespace

namespace {

TEST_F(NetworkPagesTest, ColumnTitlesComeFromTheListsSection) {
  // The page's list key names LIST.COLS, which holds column 0's title. Column 1's title is only
  // among the page's own keys.
  auto* page = dynamic_cast<CFoundPrinterPage*>(
      Begin(OnePageConfig("SELECT_NET_PRINTER.FOUND",
                          "FIXED_CTL_LIST = LIST.COLS\r\nFIXED_NEXT = NEXT.PORT\r\nCOLUMN_NAME_1 = Page's\r\n"
                          "[LIST.COLS]\r\nENABLE = 1\r\nCOLUMN_NAME_0 = Printer\r\n")));
  ASSERT_NE(page, nullptr);
  HWND list = GetDlgItem(page->Handle(), CNetSearchPage::kListId);
  std::vector<std::string> titles;
  // Reads the titles of the first two columns with LVM_GETCOLUMNA.
  for (int column = 0; column < 2; ++column) {
    char text[64] = {};
    LVCOLUMNA item = {};
    item.mask = LVCF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&item));
    titles.emplace_back(text);
  }
  // The list's own section first; a title it lacks comes from the page.
  EXPECT_EQ(titles, (std::vector<std::string>{"Printer", "Page's"}));
}

}  // namespace
