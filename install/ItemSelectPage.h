// CItemSelectPage: the item-selection page ("CUSTOM."). One check-box row
// per item that qualifies for the page's purpose (ITEM_TYPE); Next stores
// the choice in the items, writes their records and goes on.
#pragma once

#include "install/ItemSelection.h"
#include "wizard/MyListCtrl.h"
#include "wizard/ScriptDlg.h"

#include <string>
#include <vector>

class CItemList;

class CItemSelectPage : public CScriptDlg {
 public:
  static constexpr int kTemplate = 134;
  static constexpr int kListId = 1030;
  static constexpr int kCheckAllId = 1035;
  static constexpr int kChangeParamId = 1036;

  CItemSelectPage(CInstallEnv& env, CPageHost& host, HWND parent, CItemList& items);

  bool OnBeforeShow() override;
  void OnShow(const std::string& parameter) override;
  void InitFixedControls() override;

  // Checks or clears every row the user may change.
  void CheckAll(bool checked);
  // The Next button: false when the page stays.
  bool Next();

  CMyListCtrl& List() { return m_list; }
  bool SelectionMade() const { return m_selectionMade; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  std::string PageText(const char* key) const;

  CItemSelection m_selection;
  CMyListCtrl m_list;
  std::vector<SELECTION_ROW> m_rows;
  bool m_selectionMade = false;
};
