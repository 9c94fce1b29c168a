// The network libraries as setup.exe calls them (HvNetMan.dll, Setip.dll,
// Hvrmtint.dll), loaded from the build tree and talking to the tests' own
// SNMP agents on loopback addresses. Wine has no Standard TCP/IP Port monitor
// and no network for WNetAddConnection2A: those paths are tested for failing
// cleanly; the port-monitor path itself is exercised through Wine's Local
// Port monitor.
#include "helpers/HelperApi.h"

#include "support/SnmpResponderProcess.h"
#include "support/TestSupport.h"

#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using testing_support::NetworkSettingsOverride;
using testing_support::SnmpDevice;
using testing_support::SnmpResponderProcess;

namespace {

// Drives the three network libraries through their exports, against local SNMP agent processes and
// the print spooler's port and monitor lists. Each test starts its agents and holds a
// NetworkSettingsOverride for as long as the libraries must reach them. It then calls an export
// and checks the result, the last error and the bytes written, using kSentinel fill to catch any
// write past a buffer. The NetworkLibraries fixture loads both libraries for each test, and SetUp
// stops the test if any export is missing. PortExists and MonitorExists read the spooler back, so
// a failed call can be shown to leave nothing behind. kNoAnswer is the result the description call
// is expected to give when no usable answer arrives.
constexpr DWORD kNoAnswer = 4096;
// Bytes in one search record: the checks below put the name at offset 7, the MAC at 47, then
// address, mask and gateway as four bytes each at 53, 57 and 61, so the record ends at 61 + 4 =
// 65.
constexpr DWORD kRecordSize = 65;
// Mutex name handed to the port calls; HoldMutex owns the same name to make them wait.
constexpr char kMutex[] = "HalvornNetworkTestMutex";
// Fill byte for buffers, so any byte a call wrote past its limit shows up as a value other than
// this one.
constexpr char kSentinel = '\xBD';

// Owns a library loaded from the build tree's helpers directory for its lifetime; a failed load
// leaves m_module null, and every Get then returns null.
class Library {
 public:
  explicit Library(const char* name)
      : m_module(LoadLibraryA(testing_support::BuildTreeFile(std::string("helpers\\") + name).c_str())) {}
  ~Library() {
    if (m_module != nullptr) FreeLibrary(m_module);
  }
  // Copying is deleted because each copy's destructor would call FreeLibrary on the same module
  // handle.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  template <typename Function>
  Function Get(const char* name) const {
    // Goes through void* to turn the FARPROC into the requested function-pointer type; a missing
    // export and a failed load both give nullptr, which the tests assert on.
    return m_module != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_module, name)))
                               : nullptr;
  }

 private:
  HMODULE m_module;
};

// Fixture holding both libraries and their exports; members are initialised in declaration order,
// so netman and setip are loaded before the pointers below ask them for exports.
class NetworkLibraries : public testing::Test {
 protected:
  // An ASSERT here ends the test before its body runs, so no test calls through a null export.
  void SetUp() override {
    ASSERT_NE(getDesc, nullptr);
    ASSERT_NE(setPort, nullptr);
    ASSERT_NE(setPortEx, nullptr);
    ASSERT_NE(delPort, nullptr);
    ASSERT_NE(getIpx, nullptr);
    ASSERT_NE(verify, nullptr);
    ASSERT_NE(getNetworkPrinter, nullptr);
    ASSERT_NE(getNetPrinter, nullptr);
    ASSERT_NE(setIp, nullptr);
    ASSERT_NE(verifyNetworkPrinter, nullptr);
  }

  // The description at ip into a buffer of 16,384 characters followed by sentinels.
  DWORD Describe(const char* ip, int usePublicOid, std::string* text) {
    // Sentinels fill the whole buffer, including 64 bytes beyond the size the call may use.
    std::vector<char> buffer(kHelperTextBuffer + 64, kSentinel);
    const DWORD result = getDesc(ip, buffer.data(), usePublicOid);
    // Only the 64 bytes beyond kHelperTextBuffer are checked; bytes inside the allowed size may
    // hold anything.
    for (size_t i = kHelperTextBuffer; i < buffer.size(); ++i)
      EXPECT_EQ(buffer[i], kSentinel) << "written past at " << i;
    // Forces a terminator inside the allowed size, so building the string stops there even when
    // the call wrote none.
    buffer[kHelperTextBuffer - 1] = '\0';
    *text = buffer.data();
    return result;
  }

