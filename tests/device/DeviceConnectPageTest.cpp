// The device connection page in a real wizard. No device can arrive under
// the test's system, so the test plays the system and the helper library:
// it sends the page the arrival a connected printer causes, says through
// its own GetDevicePort whether (and on which port) the printer is
// connected, and answers the Plug and Play wait itself. The warning box is
// the page's own and really shows; a thread timer of the test looks at it
// and answers it from inside its modal loop.
#include "device/DeviceConnectPage.h"

#include "wizard/WizardFixture.h"

#include <dbt.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The utility library as the test sets it: the printer on no port, on a
// USB port or on a parallel port.
class PrinterHelpers : public CExternalFnt {
 public:
  void Connect(const char* port) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_port = port != nullptr ? port : "";
  }
  BOOL GetDevicePort(const char*, const char*, const char*, char* ports, DWORD* count) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++calls;
    if (m_port.empty()) return FALSE;
    lstrcpyA(ports, m_port.c_str());
    *count = 1;
    return TRUE;
  }
  std::atomic<int> calls{0};

 private:
  std::mutex m_mutex;
  std::string m_port;
};

// The system's wait for pending device installations: settled at once,
// always busy, or hung until the test lets it go.
class PnPSystem {
 public:
  enum Mode { kSettled, kBusy, kHung };
  explicit PnPSystem(Mode mode) : m_mode(mode), m_release(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  DWORD Wait(DWORD) {
    ++calls;
    if (m_mode == kSettled) return WAIT_OBJECT_0;
    if (m_mode == kHung) WaitForSingleObject(m_release.get(), INFINITE);
    else Sleep(1);
    return WAIT_TIMEOUT;
  }
  void Release() { SetEvent(m_release.get()); }
  std::atomic<int> calls{0};

 private:
  Mode m_mode;
  UniqueHandle m_release;
};

class DevicePages : public CPageFactory {
 public:
  explicit DevicePages(const CInstallEnv& env, const CDeviceConnectPage::Services& services)
      : m_env(env), m_services(services) {}
  std::unique_ptr<CScriptDlg> MakePage(int templateNumber, CPageHost& host, HWND parent) override {
    if (templateNumber != CDeviceConnectPage::kTemplate) return nullptr;
    return std::make_unique<CDeviceConnectPage>(m_env, host, parent, m_services);
  }
  std::vector<std::string> CheckedItemNames() const override { return {}; }

