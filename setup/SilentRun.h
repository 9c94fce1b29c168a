// CSilentRun: the installation, reinstallation and uninstallation that the
// S switch asks for. No page and no message box: each step goes to the log
// and the result is one of the exit codes of setup/ExitCodes.h.
#pragma once

#include <string>

class CInstallEnv;
class CHelperLibraries;
class CItemList;
class CPrinterTable;

class CSilentRun {
 public:
  CSilentRun(CInstallEnv& env, CHelperLibraries& helpers, CItemList& items, CPrinterTable& printers)
      : m_env(env), m_helpers(helpers), m_items(items), m_printers(printers) {}

  // Installs (or reinstalls) the items whose check state selects them.
  int Install(bool reinstall);
  // Uninstalls every installed item, then the rest of the product.
  int Uninstall();

 private:
  // The printers of the printer table go to the command line's port.
  void ApplyCommandLinePort();

  CInstallEnv& m_env;
  CHelperLibraries& m_helpers;
  CItemList& m_items;
  CPrinterTable& m_printers;
};