  Library netman{"HvNetMan.dll"};
  Library setip{"Setip.dll"};
  // Each pointer is null if its library failed to load or lacks the export; SetUp checks them all.
  PFN_MyGetPrinterDesc getDesc = netman.Get<PFN_MyGetPrinterDesc>("MyGetPrinterDesc");
  PFN_MySetNetworkPort setPort = netman.Get<PFN_MySetNetworkPort>("MySetNetworkPort");
  PFN_MySetNetworkPortEx setPortEx = netman.Get<PFN_MySetNetworkPortEx>("MySetNetworkPortEx");
  PFN_MyDelNetworkPort delPort = netman.Get<PFN_MyDelNetworkPort>("MyDelNetworkPort");
  PFN_MyGetIPX getIpx = netman.Get<PFN_MyGetIPX>("MyGetIPX");
  PFN_MyVerifyPrinter verify = netman.Get<PFN_MyVerifyPrinter>("MyVerifyPrinter");
  PFN_GetNetworkPrinter getNetworkPrinter = netman.Get<PFN_GetNetworkPrinter>("GetNetworkPrinter");
  PFN_GetNetPrinter getNetPrinter = setip.Get<PFN_GetNetPrinter>("GetNetPrinter");
  PFN_SetIP setIp = setip.Get<PFN_SetIP>("SetIP");
  PFN_VerifyNetworkPrinter verifyNetworkPrinter = setip.Get<PFN_VerifyNetworkPrinter>("VerifyNetworkPrinter");
};

// Tells whether the spooler lists a port of this name, compared without regard to case.
bool PortExists(const std::string& name) {
  DWORD needed = 0;
  DWORD returned = 0;
  // The first call only asks for the size needed; its failure is expected and ignored.
  EnumPortsA(nullptr, 1, nullptr, 0, &needed, &returned);
  // One byte more than needed keeps data() non-null even when nothing is listed and needed is
  // zero.
  std::vector<BYTE> buffer(needed + 1);
  // A failing second call counts as the port not being there.
  if (!EnumPortsA(nullptr, 1, buffer.data(), needed, &needed, &returned)) return false;
  const auto* ports = reinterpret_cast<const PORT_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    if (lstrcmpiA(ports[i].pName, name.c_str()) == 0) return true;
  }
  return false;
}

// Same two-call pattern as PortExists, over the installed monitors.
bool MonitorExists(const std::string& name) {
  DWORD needed = 0;
  DWORD returned = 0;
  EnumMonitorsA(nullptr, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumMonitorsA(nullptr, 1, buffer.data(), needed, &needed, &returned)) return false;
  const auto* monitors = reinterpret_cast<const MONITOR_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    if (lstrcmpiA(monitors[i].pName, name.c_str()) == 0) return true;
  }
  return false;
}

TEST_F(NetworkLibraries, DescriptionsComeFromTheAskedObject) {
  SnmpDevice device;
  device.sysDescr = "Halvorn HV-2000 Series PCL 6";
  device.hrDeviceDescr = "Halvorn HV-2000 (public)";
  SnmpResponderProcess agent(device);
  ASSERT_TRUE(agent.Ready());
  // Only the agent's port matters here; the empty second argument is where the search tests list
  // their agents.
  NetworkSettingsOverride settings(agent.Port(), "");
  struct Case {
    int usePublicOid;
    const char* expected;
  };
  // usePublicOid 0 must give sysDescr and 1 must give hrDeviceDescr, so the two values are set
  // apart to show which object was read.
  for (const Case& item : {Case{0, "Halvorn HV-2000 Series PCL 6"}, Case{1, "Halvorn HV-2000 (public)"}}) {
    std::string text;
    EXPECT_EQ(Describe("127.0.0.1", item.usePublicOid, &text), 0u) << item.usePublicOid;
    EXPECT_EQ(text, item.expected);
  }
}

