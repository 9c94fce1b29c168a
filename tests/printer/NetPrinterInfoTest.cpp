// The network side of printer setup against a helper-library table of the
// test's own (scripted answers, recorded calls), the registry under the
// test's own key and, for shared printers, Wine's spooler with a printer and
// a local port of the test's own.
#include "printer/NetPrinterInfo.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "printer/MyPrinter.h"
#include "printer/PrinterHandle.h"
#include "profile/Registry.h"
#include "support/FakeHelperLibraries.h"
#include "support/MediumEnvironment.h"
#include "support/TestPrinterDriver.h"

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <vector>

// The spooler header's SetPort (SetPortA) would rename CInstallEnv::SetPort here.
#undef SetPort

using testing_support::FakeHelperLibraries;
using testing_support::MachineNumber;
using testing_support::MachineText;

namespace {

const char* const kMessages =
    "FIXED_UNC_ERROR = Cannot use %s\r\n"
    "FIXED_IP_ERROR = No printer answers at %s\r\n"
    "FIXED_PRINT_NOT_MACHED = %s is another model. Use it?\r\n";  // FIXED_MONITOR_ERROR missing

struct Shown {
  std::string text;
  std::string caption;
  UINT type;
};

// Faults inside the search, where the set-IP library or the utility library would.
class FaultingHelpers : public FakeHelperLibraries {
 public:
  bool faultNetwork = false;
  bool faultLocal = false;
  DWORD GetNetPrinter(void* records, DWORD* size, DWORD* count) override {
    if (faultNetwork) *static_cast<volatile DWORD*>(nullptr) = 1;
    return FakeHelperLibraries::GetNetPrinter(records, size, count);
  }
  BOOL GetDevicePort(const char* mfg, const char* mdl, const char* vidpid, char* ports, DWORD* count) override {
    if (faultLocal) *static_cast<volatile DWORD*>(nullptr) = 1;
    return FakeHelperLibraries::GetDevicePort(mfg, mdl, vidpid, ports, count);
  }
};

FakeHelperLibraries::NetPrinter Printer(const std::string& name, BYTE last) {
  return {name, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last}, {192, 168, 1, last}, {255, 255, 255, 0}, {192, 168, 1, 1}};
}

class NetPrinterInfoTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  void TearDown() override {
    net.reset();
    printers.reset();
    StopEnvironment();
  }

  // The medium with NETWORK_PRINTER_INFO, options and COMMON_MESSAGES.
  void Start(const std::string& network, const std::string& options = "", const std::string& messages = kMessages) {
    medium.Data("[OS_DEFINE]\r\nDEF_WIN2KS = THIS_OS\r\n[OPTION]\r\n" + options);
    medium.Write("data\\rorevi.hvi", "[INSTALL_START_INFO]\r\n[NETWORK_PRINTER_INFO]\r\n" + network);
    medium.Write("data\\String\\Lang_EN.str", "[MESSAGES]\r\nHELLO = Hello\r\n[COMMON_MESSAGES]\r\n" + messages);
    ASSERT_TRUE(StartEnvironment());
    ASSERT_EQ(env->OsDefine(), "THIS_OS");
    printers = std::make_unique<CMyPrinter>(*env, *helpers);
    net = std::make_unique<CNetPrinterInfo>(*env, *helpers, *printers);
    net->SetMessageFunction([this](HWND, const char* text, const char* caption, UINT type) {
      shown.push_back({text, caption, type});
      return answer;
    });
    net->SetServiceControl([this](CNetPrinterInfo::ServiceAction action, const char* name, DWORD* state) {
      const char* verbs[] = {"query ", "stop ", "start "};
      services.push_back(verbs[action] + std::string(name));
      *state = action == CNetPrinterInfo::kQueryService ? serviceState : SERVICE_STOPPED;
      return DWORD{0};
    });
    net->ReadSettings();
    net->ReadMessages();
  }

  bool Logged(const std::string& line) const { return LogText().find(line) != std::string::npos; }
  std::string PortKey() const { return key.Path("Installing\\Port"); }
  void RecordBefore(const std::vector<std::string>& ports) {
    for (const std::string& port : ports) net->RecordNetworkPort(port.c_str());
  }

  std::unique_ptr<FakeHelperLibraries> helpers = std::make_unique<FakeHelperLibraries>();
  std::unique_ptr<CMyPrinter> printers;
  std::unique_ptr<CNetPrinterInfo> net;
  std::vector<Shown> shown;
  int answer = IDYES;
  std::vector<std::string> services;
  DWORD serviceState = SERVICE_RUNNING;
};

