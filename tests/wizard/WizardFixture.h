// The wizard fixture of the GUI tests: a small medium with a configuration
// of the test's own, an environment on it and a wizard window whose message
// box and end are recorded instead of shown.
#pragma once

#include "wizard/Wizard.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/WinApp.h"
#include "install/CmdOperator.h"
#include "printer/ExternalFnt.h"
#include "support/MediumEnvironment.h"
#include "support/TestMedium.h"

#include <commctrl.h>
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
  UINT lastStyle = 0;
  int answer = 1;            // the button the recorded message box gives back
  std::vector<int> answers;  // given to the message boxes in turn before answer
  int quits = 0;
  int ShowMessage(const char* text, const char*, UINT style) override {
    messages.push_back(text);
    lastStyle = style;
    if (!answers.empty()) {
      const int first = answers.front();
      answers.erase(answers.begin());
      return first;
    }
    return answer;
  }
  void Quit(int) override { ++quits; }
  HMODULE resources = nullptr;
  HMODULE ResourceModule() const override { return resources; }
  std::vector<std::string> checkedItems;
  std::vector<std::string> CheckedItemNames() const override { return checkedItems; }
};

// The tooltip window of a thread's pages (null when none was made).
inline HWND FindTooltipWindow(DWORD thread) {
  HWND tooltip = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM found) WINAPI -> BOOL {
        char name[64] = {};
        GetClassNameA(window, name, sizeof name);
        if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0) *reinterpret_cast<HWND*>(found) = window;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tooltip));
  return tooltip;
}

// The text a page's tooltip window shows for one of its controls.
inline std::string TooltipText(HWND tooltip, HWND page, HWND control) {
  char text[128] = {};
  TOOLINFOA tool = {};
  tool.cbSize = sizeof tool;
  tool.hwnd = page;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text;
  SendMessageA(tooltip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  return text;
}

class WizardTest : public ::testing::Test, protected MediumEnvironment {
 protected:
  void Start(const std::string& config, const std::string& data = "") {
    medium.Data(data);
    medium.Write("data\\rorevi.hvi", config);
    ASSERT_TRUE(StartEnvironment());
    shared = std::make_unique<CMD_STRUCT>();
    wizard = std::make_unique<TestWizard>(*env, Helpers());
    interpreter = std::make_unique<CCmdOperator>(*env, Helpers(), *wizard, *shared);
    wizard->SetCommandRunner(interpreter.get());
    ASSERT_EQ(wizard->Create(env->ProgramName()), CWizard::kCreated);
  }
  // Start, then the start section INSTALL_START_INFO and the start message:
  // the page on show (null when there is none).
  CScriptDlg* StartAndShow(const std::string& config, const std::string& data = "") {
    Start(config, data);
    return wizard != nullptr ? ShowStartPage() : nullptr;
  }
  // The start section INSTALL_START_INFO and the start message, for a
  // wizard already made: the page on show.
  CScriptDlg* ShowStartPage() {
    wizard->SetStartSection("INSTALL_START_INFO");
    SendMessageA(wizard->Handle(), WM_USER_START, 1, 0);
    return wizard->CurrentPage();
  }
  // The helper libraries of the wizard and the interpreter; a test's own
  // table can stand in for them.
  virtual CExternalFnt& Helpers() { return externals; }
  void TearDown() override {
    interpreter.reset();
    wizard.reset();
    StopEnvironment();
  }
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

  CExternalFnt externals;
  std::unique_ptr<CMD_STRUCT> shared;
  std::unique_ptr<TestWizard> wizard;
  std::unique_ptr<CCmdOperator> interpreter;  // goes before the wizard it reports to
};

}  // namespace testing_support
