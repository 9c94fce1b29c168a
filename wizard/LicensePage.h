// CLicensePage: the license agreement page ("LICENSE."). A rich-edit box
// shows the license file, as rich text when it is one and as plain text
// otherwise; Next stays disabled until the user agrees when the page offers
// both the agree and the disagree radio.
#pragma once

#include "wizard/ScriptDlg.h"

#include <string>

class CLicensePage : public CScriptDlg {
 public:
  static constexpr int kTemplate = 149;
  static constexpr int kAgreeId = 1084;
  static constexpr int kDisagreeId = 1085;
  static constexpr int kTextId = 1087;

  CLicensePage(const CInstallEnv& env, CPageHost& host, HWND parent);

  void InitFixedControls() override;

  // Whether the text of the license file is rich text: "{\rtf" at its start
  // (any case) and "}" as its last character.
  static bool IsRichText(const std::string& text);

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  void InitLicenseControls();
  // Reads the file named by the text box's TEXT_FILE into the box.
  void LoadLicense(const std::string& textSection);
  // BACK_COLOR of the radio's section, when the section has one, behind it.
  bool ConfigureRadio(const char* key, int id);
};