// ---------------------------------------------------------------------------
// Settings and messages

TEST_F(NetPrinterInfoTest, SettingsWithAMonitorOfOurOwn) {
  Start(
      "NET_ID_STRING = \"Halvorn\" , 'Model 7',\tLX ,\r\n"
      "MONITOR_FILE_THIS_OS = data\\hvmon.dll\r\nMONITOR_NAME = Generic Monitor\r\nMONITOR_NAME_THIS_OS = Our "
      "Monitor\r\n"
      "SNMP_FILE = data\\hvsnmp.dll\r\nCOPY_FILE = COPY_A, COPY_B\r\n");
  EXPECT_EQ(net->IdStrings(), (std::vector<std::string>{"Halvorn", "Model 7", "LX"}));
  EXPECT_EQ(net->MonitorFile(), medium.File("data\\hvmon.dll"));
  EXPECT_EQ(net->MonitorName(), "Our Monitor");
  EXPECT_EQ(net->SnmpFile(), medium.File("data\\hvsnmp.dll"));
  EXPECT_EQ(net->CopySections(), (std::vector<std::string>{"COPY_A", "COPY_B"}));
  EXPECT_EQ(net->MutexName(), "QuillsetMutex");
  EXPECT_FALSE(net->StandardMonitor());
  EXPECT_EQ(net->PortListKey(), key.Path("Installing\\Port"));

  EXPECT_EQ(net->Message("FIXED_IP_ERROR"), "No printer answers at %s");
  EXPECT_EQ(net->Message("FIXED_MONITOR_ERROR"), "[COMMON_MESSAGES]\r\nFIXED_MONITOR_ERROR");
}

TEST_F(NetPrinterInfoTest, WithoutAMonitorFileTheRestIsNotRead) {
  Start("MONITOR_NAME = Generic\r\nSNMP_FILE = data\\x.dll\r\nCOPY_FILE = A\r\nNET_MUTEX_NAME = Ours\r\n");
  EXPECT_TRUE(net->StandardMonitor());
  EXPECT_EQ(net->MonitorName(), "");
  EXPECT_EQ(net->SnmpFile(), "");
  EXPECT_TRUE(net->CopySections().empty());
  EXPECT_EQ(net->MutexName(), "");
  EXPECT_TRUE(net->IdStrings().empty());
}

// ---------------------------------------------------------------------------
// The address check

TEST_F(NetPrinterInfoTest, CheckIPComparesEveryIdentificationString) {
  struct Case {
    const char* description;
    DWORD result;
    int expected;
    const char* logged;
  };
  const Case cases[] = {
      {"MFG:Halvorn;MDL:Model 7 LX;", 0, kCheckIpMatch, "Check IP ==> MFG:Halvorn;MDL:Model 7 LX;"},
      {"mfg:halvorn;mdl:model 7 lx;", 0, kCheckIpMatch, "Check IP ==> mfg:halvorn"},
      // The first string is there, the second is not: mismatched with the second.
      {"MFG:Halvorn;MDL:Model 9;", 0, kCheckIpMismatch, "This IP is mismatched with Model 7"},
      {"MFG:Other;MDL:Model 7;", 0, kCheckIpMismatch, "This IP is mismatched with Halvorn"},
      {"", 2, 2, "Check IP ==> fail"},
      {"", 77, 77, "Check IP ==> fail"},
  };
  Start("NET_ID_STRING = Halvorn, Model 7\r\n", "USE_PUBLIC_OID = 1\r\n");
  for (const Case& c : cases) {
    helpers->descriptions["10.0.0.7"] = {c.result, c.description};
    EXPECT_EQ(net->CheckIP("10.0.0.7", false, false), c.expected) << c.description;
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
  }
  EXPECT_EQ(helpers->usePublicOid.back(), 1);
  EXPECT_TRUE(shown.empty());
}

TEST_F(NetPrinterInfoTest, APrinterThatDoesNotAnswerIsReportedUnlessQuiet) {
  Start("", "RIGHT_ALIGN = 1\r\n");
  EXPECT_EQ(net->CheckIP("10.9.9.9", true, true), kCheckIpNoAnswer);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(net->CheckIP("10.9.9.9", true, false), kCheckIpNoAnswer);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "No printer answers at 10.9.9.9");
  EXPECT_EQ(shown[0].caption, env->ProgramName());
  const bool rtlAllowed = env->Options().rightAlign;  // never on Windows 95 and NT 3/4
  EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING | (rtlAllowed ? MB_RTLREADING : 0)));
  EXPECT_TRUE(Logged("Check IP Error (10.9.9.9)"));
}

