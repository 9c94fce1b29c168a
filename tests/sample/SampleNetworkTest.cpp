// setup.exe on a copy of the sample medium with NETWORK = 1, with the tests'
// SNMP agent answering as the medium's printer (and, where this machine has
// an address besides loopback, as a printer of another model there). Under
// Wine there is no Standard TCP/IP port monitor: a TCP/IP port cannot be
// made, so the wizard must say so and stay, and a silent run must go on
// with the printer's own port.
#include "profile/Registry.h"
#include "support/SnmpResponderProcess.h"
#include "support/TestSupport.h"

#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using testing_support::BuildTreeFile;
using testing_support::MachineNumber;
using testing_support::MachineText;
using testing_support::NetworkSettingsOverride;
using testing_support::ReadFileBytes;
using testing_support::RemoveTree;
using testing_support::SnmpDevice;
using testing_support::SnmpResponderProcess;
using testing_support::TempDir;

namespace {

using testing_support::CopyBuiltPrograms;
using testing_support::CopyTree;
using testing_support::KeyExists;
using testing_support::Replaced;

const std::string kSample = HALVORN_SAMPLE_DIR;
const char kPrinter[] = "Halvorn LaserLine 420";
const char kRenamed[] = "LaserLine 420 Office";
const char kProductKey[] = "Software\\Halvorn";
const char kProgramKey[] = "Software\\Halvorn\\Halvorn Printer Installer Program";
const char kUninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Halvorn LaserLine 420";
// Controls of the pages, as their templates number them.
constexpr int kFoundList = 1031;
constexpr int kDefaultNameEdit = 1073;
constexpr int kNameCell = 0x1000;  // + row
constexpr int kPortCell = 0xFFFF;
constexpr int kShareCheckCell = 0x3000;
constexpr int kShareEditCell = 0x4000;

bool FindPrinter(const char* name, std::string* driver, std::string* port, std::string* share) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name), &printer, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed > 0 ? needed : 1);
  const bool read = needed > 0 && GetPrinterA(printer, 2, buffer.data(), needed, &needed);
  ClosePrinter(printer);
  if (!read) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  *driver = info->pDriverName != nullptr ? info->pDriverName : "";
  *port = info->pPortName != nullptr ? info->pPortName : "";
  *share = (info->Attributes & PRINTER_ATTRIBUTE_SHARED) != 0 && info->pShareName != nullptr ? info->pShareName : "";
  return true;
}

void DeletePrinterNamed(const char* name) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<char*>(name), &printer, &access)) return;
  DeletePrinter(printer);
  ClosePrinter(printer);
}

std::string ProgramsGroup() {
  char programs[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE);
  return std::string(programs) + "\\Halvorn LaserLine 420";
}

