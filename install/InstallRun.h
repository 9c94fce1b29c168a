// CInstallRun: carries out the choice made on the item-selection page, item
// by item, through the installer library, and keeps what each result
// changes (the items' installed flags, the failure list, the printer table).
// The installation pages run it on their worker threads; the silent runs
// call it directly.
#pragma once

#include <windows.h>

#include <string>

class CInstallEnv;
class CItemList;
class CHelperLibraries;
class CPrinterTable;
class CCommandRunner;

class CInstallRun {
 public:
  CInstallRun(CInstallEnv& env, CItemList& items, CHelperLibraries& helpers, CPrinterTable& printers)
      : m_env(env), m_items(items), m_helpers(helpers), m_printers(printers) {}

  int CheckedCount() const;
  // The Installing key's record of an item.
  std::string ItemKey(int index) const;
  // Runs an item's install, reinstall or uninstall (the installer library
  // reads its record) and logs the result under logName.
  bool RunItem(int index, const std::string& logName);
  // What a result changes. An uninstalled item loses its Installed record;
  // an installed driver item marks its printer. listFailure: a failure
  // joins the run's failure list.
  void RecordResult(int index, bool succeeded, bool listFailure);
  // The run's last step: CT_DELETE_ALL after an uninstall, else
  // CT_INSTALL_UPDATE.
  bool Finish(CCommandRunner& runner) const;

 private:
  CInstallEnv& m_env;
  CItemList& m_items;
  CHelperLibraries& m_helpers;
  CPrinterTable& m_printers;
};