 private:
  const CInstallEnv& m_env;
  CDeviceConnectPage::Services m_services;
};

// What the test does each time the warning box is up, from inside its
// modal loop; the box's text and the page on show are recorded first.
struct WarningScript {
  CDeviceConnectPage* page = nullptr;
  testing_support::TestWizard* wizard = nullptr;
  std::vector<std::function<void(HWND box)>> steps;
  std::vector<std::string> texts;
  bool pageStayedCurrent = true;
  int ticksOnAnswered = 0;  // how long a box stays up after its step
  bool forcedClosed = false;
};
WarningScript* g_script = nullptr;

void CALLBACK AnswerWarning(HWND, UINT, UINT_PTR, DWORD) {
  if (g_script == nullptr || g_script->page == nullptr) return;
  HWND box = g_script->page->WarningWindow();
  if (box == nullptr || !IsWindowVisible(box)) return;
  // A box is answered once (the mark goes with it). One the page should
  // have closed and did not is closed here after about three seconds, so
  // that the fault fails the test instead of hanging it.
  if (GetPropA(box, "answered") != nullptr) {
    if (++g_script->ticksOnAnswered > 300) {
      g_script->forcedClosed = true;
      EndDialog(box, 2);
    }
    return;
  }
  SetPropA(box, "answered", box);
  g_script->ticksOnAnswered = 0;
  char text[256] = {};
  GetDlgItemTextA(box, CMessageBox::kTextId, text, sizeof text);
  g_script->texts.emplace_back(text);
  if (g_script->wizard->CurrentPage() != g_script->page) g_script->pageStayedCurrent = false;
  const size_t step = g_script->texts.size() - 1;
  // Without a step of its own the box is answered no.
  if (step < g_script->steps.size()) g_script->steps[step](box);
  else SendDlgItemMessageA(box, CMessageBox::kSecondButtonId, BM_CLICK, 0, 0);
}

void ClickYes(HWND box) { SendDlgItemMessageA(box, CMessageBox::kFirstButtonId, BM_CLICK, 0, 0); }
void ClickNo(HWND box) { SendDlgItemMessageA(box, CMessageBox::kSecondButtonId, BM_CLICK, 0, 0); }

// The page first, then the two places its Next command leads to.
const char kPages[] =
    "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\n[PAGES]\r\nDEVICE_CONNECT.WAIT\r\nNORMAL.DONE\r\nNORMAL.WITHOUT\r\n"
    "[DEVICE_CONNECT.WAIT]\r\nFIXED_NEXT = NEXT.WAIT\r\nCONNECT_WARNNING_MSG = Connect the printer now\r\n"
    "[NEXT.WAIT]\r\nNAME = Next\r\nPOSITION = 200,150\r\nSIZE = 80,24\r\nCMD_TYPE = CT_OPEN_DLG\r\n"
    "CMD_PARAM1 = NORMAL.DONE\r\nCMD_PARAM2 = NORMAL.WITHOUT\r\n"
    "[NORMAL.DONE]\r\n[NORMAL.WITHOUT]\r\n";

class DeviceConnectPageTest : public testing_support::WizardTest {
 protected:
  // The wizard with the device page on show; usbOnly leaves the parallel
  // ports alone.
  CDeviceConnectPage* Begin(bool usbOnly, PnPSystem::Mode pnp = PnPSystem::kSettled, DWORD stopLimit = 10000) {
    Start(kPages, std::string("[OPTION]\r\nUSB_ONLY = ") + (usbOnly ? "1" : "0") + "\r\n");
    if (wizard == nullptr) return nullptr;
    system = std::make_unique<PnPSystem>(pnp);
    CDeviceConnectPage::Services services{helpers};
    services.timings.pnpWaitLimit = 5;
    services.timings.pnpWaitStep = 1;
    services.timings.pollInterval = 20;
    services.timings.stopLimit = stopLimit;
    services.timings.stopStep = 10;
    PnPSystem* waits = system.get();
    services.waitNoPendingInstall = [waits](DWORD timeout) { return waits->Wait(timeout); };
    pages = std::make_unique<DevicePages>(*env, services);
    wizard->SetPageFactory(pages.get());
    auto* page = dynamic_cast<CDeviceConnectPage*>(ShowStartPage());
    script = WarningScript();
    script.page = page;
    script.wizard = wizard.get();
    g_script = &script;
    timer = SetTimer(nullptr, 0, 10, &AnswerWarning);
    return page;
  }
  void TearDown() override {
    if (timer != 0) KillTimer(nullptr, timer);
    timer = 0;
    g_script = nullptr;
    interpreter.reset();
    wizard.reset();  // the page stops its workers
    if (system != nullptr) system->Release();
    if (abandonedWaits > 0) {
      // An abandoned worker ends by itself; its last line is its last use
      // of the log, which a moment later may go.
      WaitForLog("Waiting PNP Process End !!", abandonedWaits);
      EXPECT_EQ(Count("Waiting PNP Process End !!"), abandonedWaits);
      Sleep(50);
      abandonedWaits = 0;
    }
    pages.reset();
    system.reset();
    StopEnvironment();
  }
  // Lets the wizard work until the page of that section is on show.
  bool RunUntilShown(const char* section, int ticks = 200) {
    for (int tick = 0; tick < ticks; ++tick) {
      Pump();
      CScriptDlg* page = wizard->CurrentPage();
      if (page != nullptr && page->SectionName() == section) return true;
      Sleep(10);
    }
    return false;
  }
  void RunFor(int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
      Pump();
      Sleep(10);
    }
  }
  static void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  void WaitForLog(const char* line, int count) {
    if (log == nullptr) return;
    for (int tick = 0; tick < 500 && Count(line) < count; ++tick) Sleep(10);
  }
  int Count(const char* line) const {
    const std::string log = LogText();
    int count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
  }
  void Click(CScriptDlg* page) { SendDlgItemMessageA(page->Handle(), CScriptDlg::kNextButtonId, BM_CLICK, 0, 0); }
  void Arrive(CScriptDlg* page, WPARAM event = DBT_DEVICEARRIVAL) {
    SendMessageA(page->Handle(), WM_DEVICECHANGE, event, 0);
  }

  PrinterHelpers helpers;
  std::unique_ptr<PnPSystem> system;
  std::unique_ptr<DevicePages> pages;
  WarningScript script;
  UINT_PTR timer = 0;
  int abandonedWaits = 0;
};

