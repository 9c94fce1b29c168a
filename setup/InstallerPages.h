// CInstallerPages: the page factory the application hands the wizard. It
// makes the pages whose behaviour lives above the wizard (item selection,
// installation, device connection) with what they work on.
#pragma once

#include "wizard/PageHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CInstallEnv;
class CItemList;
class CHelperLibraries;
class CPrinterTable;
class CCommandRunner;
class CNetworkSetup;
class CMyPrinter;

class CInstallerPages : public CPageFactory {
 public:
  CInstallerPages(CInstallEnv& env, CItemList& items, CHelperLibraries& helpers, CPrinterTable& printers)
      : m_env(env), m_items(items), m_helpers(helpers), m_printers(printers) {}

  // The interpreter the installation pages finish with, and the start of
  // the Plug and Play watcher they ask for.
  void SetRunner(CCommandRunner* runner) { m_runner = runner; }
  void SetPnPWatchStart(std::function<void()> start) { m_startPnPWatch = std::move(start); }
  // The printer table and spooler operations the printer settings and
  // network pages edit.
  void SetMyPrinter(CMyPrinter* printers) { m_myPrinter = printers; }
  // The network side the network pages work through; without it and the
  // printer table they are plain pages.
  void SetNetworkSetup(CNetworkSetup* network) { m_network = network; }
  CNetworkSetup* Network() const { return m_network; }
  CMyPrinter* MyPrinter() const { return m_myPrinter; }

  std::unique_ptr<CScriptDlg> MakePage(int templateNumber, CPageHost& host, HWND parent) override;
  std::vector<std::string> CheckedItemNames() const override;
  std::string InstalledPrinterName() const override;

 private:
  CInstallEnv& m_env;
  CItemList& m_items;
  CHelperLibraries& m_helpers;
  CPrinterTable& m_printers;
  CCommandRunner* m_runner = nullptr;
  std::function<void()> m_startPnPWatch;
  CMyPrinter* m_myPrinter = nullptr;
  CNetworkSetup* m_network = nullptr;
};