// ---------------------------------------------------------------------------
// The search

TEST_F(NetPrinterInfoTest, SearchFillsNetworkThenLocalEntries) {
  Start("NET_ID_STRING = Model 7\r\n");
  helpers->netPrinters = {Printer("Halvorn Model 7 Series Net", 0x21), Printer("Other", 0x22)};
  helpers->descriptions["192.168.1.33"] = {0, "MDL:MODEL 7;"};
  helpers->descriptions["192.168.1.34"] = {0, "MDL:MODEL 9;"};
  helpers->devicePortResult = TRUE;
  helpers->devicePortCount = 2;
  helpers->devicePorts = std::string("USB001\0\0\0DOT4_002\0", 19);

  ASSERT_TRUE(net->SearchPrinter());
  // First the count, then a list of 2n + 256 records of 65 bytes.
  ASSERT_EQ(helpers->netPrinterSizes, (std::vector<DWORD>{0, 260 * 65}));
  ASSERT_EQ(net->TotalCount(), 4);
  EXPECT_EQ(net->NetworkCount(), 2);
  EXPECT_TRUE(net->Matched());

  const NET_PRINTER_ENTRY& first = net->Entries()[0];
  EXPECT_EQ(first.name, "Halvorn Model 7 Seri");  // at most 20 bytes of the name
  EXPECT_EQ(first.address, "192.168.1.33");
  EXPECT_EQ(first.mac, "001A2B3C4D21");
  EXPECT_EQ(first.subnetMask, "255.255.255.0");
  EXPECT_EQ(first.gateway, "192.168.1.1");
  EXPECT_TRUE(first.network);
  EXPECT_TRUE(first.match);
  EXPECT_FALSE(net->Entries()[1].match);
  EXPECT_EQ(net->Entries()[1].name, "Other");

  for (int index : {2, 3}) {
    const NET_PRINTER_ENTRY& local = net->Entries()[static_cast<size_t>(index)];
    EXPECT_EQ(local.name, "HalvornTests Model 7");
    EXPECT_FALSE(local.network);
    EXPECT_TRUE(local.match);
  }
  EXPECT_EQ(net->Entries()[2].address, "USB001");
  EXPECT_EQ(net->Entries()[3].address, "DOT4_002");
  EXPECT_EQ(helpers->calls.back(), "GetDevicePort(HalvornTests,Model 7,VID_1234&PID_5678)");

  EXPECT_TRUE(Logged("Get Set IP Printer list success [260]"));
  EXPECT_TRUE(
      Logged("Main ==> Printer 00 = Halvorn Model 7 Series Net,(001A2B3C4D21),(192.168.  1. 33),(255.255.255.  0),"
             "(192,168,  1,  1)"));
  EXPECT_TRUE(Logged("Main ==> Printer 01 =                Other,"));
  EXPECT_TRUE(Logged("Num Of Local Printer = 2"));
  EXPECT_TRUE(Logged("Found local port[2]  = USB001"));
  EXPECT_TRUE(Logged("Found local port[3]  = DOT4_002"));

  // A second search starts from an empty list.
  helpers->netPrinters.clear();
  helpers->devicePortCount = 0;
  EXPECT_FALSE(net->SearchPrinter());
  EXPECT_EQ(net->TotalCount(), 0);
  EXPECT_FALSE(net->Matched());
}

TEST_F(NetPrinterInfoTest, LocalPortCountsOutsideOneTo255AddNothing) {
  Start("");
  std::string many;
  for (int n = 0; n < 256; ++n) many += "P" + std::to_string(n) + std::string(1, '\0');
  struct Case {
    DWORD count;
    int entries;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{255, 255}, Case{256, 0}, Case{5000, 0}}) {
    helpers->devicePortResult = TRUE;
    helpers->devicePortCount = c.count;
    helpers->devicePorts = many;
    net->SearchPrinter();
    EXPECT_EQ(net->TotalCount(), c.entries) << c.count;
    EXPECT_EQ(net->NetworkCount(), 0);
    EXPECT_TRUE(Logged("Num Of Local Printer = " + std::to_string(c.count)));
  }
}

TEST_F(NetPrinterInfoTest, RemoteInstallationSearchesNoLocalPorts) {
  Start("");
  env->SetRemoteInstall(1);
  helpers->devicePortResult = TRUE;
  helpers->devicePortCount = 1;
  helpers->devicePorts = std::string("USB001\0", 7);
  EXPECT_FALSE(net->SearchPrinter());
  EXPECT_EQ(helpers->Count("GetDevicePort"), 0);
}