// The newest log of setup.exe in the temporary folder.
std::string LatestLog() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(temp) + "setup*.log").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return "(no log)";
  std::string newest;
  FILETIME newestTime = {};
  do {
    if (CompareFileTime(&found.ftLastWriteTime, &newestTime) >= 0) {
      newestTime = found.ftLastWriteTime;
      newest = found.cFileName;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return ReadFileBytes(std::string(temp) + newest);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Windows of another process, found and worked through window messages;
// the list view's texts and selection go through memory of that process.
class SetupWindows {
 public:
  explicit SetupWindows(HANDLE process) : m_process(process), m_id(GetProcessId(process)) {}

  bool Ended() const { return WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0; }

  // A visible control of the process by its id (and class, when given).
  HWND Control(int id, const char* className = nullptr) const {
    Search search{m_id, id, nullptr, className, nullptr};
    EnumWindows(TopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  // A visible, enabled button that shows text.
  HWND Button(const char* text) const {
    Search search{m_id, 0, text, "Button", nullptr};
    EnumWindows(TopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  // Waits for a condition, at most three minutes (an item's installer may
  // be slow); false when the process ended or the time ran out.
  template <typename Condition>
  bool WaitFor(Condition condition) const {
    for (int tick = 0; tick < 1800; ++tick) {
      if (condition()) return true;
      if (Ended()) return false;
      Sleep(100);
    }
    return false;
  }
  HWND WaitForControl(int id, const char* className = nullptr) const {
    HWND found = nullptr;
    WaitFor([&] { return (found = Control(id, className)) != nullptr; });
    return found;
  }
  HWND WaitForButton(const char* text) const {
    HWND found = nullptr;
    WaitFor([&] { return (found = Button(text)) != nullptr; });
    return found;
  }
  // Clicks the button once it is there and waits until it has gone (the
  // page went on, the box closed).
  bool Click(const char* text) const {
    HWND button = WaitForButton(text);
    if (button == nullptr) return false;
    PostMessageA(button, BM_CLICK, 0, 0);
    return WaitFor([&] { return !IsWindow(button) || !IsWindowVisible(button); });
  }
  // Clicks a button that stays (a radio button, a check box, a Next that
  // is refused). A click that opens a modal box is not waited for beyond a
  // moment: the box holds it until the test answers.
  bool Press(const char* text) const {
    HWND button = WaitForButton(text);
    if (button == nullptr) return false;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, 3000, &ignored);
    return true;
  }
  bool WaitForLog(const char* line) const {
    return WaitFor([&] { return Contains(LatestLog(), line); });
  }

  // The text of a list view's cell.
  std::string ListText(HWND list, int row, int column) const {
    char* remote = static_cast<char*>(RemoteBuffer());
    if (remote == nullptr) return "";
    LVITEMA item = {};
    item.iSubItem = column;
    item.cchTextMax = 256;
    item.pszText = remote + sizeof item;
    std::string text(256, '\0');
    if (WriteProcessMemory(m_process, remote, &item, sizeof item, nullptr)) {
      SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
      ReadProcessMemory(m_process, remote + sizeof item, &text[0], text.size(), nullptr);
    }
    VirtualFreeEx(m_process, remote, 0, MEM_RELEASE);
    return text.c_str();
  }
  // Selects a row as a click would (the page hears of it).
  bool SelectRow(HWND list, int row) const {
    void* remote = RemoteBuffer();
    if (remote == nullptr) return false;
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    const bool done = WriteProcessMemory(m_process, remote, &item, sizeof item, nullptr) &&
                      SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote));
    VirtualFreeEx(m_process, remote, 0, MEM_RELEASE);
    return done;
  }

  // The text of the first visible message text (a static control) of a
  // dialog box of the process; empty when there is none.
  // The text of the message box the program shows (its static with text:
  // Windows numbers it 0xFFFF, Wine 100).
  std::string MessageBoxText() const {
    Search search{m_id, 0, nullptr, "Static", nullptr};
    search.dialogsOnly = true;
    search.withText = true;
    EnumWindows(TopLevel, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return "";
    char text[512] = {};
    GetWindowTextA(search.found, text, sizeof text);
    return text;
  }

 private:
  struct Search {
    DWORD processId;
    int id;
    const char* text;
    const char* className;
    HWND found;
    bool dialogsOnly = false;
    bool withText = false;  // any control of the class that shows a text
  };
  static BOOL CALLBACK TopLevel(HWND window, LPARAM context) {
    auto* s = reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != s->processId || !IsWindowVisible(window)) return TRUE;
    if (s->dialogsOnly) {
      char name[32] = {};
      GetClassNameA(window, name, sizeof name);
      if (lstrcmpA(name, "#32770") != 0) return TRUE;
    }
    EnumChildWindows(window, Child, context);
    return s->found == nullptr;
  }
  static BOOL CALLBACK Child(HWND child, LPARAM context) {
    auto* s = reinterpret_cast<Search*>(context);
    if (!IsWindowVisible(child)) return TRUE;
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (s->className != nullptr && lstrcmpiA(name, s->className) != 0) return TRUE;
    if (s->text != nullptr) {
      char caption[256] = {};
      GetWindowTextA(child, caption, sizeof caption);
      if (lstrcmpA(caption, s->text) != 0 || !IsWindowEnabled(child)) return TRUE;
    } else if (s->id != 0 && GetDlgCtrlID(child) != s->id) {
      return TRUE;
    } else if (s->withText && GetWindowTextLengthA(child) == 0) {
      return TRUE;
    }
    s->found = child;
    return FALSE;
  }
  void* RemoteBuffer() const {
    return VirtualAllocEx(m_process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }

  HANDLE m_process;
  DWORD m_id;
};

class SampleNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveProduct();
    std::string data = ReadFileBytes(kSample + "\\setup.dat");
    ASSERT_TRUE(Contains(data, "NETWORK = 0"));
    data = Replaced(data, "NETWORK = 0", "NETWORK = 1");
    data = Replaced(data, "DESTINATION_DIR = $PROGRAM_FILES_DIR$\\Halvorn\\LaserLine 420",
                    "DESTINATION_DIR = " + medium.File("Program Files\\LaserLine 420"));
    medium.Write("setup.dat", data);
    CopyTree(kSample + "\\data", medium.File("data"));
    ASSERT_TRUE(CopyBuiltPrograms(medium.Path()));
    laserLine.sysName = "LL420-Office";
    laserLine.sysDescr = "Halvorn LaserLine 420";
    laserLine.hrDeviceDescr = "Halvorn LaserLine 420";
    laserLine.mac = "0011223344AA";
    other.sysName = "HV2000-Hall";
    other.sysDescr = "Halvorn HV-2000 Series";
    other.mac = "0011223344BB";
  }
  void TearDown() override {
    // The uninstall takes back what a run installed; the rest goes by hand.
    if (KeyExists(std::string(kProgramKey) + "\\Installed")) RunSetup("/U /S");
    RemoveProduct();
  }

  static void RemoveProduct() {
    DeletePrinterNamed(kPrinter);
    DeletePrinterNamed(kRenamed);
    for (const char* environment : {"Windows x64", "Windows NT x86"})
      DeletePrinterDriverA(nullptr, const_cast<char*>(environment), const_cast<char*>(kPrinter));
    CRegistry::DeleteKey(std::string(kProgramKey).c_str(), false, HKEY_LOCAL_MACHINE);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kProductKey);  // only when the network settings are gone too
    CRegistry::DeleteKey(kUninstallEntry, false, HKEY_LOCAL_MACHINE);
    RemoveTree(ProgramsGroup());
  }

  HANDLE Start(const std::string& arguments) {
    return testing_support::StartProgram(medium.File("setup.exe"), arguments, medium.Path());
  }
  static DWORD Finish(HANDLE process, DWORD milliseconds = 180000) {
    return testing_support::FinishProgram(process, milliseconds);
  }
  DWORD RunSetup(const std::string& arguments) {
    HANDLE process = Start(arguments);
    return process != nullptr ? Finish(process) : GetLastError();
  }

  // No network port of the run was recorded, in progress or installed.
  static void ExpectNoNetworkPortRecorded() {
    for (const char* state : {"\\Installing\\Port", "\\Installed\\Port"})
      EXPECT_EQ(MachineNumber(std::string(kProgramKey) + state, "NumOfNetPort"), 999u) << state;  // 999: none
  }

  TempDir medium;
  SnmpDevice laserLine;
  SnmpDevice other;
};

// The wizard's road on the network: the search tells a printer of another
// model apart and finds the LaserLine when searched again, its TCP/IP port
// cannot be made here, the local fallback row goes on, the printer is
// renamed, and the installation puts it on the port chosen on the settings
// page.
// Not yet passing: it reaches the second search (the LaserLine found and
// checked), then waits in vain after selecting its row; disabled until the
// step that stalls is found.
TEST_F(SampleNetworkTest, TheWizardFindsThePrinterFallsBackFromItsPortAndInstallsLocally) {
  SnmpResponderProcess agent(laserLine);
  SnmpResponderProcess otherAgent(other);
  ASSERT_TRUE(agent.Ready());
  ASSERT_TRUE(otherAgent.Ready());
  // Wine's sockets take every local address for one port: the address check
  // asks the one SNMP port of the settings, so the page first meets the
  // other model alone, then the LaserLine.
  std::optional<NetworkSettingsOverride> settings;
  settings.emplace(otherAgent.Port(), "127.0.0.1:" + std::to_string(otherAgent.Port()));

  HANDLE process = Start("");
  ASSERT_NE(process, nullptr);
  SetupWindows setup(process);
  EXPECT_TRUE(setup.Click("&Next >"));  // welcome
  EXPECT_TRUE(setup.Press("I &accept the terms of the license agreement"));
  EXPECT_TRUE(setup.Click("&Next >"));  // the license
  EXPECT_TRUE(setup.Click("&Next >"));  // options and destination
  EXPECT_TRUE(setup.Click("&Next >"));  // the items: on to the port page, which searches

  HWND list = setup.WaitForControl(kFoundList, WC_LISTVIEWA);
  ASSERT_NE(list, nullptr) << LatestLog();
  // A search has ended once the page takes input again and its list is filled.
  auto searched = [&](const char* line) {
    return setup.WaitFor([&] {
      return Contains(LatestLog(), line) && IsWindowEnabled(GetParent(list)) &&
             SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0;
    });
  };
  ASSERT_TRUE(searched("This IP is mismatched with")) << LatestLog();
  std::string log = LatestLog();
  EXPECT_TRUE(Contains(log, "Get Set IP Printer list success [")) << log;
  EXPECT_TRUE(Contains(log, "Main ==> Printer 00 = ")) << log;
  EXPECT_TRUE(Contains(log, "HV2000-Hall,(0011223344BB),(127.  0.  0.  1)")) << log;
  EXPECT_TRUE(Contains(log, "Check IP ==> Halvorn HV-2000 Series")) << log;
  EXPECT_TRUE(Contains(log, "This IP is mismatched with LASERLINE 420")) << log;
  // The other model is not offered: only the local fallback row.
  ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1) << log;
  EXPECT_EQ(setup.ListText(list, 0, 0), kPrinter);
  EXPECT_EQ(setup.ListText(list, 0, 1), "FILE:");

  settings.reset();
  settings.emplace(agent.Port(), "127.0.0.1:" + std::to_string(agent.Port()));
  EXPECT_TRUE(setup.Press("&Search again"));
  ASSERT_TRUE(searched("Check IP ==> Halvorn LaserLine 420")) << LatestLog();
  ASSERT_TRUE(setup.WaitFor([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 2; })) << LatestLog();
  log = LatestLog();
  EXPECT_TRUE(Contains(log, "LL420-Office,(0011223344AA),(127.  0.  0.  1)")) << log;
  // The printer of this model is offered, then the local fallback row.
  EXPECT_EQ(setup.ListText(list, 0, 0), "LL420-Office");
  EXPECT_EQ(setup.ListText(list, 0, 1), "127.0.0.1");
  EXPECT_EQ(setup.ListText(list, 1, 0), kPrinter);
  EXPECT_EQ(setup.ListText(list, 1, 1), "FILE:");

  // The found printer: its TCP/IP port cannot be made here, and the page says so and stays.
  ASSERT_TRUE(setup.SelectRow(list, 0));
  EXPECT_TRUE(setup.Press("&Next >"));
  ASSERT_TRUE(setup.WaitFor([&] { return !setup.MessageBoxText().empty(); })) << LatestLog();
  EXPECT_EQ(setup.MessageBoxText(), "The port IP_127.0.0.1 could not be made.");
  EXPECT_TRUE(setup.Click("OK"));
  EXPECT_TRUE(setup.WaitForLog("Create TCP/IP Port Error (127.0.0.1)")) << LatestLog();
  ExpectNoNetworkPortRecorded();
  EXPECT_TRUE(IsWindowVisible(list));

  // The fallback row goes on to the printer settings.
  ASSERT_TRUE(setup.SelectRow(list, 1));
  EXPECT_TRUE(setup.Click("&Next >"));
  HWND name = setup.WaitForControl(kNameCell, "Edit");
  ASSERT_NE(name, nullptr) << LatestLog();
  // An edit's text comes across processes only by WM_GETTEXT.
  char shown[256] = {};
  SendMessageA(name, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
  EXPECT_STREQ(shown, kPrinter);
  SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kRenamed));
  HWND port = setup.Control(kPortCell, "ComboBox");
  ASSERT_NE(port, nullptr);
  const LRESULT file =
      SendMessageA(port, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("FILE:"));
  ASSERT_GE(file, 0);
  // As a user's choice: the selection, then its notification to the list.
  SendMessageA(port, CB_SETCURSEL, static_cast<WPARAM>(file), 0);
  SendMessageA(GetParent(port), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(port), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(port));
  HWND shareCheck = setup.Control(kShareCheckCell, "Button");
  const bool shareable = shareCheck != nullptr && IsWindowEnabled(shareCheck);
  if (shareable) {
    SendMessageA(shareCheck, BM_CLICK, 0, 0);
    HWND shareName = setup.Control(kShareEditCell, "Edit");
    ASSERT_NE(shareName, nullptr);
    SendMessageA(shareName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("LL420"));
  }
  EXPECT_TRUE(setup.Click("&Next >"));

  // The copy and the installation go on by themselves to the default
  // printer page, which shows the printer under its new name.
  HWND defaultName = setup.WaitForControl(kDefaultNameEdit, "Edit");
  ASSERT_NE(defaultName, nullptr) << LatestLog();
  SendMessageA(defaultName, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
  EXPECT_STREQ(shown, kRenamed);
  EXPECT_TRUE(setup.Click("&Next >"));

  EXPECT_TRUE(setup.Press("&Print a test page now"));  // no test page
  EXPECT_TRUE(setup.Click("&Next >"));
  EXPECT_TRUE(setup.Click("&Finish"));
  ASSERT_EQ(Finish(process), 0u) << LatestLog();

  std::string driver;
  std::string printerPort;
  std::string share;
  ASSERT_TRUE(FindPrinter(kRenamed, &driver, &printerPort, &share)) << LatestLog();
  EXPECT_EQ(driver, kPrinter);
  EXPECT_EQ(printerPort, "FILE:");
  if (shareable) {
    EXPECT_EQ(share, "LL420");
  }
  EXPECT_FALSE(FindPrinter(kPrinter, &driver, &printerPort, &share));
  const std::string installed = std::string(kProgramKey) + "\\Installed";
  EXPECT_TRUE(KeyExists(installed + "\\Items\\LASERLINE_DRIVER"));
  EXPECT_TRUE(KeyExists(installed + "\\Items\\STATUS_MONITOR"));
  EXPECT_EQ(MachineText(installed, "Dest_Dir"), medium.File("Program Files\\LaserLine 420"));
  EXPECT_FALSE(KeyExists(std::string(kProgramKey) + "\\Installing"));
  ExpectNoNetworkPortRecorded();
  const std::string end = LatestLog();
  EXPECT_TRUE(Contains(end, "NETWORK Option is ON")) << end;
  EXPECT_TRUE(Contains(end, "printer driver Installation/ReInstallation/Uninstallation ==> Success")) << end;
}