TEST_F(NetworkLibraries, AnotherModelIsToldApartByItsDescription) {
  SnmpDevice ours;
  SnmpDevice other;
  other.sysDescr = "Quillset QS-10 Inkjet";
  SnmpResponderProcess first(ours);
  SnmpResponderProcess second(other);
  ASSERT_TRUE(first.Ready());
  ASSERT_TRUE(second.Ready());
  {
    NetworkSettingsOverride settings(second.Port(), "");
    std::string text;
    EXPECT_EQ(Describe("127.0.0.1", 0, &text), 0u);
    EXPECT_EQ(text, "Quillset QS-10 Inkjet");
    // A description of another model gives 0 even though the agent answered.
    EXPECT_EQ(verify("127.0.0.1", "HV-2000"), 0);
  }
  NetworkSettingsOverride settings(first.Port(), "");
  // The default device is accepted with the model name written in lower case.
  EXPECT_EQ(verify("127.0.0.1", "hv-2000"), 1);
}

TEST_F(NetworkLibraries, NoUsableAnswerIsNoAnswer) {
  // Silence, a wrong request id and bytes that are no SNMP message all count as
  // no answer; a right answer that comes after such decoys is taken.
  struct Case {
    const char* mode;
    DWORD expected;
  };
  for (const Case& item :
       {Case{"silent", kNoAnswer}, Case{"wrongid", kNoAnswer}, Case{"garbage", kNoAnswer}, Case{"decoy", 0}}) {
    SCOPED_TRACE(item.mode);
    SnmpDevice device;
    device.mode = item.mode;
    SnmpResponderProcess agent(device);
    ASSERT_TRUE(agent.Ready());
    NetworkSettingsOverride settings(agent.Port(), "", 200);
    std::string text;
    EXPECT_EQ(Describe("127.0.0.1", 0, &text), item.expected);
    // Only the decoy case yields the default sysDescr; every other mode must leave the text empty.
    EXPECT_EQ(text, item.expected == 0 ? device.sysDescr : "");
  }
}

TEST_F(NetworkLibraries, AnObjectTheDeviceLacksIsNoDescription) {
  SnmpDevice device;
  // With no hrDeviceDescr, the agent lacks the object that usePublicOid 1 asks for.
  device.hrDeviceDescr.clear();
  SnmpResponderProcess agent(device);
  ASSERT_TRUE(agent.Ready());
  NetworkSettingsOverride settings(agent.Port(), "", 200);
  std::string text;
  EXPECT_EQ(Describe("127.0.0.1", 1, &text), kNoAnswer);
  EXPECT_EQ(text, "");
}

TEST_F(NetworkLibraries, BadAddressesAreBadArguments) {
  for (const char* ip : {"", "300.1.1.1", "10.0.0", "printer", "1.2.3.4.5", "255.255.255.255"}) {
    std::string text;
    EXPECT_EQ(Describe(ip, 0, &text), 1u) << ip;
  }
  // A null address with a null buffer gets the same bad-argument result.
  EXPECT_EQ(getDesc(nullptr, nullptr, 0), 1u);
}

std::string Agents(std::initializer_list<const SnmpResponderProcess*> agents) {
  std::string list;
  for (const SnmpResponderProcess* agent : agents) {
    list += (list.empty() ? "" : ", ") + std::string("127.0.0.1:") + std::to_string(agent->Port());
  }
  return list;
}

