// The printer side run as if on each system: the default printer set by
// family, the local port made for a shared printer by family, and the
// firewall that a network search pauses, by system.
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/SystemUtil.h"
#include "printer/MyPrinter.h"
#include "printer/NetPrinterInfo.h"
#include "printer/PrinterHandle.h"
#include "profile/Win32Holders.h"
#include "support/FakeHelperLibraries.h"
#include "support/MediumEnvironment.h"
#include "support/OsVersions.h"

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <vector>

#undef SetPort

using testing_support::OsNamed;

namespace {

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

void DeleteLocalPort(const std::string& name) {
  char monitor[] = ",XcvMonitor Local Port";
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE raw = nullptr;
  if (!OpenPrinterA(monitor, &raw, &defaults)) return;
  UniquePrinter xcv(raw);
  std::wstring wide(name.begin(), name.end());
  DWORD needed = 0;
  DWORD status = 0;
  XcvDataW(xcv.get(), L"DeletePort", reinterpret_cast<BYTE*>(&wide[0]),
           static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)), nullptr, 0, &needed, &status);
}

class PrinterOsTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  void TearDown() override {
    net.reset();
    printers.reset();
    StopEnvironment();
  }
  void StartAs(const char* os, const std::string& options = "") {
    net.reset();
    printers.reset();
    StopEnvironment();
    system = &OsNamed(os);
    medium.Data("[OS_DEFINE]\r\nDEF_WIN2KS = THIS_OS\r\n[OPTION]\r\n" + options);
    medium.Write("data\\rorevi.hvi", "[INSTALL_START_INFO]\r\n[NETWORK_PRINTER_INFO]\r\n");
    medium.Write("data\\String\\Lang_EN.str",
                 "[MESSAGES]\r\nHELLO = Hello\r\n[COMMON_MESSAGES]\r\n"
                 "FIXED_UNC_ERROR = Cannot use %s\r\n");
    ASSERT_TRUE(StartEnvironment()) << os;
    printers = std::make_unique<CMyPrinter>(*env, *helpers);
    net = std::make_unique<CNetPrinterInfo>(*env, *helpers, *printers);
    net->SetMessageFunction([this](HWND, const char* text, const char*, UINT) {
      shown.push_back(text);
      return IDNO;
    });
    net->SetServiceControl([this](CNetPrinterInfo::ServiceAction action, const char* name, DWORD* state) {
      const char* verbs[] = {"query ", "stop ", "start "};
      services.push_back(verbs[action] + std::string(name));
      *state = action == CNetPrinterInfo::kQueryService ? SERVICE_RUNNING : SERVICE_STOPPED;
      return DWORD{0};
    });
    net->ReadSettings();
    net->ReadMessages();
    shown.clear();
    services.clear();
  }
  bool Logged(const std::string& line) const { return LogText().find(line) != std::string::npos; }

  std::unique_ptr<testing_support::FakeHelperLibraries> helpers =
      std::make_unique<testing_support::FakeHelperLibraries>();
  std::unique_ptr<CMyPrinter> printers;
  std::unique_ptr<CNetPrinterInfo> net;
  std::vector<std::string> shown;
  std::vector<std::string> services;
};

TEST_F(PrinterOsTest, DefaultPrinterIsSetTheWayOfTheFamily) {
  // A printer that is not there: every way fails, and the log shows which
  // ways were tried. 9x writes the printer's attribute; NT 4 writes the
  // user's profile; 2000 and later ask the spooler first, then as NT 4.
  const std::string missing = "Halvorn Missing " + std::to_string(GetCurrentProcessId());
  const struct {
    const char* os;
    bool attribute;
    bool spooler;
    bool profile;
  } cases[] = {
      {"Windows 95", true, false, false},  {"Windows ME", true, false, false},    {"Windows NT 4", false, false, true},
      {"Windows 2000", false, true, true}, {"Windows XP x64", false, true, true}, {"Windows 8", false, true, true},
  };
  for (const auto& c : cases) {
    StartAs(c.os);
    EXPECT_FALSE(printers->MySetDefaultPrinter(missing.c_str())) << c.os;
    EXPECT_EQ(Logged("OpenPrinter (" + missing + ")"), c.attribute) << c.os;
    EXPECT_EQ(Logged("SetDefaultPrinter (" + missing + ")"), c.spooler) << c.os;
    EXPECT_EQ(Logged("Set Default Printer NT (" + missing + ")"), c.profile) << c.os;
    EXPECT_EQ(Logged("Get Value Fail (Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices , " + missing + ")"),
              c.profile)
        << c.os;
    EXPECT_TRUE(Logged("Set Default Printer (" + missing + ") fail")) << c.os;
  }
}