// A silent run given the printer's address: the address check finds the
// LaserLine, its TCP/IP port cannot be made here, and the run goes on with
// the printers' own port instead of stopping.
TEST_F(SampleNetworkTest, ASilentRunGivenTheAddressInstallsOnTheDefaultPortWhenNoTCPIPPortCanBeMade) {
  SnmpResponderProcess agent(laserLine);
  ASSERT_TRUE(agent.Ready());
  NetworkSettingsOverride settings(agent.Port(), "127.0.0.1:" + std::to_string(agent.Port()));

  ASSERT_EQ(RunSetup("/S /P 127.0.0.1"), 0u) << LatestLog();
  const std::string log = LatestLog();
  EXPECT_TRUE(Contains(log, "Check IP ==> Halvorn LaserLine 420")) << log;
  EXPECT_TRUE(Contains(log, "Create TCP/IP Port Error (127.0.0.1)")) << log;
  EXPECT_TRUE(Contains(log, "Set Printer Port : no TCP/IP port for [127.0.0.1], the printers keep their port")) << log;
  EXPECT_FALSE(Contains(log, "Set Printer Port : IP_127.0.0.1")) << log;
  std::string driver;
  std::string port;
  std::string share;
  ASSERT_TRUE(FindPrinter(kPrinter, &driver, &port, &share)) << log;
  EXPECT_EQ(port, "LPT1:");  // the medium's default port
  ExpectNoNetworkPortRecorded();
  EXPECT_TRUE(KeyExists(std::string(kProgramKey) + "\\Installed\\Items\\LASERLINE_DRIVER"));
}

}  // namespace
