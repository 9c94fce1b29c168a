// The port given on the command line of a silent run: a port name is used
// as it is; an address gets its TCP/IP port through the network side first
// (with the helper libraries scripted by the test), and nothing waits for a
// click on the way.
#include "install/ItemList.h"
#include "printer/MyPrinter.h"
#include "printer/NetPrinterInfo.h"
#include "setup/SilentRun.h"
#include "support/FakeHelperLibraries.h"
#include "support/MediumEnvironment.h"

#include <memory>
#include <string>

using testing_support::FakeHelperLibraries;
using testing_support::MachineText;

namespace {

// Fixture that builds the printer table, the network side and the item list on a medium
// environment, with the helper libraries replaced by a scripted fake so each test can set their
// answers and read back the calls made.
class SilentPortTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  // Members go in reverse order of creation: the item list and the network side were built on a
  // reference to the printer table, and all three use the environment, so the environment is
  // stopped last.
  void TearDown() override {
    items.reset();
    net.reset();
    printers.reset();
    StopEnvironment();
  }

  // A run with the P switch's value and one printer in the table.
  void Start(const std::string& port) {
    medium.Data("[OPTION]\r\nNETWORK = 1\r\n");
    // The configuration's network printer section names "Model 7", the model the address check
    // below answers with or against.
    medium.Write("data\\rorevi.hvi", "[INSTALL_START_INFO]\r\n[NETWORK_PRINTER_INFO]\r\nNET_ID_STRING = Model 7\r\n");
    ASSERT_TRUE(StartEnvironment());
    printers = std::make_unique<CMyPrinter>(*env, helpers);
    net = std::make_unique<CNetPrinterInfo>(*env, helpers, *printers);
    items = std::make_unique<CItemList>(*env, helpers, *printers);
    // Any message box a silent run would open fails the test; IDYES is returned so the code still
    // goes on past it.
    net->SetMessageFunction([this](HWND, const char* text, const char*, UINT) {
      ADD_FAILURE() << "a silent run showed: " << text;
      return IDYES;
    });
    PRINTER_SOURCE source;
    // One record at index 0, the index that shows up later in the registry name NetPort_0.
    source.itemIndex = 0;
    source.installedName = "Halvorn Model 7";
    source.printerName = "Halvorn Model 7";
    ASSERT_TRUE(printers->AddRecord(source));
    env->SetPort(port.c_str());
    // Marks the port as taken from the command line, which is what ApplyCommandLinePort acts on.
    env->SetCommandLinePort(true);
  }
  void Apply() { CSilentRun(*env, helpers, *items, *printers, net.get()).ApplyCommandLinePort(); }
  bool Logged(const std::string& line) const { return LogText().find(line) != std::string::npos; }
  std::string TablePort() const {
    PRINTER_RECORD record;
    printers->GetRecord(0, record);
    // Wraps the stored port when the record's setPort flag is off, so a port that was never
    // applied cannot compare equal to one that was, e.g. "(not set: LPT1:)".
    return record.setPort ? record.port : "(not set: " + record.port + ")";
  }

  FakeHelperLibraries helpers;
  std::unique_ptr<CMyPrinter> printers;
  std::unique_ptr<CNetPrinterInfo> net;
  std::unique_ptr<CItemList> items;
};

TEST_F(SilentPortTest, AnAddressGetsItsTcpIpPort) {
  Start("10.1.2.3");
  // Status 0 with a model other than "Model 7": the address answers, and the port is still made
  // without a question.
  helpers.descriptions["10.1.2.3"] = {0, "MDL:Model 9"};  // another model: no question in a silent run
  Apply();
  // The port is named "IP_" plus the address, and the port creation is the last helper call made.
  EXPECT_EQ(helpers.calls.back(), "MySetNetworkPort(IP_10.1.2.3,10.1.2.3,,,,1)");
  EXPECT_EQ(env->Port(), "IP_10.1.2.3");
  EXPECT_EQ(env->IP(), "10.1.2.3");
  EXPECT_TRUE(env->NetworkPort());
  EXPECT_EQ(TablePort(), "IP_10.1.2.3");
  EXPECT_EQ(MachineText(key.Path("Installing\\Port"), "NetPort_0"), "IP_10.1.2.3");
  EXPECT_TRUE(Logged("Set Printer Port : IP_10.1.2.3"));
  EXPECT_FALSE(Logged("TCP/IP ports are not available"));
}

TEST_F(SilentPortTest, AnAddressWithoutAPrinterOrPortIsNotUsed) {
  struct Case {
    const char* name;
    DWORD description;  // the address check's answer
    int portMade;       // the network library's answer
  };
  const Case cases[] = {
      {"no printer answers", 4096, 1},
      {"the port is refused", 0, 0},
  };
  // Each case starts its own run; the manual tear-down and registry cleanup at the end of the loop
  // let the next case start from nothing.
  for (const Case& c : cases) {
    Start("10.1.2.3");
    // Drops the helper calls made while starting, so the count below only sees the port step.
    helpers.calls.clear();
    helpers.descriptions["10.1.2.3"] = {c.description, "MDL:Model 7"};
    helpers.setNetworkPortResult = c.portMade;
    Apply();
    // With status 4096 no printer answers and no port is asked for; with status 0 the port is
    // asked for once and the library answers 0.
    EXPECT_EQ(helpers.Count("MySetNetworkPort("), c.description == 4096 ? 0 : 1) << c.name;
    EXPECT_FALSE(env->NetworkPort()) << c.name;
    EXPECT_FALSE(env->CommandLinePort()) << c.name;
    EXPECT_EQ(env->IP(), "") << c.name;
    // Both failures leave the run on the default port, with the command-line port flag cleared and
    // no address kept.
    EXPECT_EQ(env->Port(), env->DefaultPort()) << c.name;
    EXPECT_EQ(TablePort(), "(not set: " + env->DefaultPort() + ")") << c.name;
    EXPECT_TRUE(Logged("Set Printer Port : no TCP/IP port for [10.1.2.3], the printers keep their port")) << c.name;
    EXPECT_FALSE(Logged("Set Printer Port : IP_10.1.2.3")) << c.name;
    if (c.portMade == 0) {
      // Only the refused port gets as far as the common message, which a silent run logs instead
      // of showing.
      EXPECT_TRUE(Logged("Silent run, message not shown : [COMMON_MESSAGES]")) << c.name;
    }
    TearDown();
    // Removes the registry values the case wrote, so the second case cannot read them back.
    testing_support::DeleteTree(HKEY_LOCAL_MACHINE, key.Path());
  }
}

TEST_F(SilentPortTest, APortNameIsUsedAsItIs) {
  Start("LPT1:");
  Apply();
  // A port name needs no helper library at all.
  EXPECT_TRUE(helpers.calls.empty());
  EXPECT_EQ(TablePort(), "LPT1:");
  EXPECT_FALSE(env->NetworkPort());
  EXPECT_TRUE(Logged("Set Printer Port : LPT1:"));
}

}  // namespace