TEST_F(NetworkLibraries, SearchFillsRecordsByteForByteAndKeepsOnlyPrinters) {
  SnmpDevice printer;
  printer.sysName = "HV-Laser 1";
  SnmpDevice sparse;  // a printer by the Printer MIB alone, with no name, MAC, mask or gateway
  sparse.sysName = "";
  sparse.sysDescr = "Halvorn HV-10";
  sparse.hrDeviceType.clear();
  sparse.mac.clear();
  sparse.mask.clear();
  sparse.gateway.clear();
  sparse.extraLines = {"1.3.6.1.2.1.43.5.1.1.1.1 i 7"};
  SnmpDevice router;  // answers, but is no printer
  // A device type other than the default makes this agent answer but be left out of the results.
  router.hrDeviceType = "1.3.6.1.2.1.25.3.1.4";
  SnmpResponderProcess first(printer);
  SnmpResponderProcess second(router);
  SnmpResponderProcess third(sparse);
  ASSERT_TRUE(first.Ready());
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(third.Ready());
  // All three agents are listed by port, so the search asks each of them.
  NetworkSettingsOverride settings(first.Port(), Agents({&first, &second, &third}));

  DWORD size = 0;
  // count starts at 99 so the check below proves the call wrote it; a null buffer with size 0 asks
  // only for the count.
  DWORD count = 99;
  ASSERT_EQ(getNetPrinter(nullptr, &size, &count), 0u);
  // Two of the three agents qualify: the router is dropped.
  ASSERT_EQ(count, 2u);

  // Too small: nothing written, the size needed handed back.
  std::vector<char> small(kRecordSize + 16, kSentinel);
  // Room for one record when two are found: the call must refuse, report 2 * 65 = 130 in size and
  // leave every byte of the buffer as it was.
  size = kRecordSize;
  EXPECT_EQ(getNetPrinter(small.data(), &size, &count), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 2 * kRecordSize);
  EXPECT_EQ(small, std::vector<char>(kRecordSize + 16, kSentinel));

  std::vector<char> buffer(2 * kRecordSize + 16, kSentinel);
  size = 2 * kRecordSize;
  ASSERT_EQ(getNetPrinter(buffer.data(), &size, &count), 0u);
  EXPECT_EQ(count, 2u);
  // Exactly 130 bytes are written; the 16 bytes after them stay sentinels.
  for (size_t i = 2 * kRecordSize; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kSentinel);

  // Records are zero wherever no field is set, including their first 7 bytes.
  std::string expectedFull(kRecordSize, '\0');
  std::memcpy(&expectedFull[7], "HV-Laser 1", 10);
  std::memcpy(&expectedFull[47], "\x00\x11\x22\x33\x44\xAA", 6);
  // Both records carry the loopback address the agents listen on; mask, gateway and MAC appear
  // only in the full record.
  std::memcpy(&expectedFull[53], "\x7F\x00\x00\x01", 4);
  std::memcpy(&expectedFull[57], "\xFF\xFF\xFF\x00", 4);
  std::memcpy(&expectedFull[61], "\x7F\x00\x00\xFE", 4);
  std::string expectedSparse(kRecordSize, '\0');
  std::memcpy(&expectedSparse[7], "Halvorn HV-10", 13);  // no sysName: the description names it
  std::memcpy(&expectedSparse[53], "\x7F\x00\x00\x01", 4);
  const std::string a(buffer.data(), kRecordSize);
  const std::string b(buffer.data() + kRecordSize, kRecordSize);
  // The order of the records is not fixed, so either order is accepted.
  EXPECT_TRUE((a == expectedFull && b == expectedSparse) || (a == expectedSparse && b == expectedFull));

  // The network library's search is the same.
  std::vector<char> same(2 * kRecordSize, kSentinel);
  size = 2 * kRecordSize;
  ASSERT_EQ(getNetworkPrinter(same.data(), &size, &count), 0u);
  EXPECT_EQ(count, 2u);
  const std::string c(same.data(), kRecordSize);
  const std::string d(same.data() + kRecordSize, kRecordSize);
  // Compared with the first result as a pair, in either order.
  EXPECT_TRUE((c == a && d == b) || (c == b && d == a));
}

TEST_F(NetworkLibraries, VerifyNetworkPrinterAsksTheDevice) {
  SnmpDevice printer;
  SnmpDevice router;
  router.hrDeviceType = "1.3.6.1.2.1.25.3.1.4";
  SnmpDevice silent;
  silent.mode = "silent";
  struct Case {
    const SnmpDevice* device;
    int expected;
  };
  // A printer gives 1; a non-printer type and a silent agent both give 0.
  for (const Case& item : {Case{&printer, 1}, Case{&router, 0}, Case{&silent, 0}}) {
    SnmpResponderProcess agent(*item.device);
    ASSERT_TRUE(agent.Ready());
    NetworkSettingsOverride settings(agent.Port(), "", 200);
    EXPECT_EQ(verifyNetworkPrinter("127.0.0.1"), item.expected) << item.device->hrDeviceType << item.device->mode;
  }
  // A string that is no address also gives 0.
  EXPECT_EQ(verifyNetworkPrinter("not an address"), 0);
}

