// What the network pages work on: the run's environment (they set its port
// and IP), the network side of printer setup and the printer table.
#pragma once

#include <windows.h>

#include <string>

class CInstallEnv;
class CNetworkSetup;
class CMyPrinter;

struct NET_PAGE_SERVICES {
  CInstallEnv& env;
  CNetworkSetup& network;
  CMyPrinter& printers;
  DWORD stopLimit = 70000;  // a search worker still running after this is left to end by itself
  DWORD stopStep = 100;
};

// The port the run installs to: the installation port, the port-given flag
// and every printer of the table bound to it.
void UseInstallationPort(const NET_PAGE_SERVICES& services, const std::string& port);
