// The environment run as if on each supported system: the identity, the OS
// key with the sample medium's OS_DEFINE and OS_DIR tables, the section
// variants with the OS part, the options that depend on the system, the
// minimum-requirement refusal and the 64-bit view of paths and registry.
#include "app/InstallEnv.h"
#include "app/OsIdentity.h"
#include "app/SystemUtil.h"
#include "app/UserMessage.h"
#include "support/FakeHelperLibraries.h"
#include "support/MediumEnvironment.h"
#include "support/OsVersions.h"
#include "wizard/SystemRequirement.h"

#include <string>
#include <vector>

using testing_support::kOsCases;
using testing_support::OsCase;
using testing_support::OsNamed;

namespace {

const std::string kSample = HALVORN_SAMPLE_DIR;

// The sections of a script file from "[first]" up to "[next]" (not included).
std::string SampleSections(const std::string& file, const std::string& first, const std::string& next) {
  const std::string text = testing_support::ReadFileBytes(kSample + "\\" + file);
  const size_t from = text.find("[" + first + "]");
  const size_t to = text.find("[" + next + "]", from);
  EXPECT_NE(from, std::string::npos) << first;
  EXPECT_NE(to, std::string::npos) << next;
  if (from == std::string::npos || to == std::string::npos) return std::string();
  return text.substr(from, to - from);
}

class OsEnvironmentTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  void TearDown() override {
    SetSilentMessages(false, nullptr);
    StopEnvironment();
  }
  // The environment on the medium with data, as if on the named system.
  void StartAs(const std::string& name, const std::string& data) {
    StopEnvironment();
    system = &OsNamed(name);
    medium.Data(data);
    ASSERT_TRUE(StartEnvironment()) << name;
  }
  bool Logged(const std::string& line) const { return LogText().find(line) != std::string::npos; }
};

// ---------------------------------------------------------------------------
// The identity table

TEST(OsIdentityTableTest, EverySupportedSystem) {
  for (const OsCase& os : kOsCases) {
    const OsIdentity identity = ComputeOsIdentity(os.version, os.is64Bit);
    EXPECT_EQ(identity.id, os.id) << os.name;
    EXPECT_EQ(identity.family, os.family) << os.name;
    EXPECT_EQ(IsWin9xFamily(identity), os.family == 10) << os.name;
    EXPECT_EQ(OsVersionKey(os.version), os.key) << os.name;
  }
}

TEST(OsIdentityTableTest, ServerEditionsAndLostProductTypeOf52) {
  // Only a workstation under 64-bit Windows is XP x64; the 64-bit server
  // and a 5.2 whose product type could not be read stay Server 2003.
  OsVersion server64 = OsNamed("Windows Server 2003").version;
  EXPECT_EQ(ComputeOsIdentity(server64, true).id, 16);
  OsVersion plain = OsNamed("Windows XP x64").version;
  plain.extended = false;
  EXPECT_EQ(ComputeOsIdentity(plain, true).id, 16);
  EXPECT_EQ(ComputeOsIdentity(OsNamed("Windows XP x64").version, false).id, 16);
  // The 9x service letter in lower case counts as well.
  OsVersion osr2 = OsNamed("Windows 95 OSR2").version;
  osr2.servicePack[1] = 'c';
  EXPECT_EQ(ComputeOsIdentity(osr2, false).id, 4);
}

TEST_F(OsEnvironmentTest, EnvironmentTakesTheGivenSystemAsItsOwn) {
  for (const OsCase& os : kOsCases) {
    StartAs(os.name, "");
    EXPECT_EQ(env->Os().id, os.id) << os.name;
    EXPECT_EQ(env->Os().family, os.family) << os.name;
    EXPECT_EQ(env->Is64Bit(), os.is64Bit) << os.name;
  }
}

TEST_F(OsEnvironmentTest, WithoutAGivenSystemTheRunningOneCounts) {
  medium.Data("");
  ASSERT_TRUE(StartEnvironment());
  OsIdentity running;
  ASSERT_TRUE(GetOsIdentity(running));
  EXPECT_EQ(env->Os().id, running.id);
  EXPECT_EQ(env->Os().family, running.family);
  EXPECT_EQ(env->Is64Bit(), Is64BitWindows());
}

// ---------------------------------------------------------------------------
// OS define string and OS directory of the sample medium

