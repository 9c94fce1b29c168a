/*
 * CInstallRun turns the item list's choices into calls to the installer library and applies each
 * outcome. RunItem passes the library the Installing key, the item's record key and the item's
 * installed flag. RecordResult then updates the item, its registry record and the printer table.
 * Finish sends the closing command through a command runner. Setup type 2 is the uninstall case in
 * both RecordResult and Finish.
 */
#include "install/InstallRun.h"

#include "app/HelperLibraries.h"
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "install/ItemList.h"
#include "install/PrinterTable.h"
#include "profile/Registry.h"
#include "wizard/CommandHost.h"

// Counts the checked flags, not check states; an empty list gives 0.
int CInstallRun::CheckedCount() const {
  int count = 0;
  for (int index = 0; index < m_items.GetCount(); ++index)
    if (m_items.GetItem(index)->checked) ++count;
  return count;
}

std::string CInstallRun::ItemKey(int index) const {
  return m_env.InstallingKey() + "\\Items\\" + m_items.GetItemName(index);
}

bool CInstallRun::RunItem(int index, const std::string& logName) {
  const CItem* item = m_items.GetItem(index);
  if (item == nullptr) return false;
  const std::string itemKey = ItemKey(index);
  // The last argument is 1 for an item already installed and 0 otherwise; any nonzero return
  // counts as success.
  const bool succeeded =
      m_helpers.MyInstall(nullptr, m_env.InstallingKey().c_str(), itemKey.c_str(), item->installed ? 1 : 0) != 0;
  m_env.Log().Write(" %s Installation/ReInstallation/Uninstallation ==> %s", logName.c_str(),
                    succeeded ? "Success" : "Fail");
  return succeeded;
}

void CInstallRun::RecordResult(int index, bool succeeded, bool listFailure) {
  CItem* item = m_items.GetItem(index);
  if (item == nullptr) return;
  // A failure leaves the item's flags and records untouched.
  if (!succeeded) {
    if (listFailure) m_items.AddFailure(index);
    return;
  }
  // Setup type 2 is the uninstall run: a success clears the flag and deletes the item's record
  // under the Installed key.
  if (m_env.SetupType() == 2) {
    item->installed = false;
    CRegistry::DeleteKey((m_env.InstalledKey() + "\\Items\\" + item->name).c_str(), false, HKEY_LOCAL_MACHINE);
    return;
  }
  item->installed = true;
  // The publishing step of CT_INSTALL_UPDATE takes only the records of
  // items that this run installed.
  CRegistry::SetValue(ItemKey(index).c_str(), "InstallNow", static_cast<DWORD>(2), HKEY_LOCAL_MACHINE);
  // Only items with a driver name touch the printer table.
  if (!item->driverName.empty()) {
    m_printers.MarkInstalled(item->printerName.c_str());
    m_env.SetPrinterInstalled(true);  // logs "Printer was installed"
  }
}

bool CInstallRun::Finish(CCommandRunner& runner) const {
  return runner.SendCommand(m_env.SetupType() == 2 ? "CT_DELETE_ALL" : "CT_INSTALL_UPDATE");
}