TEST_F(NetworkLibraries, TheRecordsCallReturnsThePrintersTheCountCallFound) {
  // The override lives in an optional so it outlasts the agent's inner scope and stays in force
  // for the later calls.
  std::optional<NetworkSettingsOverride> settings;
  DWORD size = 0;
  DWORD count = 0;
  {
    SnmpDevice printer;
    SnmpResponderProcess agent(printer);
    ASSERT_TRUE(agent.Ready());
    // The agent list here is the address alone, without a port.
    settings.emplace(agent.Port(), "127.0.0.1", 300);
    ASSERT_EQ(getNetPrinter(nullptr, &size, &count), 0u);
    ASSERT_EQ(count, 1u);
  }
  // The agent is gone: the records still come from the search just made.
  std::vector<char> buffer(kRecordSize, kSentinel);
  size = kRecordSize;
  EXPECT_EQ(getNetPrinter(buffer.data(), &size, &count), 0u);
  EXPECT_EQ(count, 1u);
  // The default device's name sits at offset 7 of the record, as in the search test.
  EXPECT_STREQ(&buffer[7], "HV-Laser");
  // A new count call searches again and finds nobody.
  size = 0;
  EXPECT_EQ(getNetPrinter(nullptr, &size, &count), 0u);
  EXPECT_EQ(count, 0u);
}

