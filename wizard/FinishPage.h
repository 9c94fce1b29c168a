// CFinishPage: the last page ("FINISH."). Its End button opens the online
// registration when the user asked for it, prints a test page when asked,
// runs the wizard's end command and ends the program. The reboot box and
// radios are only shown: restarting is left to what the items run.
#pragma once

#include "wizard/ScriptDlg.h"

#include <string>

class CFinishPage : public CScriptDlg {
 public:
  static constexpr int kTemplate = 138;
  static constexpr int kEndId = 1019;
  static constexpr int kOnlineId = 1021;
  static constexpr int kTestPrintId = 1052;
  static constexpr int kRebootId = 1069;
  static constexpr int kRebootNowId = 1070;
  static constexpr int kRebootLaterId = 1071;

  CFinishPage(const CInstallEnv& env, CPageHost& host, HWND parent) : CScriptDlg(env, host, parent, kTemplate) {}

  void InitFixedControls() override;
  // The End button; false when the page is not on show.
  bool End();

  const CommandText& EndCommand() const { return m_end; }
  const std::string& OnlineRegistrationUrl() const { return m_onlineUrl; }
  int TestPageType() const { return m_testPageType; }

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;

 private:
  // Lays out a check box or radio; BACK_COLOR behind it and its initial
  // mark (initKey non-zero) when its section has them.
  void ConfigureMark(const char* key, int id, const char* initKey, int checkedId);

  CommandText m_end;
  std::string m_onlineUrl;
  int m_testPageType = 0;
};