TEST_F(NetPrinterInfoTest, AReportedCountBeyondTheListIsCut) {
  Start("");
  helpers->netPrinters = {Printer("One", 0x30)};
  helpers->reportedCount = 100000;  // more than the list it was given can hold
  net->SearchPrinter();
  EXPECT_EQ(net->NetworkCount(), 258);
  EXPECT_EQ(net->Entries()[0].name, "One");
  EXPECT_TRUE(Logged("Search Network Printer : 100000 records reported, 258 fit the list"));
}

TEST_F(NetPrinterInfoTest, FirewallServiceFollowsTheSystem) {
  // The firewall stopped for a search is the system's own: XP's or Vista's.
  Start("", "STOP_FIREWALL = 1\r\n");
  net->SearchPrinter();
  const int os = env->Os().id;
  if (os == 14)
    EXPECT_EQ(services, (std::vector<std::string>{"query SharedAccess", "stop SharedAccess", "start SharedAccess"}));
  else if (os == 18) EXPECT_EQ(services, (std::vector<std::string>{"query mpssvc", "stop mpssvc", "start mpssvc"}));
  else EXPECT_TRUE(services.empty()) << os;
}

// A fault inside the search ends that part of it only; the firewall that
// the search stopped runs again afterwards, whichever way the search ends.
TEST_F(NetPrinterInfoTest, FaultsInTheSearchAreSurvivedAndTheFirewallRestarted) {
  struct Case {
    bool faultNetwork;
    bool faultLocal;
    const char* logged;
    int entries;
  };
  const Case cases[] = {
      {true, false, "\r\n GPF occurred in Search Network Printer \r\n", 1},  // the local port still found
      {false, true, "\r\n GPF occurred in Search Local Printer \r\n", 1},    // the network printer kept
  };
  for (const Case& c : cases) {
    auto faulty = std::make_unique<FaultingHelpers>();
    faulty->faultNetwork = c.faultNetwork;
    faulty->faultLocal = c.faultLocal;
    faulty->netPrinters = {Printer("Net", 0x40)};
    faulty->devicePortResult = TRUE;
    faulty->devicePortCount = 1;
    faulty->devicePorts = std::string("USB001\0", 7);
    helpers = std::move(faulty);
    services.clear();
    Start("", "STOP_FIREWALL = 1\r\n");
    EXPECT_TRUE(net->SearchPrinter());
    EXPECT_EQ(net->TotalCount(), c.entries);
    EXPECT_TRUE(Logged(c.logged));
    const int os = env->Os().id;
    if (os == 14 || os == 18) {
      ASSERT_EQ(services.size(), 3u);
      EXPECT_EQ(services[1].substr(0, 5), "stop ");
      EXPECT_EQ(services[2].substr(0, 6), "start ");
    }
    net.reset();
    printers.reset();
    StopEnvironment();
  }
}

TEST_F(NetPrinterInfoTest, AFirewallThatIsNotRunningIsLeftAlone) {
  Start("", "STOP_FIREWALL = 1\r\n");
  serviceState = SERVICE_STOPPED;
  net->SearchPrinter();
  for (const std::string& call : services) EXPECT_EQ(call.substr(0, 6), "query ") << call;
}

// ---------------------------------------------------------------------------
// TCP/IP ports and their registry list

TEST_F(NetPrinterInfoTest, StandardMonitorPortFirstDeletesTheRecordedPortsThenRecordsTheNew) {
  Start("NET_MUTEX_NAME = Ignored\r\n");
  RecordBefore({"IP_10.0.0.1", "IP_10.0.0.2"});
  helpers->calls.clear();
  ASSERT_TRUE(net->CreateTCPIPPort("IP_10.0.0.3", "10.0.0.3", ""));
  EXPECT_EQ(helpers->calls,
            (std::vector<std::string>{"MyDelNetworkPort(IP_10.0.0.1,,1)", "MyDelNetworkPort(IP_10.0.0.2,,1)",
                                      "MySetNetworkPort(IP_10.0.0.3,10.0.0.3,,,,1)"}));
  // The deleted ones stay listed; the new one comes after the last.
  EXPECT_EQ(MachineNumber(PortKey(), "NumOfNetPort"), 3u);
  EXPECT_EQ(MachineText(PortKey(), "NetPort_0"), "IP_10.0.0.1");
  EXPECT_EQ(MachineText(PortKey(), "NetPort_1"), "IP_10.0.0.2");
  EXPECT_EQ(MachineText(PortKey(), "NetPort_2"), "IP_10.0.0.3");
  EXPECT_TRUE(shown.empty());
}

