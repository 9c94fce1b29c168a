// CDefaultPrinterPage: the default printer page ("SET_PRINTER1."). It asks
// under which name the printer is installed and whether it becomes the
// default printer or the system keeps its present one; the second choice is
// offered only when the system has printers other than this run's.
#pragma once

#include "app/OsIdentity.h"
#include "wizard/ScriptDlg.h"

#include <windows.h>

#include <string>

class CMyPrinter;

class CDefaultPrinterPage : public CScriptDlg {
 public:
  static constexpr int kTemplate = 148;
  static constexpr int kNameEditId = 1073;
  static constexpr int kTextId = 1002;
  static constexpr int kMakeDefaultId = 1071;  // the new name becomes the default
  static constexpr int kKeepDefaultId = 1072;  // the system's default stays
  static constexpr int kMaxNameLength = 220;
  static constexpr int kMaxNameLength9x = 30;

  struct Services {
    CMyPrinter& printers;
    // The system the page is for; null for the one it runs on.
    const OsIdentity* os = nullptr;
  };

  CDefaultPrinterPage(const CInstallEnv& env, CPageHost& host, HWND parent, const Services& services);

  bool OnBeforeShow() override;
  void OnShow(const std::string& parameter) override;
  void InitFixedControls() override;

  // The Next button: false when the page stays.
  bool Next();

  // The name the page was shown with.
  const std::string& ShownName() const { return m_shownName; }

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;

 private:
  bool ConfigureColoured(const char* key, int id);
  // Whether the system has a printer that this run did not install; false
  // when either list cannot be read.
  bool SystemHasOtherPrinters();
  void OnNameChanged();

  CMyPrinter& m_printers;
  bool m_win9x;
  std::string m_shownName;
  bool m_fixing = false;  // our own change of the name is no typing
};
