// CMessageBox: the program's own message box (template 133). Its icon and
// buttons follow the type: type & 0xF0 is 0x10 stop, 0x20 question, 0x30
// exclamation, else information; type & 0x0F is 0 one button, 4 yes and
// no, 6 resume and exit, else OK and cancel. The labels come from section
// MESSAGES of the string file (BUTTON.YES, BUTTON.NO, BUTTON.RESUME,
// BUTTON.EXIT, BUTTON.OK, BUTTON.CANCEL). It ends with 1 for its first
// button and 2 for its second.
#pragma once

#include "app/Wnd.h"

#include <string>

class CInstallEnv;

// What a cancel asks when the configuration's CANCEL_DLG has no CANCEL_MSG.
constexpr char kDefaultCancelMessage[] =
    "Setup is not complete. If you quit the setup program now, the components you requested to add/remove will "
    "not be installed/uninstalled.\r\nYou may run the setup program at a later time to complete the "
    "operations.\r\nAre you sure you want to quit the setup?";

class CMessageBox : public CDialog {
 public:
  static constexpr int kTemplate = 133;
  static constexpr int kIconId = 1006;
  static constexpr int kTextId = 1008;
  static constexpr int kFirstButtonId = 1079;
  static constexpr int kSecondButtonId = 1080;

  explicit CMessageBox(const CInstallEnv& env) : m_env(env) {}

  // False for an empty text; a missing caption becomes the program name.
  bool Setup(const char* text, const char* caption, UINT type);
  // 1 for the first button, 2 for the second (or when closed).
  int Run(HWND owner);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  std::string Label(const char* key) const;

  const CInstallEnv& m_env;
  std::string m_text;
  std::string m_caption;
  UINT m_type = 0;
  HWND m_owner = nullptr;
};
