// CSilentRun: the installation, reinstallation and uninstallation that the
// S switch asks for. No page and no message box: each step goes to the log
// and the result is one of the exit codes of setup/ExitCodes.h.
#pragma once

#include <string>

class CInstallEnv;
class CHelperLibraries;
class CItemList;
class CPrinterTable;
class CNetPrinterInfo;

class CSilentRun {
 public:
  // network makes the TCP/IP port of an address given on the command line;
  // without it such an address is not used.
  CSilentRun(CInstallEnv& env, CHelperLibraries& helpers, CItemList& items, CPrinterTable& printers,
             CNetPrinterInfo* network = nullptr)
      : m_env(env), m_helpers(helpers), m_items(items), m_printers(printers), m_network(network) {}

  // Installs (or reinstalls) the items whose check state selects them.
  int Install(bool reinstall);
  // Uninstalls every installed item, then the rest of the product.
  int Uninstall();
  // The printers of the printer table go to the command line's port; an
  // address gets its TCP/IP port first.
  void ApplyCommandLinePort();

 private:
  // The port "IP_<address>" for the address on the command line; false
  // when the printer is not there or the port could not be made.
  bool MakeCommandLineIPPort(const std::string& address, std::string& port);

  CInstallEnv& m_env;
  CHelperLibraries& m_helpers;
  CItemList& m_items;
  CPrinterTable& m_printers;
  CNetPrinterInfo* m_network;
};