TEST_F(PrinterOsTest, SharedPrinterGetsALocalPortOnlyOnNt) {
  // 9x prints through the connection alone; NT 4 adds the port through
  // AddPortEx, 2000 and later through the local port monitor.
  const struct {
    const char* os;
    bool port;
    const char* logged;  // with the UNC name in brackets
  } cases[] = {
      {"Windows 98", false, nullptr},
      {"Windows NT 4", true, "Add Local Port Success ("},
      {"Windows XP", true, "Add Local Port Success ("},
      {"Windows 7 x64", true, "Add Local Port Success ("},
  };
  int n = 0;
  for (const auto& c : cases) {
    StartAs(c.os);
    const std::string unc = "\\\\HVOS" + std::to_string(GetCurrentProcessId()) + "\\Laser" + std::to_string(n++);
    std::vector<std::string> connected;
    net->SetConnectFunction([&](HWND, const char* name) {
      connected.push_back(name);
      return DWORD{NO_ERROR};
    });
    // The printer behind the name cannot be opened here: the port step is what is seen.
    EXPECT_FALSE(net->ConnectUNC(unc.c_str())) << c.os;
    EXPECT_EQ(connected, std::vector<std::string>{unc}) << c.os;
    EXPECT_EQ(PortListed(unc), c.port) << c.os;
    if (c.logged != nullptr) EXPECT_TRUE(Logged(c.logged + unc + ")")) << c.os;
    else EXPECT_FALSE(Logged("Add Local Port")) << c.os;
    // The port step passed on every system: what fails is opening the printer.
    EXPECT_TRUE(Logged("Open Printer(" + unc + ")")) << c.os;
    if (c.port) DeleteLocalPort(unc);
  }
}

TEST_F(PrinterOsTest, SearchPausesTheFirewallOfTheSystem) {
  const struct {
    const char* os;
    const char* service;  // null: none
  } cases[] = {
      {"Windows 98", nullptr},        {"Windows NT 4", nullptr},          {"Windows 2000", nullptr},
      {"Windows XP", "SharedAccess"}, {"Windows XP x64", "SharedAccess"}, {"Windows Server 2003", nullptr},
      {"Windows Vista", "mpssvc"},    {"Windows 7 x64", "mpssvc"},        {"Windows 8", "mpssvc"},
  };
  for (const auto& c : cases) {
    StartAs(c.os, "STOP_FIREWALL = 1\r\n");
    net->SearchPrinter();
    if (c.service == nullptr) {
      EXPECT_TRUE(services.empty()) << c.os;
    } else {
      const std::string name = c.service;
      EXPECT_EQ(services, (std::vector<std::string>{"query " + name, "stop " + name, "start " + name})) << c.os;
    }
  }
  // Without the option the firewall is left alone on every system.
  StartAs("Windows 7", "STOP_FIREWALL = 0\r\n");
  net->SearchPrinter();
  EXPECT_TRUE(services.empty());
}

TEST_F(PrinterOsTest, UnsignedInfIsPlacedTheWayOfTheSystem) {
  // Every system gets the INF in its INF folder. From XP on, with
  // SET_SOURCE_PATH, the driver's files are kept under the system's drivers
  // folder and named the setup source path (in the system's own view); 2000,
  // NT 4 and 9x do not ask for them again. Only NT 5 and later test the signature.
  const char* setupKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup";
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    HKEY created = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, setupKey, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &created, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(created);
  }
  const struct {
    const char* os;
    bool sourcePath;
    bool signatureTested;
  } cases[] = {
      {"Windows 98", false, false}, {"Windows NT 4", false, false}, {"Windows 2000", false, true},
      {"Windows XP", true, true},   {"Windows 7 x64", true, true},
  };
  const std::string name = "hvo" + std::to_string(GetCurrentProcessId()) + "u.inf";
  CreateDirectoryA(medium.File("drv").c_str(), nullptr);
  const std::string inf =
      "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
      "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\nProvider=Halvorn\r\n";
  medium.Write("drv\\" + name, inf);
  medium.Write("drv\\driver.dll", "driver");
  for (const auto& c : cases) {
    StartAs(c.os, "SET_SOURCE_PATH = 1\r\n");
    const std::string drivers = env->SystemDirectory() + "\\drivers\\HalvornTests";
    const std::string target = env->InfDirectory() + "\\" + name;
    const REGSAM view = system->is64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    UniqueRegKey setup;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, setupKey, 0, KEY_ALL_ACCESS | view, setup.put()), ERROR_SUCCESS);
    RegSetValueExA(setup.get(), "SourcePath", 0, REG_SZ, reinterpret_cast<const BYTE*>("D:\\I386"), 8);

    EXPECT_TRUE(printers->MyCopyInfFile(medium.File("drv\\" + name).c_str(), "WINXP,WIN2K")) << c.os;
    char source[MAX_PATH] = {};
    DWORD size = sizeof source - 1;
    RegQueryValueExA(setup.get(), "SourcePath", nullptr, nullptr, reinterpret_cast<BYTE*>(source), &size);
    const bool keptFiles = testing_support::FileExists(drivers + "\\driver.dll");
    RestoreSetupSourcePath(system->is64Bit);
    testing_support::RemoveTree(drivers);
    const bool inInfFolder = testing_support::ReadFileBytes(target) == inf;
    DeleteFileA(target.c_str());
    DeleteFileA((target.substr(0, target.size() - 3) + "PNF").c_str());

    EXPECT_TRUE(inInfFolder) << c.os;
    EXPECT_EQ(keptFiles, c.sourcePath) << c.os;
    const std::string expected = !c.sourcePath     ? std::string("D:\\I386")
                                 : system->is64Bit ? ToWow64SystemView(drivers)
                                                   : drivers;
    EXPECT_EQ(std::string(source), expected) << c.os;
    // The data defines only DEF_WIN2KS: 9x and NT 4 have no define string.
    const std::string define = system->family == 17 ? "THIS_OS" : "";
    EXPECT_TRUE(Logged("Copy Inf file: OS = " + std::to_string(system->family) +
                       ",SignedOS = [WINXP,WIN2K], Current OS = [" + define + "]"))
        << c.os;
    EXPECT_EQ(Logged("inf is unsigned"), c.signatureTested) << c.os;
  }
}

}  // namespace
