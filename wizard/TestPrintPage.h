// CTestPrintPage: the page that offers a test page ("TEST_PAGE."). When the
// user wants one, Next waits for the printer to be connected, runs the
// diagnosis and prints it; the page's Next command then goes on as a whole
// only when a page was printed.
#pragma once

#include "wizard/ScriptDlg.h"

class CHelperLibraries;

class CTestPrintPage : public CScriptDlg {
 public:
  static constexpr int kTemplate = 137;
  static constexpr int kPrintId = 1017;
  static constexpr int kYesId = 1071;
  static constexpr int kNoId = 1072;

  CTestPrintPage(const CInstallEnv& env, CPageHost& host, HWND parent, CHelperLibraries& helpers)
      : CScriptDlg(env, host, parent, kTemplate), m_helpers(helpers) {}

  void InitFixedControls() override;
  // The Next button; false when the page is not on show.
  bool Next();
  // Waits for the printer and prints; false when the user gave up waiting.
  bool PrintTestPage();

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;

 private:
  // Lays out a control; BACK_COLOR behind it when its section has one.
  bool ConfigureColoured(const char* key, int id);

  CHelperLibraries& m_helpers;
};