TEST_F(NetPrinterInfoTest, MonitorOfOurOwnIsCopiedAndNamedOnEveryCall) {
  medium.Write("data\\hvmon.dll", "monitor");
  medium.Write("data\\hvsnmp.dll", "snmp");
  Start(
      "MONITOR_FILE_THIS_OS = data\\hvmon.dll\r\nMONITOR_NAME = Our Monitor\r\nSNMP_FILE = data\\hvsnmp.dll\r\n"
      "NET_MUTEX_NAME = OurMutex\r\n");
  const std::string monitor = env->SystemDirectory() + "\\hvmon.dll";
  const std::string snmp = env->SystemDirectory() + "\\hvsnmp.dll";
  // One already there is kept.
  HANDLE kept = CreateFileA(snmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(kept, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(kept, "old", 3, &written, nullptr);
  CloseHandle(kept);

  RecordBefore({"IP_OLD"});
  helpers->calls.clear();
  ASSERT_TRUE(net->CreateTCPIPPort("IP_10.0.0.3", "10.0.0.3", "001122334455"));
  EXPECT_EQ(helpers->calls, (std::vector<std::string>{"MyDelNetworkPort(IP_OLD,OurMutex,0)",
                                                      "MySetNetworkPort(IP_10.0.0.3,10.0.0.3,Our Monitor,hvmon.dll,"
                                                      "OurMutex,0)"}));
  EXPECT_EQ(testing_support::ReadFileBytes(monitor), "monitor");
  EXPECT_EQ(testing_support::ReadFileBytes(snmp), "old");
  DeleteFileA(monitor.c_str());
  DeleteFileA(snmp.c_str());
}

TEST_F(NetPrinterInfoTest, IpxAddressGoesWithTheExtendedCall) {
  Start("", "USE_IPX = 1\r\n");
  ASSERT_TRUE(net->CreateTCPIPPort("P1", "10.0.0.3", "001122334455"));
  EXPECT_EQ(helpers->calls.back(), "MySetNetworkPortEx(P1,10.0.0.3,001122334455,00000000:0000C0A80001,,,,1)");
  helpers->getIpxResult = 0;  // no IPX address: the port is still made
  ASSERT_TRUE(net->CreateTCPIPPort("P2", "10.0.0.4", ""));
  EXPECT_EQ(helpers->calls.back(), "MySetNetworkPortEx(P2,10.0.0.4,,,,,,1)");
  EXPECT_TRUE(Logged("Get IPX address with IP(10.0.0.4) fail!!!"));
}

TEST_F(NetPrinterInfoTest, AFailedPortIsReportedAndNotRecorded) {
  Start("");
  helpers->setNetworkPortResult = 0;
  EXPECT_FALSE(net->CreateTCPIPPort("IP_10.0.0.3", "10.0.0.3", ""));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "[COMMON_MESSAGES]\r\nFIXED_MONITOR_ERROR");
  EXPECT_TRUE(Logged("Create TCP/IP Port Error (10.0.0.3)"));
  EXPECT_EQ(MachineNumber(PortKey(), "NumOfNetPort"), 999u);  // nothing recorded
  // Without a port name or an address nothing is asked of the library.
  helpers->calls.clear();
  EXPECT_FALSE(net->CreateTCPIPPort("", "10.0.0.3", ""));
  EXPECT_FALSE(net->CreateTCPIPPort("P", "", ""));
  EXPECT_TRUE(helpers->calls.empty());
}

TEST_F(NetPrinterInfoTest, SetTCPIPPortChecksTheAddressFirst) {
  struct Case {
    const char* name;
    DWORD result;
    const char* description;
    int answer;
    bool made;
    int questions;
  };
  const Case cases[] = {
      {"match", 0, "MDL:Model 7", IDYES, true, 0},
      {"mismatch, Yes", 0, "MDL:Model 9", IDYES, true, 1},
      {"mismatch, No", 0, "MDL:Model 9", IDNO, false, 1},
      {"no answer", 4096, "", IDYES, false, 0},
  };
  Start("NET_ID_STRING = Model 7\r\n");
  for (const Case& c : cases) {
    shown.clear();
    helpers->calls.clear();
    answer = c.answer;
    helpers->descriptions["10.0.0.8"] = {c.result, c.description};
    EXPECT_EQ(net->SetTCPIPPort("10.0.0.8", "IP_10.0.0.8", true), c.made) << c.name;
    EXPECT_EQ(helpers->Count("MySetNetworkPort("), c.made ? 1 : 0) << c.name;
    int questions = 0;
    for (const Shown& s : shown) {
      if ((s.type & MB_YESNO) == 0) continue;
      ++questions;
      EXPECT_EQ(s.text, "10.0.0.8 is another model. Use it?");
      EXPECT_EQ(s.type & (MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2),
                static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2));
    }
    EXPECT_EQ(questions, c.questions) << c.name;
  }
  EXPECT_TRUE(Logged("[10.0.0.8] IP is not matched with this printer driver"));
}

