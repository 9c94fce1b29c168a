// The network port page shown as if on each system: from Vista on the
// shared-printer browse button is off and its description is not shown.
#include "app/InstallEnv.h"
#include "install/CmdOperator.h"
#include "printer/MyPrinter.h"
#include "printer/PortSelectPage.h"
#include "support/FakeNetworkSetup.h"
#include "support/OsVersions.h"
#include "wizard/WizardFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using testing_support::OsNamed;

// A page factory that builds only the port select page; any other template number yields null, so
// the page under test is the only one that can appear.
class PortPageOnly : public CPageFactory {
 public:
  explicit PortPageOnly(const NET_PAGE_SERVICES& services) : m_services(services) {}
  std::unique_ptr<CScriptDlg> MakePage(int templateNumber, CPageHost& host, HWND parent) override {
    if (templateNumber != CPortSelectPage::kTemplate) return nullptr;
    return std::make_unique<CPortSelectPage>(m_services.env, host, parent, m_services);
  }
  // The port page checks no items, so the list of checked names is empty.
  std::vector<std::string> CheckedItemNames() const override { return {}; }

 private:
  NET_PAGE_SERVICES m_services;
};

// The start command opens the port page directly. Every fixed control points to CTL with ENABLE =
// 1, so a control that is hidden or disabled was changed by the page's own system check, not by
// the script.
const char kConfig[] =
    "[INSTALL_START_INFO]\r\nDIALOGS = PAGES\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = SELECT_NET_PRINTER1.PORT\r\n"
    "[PAGES]\r\nSELECT_NET_PRINTER1.PORT\r\n"
    "[SELECT_NET_PRINTER1.PORT]\r\nFIXED_RADIO_TCPIP = CTL\r\nFIXED_RADIO_UNC = CTL\r\nFIXED_RADIO_ADDPORT = CTL\r\n"
    "FIXED_CTL_LIST = CTL\r\nFIXED_EDIT_UNCNAME = CTL\r\nFIXED_STATIC_UNC = CTL\r\nFIXED_STATIC_UNC_DESC = CTL\r\n"
    "FIXED_BTN_UNCBROWSE = CTL\r\n"
    "[NETWORK_PRINTER_INFO]\r\nLOCAL_PRINTER_NAME = Fallback Printer\r\n[CTL]\r\nENABLE = 1\r\n";

// vistaOrLater is the expected outcome, given beside each system rather than worked out from it.
struct PortPageCase {
  const char* os;
  bool vistaOrLater;
};
// Lets gtest print a failing parameter as its system name.
void PrintTo(const PortPageCase& c, std::ostream* out) { *out << c.os; }

class PortPageOsTest : public testing_support::WizardTest, public ::testing::WithParamInterface<PortPageCase> {
 protected:
  // The system is chosen here, before Begin starts the environment, because the environment takes
  // its identity when it starts.
  void SetUp() override { system = &OsNamed(GetParam().os); }
  // The teardown runs in reverse order of dependency: the interpreter was built on the wizard, and
  // the wizard holds a raw pointer to the page factory, so each is released before the things it
  // refers to.
  void TearDown() override {
    network.Release();
    interpreter.reset();
    wizard.reset();
    pages.reset();
    printers.reset();
    StopEnvironment();
  }
  // The build order matters: environment, command struct, wizard, interpreter set as the wizard's
  // command runner, Create, then the printers and the page factory. Any failure returns null, and
  // the test's ASSERT stops there.
  CScriptDlg* Begin() {
    medium.Data("");
    medium.Write("data\\rorevi.hvi", kConfig);
    if (!StartEnvironment()) return nullptr;
    shared = std::make_unique<CMD_STRUCT>();
    wizard = std::make_unique<testing_support::TestWizard>(*env, Helpers());
    interpreter = std::make_unique<CCmdOperator>(*env, Helpers(), *wizard, *shared);
    wizard->SetCommandRunner(interpreter.get());
    if (wizard->Create(env->ProgramName()) != CWizard::kCreated) return nullptr;
    printers = std::make_unique<CMyPrinter>(*env, externals);
    NET_PAGE_SERVICES services{*env, network, *printers};
    services.stopStep = 10;
    pages = std::make_unique<PortPageOnly>(services);
    wizard->SetPageFactory(pages.get());
    // Showing the start page runs the CT_OPEN_DLG command, which opens the port page made by the
    // factory.
    return ShowStartPage();
  }

  testing_support::FakeNetworkSetup network;
  std::unique_ptr<CMyPrinter> printers;
  std::unique_ptr<PortPageOnly> pages;
};

TEST_P(PortPageOsTest, SharedPrinterControls) {
  CScriptDlg* page = Begin();
  ASSERT_NE(page, nullptr);
  // Selecting the UNC radio puts the shared-printer controls in effect before their state is read.
  SendDlgItemMessageA(page->Handle(), CPortSelectPage::kRadioUnc, BM_CLICK, 0, 0);
  const bool vista = GetParam().vistaOrLater;
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page->Handle(), 1049)));  // the title is shown everywhere
  // This control is visible only before Vista.
  EXPECT_EQ(IsWindowVisible(GetDlgItem(page->Handle(), 1053)) != FALSE, !vista);
  HWND browse = GetDlgItem(page->Handle(), CPortSelectPage::kBrowse);
  EXPECT_TRUE(IsWindowVisible(browse));
  // The browse button stays visible on every system but is enabled only before Vista.
  EXPECT_EQ(IsWindowEnabled(browse) != FALSE, !vista);
}

// XP x64 and Server 2003 share their version family with XP and count as before Vista; Windows 8
// counts as later.
INSTANTIATE_TEST_SUITE_P(Systems, PortPageOsTest,
                         ::testing::Values(PortPageCase{"Windows 98", false}, PortPageCase{"Windows NT 4", false},
                                           PortPageCase{"Windows XP x64", false},
                                           PortPageCase{"Windows Server 2003", false},
                                           PortPageCase{"Windows Vista", true}, PortPageCase{"Windows 7 x64", true},
                                           PortPageCase{"Windows 8", true}),
                         [](const ::testing::TestParamInfo<PortPageCase>& info) {
                           // Each instance is named after its system through OsTestName.
                           return testing_support::OsTestName(info.param.os);
                         });

}  // namespace