TEST_F(NetworkLibraries, SearchArgumentsAreChecked) {
  DWORD size = 10;
  DWORD count = 0;
  // A null buffer with a non-zero size is inconsistent and is refused.
  EXPECT_EQ(getNetPrinter(nullptr, &size, &count), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null size pointer is refused too.
  EXPECT_EQ(getNetPrinter(nullptr, nullptr, &count), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(NetworkLibraries, StandardTcpIpPortFailsAtTheMonitorUnderWineAndLeavesNothing) {
  char monitorName[] = ",XcvMonitor Standard TCP/IP Port";
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  // The test needs the monitor to be absent; on a system that has it, the test stops here.
  ASSERT_FALSE(OpenPrinterA(monitorName, &handle, &defaults)) << "this system has the monitor";
  // The spooler's own error for the missing monitor, which both port calls must pass on unchanged.
  const DWORD monitorError = GetLastError();

  // Presetting 0xDEADBEEF keeps a call that set no error from matching monitorError by a leftover
  // value.
  SetLastError(0xDEADBEEF);
  EXPECT_EQ(setPort("IP_10.9.8.7", "10.9.8.7", "", "", kMutex, 1), 0);
  EXPECT_EQ(GetLastError(), monitorError);
  SetLastError(0xDEADBEEF);
  EXPECT_EQ(setPortEx("IP_10.9.8.7", "10.9.8.7", "", "", "", "", kMutex, 1), 0);
  EXPECT_EQ(GetLastError(), monitorError);
  // Neither call may leave a port behind.
  EXPECT_FALSE(PortExists("IP_10.9.8.7"));
}

TEST_F(NetworkLibraries, OwnMonitorPortIsMadeAndDeletedThroughTheMonitor) {
  testing_support::TempDir dir;
  // A file path in a temporary directory is the port name given to the Local Port monitor.
  const std::string port = dir.File("net-port.prn");
  ASSERT_EQ(setPort(port.c_str(), "10.1.2.3", "Local Port", "localspl.dll", kMutex, 0), 1);
  EXPECT_TRUE(PortExists(port));
  EXPECT_EQ(setPort(port.c_str(), "10.1.2.3", "Local Port", "localspl.dll", kMutex, 0), 1) << "exists already";
  EXPECT_EQ(delPort(port.c_str(), kMutex, 0), 1);
  EXPECT_FALSE(PortExists(port));
}

TEST_F(NetworkLibraries, AMonitorThatCannotBeAddedMakesNoPort) {
  // The monitor DLL does not exist, so adding the monitor fails and the port must not be made.
  EXPECT_EQ(setPort("HVNET_1", "10.1.2.3", "Halvorn Test Monitor", "hvnosuchmon.dll", kMutex, 0), 0);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_FALSE(PortExists("HVNET_1"));
  // The failed monitor must not be left registered either.
  EXPECT_FALSE(MonitorExists("Halvorn Test Monitor"));
}

TEST_F(NetworkLibraries, PortArgumentsAreChecked) {
  // Empty, three-part and host-name addresses are each refused with ERROR_INVALID_PARAMETER.
  for (const char* ip : {"", "10.1.2", "host"}) {
    SetLastError(0);
    EXPECT_EQ(setPort("HVNET_2", ip, "Local Port", "", kMutex, 0), 0) << ip;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // An empty or a null port name is refused as well.
  EXPECT_EQ(setPort("", "10.1.2.3", "Local Port", "", kMutex, 0), 0);
  EXPECT_EQ(setPort(nullptr, "10.1.2.3", "Local Port", "", kMutex, 0), 0);
}

// Thread body: takes the mutex on creation, signals events[0], then waits for events[1]; events[2]
// is only a flag set by the test.
DWORD WINAPI HoldMutex(void* parameter) {
  auto* events = static_cast<HANDLE*>(parameter);
  // Created owned, so the mutex belongs to this thread from here on.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, kMutex);
  SetEvent(events[0]);
  WaitForSingleObject(events[1], INFINITE);
  if (events[2] == nullptr) ReleaseMutex(mutex);  // else it ends holding it: abandoned
  // Closing the handle does not release ownership; if the thread ends still owning the mutex, the
  // next waiter gets WAIT_ABANDONED.
  CloseHandle(mutex);
  return 0;
}

TEST_F(NetworkLibraries, PortWorkWaitsForTheMutex) {
  NetworkSettingsOverride settings(161, "", 400, 200);
  testing_support::TempDir dir;
  const std::string port = dir.File("mutex-port.prn");
  // Runs once with the mutex released and once with it abandoned; each pass deletes its port, so
  // the second pass starts with none.
  for (bool abandon : {false, true}) {
    SCOPED_TRACE(abandon ? "abandoned" : "released");
    HANDLE events[3] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr),
                        abandon ? GetCurrentProcess() : nullptr};
    HANDLE holder = CreateThread(nullptr, 0, HoldMutex, events, 0, nullptr);
    // Waits until the thread owns the mutex, so the calls below meet it held.
    ASSERT_EQ(WaitForSingleObject(events[0], 10000), WAIT_OBJECT_0);

    // Held by another thread: the call gives up after the configured wait and makes nothing.
    EXPECT_EQ(setPort(port.c_str(), "10.1.2.3", "Local Port", "", kMutex, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(PortExists(port));
    // Without a mutex name nothing is waited for.
    EXPECT_EQ(setPort(port.c_str(), "10.1.2.3", "Local Port", "", "", 0), 1);
    // With the mutex still held, a delete that names it fails and the port stays.
    EXPECT_EQ(delPort(port.c_str(), kMutex, 0), 0);
    EXPECT_TRUE(PortExists(port));

    SetEvent(events[1]);
    // Once the thread has ended, the mutex is either free or abandoned; in both cases the delete
    // below must go ahead.
    WaitForSingleObject(holder, 10000);
    CloseHandle(holder);
    EXPECT_EQ(delPort(port.c_str(), kMutex, 0), 1);
    EXPECT_FALSE(PortExists(port));
    CloseHandle(events[0]);
    CloseHandle(events[1]);
  }
}

TEST_F(NetworkLibraries, AnUnknownPortIsNotDeleted) {
  SetLastError(0);
  // A port the spooler does not have gives ERROR_UNKNOWN_PORT; an empty name is refused too.
  EXPECT_EQ(delPort("HVNET_NOSUCHPORT", kMutex, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  EXPECT_EQ(delPort("", kMutex, 0), 0);
}

TEST_F(NetworkLibraries, ThereIsNoIpxAddress) {
  char ipx[kHelperAddressBuffer];
  // Filling with sentinels shows that the call writes only the single terminator.
  std::memset(ipx, kSentinel, sizeof ipx);
  EXPECT_EQ(getIpx("10.1.2.3", ipx), 0);
  EXPECT_EQ(ipx[0], '\0');
  EXPECT_EQ(ipx[1], kSentinel);
}

TEST_F(NetworkLibraries, SetIpReportsThatNothingWasSet) {
  struct Case {
    const char* ip;
    const char* gateway;
    const char* mask;
    const char* mac;
    DWORD expected;
  };
  // Well-formed inputs give ERROR_NOT_SUPPORTED, with the MAC either as twelve hex digits or
  // dash-separated in either case; each later row breaks one field: empty address, empty gateway,
  // ten digits, a non-hex digit, a null mask.
  const Case cases[] = {
      {"10.1.2.3", "10.1.2.254", "255.255.255.0", "0011223344AA", ERROR_NOT_SUPPORTED},
      {"10.1.2.3", "10.1.2.254", "255.255.255.0", "00-11-22-33-44-aa", ERROR_NOT_SUPPORTED},
      {"", "10.1.2.254", "255.255.255.0", "0011223344AA", ERROR_INVALID_PARAMETER},
      {"10.1.2.3", "", "255.255.255.0", "0011223344AA", ERROR_INVALID_PARAMETER},
      {"10.1.2.3", "10.1.2.254", "255.255.255.0", "0011223344", ERROR_INVALID_PARAMETER},
      {"10.1.2.3", "10.1.2.254", "255.255.255.0", "0011223344AG", ERROR_INVALID_PARAMETER},
      {"10.1.2.3", "10.1.2.254", nullptr, "0011223344AA", ERROR_INVALID_PARAMETER},
  };
  for (const Case& item : cases) {
    // A null mask is printed as (null), since streaming a null char pointer is undefined.
    EXPECT_EQ(setIp(item.ip, item.gateway, item.mask, item.mac), item.expected)
        << item.ip << " " << item.gateway << " " << (item.mask != nullptr ? item.mask : "(null)") << " " << item.mac;
  }
}

TEST(RemoteInstallLibrary, FailsCleanlyWithoutANetwork) {
  // This library is loaded outside the fixture, since only it is needed here.
  Library remote("Hvrmtint.dll");
  const auto install = remote.Get<PFN_DoRemoteInstall>("DoRemoteInstall");
  ASSERT_NE(install, nullptr);
  ASSERT_NE(remote.Get<PFN_CheckRemoteAdmin>("CheckRemoteAdmin"), nullptr);
  ASSERT_NE(remote.Get<PFN_CheckLogonUser>("CheckLogonUser"), nullptr);
  testing_support::TempDir medium;
  // The source directory gets a minimal setup.exe and a registry file, so that only the missing
  // network can make the call fail.
  medium.Write("setup.exe", "MZ");
  const std::string registry = medium.Write("RtReg.reg", "REGEDIT4\r\n");

  REMOTE_INSTALL_PARAM param = {};
  // The fields are fixed-size char arrays; every value copied here is short enough to fit.
  std::strcpy(param.remoteComputer, "HVTESTPC01");
  std::strcpy(param.userName, "admin");
  std::strcpy(param.password, "secret");
  std::strcpy(param.domain, "OFFICE");
  std::strcpy(param.sourceDirectory, medium.Path().c_str());
  std::strcpy(param.registryFile, registry.c_str());
  std::strcpy(param.commandLine, "setup.exe /Remote");
  // Clearing the last error first shows that the install itself set ERROR_NO_NETWORK.
  SetLastError(0);
  EXPECT_EQ(install(&param), 0);
  // Wine has no network: the call stops at the connection, before anything is copied or started.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_NETWORK));
  // Without a network, the admin check on the same computer also reports 0.
  EXPECT_EQ(remote.Get<PFN_CheckRemoteAdmin>("CheckRemoteAdmin")("HVTESTPC01"), 0);

  // Missing parts of the block are refused before anything is tried.
  EXPECT_EQ(install(nullptr), 0);
  // A copy of the valid block with only the computer name emptied, so that field alone causes the
  // refusal.
  REMOTE_INSTALL_PARAM empty = param;
  empty.remoteComputer[0] = '\0';
  SetLastError(0);
  EXPECT_EQ(install(&empty), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Fields that fill all 256 characters with no NUL are read no further.
  REMOTE_INSTALL_PARAM full = param;
  // memset fills every byte of commandLine, leaving no terminator within the field.
  std::memset(full.commandLine, 'x', sizeof full.commandLine);
  EXPECT_EQ(install(&full), 0);
}

}  // namespace