TEST_F(NetPrinterInfoTest, SetTCPIPPortWithoutAnAddressOrAQuestion) {
  Start("NET_ID_STRING = Model 7\r\n", "", "FIXED_IP_ERROR = Empty %s!\r\nFIXED_PRINT_NOT_MACHED =\r\n");
  EXPECT_FALSE(net->SetTCPIPPort("", "IP_", false));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Empty !");
  EXPECT_TRUE(Logged("Set TCP/IP .. IP is empty!!"));
  // An empty question is not asked: the other model's port is made.
  shown.clear();
  helpers->descriptions["10.0.0.8"] = {0, "MDL:Model 9"};
  EXPECT_TRUE(net->SetTCPIPPort("10.0.0.8", "IP_10.0.0.8", false));
  EXPECT_TRUE(shown.empty());
}

TEST_F(NetPrinterInfoTest, LoggedMessagesAnswerNo) {
  Start("NET_ID_STRING = Model 7\r\n");
  net->SetMessagesLogged(true);
  helpers->descriptions["10.0.0.8"] = {0, "MDL:Model 9"};
  EXPECT_FALSE(net->SetTCPIPPort("10.0.0.8", "IP_10.0.0.8", false));
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(Logged("Silent run, message not shown : 10.0.0.8 is another model. Use it?"));
  EXPECT_EQ(helpers->Count("MySetNetworkPort("), 0);
}

TEST_F(NetPrinterInfoTest, PortForAFoundEntry) {
  Start("");
  helpers->netPrinters = {Printer("Net", 0x05)};
  helpers->devicePortResult = TRUE;
  helpers->devicePortCount = 1;
  helpers->devicePorts = std::string("USB001\0", 7);
  ASSERT_TRUE(net->SearchPrinter());
  std::string port = "unchanged";
  EXPECT_FALSE(net->CreatePortForEntry(1, port));  // a local entry
  EXPECT_FALSE(net->CreatePortForEntry(-1, port));
  EXPECT_EQ(port, "unchanged");
  ASSERT_TRUE(net->CreatePortForEntry(0, port));
  EXPECT_EQ(port, "IP_192.168.1.5");
  const int flag = env->Os().family == 17 ? 1 : 0;
  EXPECT_EQ(helpers->calls.back(), "MySetNetworkPort(IP_192.168.1.5,192.168.1.5,,,," + std::to_string(flag) + ")");
  EXPECT_EQ(MachineText(PortKey(), "NetPort_0"), "IP_192.168.1.5");
}

