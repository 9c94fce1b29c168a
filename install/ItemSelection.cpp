/*
 * Decides which items the selection page shows and what the user's marks mean for those items.
 * BuildRows reads each item's check state afresh and keeps the items that qualify for the page's
 * purpose and installed filter. It also remembers the always-installed items it hides. Apply turns
 * the returned marks into checked flags and check states and relies on that list from the latest
 * BuildRows. Commit writes the records, and Reset undoes an earlier visit.
 */
#include "install/ItemSelection.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "install/Item.h"
#include "install/ItemList.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"

bool CItemSelection::QualifiesFor(DWORD purpose, int index) {
  CItem& item = *m_items.GetItem(index);
  const char* display = item.displayName.c_str();
  // Uninstall needs only the uninstall check, reinstall needs both that check and validity, and
  // any other purpose needs validity alone.
  if (purpose == kPurposeUninstall) {
    if (m_items.CanUninstall(item)) return true;
    m_env.Log().Write("%s item is invalid to uninstall!!", display);
    return false;
  }
  if (purpose == kPurposeReinstall) {
    if (m_items.IsValid(item) && m_items.CanUninstall(item)) return true;
    m_env.Log().Write("%s item is invalid to reinstall!!", display);
    return false;
  }
  if (m_items.IsValid(item)) return true;
  m_env.Log().Write("%s item is invalid to install!!", display);
  return false;
}

std::vector<SELECTION_ROW> CItemSelection::BuildRows(DWORD itemType) {
  std::vector<SELECTION_ROW> rows;
  m_alwaysInstalled.clear();
  const DWORD setupType = m_env.SetupType();
  const DWORD filter = itemType & kFilterMask;
  const DWORD forced = itemType & kForcedMask;
  const DWORD purpose = itemType & kPurposeMask;
  for (int index = 0; index < m_items.GetCount(); ++index) {
    // Read again rather than cached, before the item is tested.
    const int state = m_items.GetInstallType(index, false);
    if (!QualifiesFor(purpose, index)) continue;
    const CItem& item = *m_items.GetItem(index);
    // Filter 1 keeps only installed items and filter 2 only those not installed; 0 and 3 keep
    // both.
    if (filter == 1 && !item.installed) continue;
    if (filter == 2 && item.installed) continue;
    SELECTION_ROW row;
    row.item = index;
    // A forced mark overrides the state, so even NO and ALL items get a row: ITEM_TYPE 0x121 gives
    // filter 1, forced checked, purpose uninstall, an uninstall page of installed items that all
    // start checked.
    if (filter >= 1 && filter <= 3 && (forced == kForcedUnchecked || forced == kForcedChecked)) {
      row.value = forced == kForcedChecked ? 1 : 0;
    } else if (state == CHECK_NO || state == CHECK_ALL) {
      // An item every installation takes has no row, but is still installed.
      if (state == CHECK_ALL) m_alwaysInstalled.push_back(index);
      continue;
    } else {
      row.value = state == CHECK_CHK ? 1 : state == CHECK_GRAYCHK ? 2 : 0;
    }
    row.text = item.displayName;
    // Setup type 1 shows the install text, 2 the remove text and 3 to 5 the repair text; any other
    // type shows no description.
    const std::string* description = setupType == 1                     ? &item.installDesc
                                     : setupType == 2                   ? &item.removeDesc
                                     : setupType >= 3 && setupType <= 5 ? &item.repairDesc
                                                                        : nullptr;
    if (description != nullptr && !description->empty())
      row.description = ReplaceEveryPlaceholder(*description, item.displayName);
    row.tooltip = item.tooltip;
    rows.push_back(row);
  }
  return rows;
}

CItemSelection::Choice CItemSelection::Apply(const std::vector<SELECTION_ROW>& rows) {
  Choice choice;
  const DWORD setupType = m_env.SetupType();
  auto note = [&](const CItem& item) {
    if (item.checked && !item.driverName.empty()) choice.anyDriver = true;
  };
  for (const SELECTION_ROW& row : rows) {
    CItem* item = m_items.GetItem(row.item);
    if (item == nullptr) continue;
    if (row.value == 1 || row.value == 2) {
      item->checked = true;
      // Only UNCHK becomes CHK; GRAYCHK and the other states stay as they were.
      if (item->checkState == CHECK_UNCHK) item->checkState = CHECK_CHK;
      choice.anyChosen = true;
    } else if (item->checkState == CHECK_ALL && setupType == 1) {
      item->checked = true;
    } else {
      if (item->checkState == CHECK_CHK) item->checkState = CHECK_UNCHK;
      item->checked = false;
    }
    note(*item);
  }
  // Hidden ALL items are taken only in setup type 1; they count toward anyDriver but never toward
  // anyChosen.
  if (setupType == 1) {
    for (int index : m_alwaysInstalled) {
      CItem* item = m_items.GetItem(index);
      if (item == nullptr) continue;
      item->checked = true;
      note(*item);
    }
  }
  return choice;
}

void CItemSelection::Commit(bool useSecondParameters) {
  // The parameter choice is stored first, then every item record is written.
  m_env.SetUseParam2(useSecondParameters);
  m_items.WriteItemRecords();
}

void CItemSelection::Reset() {
  // Deletes the Items key under the Installing key in HKLM; only the checked flags are cleared,
  // and the check states stay as Apply left them.
  CRegistry::DeleteKey((m_env.InstallingKey() + "\\Items").c_str(), false, HKEY_LOCAL_MACHINE);
  for (int index = 0; index < m_items.GetCount(); ++index) m_items.GetItem(index)->checked = false;
}