// Next: on with the printer there; otherwise the warning, on which yes
// looks again and no goes on without the printer.
TEST_F(DeviceConnectPageTest, NextChecksThePrinterAndWarnsUntilTheUserDecides) {
  struct Case {
    const char* name;
    bool connectedAtFirst;
    std::vector<std::function<void(HWND)>> answers;
    size_t warnings;
    const char* target;
  };
  PrinterHelpers* printer = &helpers;
  const Case cases[] = {
      {"connected", true, {}, 0, "NORMAL.DONE"},
      {"no", false, {ClickNo}, 1, "NORMAL.WITHOUT"},
      {"yes while still missing, then no", false, {ClickYes, ClickNo}, 2, "NORMAL.WITHOUT"},
      {"connected, then yes",
       false,
       {[printer](HWND box) {
         printer->Connect("USB001");
         ClickYes(box);
       }},
       1,
       "NORMAL.DONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    helpers.Connect(c.connectedAtFirst ? "USB001" : nullptr);
    CDeviceConnectPage* page = Begin(true);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->HasNotification());
    script.steps = c.answers;
    Click(page);
    EXPECT_EQ(script.texts, std::vector<std::string>(c.warnings, "Connect the printer now"));
    EXPECT_TRUE(script.pageStayedCurrent);  // the page stays while the user is asked
    EXPECT_FALSE(script.forcedClosed);
    EXPECT_TRUE(RunUntilShown(c.target)) << LogText();
    EXPECT_FALSE(page->HasNotification());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId)));
    EXPECT_TRUE(wizard->messages.empty());  // the page's own box, not the wizard's
    TearDown();
  }
}

// A printer connected while the warning is up: the arrival disables the
// box's buttons, and the end of the Plug and Play wait closes it and goes on
// (once: the box ended that way does not lead to the second target).
TEST_F(DeviceConnectPageTest, AnArrivalWhileTheWarningIsUpDisablesItsButtonsAndGoesOn) {
  CDeviceConnectPage* page = Begin(true);
  ASSERT_NE(page, nullptr);
  bool yesEnabled = true;
  bool noEnabled = true;
  script.steps = {[&](HWND box) {
    helpers.Connect("USB001");
    Arrive(page);
    yesEnabled = IsWindowEnabled(GetDlgItem(box, CMessageBox::kFirstButtonId)) != FALSE;
    noEnabled = IsWindowEnabled(GetDlgItem(box, CMessageBox::kSecondButtonId)) != FALSE;
  }};
  Click(page);
  EXPECT_FALSE(script.forcedClosed);
  EXPECT_EQ(script.texts.size(), 1u);
  EXPECT_FALSE(yesEnabled);
  EXPECT_FALSE(noEnabled);
  ASSERT_TRUE(RunUntilShown("NORMAL.DONE")) << LogText();
  RunFor(100);
  EXPECT_EQ(wizard->CurrentPage()->SectionName(), "NORMAL.DONE");
  EXPECT_EQ(Count("Create ProcessWaitPnPProc thread"), 1);
  EXPECT_EQ(Count("Waiting PNP Process started !!"), 1);
  EXPECT_GE(system->calls.load(), 1);
}

// Arrivals while the page waits: only the arrival of this printer starts
// the Plug and Play wait, and its end moves on; a Plug and Play that never
// settles is given up after its limit.
TEST_F(DeviceConnectPageTest, OnlyThePrintersArrivalStartsThePnPWaitWhoseEndMovesOn) {
  struct Case {
    const char* name;
    const char* port;
    WPARAM event;
    PnPSystem::Mode pnp;
    bool movesOn;
    bool overTime;
  };
  const Case cases[] = {
      {"another device", nullptr, DBT_DEVICEARRIVAL, PnPSystem::kSettled, false, false},
      {"a removal", "USB001", DBT_DEVICEREMOVECOMPLETE, PnPSystem::kSettled, false, false},
      {"the printer, settled", "USB001", DBT_DEVICEARRIVAL, PnPSystem::kSettled, true, false},
      {"the printer, never settled", "USB001", DBT_DEVICEARRIVAL, PnPSystem::kBusy, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDeviceConnectPage* page = Begin(true, c.pnp);
    ASSERT_NE(page, nullptr);
    helpers.Connect(c.port);
    Arrive(page, c.event);
    EXPECT_EQ(Count("OnDeviceChange"), 1);
    if (c.movesOn) {
      EXPECT_TRUE(RunUntilShown("NORMAL.DONE")) << LogText();
      EXPECT_EQ(Count("Waiting PNP Process End !!"), 1);
    } else {
      RunFor(150);
      EXPECT_EQ(wizard->CurrentPage(), page);
      EXPECT_FALSE(page->IsWaitingForPnP());
      EXPECT_EQ(Count("Create ProcessWaitPnPProc thread"), 0);
    }
    EXPECT_EQ(Count("Waiting time is over then MAX_WAIT_TIME !!"), c.overTime ? 1 : 0);
    if (c.overTime) {
      EXPECT_EQ(system->calls.load(), 5);  // five time-outs of one step reach the limit
    }
    TearDown();
    helpers.Connect(nullptr);
  }
}

// The end of a wait that finds no printer (it was pulled out again) lets
// the user go on by hand; arrivals count only while the page is on show.
TEST_F(DeviceConnectPageTest, AWaitEndWithoutThePrinterStaysAndAHiddenPageIgnoresArrivals) {
  CDeviceConnectPage* page = Begin(true);
  ASSERT_NE(page, nullptr);
  EnableWindow(GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId), FALSE);
  PostMessageA(page->Handle(), WM_USER_PNP_WAIT_END, 0, 0);
  RunFor(100);
  EXPECT_EQ(wizard->CurrentPage(), page);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page->Handle(), CScriptDlg::kNextButtonId)));

  Open(-2);  // the next page: the device page is left
  ASSERT_TRUE(RunUntilShown("NORMAL.DONE"));
  helpers.Connect("USB001");
  Arrive(page);
  EXPECT_EQ(Count("OnDeviceChange"), 0);
  EXPECT_FALSE(page->IsWaitingForPnP());
}

