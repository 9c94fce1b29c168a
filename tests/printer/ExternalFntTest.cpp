// The helper-library table: paths from the data file, the log lines of a
// missing library, and helpers that fault on purpose, on the test's thread
// and on workers.
#include "printer/ExternalFnt.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "support/MediumEnvironment.h"
#include "support/TestMedium.h"

#include <atomic>
#include <thread>
#include <vector>

using testing_support::Medium;
using testing_support::ReadFileBytes;
using testing_support::TestKey;

namespace {

// A helper library built beside the test program whose functions fault on the arguments the tests
// pass ("AV", "DIV", "ILL"). Its other arguments pass through to a normal return.
std::string FaultyHelperPath() { return testing_support::TestProgramDirectory() + "\\faulty_helper.dll"; }

class ExternalFntTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  // The libraries are unloaded before StopEnvironment, while the environment they were loaded with
  // is still running.
  void TearDown() override {
    externals.Unload();
    StopEnvironment();
  }

  void Start(const std::string& data) {
    medium.Data(data);
    // Loading happens inside StartEnvironment's callback, so the load failures land in the log
    // that LogText reads.
    ASSERT_TRUE(StartEnvironment([this] { externals.Load(*env, *log); }));
  }

  CExternalFnt externals;
};

TEST_F(ExternalFntTest, MissingLibrariesAreLoggedAndGiveFallbacks) {
  // With an empty data file each library kind falls back to a path under the medium, none of which
  // exists, so each of the eight kinds logs one failure line.
  Start("");
  const std::string text = LogText();
  for (const char* line : {"Load installer DLL fail (", "Load Utility DLL fail (", "Load Remote DLL fail (",
                           "Load Diagnosis DLL fail (", "Load TestPage DLL fail (", "Load Netmanager DLL fail (",
                           "Load Resource DLL fail (", "Load SetIP DLL fail ("})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_NE(text.find("Load installer DLL fail (" + medium.File("data\\Hvrun.dll") + ")"), std::string::npos);
  EXPECT_NE(text.find("Error Code = 126 :"), std::string::npos);  // the module was not found
  EXPECT_EQ(externals.UninstallerPath(), medium.File("data\\HVDelAll.exe"));
  EXPECT_EQ(externals.ResourcePath(), medium.File("HVres.dll"));

  // Each missing function gives its own fallback value instead of a call: 0, -1, 4096, 1 or false,
  // as checked here one by one.
  EXPECT_EQ(externals.MyInstall(nullptr, "k", "i", 0), 0);
  EXPECT_EQ(externals.PrintTestPage("p", "", "", "", ""), -1);
  EXPECT_EQ(externals.PrintPrnFile("p", "f"), -1);  // not printed: the caller prints the system's page
  EXPECT_EQ(externals.MyGetPrinterDesc("10.0.0.1", nullptr, 0), 4096u);
  EXPECT_EQ(externals.SetIP("", "", "", ""), 1u);
  EXPECT_EQ(externals.Preinstall("/P x", nullptr), -1);
  EXPECT_FALSE(externals.GetDevicePort("M", "D", "V", nullptr, nullptr));
  // Three calls to the same missing function, while the check below finds only one log line.
  for (int i = 0; i < 3; ++i) externals.MySetForegroundNHWdDialog();
  const std::string after = LogText();
  EXPECT_NE(after.find("Call MyInstall ==> NULL"), std::string::npos);
  EXPECT_NE(after.find("Call GetDevicePort ==> NULL"), std::string::npos);
  // The once-a-second watcher call is logged missing once, not every second.
  const size_t first = after.find("Call MySetForegroundNHWdDialog ==> NULL");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(after.find("Call MySetForegroundNHWdDialog ==> NULL", first + 1), std::string::npos);
}

TEST_F(ExternalFntTest, FaultingHelperIsLoggedAndTheProgramGoesOn) {
  const std::string helper = FaultyHelperPath();
  // The same faulting library serves both the installer and the preinstaller entries.
  Start("[INSTALLER_FILE_INFO]\r\nINSTALLER_DLL = " + helper + "\r\nPREINSTALLER_DLL = " + helper + "\r\n");
  ASSERT_NE(externals.Module(CExternalFnt::kInstaller), nullptr);

  // With "fine" the helper returns 1, which shows the library really loaded before the faults
  // begin.
  EXPECT_EQ(externals.MyInstall(nullptr, "Software\\X", "fine", 1), 1);
  // Fifty rounds of each fault on the test's thread show that a caught fault leaves later calls
  // working and returning the fallback.
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(externals.MyInstall(nullptr, "Software\\X", "AV", 0), 0);
    EXPECT_EQ(externals.MyInstall(nullptr, "Software\\X", "DIV", 0), 0);
    EXPECT_EQ(externals.Preinstall("ILL", nullptr), -1);
  }
  std::atomic<int> fallbacks{0};
  std::vector<std::thread> workers;
  // Three workers of 50 faulting calls each give 150 fallbacks. The counter is atomic because the
  // workers increment it at the same time.
  for (int t = 0; t < 3; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        if (externals.MyInstall(nullptr, "Software\\X", i % 2 ? "AV" : "DIV", 0) == 0) ++fallbacks;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(fallbacks.load(), 150);
  // After all the faults on the workers, a normal call still gives the helper's own result.
  EXPECT_EQ(externals.MyInstall(nullptr, "Software\\X", "fine", 0), 1);

  const std::string text = LogText();
  // Each call is logged with its arguments before it runs, the null window as 0. The fault is
  // logged as its own line after.
  EXPECT_NE(text.find("Call MyInstall(0,Software\\X,fine,1)"), std::string::npos);
  EXPECT_NE(text.find("Call MyInstall() ==> GPF!!!!"), std::string::npos);
  EXPECT_NE(text.find("Call Preinstall(ILL,0)"), std::string::npos);
  EXPECT_NE(text.find("Call Preinstall() ==> GPF!!!!"), std::string::npos);
}

TEST_F(ExternalFntTest, PlatformSectionWinsOverTheCommonOne) {
  // Wine's system: Windows 7 under 64-bit Windows.
  Start("[OS_DEFINE]\r\n0X00020601.64 = W7X64\r\n"
        "[INSTALLER_FILE_INFO]\r\nINSTALLER_DLL = .\\data\\common.dll\r\nUNINSTALLER_EXE = .\\data\\common.exe\r\n"
        "[INSTALLER_FILE_INFO.W7X64]\r\nUNINSTALLER_EXE = .\\data\\x64\\remove.exe\r\n");
  // The W7X64 section sets only UNINSTALLER_EXE, so that path comes from it while INSTALLER_DLL
  // still comes from the common section.
  EXPECT_EQ(externals.UninstallerPath(), medium.File("data\\x64\\remove.exe"));
  EXPECT_NE(LogText().find("Load installer DLL fail (" + medium.File("data\\common.dll") + ")"), std::string::npos);
}

}  // namespace