TEST_F(NetPrinterInfoTest, DeletingLeavesTheListAndADamagedCountIsBounded) {
  Start("");
  RecordBefore({"A", "B"});
  net->DeleteNetworkPorts();
  net->DeleteNetworkPorts();
  EXPECT_EQ(helpers->Count("MyDelNetworkPort(A,"), 2);
  EXPECT_EQ(helpers->Count("MyDelNetworkPort(B,"), 2);
  EXPECT_EQ(MachineNumber(PortKey(), "NumOfNetPort"), 2u);
  ASSERT_EQ(CRegistry::SetValue(PortKey().c_str(), "NumOfNetPort", 0xFFFFFFF0u, HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_EQ(net->RecordedPorts(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(Logged("NumOfNetPort = 4294967280 is damaged"));
}

TEST_F(NetPrinterInfoTest, SetPrinterIP) {
  Start("");
  EXPECT_TRUE(net->SetPrinterIP("001122334455", "10.0.0.9", "255.0.0.0", "10.0.0.1"));
  EXPECT_EQ(helpers->calls.back(), "SetIP(10.0.0.9,10.0.0.1,255.0.0.0,001122334455)");
  helpers->calls.clear();
  EXPECT_FALSE(net->SetPrinterIP("", "10.0.0.9", "255.0.0.0", "10.0.0.1"));
  EXPECT_FALSE(net->SetPrinterIP("001122334455", "10.0.0.9", nullptr, "10.0.0.1"));
  EXPECT_TRUE(helpers->calls.empty());
  helpers->setIpResult = ERROR_ACCESS_DENIED;
  EXPECT_FALSE(net->SetPrinterIP("001122334455", "10.0.0.9", "255.0.0.0", "10.0.0.1"));
  EXPECT_TRUE(Logged("SetIP"));
  EXPECT_TRUE(Logged("Error Code = 5 :"));
}

TEST(NetPrinterInfoText, IsIPText) {
  const std::pair<const char*, bool> cases[] = {
      {"10.1.2.3", true}, {"192.168.001.255", true}, {"1.2.3", false},  {"1.2.3.4.5", false}, {"1.2.3.", false},
      {".1.2.3", false},  {"a.b.c.d", false},        {"1..2.3", false}, {"10.1.2.3 ", false}, {"", false},
      {"FILE:", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CNetPrinterInfo::IsIPText(c.first), c.second) << c.first;
  EXPECT_FALSE(CNetPrinterInfo::IsIPText(nullptr));
}

// ---------------------------------------------------------------------------
// Shared printers, against Wine's spooler

bool PortListed(const std::string& name) {
  DWORD needed = 0;
  DWORD count = 0;
  EnumPortsA(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumPortsA(nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
  const auto* ports = reinterpret_cast<const PORT_INFO_1A*>(buffer.data());
  for (DWORD n = 0; n < count; ++n)
    if (lstrcmpiA(ports[n].pName, name.c_str()) == 0) return true;
  return false;
}

bool DeleteLocalPort(const std::string& name) {
  char monitor[] = ",XcvMonitor Local Port";
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE raw = nullptr;
  if (!OpenPrinterA(monitor, &raw, &defaults)) return false;
  UniquePrinter xcv(raw);
  std::wstring wide(name.begin(), name.end());
  DWORD needed = 0;
  DWORD status = 0;
  return XcvDataW(xcv.get(), L"DeletePort", reinterpret_cast<BYTE*>(&wide[0]),
                  static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)), nullptr, 0, &needed, &status) &&
         status == ERROR_SUCCESS;
}

class SharedPrinterTest : public NetPrinterInfoTest {
 protected:
  void TearDown() override {
    for (const std::string& port : m_ports) DeleteLocalPort(port);
    for (const std::string& name : m_printers) {
      char dataType[] = "RAW";
      PRINTER_DEFAULTSA defaults = {dataType, nullptr, PRINTER_ALL_ACCESS};
      HANDLE raw = nullptr;
      if (OpenPrinterA(const_cast<char*>(name.c_str()), &raw, &defaults)) {
        UniquePrinter printer(raw);
        DeletePrinter(printer.get());
      }
    }
    if (!m_driver.empty())
      DeletePrinterDriverExA(nullptr, nullptr, const_cast<char*>(m_driver.c_str()), DPD_DELETE_UNUSED_FILES, 0);
    NetPrinterInfoTest::TearDown();
  }

  // A printer of the test's own whose driver name ends in " PS".
  std::string MakePrinter() {
    const std::string unique = std::to_string(GetCurrentProcessId());
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_TRUE(CopyFileA((std::string(system) + "\\spool\\drivers\\x64\\3\\wineps.drv").c_str(),
                          m_files.File("wineps.drv").c_str(), FALSE));
    const std::string data = m_files.Write("hvn" + unique + ".ppd", "*PPD-Adobe: \"4.3\"\r\n");
    m_driver = "Halvorn Net " + unique + " PS";
    DWORD error = 0;
    EXPECT_TRUE(testing_support::AddTestPrinterDriver(m_driver, m_files.File("wineps.drv"), data, &error)) << error;
    const std::string name = "Halvorn Shared " + unique;
    HANDLE raw = testing_support::AddTestPrinter(name, "FILE:", m_driver, &error);
    EXPECT_NE(raw, nullptr) << error;
    UniquePrinter printer(raw);
    m_printers.push_back(name);
    return name;
  }
  // Our first printer record, named as its driver names it.
  void OurPrinter(const std::string& installedName) {
    PRINTER_SOURCE source;
    source.itemIndex = 0;
    source.installedName = installedName;
    source.printerName = installedName;
    ASSERT_TRUE(printers->AddRecord(source));
  }
  void WillDeletePort(const std::string& port) { m_ports.push_back(port); }

  std::string m_driver;

 private:
  testing_support::TempDir m_files;
  std::vector<std::string> m_printers;
  std::vector<std::string> m_ports;
};

TEST_F(SharedPrinterTest, CheckUNCPortComparesTheDriverWithOurs) {
  Start("");
  const std::string shared = MakePrinter();
  const std::string unique = std::to_string(GetCurrentProcessId());
  std::string ours;
  EXPECT_FALSE(net->GetPrinterDriverName(ours));
  EXPECT_EQ(net->CheckUNCPort(shared.c_str()), kUncOtherModel);  // no printer of ours yet

  OurPrinter("Halvorn Net " + unique + " PCL 6 Series");
  ASSERT_TRUE(net->GetPrinterDriverName(ours));
  EXPECT_EQ(ours, "Halvorn Net " + unique + " PCL 6 Series");
  // " PS" taken off the shared printer's driver: ours contains the rest.
  EXPECT_EQ(net->CheckUNCPort(shared.c_str()), kUncSameModel);

  const std::string missing = "\\\\NOSERVER\\Halvorn Missing " + unique;
  EXPECT_EQ(net->CheckUNCPort(missing.c_str()), kUncError);
  EXPECT_TRUE(Logged("Open Printer(" + missing + ")"));
}

TEST_F(SharedPrinterTest, AlreadyConnectedCountsWithoutAddingAPort) {
  Start("");
  const std::string shared = MakePrinter();
  OurPrinter("Halvorn Net " + std::to_string(GetCurrentProcessId()));
  std::vector<std::string> connected;
  net->SetConnectFunction([&](HWND, const char* unc) {
    connected.push_back(unc);
    return DWORD{ERROR_ALREADY_ASSIGNED};
  });
  RecordBefore({"IP_OLD"});
  EXPECT_TRUE(net->ConnectUNC(shared.c_str()));
  EXPECT_EQ(connected, std::vector<std::string>{shared});
  EXPECT_FALSE(PortListed(shared));
  EXPECT_FALSE(Logged("Add Local Port"));
  EXPECT_EQ(helpers->Count("MyDelNetworkPort(IP_OLD"), 1);  // recorded ports give way
  EXPECT_TRUE(shown.empty());
}

TEST_F(SharedPrinterTest, ANewConnectionGetsALocalPortOfItsName) {
  Start("");
  const std::string unc = "\\\\HVSERVER" + std::to_string(GetCurrentProcessId()) + "\\Laser";
  WillDeletePort(unc);
  net->SetConnectFunction([](HWND, const char*) { return DWORD{NO_ERROR}; });
  // The port is made; the printer behind it cannot be opened here.
  EXPECT_FALSE(net->ConnectUNC(unc.c_str()));
  EXPECT_TRUE(PortListed(unc));
  EXPECT_TRUE(Logged("Add Local Port Success (" + unc + ") [0]"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Cannot use " + unc);

  // Made before: it serves again.
  EXPECT_TRUE(net->AddLocalPort(unc.c_str(), 17));
}

TEST_F(SharedPrinterTest, AnotherModelIsAskedAbout) {
  Start("");
  const std::string shared = MakePrinter();
  OurPrinter("Halvorn Other Model");
  net->SetConnectFunction([](HWND, const char*) { return DWORD{ERROR_ALREADY_ASSIGNED}; });
  answer = IDNO;
  EXPECT_FALSE(net->ConnectUNC(shared.c_str()));
  answer = IDYES;
  EXPECT_TRUE(net->ConnectUNC(shared.c_str()));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, shared + " is another model. Use it?");
}

TEST_F(SharedPrinterTest, ConnectionFailuresAndFaults) {
  Start("");
  const std::string unc = "\\\\NOSERVER\\Laser";
  // Wine's own answer without a network.
  net->SetConnectFunction([](HWND, const char*) { return DWORD{ERROR_NO_NETWORK}; });
  EXPECT_FALSE(net->ConnectUNC(unc.c_str()));
  EXPECT_TRUE(Logged("Add Network Connection"));
  EXPECT_TRUE(Logged("Error Code = 1222 :"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Cannot use " + unc);
  EXPECT_FALSE(PortListed(unc));

  net->SetConnectFunction([](HWND, const char*) {
    *static_cast<volatile DWORD*>(nullptr) = 1;
    return DWORD{0};
  });
  EXPECT_FALSE(net->ConnectUNC(unc.c_str()));
  EXPECT_TRUE(Logged("\r\n GPF occurred in ConnectUNC \r\n"));
}

}  // namespace