// The parallel ports: polled unless USB_ONLY, and a printer found there
// moves on; a printer on USB is not the poll's business.
TEST_F(DeviceConnectPageTest, ThePollFindsAPrinterOnAParallelPortOnly) {
  struct Case {
    const char* name;
    bool usbOnly;
    const char* port;
    bool polls;
    bool movesOn;
  };
  const Case cases[] = {
      {"parallel", false, "lpt1:", true, true},
      {"usb", false, "USB001", true, false},
      {"usb only", true, "LPT1:", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    helpers.Connect(c.port);
    CDeviceConnectPage* page = Begin(c.usbOnly);
    ASSERT_NE(page, nullptr);
    if (c.movesOn) {
      EXPECT_TRUE(RunUntilShown("NORMAL.DONE")) << LogText();
      EXPECT_EQ(Count("A printer was detected on LPT"), 1);
      WaitForLog("Check Device Connection polling Thread ended!!!", 1);
    } else {
      RunFor(150);
      EXPECT_EQ(wizard->CurrentPage(), page);
      EXPECT_EQ(page->IsPolling(), c.polls);
      EXPECT_EQ(Count("A printer was detected on LPT"), 0);
    }
    EXPECT_EQ(Count("Check Device Connection polling Thread started!!!"), c.polls ? 1 : 0);
    TearDown();
    helpers.Connect(nullptr);
  }
}

// The workers are stopped when the page goes; one that does not stop in
// time is abandoned and ends by itself later.
TEST_F(DeviceConnectPageTest, ThePageStopsItsWorkersWhenItGoesAndAbandonsAHungOne) {
  {
    SCOPED_TRACE("polling");
    CDeviceConnectPage* page = Begin(false);
    ASSERT_NE(page, nullptr);
    RunFor(60);
    ASSERT_TRUE(page->IsPolling());
    wizard.reset();
    const std::string log = LogText();
    EXPECT_NE(log.find("OnDestory of CDeviceConnnectDlg"), std::string::npos);
    const size_t stop = log.find("Terminate Thread (Polling Thread)");
    const size_t ended = log.find("Check Device Connection polling Thread ended!!!");
    const size_t stopEnd = log.find("Terminate Thread (Polling Thread) End");
    ASSERT_NE(stop, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(stop, ended);
    EXPECT_LT(ended, stopEnd);
    EXPECT_EQ(log.find("Thread Waiting time is over than MAX Waiting Time"), std::string::npos);
    TearDown();
  }
  {
    SCOPED_TRACE("hung wait");
    CDeviceConnectPage* page = Begin(true, PnPSystem::kHung, 50);
    ASSERT_NE(page, nullptr);
    helpers.Connect("USB001");
    Arrive(page);
    ASSERT_TRUE(page->IsWaitingForPnP());
    wizard.reset();
    const std::string log = LogText();
    const size_t stop = log.find("Terminate Thread (Pnp Wait Thread)");
    const size_t over = log.find("Thread Waiting time is over than MAX Waiting Time");
    const size_t stopEnd = log.find("Terminate Thread (Pnp Wait Thread) End");
    ASSERT_NE(over, std::string::npos) << log;
    EXPECT_LT(stop, over);
    EXPECT_LT(over, stopEnd);
    EXPECT_NE(stopEnd, std::string::npos);
    EXPECT_EQ(Count("Waiting PNP Process End !!"), 0);  // still waiting, on its own
    abandonedWaits = 1;
    // TearDown lets it go: the flag it shares with the page outlived the page.
  }
}

}  // namespace