TEST_F(OsEnvironmentTest, SampleOsDefineAndDirectoryForEverySystem) {
  const struct {
    const char* os;
    const char* define;
    const char* directory;
  } cases[] = {
      {"Windows 95", "WIN98", "Win9x"},  // no row of its own: the 9x fallback
      {"Windows 95 OSR2", "WIN98", "Win9x"},
      {"Windows 98", "WIN98", "Win9x"},
      {"Windows 98 SE", "WIN98", "Win9x"},
      {"Windows ME", "WINME", "Win9x"},
      {"Windows NT 4", "WINNT4", "WinNT"},
      {"Windows 2000", "WIN2K", "Win2K_XP"},
      {"Windows XP", "WINXP", "Win2K_XP"},
      {"Windows XP x64", "WINXP64", "x64"},  // the .64.PRO row
      {"Windows Server 2003", "WIN2003", "Win2K_XP"},
      {"Windows Vista", "VISTA", "Vista"},
      {"Windows Vista x64", "VISTA64", "x64"},  // the .64 row
      {"Windows 7", "WIN7", "Vista"},
      {"Windows 7 x64", "WIN7X64", "x64"},
      {"Windows 8", "WIN2K", "Win2K_XP"},  // no row of its own: DEF_WIN2KS
  };
  static_assert(sizeof cases / sizeof cases[0] == sizeof kOsCases / sizeof kOsCases[0], "every system");
  const std::string tables = SampleSections("setup.dat", "OS_DEFINE", "INSTALLER_FILE_INFO");
  for (const auto& c : cases) {
    StartAs(c.os, tables);
    EXPECT_EQ(env->OsDefine(), c.define) << c.os;
    EXPECT_EQ(env->OsDirectory(), c.directory) << c.os;
    EXPECT_EQ(env->ExpandDefinedStrings("$SRC_DIR$\\$OS_DIR$"), medium.Dir() + "\\" + c.directory) << c.os;
    EXPECT_TRUE(Logged(std::string("OS Define String = ") + c.define)) << c.os;
    EXPECT_TRUE(Logged(std::string("OS Directory = ") + c.directory)) << c.os;
  }
}

TEST_F(OsEnvironmentTest, SixtyFourBitRowsByProductTypeAndTheFallbacks) {
  // A server edition under 64-bit Windows takes .64.SER; NT 4 and 9x
  // systems without a row of their own take their family's row.
  const std::string tables =
      "[OS_DEFINE]\r\n0X00020502.64.PRO = XP64\r\n0X00020502.64.SER = SRV64\r\n0X00020400 = NT4\r\n"
      "0X0001040A = W9X\r\n0X00020500 = W2K\r\n";
  const struct {
    const char* os;
    bool is64Bit;
    BYTE productType;
    const char* define;
  } cases[] = {
      {"Windows Server 2003", true, VER_NT_SERVER, "SRV64"},
      {"Windows Server 2003", true, VER_NT_DOMAIN_CONTROLLER, "SRV64"},
      {"Windows XP x64", true, VER_NT_WORKSTATION, "XP64"},
      {"Windows Server 2003", false, VER_NT_SERVER, "W2K"},  // 32-bit: no 64-bit row, no own row
      {"Windows 95", false, 0, "W9X"},
      {"Windows ME", false, 0, "W9X"},
      {"Windows 8", false, VER_NT_WORKSTATION, "W2K"},  // without DEF_WIN2KS, the 2000 row
  };
  for (const auto& c : cases) {
    OsCase os = OsNamed(c.os);
    os.is64Bit = c.is64Bit;
    if (os.version.extended) os.version.productType = c.productType;
    StopEnvironment();
    system = &os;
    medium.Data(tables);
    ASSERT_TRUE(StartEnvironment());
    EXPECT_EQ(env->OsDefine(), c.define) << c.os << " " << int{c.productType};
  }
  system = nullptr;
}

// ---------------------------------------------------------------------------
// Section variants with the OS part, and the platform's INSTALLER_FILE_INFO

TEST_F(OsEnvironmentTest, SectionVariantsFollowTheSystem) {
  const std::string data = SampleSections("setup.dat", "OS_DEFINE", "INSTALLER_FILE_INFO") +
                           "[START]\r\nA=1\r\n[START.WIN98]\r\nA=1\r\n[START.VISTA64.EN]\r\nA=1\r\n"
                           "[START.WINXP64]\r\nA=1\r\n[START.EN]\r\nA=1\r\n";
  const struct {
    const char* os;
    const char* section;
  } cases[] = {
      {"Windows 95", "START.WIN98"},
      {"Windows 98 SE", "START.WIN98"},
      {"Windows ME", "START.EN"},
      {"Windows XP", "START.EN"},
      {"Windows XP x64", "START.WINXP64"},
      {"Windows Vista", "START.EN"},
      {"Windows Vista x64", "START.VISTA64.EN"},
  };
  for (const auto& c : cases) {
    StartAs(c.os, data);
    std::string found;
    ASSERT_TRUE(env->DataProfile().FindVariant("START", found)) << c.os;
    EXPECT_EQ(found, c.section) << c.os;
  }
}

