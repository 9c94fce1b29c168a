// The test-page commands: a page of the family's test-page library, else
// the system's own test page for the printer.
#pragma once

#include <windows.h>

#include <string>

class CInstallEnv;
class CHelperLibraries;
struct CMD_STRUCT;

class CTestPages {
 public:
  enum Kind { kTextPage, kMetaPage, kPrnPage };

  CTestPages(const CInstallEnv& env, CHelperLibraries& helpers, HWND owner)
      : m_env(env), m_helpers(helpers), m_owner(owner) {}

  // CT_PRINT_TEST_PAGE (printer, text, address, bitmap), CT_PRINT_META_TEST_PAGE
  // and CT_PRINT_PRN_TEST_PAGE (printer, file). When the library says -1 (or
  // is missing), the system's test page is printed instead. Always true.
  bool Print(Kind kind, const CMD_STRUCT& command) const;

  // The system's test page: printer, else the run's Default_Printer. False
  // when the system offers no way to print it.
  bool PrintSystemTestPage(const std::string& printer) const;

 private:
  const CInstallEnv& m_env;
  CHelperLibraries& m_helpers;
  HWND m_owner;
};
