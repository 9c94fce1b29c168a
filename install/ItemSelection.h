// CItemSelection: what the item-selection page decides, without its window.
//
// Builds the rows a page shows for its ITEM_TYPE (which items qualify for
// the page's purpose, filtered by the installed test, and how each row
// starts), and turns the rows' marks into the items' choice when the user
// goes on. The page (ItemSelectPage.h) shows the rows and calls these.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CInstallEnv;
class CItemList;

struct SELECTION_ROW {
  int item = -1;
  WORD value = 0;  // 0 unchecked, 1 checked, 2 checked and fixed
  std::string text;
  std::string description;
  std::string tooltip;
};

class CItemSelection {
 public:
  // Groups of the page's ITEM_TYPE flags.
  static constexpr DWORD kFilterMask = 0x0F;
  static constexpr DWORD kForcedMask = 0xF0;
  static constexpr DWORD kForcedUnchecked = 0x10;
  static constexpr DWORD kForcedChecked = 0x20;
  static constexpr DWORD kPurposeMask = 0xF00;
  static constexpr DWORD kPurposeUninstall = 0x100;
  static constexpr DWORD kPurposeReinstall = 0x200;

  CItemSelection(CInstallEnv& env, CItemList& items) : m_env(env), m_items(items) {}

  // The rows of a page whose ITEM_TYPE gives itemType, in item order.
  std::vector<SELECTION_ROW> BuildRows(DWORD itemType);

  struct Choice {
    bool anyChosen = false;  // some row was checked
    bool anyDriver = false;  // some checked item installs a driver
  };
  // The rows' marks become the items' checked flags and check states.
  Choice Apply(const std::vector<SELECTION_ROW>& rows);
  // Keeps the use-parameter-2 choice and writes the item records.
  void Commit(bool useSecondParameters);
  // The page is shown again: the records of an earlier visit go and no
  // item is checked.
  void Reset();

 private:
  bool QualifiesFor(DWORD purpose, int index);

  CInstallEnv& m_env;
  CItemList& m_items;
  // Items that show no row because they are always installed (ALL).
  std::vector<int> m_alwaysInstalled;
};
