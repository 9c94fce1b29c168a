// CItemList: the items of the data file that pass this system's filters, in
// the order of the list, with the installer types that drive INF items.
//
// It feeds the item-selection page, the installation pages, the silent runs
// and the item commands of the interpreter, and writes what it knows about
// the items into the Installing key so that a later run (an uninstall, a
// reinstall) can act on them without the scripts.
#pragma once

#include "install/Item.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CInstallEnv;
class CHelperLibraries;
class CPrinterTable;
class CCommandRunner;

class CItemList {
 public:
  CItemList(CInstallEnv& env, CHelperLibraries& helpers, CPrinterTable& printers);
  ~CItemList();
  CItemList(const CItemList&) = delete;
  CItemList& operator=(const CItemList&) = delete;

  // Registry sections and the delete-all marking run commands through it.
  void SetCommandRunner(CCommandRunner* runner) { m_runner = runner; }

  // (Re)builds the list from a list section of the data file (ITEM_INFO
  // when null); progress, when given, gets WM_USER_PROGRESS. False when
  // the section is missing.
  bool Load(const char* section = nullptr, HWND progress = nullptr);

  int GetCount() const { return static_cast<int>(m_items.size()); }
  // Null when out of range.
  CItem* GetItem(int index);
  const CItem* GetItem(int index) const;
  std::string GetItemName(int index) const;
  // The index of the item of that name (any letter case), -1 for none.
  int FindItem(const char* name) const;
  const std::vector<INSTALLER_TYPE>& InstallerTypes() const { return m_types; }
  const std::string& RegistrySection() const { return m_registrySection; }

  // The check state of an item: with cached, the stored one; otherwise read
  // again through the Install_Type value of the Installing key.
  int GetInstallType(int index, bool cached);
  // The installed test.
  bool IsInstalled(const CItem& item) const;
  bool IsInstalled(const char* name) const;
  bool AnyInstalled() const;
  // The product counts as installed (CT_APP_TERMINATE).
  bool ProductInstalled() const;
  // Validity of an item for an installation.
  bool IsValid(CItem& item);
  // The uninstall verification of the selection page.
  bool CanUninstall(CItem& item);

  // Fills the printer table from the items with a printer name; with
  // onlySelected, only those whose check state selects them.
  void FillPrinterTable(bool onlySelected);
  // Every item record, the copy-file records, the shortcut records
  // (CT_WRITE_ITEM_INFO).
  bool WriteItemRecords();
  // Checks every installed item for removal and writes its record.
  void SetDeleteAll();
  // Puts the printer argument into the install parameter of an item.
  bool SetPrinterArgument(int index);
  // CT_ADDREG / CT_DELREG on the list's registry section.
  bool AddRegistry();
  bool DeleteRegistry();

  // The items that failed in this run, under the Installing key.
  void AddFailure(int index);
  int FailureCount() const;
  // The display name of failure n; empty when none.
  std::string FailureDisplayName(int n) const;

 private:
  void LoadInstallerTypes();
  // One item of the list; null when it is dropped (logged).
  std::unique_ptr<CItem> LoadItem(const std::string& name);
  // The item language from ITEM_LANG and the language table.
  void SetItemLanguage(CItem& item) const;
  // DEVCHK: CHK when the device's identification holds the device string,
  // NO when it does not, UNCHK when the device cannot tell.
  int DeviceCheckState(const CItem& item);
  // A path of the scripts (a command, an INF) names an existing file.
  bool FileOfScriptExists(const std::string& path) const;
  // The parameter lines of the item's own section.
  void ReadParameters(CItem& item) const;
  std::string ItemKey(const CItem& item) const;
  bool WriteItemRecord(int index);
  void WriteCopyFileRecord(const std::string& name);
  std::string FailureKey() const;

  CInstallEnv& m_env;
  CHelperLibraries& m_helpers;
  CPrinterTable& m_printers;
  CCommandRunner* m_runner = nullptr;
  std::string m_section = "ITEM_INFO";
  std::string m_registrySection = "ADD_REG.UNINSTKEY";
  std::vector<std::unique_ptr<CItem>> m_items;
  std::vector<INSTALLER_TYPE> m_types;
};
