// Script parts chosen by the platform: the helper libraries of the
// platform's INSTALLER_FILE_INFO section and the 64-bit command parameters
// of dialog objects.
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "printer/ExternalFnt.h"
#include "support/MediumEnvironment.h"
#include "support/OsVersions.h"
#include "wizard/ObjectRecord.h"

#include <string>

using testing_support::OsNamed;

namespace {

const std::string kSample = HALVORN_SAMPLE_DIR;

// The fixture's system pointer decides which system the environment believes it runs on; each
// restart must go through StartAs so an earlier environment is stopped first and the loops can
// switch systems within one test.
class PlatformOsTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  // Stops whichever environment the last loop pass left running.
  void TearDown() override { StopEnvironment(); }
  // The OsCase is chosen before StartEnvironment because the environment reads its identity at
  // start; medium.Data replaces the setup data for this run. A failed start ends only this helper,
  // and the calling loop goes on to its next line.
  void StartAs(const char* os, const std::string& data) {
    StopEnvironment();
    system = &OsNamed(os);
    medium.Data(data);
    ASSERT_TRUE(StartEnvironment()) << os;
  }
  bool Logged(const std::string& line) const { return LogText().find(line) != std::string::npos; }
};

// Takes the sample's OS_DEFINE and OS_DIR tables but leaves out its own INSTALLER_FILE_INFO
// sections, so the test can append its own. The end marker is searched from the start of the text,
// so it must come after OS_DEFINE in the file.
std::string SampleOsTables() {
  const std::string text = testing_support::ReadFileBytes(kSample + "\\setup.dat");
  const size_t from = text.find("[OS_DEFINE]");
  const size_t to = text.find("[INSTALLER_FILE_INFO]");
  // A missing marker is reported, and only the appended sections are left to read.
  EXPECT_TRUE(from != std::string::npos && to != std::string::npos);
  return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
}

// No DLL exists on the medium, so each load fails and the failure line names the full path that
// was chosen. For example, Windows 95 carries the WIN98 define and gets Old.dll, while Windows ME
// carries WINME, which has no section, so it gets Plain.dll.
TEST_F(PlatformOsTest, HelperLibrariesOfThePlatformSection) {
  // The platform's section names the installer library; the utility library
  // it does not name comes from the plain section.
  const std::string data = SampleOsTables() +
                           "[INSTALLER_FILE_INFO]\r\nINSTALLER_DLL = .\\data\\Plain.dll\r\n"
                           "UTILITY_DLL = .\\data\\Util.dll\r\n"
                           "[INSTALLER_FILE_INFO.WIN7X64]\r\nINSTALLER_DLL = .\\data\\X64.dll\r\n"
                           "[INSTALLER_FILE_INFO.WINXP64]\r\nINSTALLER_DLL = .\\data\\X64.dll\r\n"
                           "[INSTALLER_FILE_INFO.WIN98]\r\nINSTALLER_DLL = .\\data\\Old.dll\r\n";
  const struct {
    const char* os;
    const char* installer;
  } cases[] = {
      {"Windows 95", "Old.dll"},     {"Windows 98 SE", "Old.dll"},  {"Windows ME", "Plain.dll"},
      {"Windows NT 4", "Plain.dll"}, {"Windows XP x64", "X64.dll"}, {"Windows 7", "Plain.dll"},
      {"Windows 7 x64", "X64.dll"},
  };
  for (const auto& c : cases) {
    StartAs(c.os, data);
    CExternalFnt helpers;
    helpers.Load(*env, *log);
    EXPECT_TRUE(Logged("Load installer DLL fail (" + medium.File(std::string("data\\") + c.installer) + ")")) << c.os;
    // The utility library is looked up in the plain section on every system.
    EXPECT_TRUE(Logged("Load Utility DLL fail (" + medium.File("data\\Util.dll") + ")")) << c.os;
  }
}

// BUTTON.RUN puts the .64 key after the plain one, so 64-bit systems take tool64.exe. CMD_PARAM2
// exists only as .64, so it is empty on 32-bit. CMD_PARAM3 is plain only, so every system reads
// it. BUTTON.BEFORE reverses the order of the keys.
TEST_F(PlatformOsTest, ObjectCommandParametersOf64BitWindows) {
  // The later key wins on 64-bit Windows; a 32-bit one reads the plain keys only.
  medium.Write("data\\rorevi.hvi",
               "[INSTALL_START_INFO]\r\n"
               "[BUTTON.RUN]\r\nCMD_TYPE = CT_EXE_FILE\r\nCMD_PARAM1 = .\\data\\tool.exe\r\n"
               "CMD_PARAM1.64 = .\\data\\tool64.exe\r\nCMD_PARAM2.64 = /wide\r\nCMD_PARAM3 = /quiet\r\n"
               "[BUTTON.BEFORE]\r\nCMD_PARAM1.64 = .\\data\\tool64.exe\r\nCMD_PARAM1 = .\\data\\tool.exe\r\n");
  const struct {
    const char* os;
    const char* param1;
    const char* param2;
  } cases[] = {
      {"Windows XP", ".\\data\\tool.exe", ""},           {"Windows XP x64", ".\\data\\tool64.exe", "/wide"},
      {"Windows Vista", ".\\data\\tool.exe", ""},        {"Windows Vista x64", ".\\data\\tool64.exe", "/wide"},
      {"Windows 7 x64", ".\\data\\tool64.exe", "/wide"},
  };
  for (const auto& c : cases) {
    // The data is empty, but rorevi.hvi, written once before the loop, is still read by each
    // restarted environment.
    StartAs(c.os, "");
    OBJECT_RECORD run;
    ASSERT_TRUE(LoadObjectRecord(*env, run, "BUTTON.RUN", 500)) << c.os;
    EXPECT_EQ(std::string(run.command.params[0]), c.param1) << c.os;
    EXPECT_EQ(std::string(run.command.params[1]), c.param2) << c.os;
    EXPECT_EQ(std::string(run.command.params[2]), "/quiet") << c.os;
    OBJECT_RECORD before;
    ASSERT_TRUE(LoadObjectRecord(*env, before, "BUTTON.BEFORE", 500)) << c.os;
    EXPECT_EQ(std::string(before.command.params[0]), ".\\data\\tool.exe") << c.os;  // the plain key came later
  }
}

}  // namespace