// ---------------------------------------------------------------------------
// Options that depend on the system

TEST_F(OsEnvironmentTest, RightToLeftReadingIsNeverOnForWindows95AndNt4) {
  const struct {
    const char* os;
    bool on;
  } cases[] = {
      {"Windows 95", false}, {"Windows 95 OSR2", false}, {"Windows NT 4", false}, {"Windows 98", true},
      {"Windows ME", true},  {"Windows 2000", true},     {"Windows 7 x64", true},
  };
  for (const auto& c : cases) {
    StartAs(c.os, "[OPTION]\r\nRIGHT_ALIGN = 1\r\n");
    EXPECT_EQ(env->Options().rightAlign, c.on) << c.os;
    EXPECT_TRUE(Logged(std::string("RIGHT ALIGN Option is ") + (c.on ? "ON" : "OFF"))) << c.os;
  }
}

// ---------------------------------------------------------------------------
// The minimum requirements of the sample medium

TEST_F(OsEnvironmentTest, SampleRefusesTheSystemsItDoesNotSupport) {
  const std::string tables = SampleSections("setup.dat", "OS_DEFINE", "INSTALLER_FILE_INFO");
  const std::string requirement = SampleSections("data\\String\\Lang_EN.str", "SYSTEM_REQUIREMENT", "LANGUAGES");
  ASSERT_NE(requirement.find("UNSUPPORTED_OS"), std::string::npos);
  testing_support::FakeHelperLibraries helpers;
  for (const OsCase& os : kOsCases) {
    medium.Write("data\\String\\Lang_EN.str", "[MESSAGES]\r\nHELLO = Hello\r\n" + requirement);
    StartAs(os.name, tables);
    SetSilentMessages(true, log.get());
    CSystemRequirement check(*env, helpers);
    ASSERT_TRUE(check.HasSection());
    // 95 and 98 carry the WIN98 define, ME WINME, NT 4 WINNT4.
    const bool refused = os.family == 10 || os.family == 15;
    EXPECT_EQ(check.Check(false), !refused) << os.name;
    EXPECT_EQ(Logged("does not support this version of Windows"), refused) << os.name;
    SetSilentMessages(false, nullptr);
  }
}

// ---------------------------------------------------------------------------
// The 64-bit view

TEST(Wow64ViewTest, OurSystemFolderAsThe64BitSystemNamesIt) {
  const struct {
    const char* path;
    const char* view;
  } cases[] = {
      {"c:\\windows\\system32\\x.dll", "C:\\WINDOWS\\SYSWOW64\\X.DLL"},
      {"C:\\Windows\\System32\\drivers\\", "C:\\WINDOWS\\SYSWOW64\\DRIVERS\\"},
      {"C:\\Program Files\\Halvorn\\a.exe", "C:\\PROGRAM FILES\\HALVORN\\A.EXE"},
      {"C:\\Windows\\System32", "C:\\WINDOWS\\SYSTEM32"},  // not inside the folder
  };
  for (const auto& c : cases) EXPECT_EQ(ToWow64SystemView(c.path), c.view) << c.path;
}

TEST(Wow64ViewTest, SetupSourcePathInTheViewOfTheSystem) {
  // A 32-bit system keeps the path as it is, in the only view it has; a
  // 64-bit one reads it in its own view and under its own folder name.
  const char* key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup";
  const struct {
    bool is64Bit;
    REGSAM view;
    const char* written;
  } cases[] = {
      {false, KEY_WOW64_32KEY, "C:\\windows\\system32\\drivers\\Halvorn"},
      {true, KEY_WOW64_64KEY, "C:\\WINDOWS\\SYSWOW64\\DRIVERS\\HALVORN"},
  };
  for (const auto& c : cases) {
    HKEY setup = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | c.view, nullptr, &setup, nullptr),
        ERROR_SUCCESS);
    const char original[] = "D:\\I386";
    RegSetValueExA(setup, "SourcePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(original), sizeof original);
    ASSERT_EQ(SetSetupSourcePath("C:\\windows\\system32\\drivers\\Halvorn", c.is64Bit), ERROR_SUCCESS);
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(setup, "SourcePath", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(value, c.written) << c.is64Bit;
    EXPECT_EQ(RestoreSetupSourcePath(c.is64Bit), ERROR_SUCCESS);
    size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(setup, "SourcePath", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(value, original) << c.is64Bit;
    RegCloseKey(setup);
  }
}

}  // namespace
