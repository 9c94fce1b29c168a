/*
 * Turns a template number into a wizard page by testing the known templates in a fixed order and
 * giving the first match the environment, host, parent window and the services it works on. Pages
 * whose services were never set (printer table, network side, command runner) are not made, and
 * their template ends in a null page. The factory also answers the wizard's two queries: the
 * checked items' display names and the first installed printer.
 */
#include "setup/InstallerPages.h"

#include "app/InstallEnv.h"
#include "device/DeviceConnectPage.h"
#include "install/InstallPage.h"
#include "install/ItemList.h"
#include "install/ItemSelectPage.h"
#include "install/PrinterTable.h"
#include "printer/ChoicePage.h"
#include "printer/DefaultPrinterPage.h"
#include "printer/FoundPrinterPage.h"
#include "printer/PortSelectPage.h"
#include "printer/SearchAnimation.h"
#include "printer/SetIPPage.h"
#include "printer/SetPrinterPage.h"
#include "printer/TcpipPortPage.h"

std::unique_ptr<CScriptDlg> CInstallerPages::MakePage(int templateNumber, CPageHost& host, HWND parent) {
  if (templateNumber == CItemSelectPage::kTemplate)
    return std::make_unique<CItemSelectPage>(m_env, host, parent, m_items);
  if (templateNumber == CDeviceConnectPage::kTemplate)
    return std::make_unique<CDeviceConnectPage>(m_env, host, parent, CDeviceConnectPage::Services{m_helpers});
  // Without SetMyPrinter, this template and the default printer's fall through every later test
  // and come back null, since no later branch matches them.
  if (templateNumber == CSetPrinterPage::kTemplate && m_myPrinter != nullptr) {
    CItemList& items = m_items;
    CInstallEnv& env = m_env;
    // The item's record under the run's Installing key.
    const auto itemKey = [&items, &env](int itemIndex) {
      const CItem* item = items.GetItem(itemIndex);
      // An item named Driver gives InstallingKey() followed by \Items\Driver; an index with no
      // item gives an empty string, not a key.
      return item != nullptr ? env.InstallingKey() + "\\Items\\" + item->name : std::string();
    };
    return std::make_unique<CSetPrinterPage>(m_env, host, parent, CSetPrinterPage::Services{*m_myPrinter, itemKey});
  }
  if (templateNumber == CDefaultPrinterPage::kTemplate && m_myPrinter != nullptr)
    return std::make_unique<CDefaultPrinterPage>(m_env, host, parent, CDefaultPrinterPage::Services{*m_myPrinter});
  if (templateNumber == CChoicePage::kTemplate) return std::make_unique<CChoicePage>(m_env, host, parent);
  if (templateNumber == CSearchAnimation::kTemplate) return std::make_unique<CSearchAnimation>(m_env, host, parent);
  // The four network pages need both the network side and the printer table, and they share the
  // one service bundle built here.
  if (m_network != nullptr && m_myPrinter != nullptr) {
    const NET_PAGE_SERVICES network{m_env, *m_network, *m_myPrinter};
    if (templateNumber == CPortSelectPage::kTemplate)
      return std::make_unique<CPortSelectPage>(m_env, host, parent, network);
    if (templateNumber == CFoundPrinterPage::kTemplate)
      return std::make_unique<CFoundPrinterPage>(m_env, host, parent, network);
    if (templateNumber == CSetIPPage::kTemplate) return std::make_unique<CSetIPPage>(m_env, host, parent, network);
    if (templateNumber == CTcpipPortPage::kTemplate)
      return std::make_unique<CTcpipPortPage>(m_env, host, parent, network);
  }
  // Without a runner, the installation pages and any template not matched so far come back null.
  if (m_runner == nullptr) return nullptr;
  // The watcher start stays an empty function until SetPnPWatchStart is called.
  const CInstallPage::Services services{m_items, m_helpers, m_printers, *m_runner, m_startPnPWatch};
  if (templateNumber == CInstallResultPage::kTemplate)
    return std::make_unique<CInstallResultPage>(m_env, host, parent, services);
  if (templateNumber == CInstallStatusPage::kTemplate)
    return std::make_unique<CInstallStatusPage>(m_env, host, parent, services);
  return nullptr;
}

std::vector<std::string> CInstallerPages::CheckedItemNames() const {
  std::vector<std::string> names;
  // Walks every index below GetCount in list order, so names come back in item order with
  // unchecked items skipped.
  for (int index = 0; index < m_items.GetCount(); ++index) {
    const CItem* item = m_items.GetItem(index);
    if (item->checked) names.push_back(item->displayName);
  }
  return names;
}

std::string CInstallerPages::InstalledPrinterName() const {
  const std::vector<std::string> names = m_printers.InstalledPrinterNames();
  // Only the first installed printer counts; an empty list gives an empty name.
  return names.empty() ? std::string() : names.front();
}
