// CScriptDlg: the base of every page of the wizard. A dialog created from a
// small template of the program and dressed from its configuration section
// (CDlgInfo): caption, background, shapes, the description line and the
// command of its Next button. Its objects are a CPageObjects of their own.
#pragma once

#include "app/Wnd.h"
#include "wizard/DlgInfo.h"
#include "wizard/PageHost.h"
#include "wizard/PageObjects.h"

#include <windows.h>

#include <string>
#include <vector>

class CInstallEnv;

class CScriptDlg : public CDialog {
 public:
  static constexpr int kPlainTemplate = 130;
  static constexpr int kDescriptionId = 0xFFFF;
  static constexpr int kNextButtonId = 1004;
  // The four buttons of a modal page.
  static constexpr int kModalNextId = 0xEFFF;
  static constexpr int kModalOkId = 0xEFFE;
  static constexpr int kModalBackId = 0xEFFD;
  static constexpr int kModalCancelId = 0xEFFC;

  CScriptDlg(const CInstallEnv& env, CPageHost& host, HWND parent, int templateNumber);
  ~CScriptDlg() override;

  // Called on the page being left, before it is hidden.
  virtual void OnLeave() {}
  // Last step of showing the page; parameter is the open request's text.
  virtual void OnShow(const std::string& parameter);
  virtual bool OnBeforeShow() { return true; }
  // Everything again from the section (after a language change).
  virtual bool Refresh();
  // The page window as a child of parent.
  virtual bool Create(HWND parent);
  virtual bool SetSection(const char* section);
  virtual bool IsCancelBlocked() const { return m_info.CancelBlocked(); }
  virtual void InitFixedControls();

  // Runs the page as a modal pop-up owned by owner: 1 when it ended by Next,
  // OK or Back, 2 by Cancel (or -1 when it could not be shown).
  INT_PTR RunModal(HWND owner);
  bool IsModalPage() const { return m_modal; }

  // Kinds of ConfigureFixedControl.
  enum { kFixedPlain = 0, kFixedText = 1, kFixedList = 7, kFixedNeverRightToLeft = 0x10 };
  // Lays out a control of the template from the object section that key
  // names (own, then base): place, size, text, shown, enabled; false and
  // hidden when the key is missing.
  bool ConfigureFixedControl(const char* key, HWND control, int kind);
  // Loads the command of the section that key names and posts it.
  bool PostCommandOf(const char* key);
  // BACK_COLOR of the section that key names; button face without one.
  COLORREF GetFixedBackColor(const char* key) const;
  // BACK_COLOR of section (white without one) behind the control's text.
  void SetControlBackColor(HWND control, const char* section);

  // Posts the Next command once per showing; whole = false posts its
  // parameter 2 as the command's only parameter when there is one.
  void RunNextCommand(bool whole);
  // Shows or hides every object of that section; false when there is none.
  bool ToggleObject(const std::string& section);
  // Sends (or posts) a message to every descendant window.
  void SendToChildren(UINT message, WPARAM wParam, LPARAM lParam, bool post);

  const CDlgInfo& Info() const { return m_info; }
  const std::string& SectionName() const { return m_info.Section(); }
  int TemplateNumber() const { return m_template; }
  bool IsArmed() const { return m_armed; }
  HWND DescriptionLine() const { return m_description; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

  HWND ConfigParent() const;
  // Sizes a pop-up so that its client area is the section's rectangle and
  // centres it on the screen.
  void CentreOnScreen(HWND insertAfter, UINT flags);

  const CInstallEnv& m_env;
  CPageHost& m_host;
  CDlgInfo m_info;

 private:
  // The background bitmap and the object controls; the page takes the
  // size they give it.
  void CreateObjects();
  void DestroyObjects();
  void Paint(HDC dc);
  void RepaintBehind(HWND control);
  void DrawShapes(HDC dc);
  // The ground of a transparent object: what the page paints under control.
  void PaintPageBehind(HDC dc, HWND control);
  HBRUSH PageBrushFor(HWND control);
  void CreateModalButtons();
  void ConfigureModalButtons();
  void PlaceModal();

  CPageObjects m_objects;
  HWND m_parent;
  int m_template;
  bool m_modal = false;
  HWND m_modalButtons[4] = {};      // Next, Back, OK, Cancel
  OBJECT_RECORD m_modalRecords[4];  // what their sections give them
  std::string m_normalDescription;
  HWND m_description = nullptr;
  CommandText m_next;
  bool m_armed = false;
  HBITMAP m_background = nullptr;
  HBRUSH m_backBrush = nullptr;
  struct ControlColour {
    HWND control;
    COLORREF colour;
    HBRUSH brush;
    HBITMAP pattern;  // a pattern brush's bitmap, or null
  };
  std::vector<ControlColour> m_controlColours;  // fixed texts with a back colour, animations' grounds
};

// A page of the wizard: the plain page sends WM_USER_DLG_SHOWN to all its
// descendants each time it is shown.
class CNormalPage : public CScriptDlg {
 public:
  CNormalPage(const CInstallEnv& env, CPageHost& host, HWND parent, int templateNumber = kPlainTemplate)
      : CScriptDlg(env, host, parent, templateNumber) {}
  void OnShow(const std::string& parameter) override;
};
