// The wizard fixture of the GUI tests: a small medium with a configuration
// of the test's own, an environment on it and a wizard window whose message
// box and end are recorded instead of shown.
#pragma once

#include "wizard/Wizard.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/WinApp.h"
#include "printer/ExternalFnt.h"
#include "support/TestMedium.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The wizard with its message box and its end recorded instead of shown.
class TestWizard : public CWizard {
 public:
  using CWizard::CWizard;
  std::vector<std::string> messages;
  int quits = 0;
  int ShowMessage(const char* text, UINT) override {
    messages.push_back(text);
    return 1;
  }
  void Quit(int) override { ++quits; }
  HMODULE resources = nullptr;
  HMODULE ResourceModule() const override { return resources; }
  std::vector<std::string> checkedItems;
  std::vector<std::string> CheckedItemNames() const override { return checkedItems; }
};

class WizardTest : public ::testing::Test {
 protected:
  WizardTest() : key(HKEY_LOCAL_MACHINE), medium(key) {}
  void Start(const std::string& config, const std::string& data = "") {
    medium.Data(data);
    medium.Write("data\\rorevi.hvi", config);
    log = std::make_unique<CLog>(CLog::kDefaultProgramName, medium.Logs().c_str());
    env = std::make_unique<CInstallEnv>(*log);
    env->SetProgramFile(medium.File("setup.exe"));
    ASSERT_TRUE(env->Initialize());
    shared = std::make_unique<CMD_STRUCT>();
    wizard = std::make_unique<TestWizard>(*env, externals, *shared);
    ASSERT_EQ(wizard->Create(env->ProgramName()), CWizard::kCreated);
  }
  void TearDown() override {
    wizard.reset();
    env.reset();
    log.reset();
    SetCurrentDirectoryA("C:\\");
  }
  std::string LogText() const { return ReadFileBytes(log->GetPath()); }
  std::string Title() const {
    char text[128] = {};
    GetWindowTextA(wizard->Handle(), text, sizeof text);
    return text;
  }
  SIZE ClientSize() const {
    RECT rect;
    GetClientRect(wizard->Handle(), &rect);
    return {rect.right, rect.bottom};
  }
  void Open(int mode, const char* text = nullptr) {
    SendMessageA(wizard->Handle(), WM_USER_OPEN_DLG, static_cast<WPARAM>(mode), reinterpret_cast<LPARAM>(text));
  }

  TestKey key;
  Medium medium;
  std::unique_ptr<CLog> log;
  std::unique_ptr<CInstallEnv> env;
  CExternalFnt externals;
  std::unique_ptr<CMD_STRUCT> shared;
  std::unique_ptr<TestWizard> wizard;
};

}  // namespace testing_support
