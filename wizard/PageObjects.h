// CPageObjects: the objects of one page as its section's records describe
// them (buttons, links, bitmaps, texts, animations, result lists, the
// language box, the text viewer, the destination box). It makes their controls on the page, owns
// what they are drawn with (fonts, bitmaps, the tooltip window), draws the
// owner-drawn ones, follows the pointer over links and buttons and turns
// their clicks into commands for the wizard. The page around them (frame,
// background, shapes, fixed controls) is CScriptDlg's.
#pragma once

#include "wizard/DlgInfo.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDestinationBox;
class CHoverControl;
class CInstallEnv;
class CPageHost;
class CShownNotice;

// Whether a link's UNSUPPORTED_OS list (names separated by blanks or commas)
// names this system's OS define string, as a whole name without regard to
// case: WIN7X64 in the list does not name WIN7.
bool OsListed(const std::string& list, const std::string& osDefine);

class CPageObjects {
 public:
  // Control ids of button and link objects, in list order.
  static constexpr int kFirstObjectId = 0x1000;
  // The id of every other object control: none of them sends a command.
  static constexpr int kStaticId = 0xFFFF;

  // Paints what the page shows under control onto dc, in the control's own
  // coordinates: transparent objects are drawn over it.
  using PaintBehind = std::function<void(HDC dc, HWND control)>;

  // The records are info's; they get their controls from Create.
  CPageObjects(const CInstallEnv& env, CPageHost& host, const CDlgInfo& info, PaintBehind paintBehind);
  ~CPageObjects();
  CPageObjects(const CPageObjects&) = delete;
  CPageObjects& operator=(const CPageObjects&) = delete;

  // A control for every object record, as children of page. parent is the
  // window the page lies in (null for none): tooltips are measured by it.
  void Create(HWND page, HWND parent);
  // Destroys the controls of the records (the page's own controls stay).
  void DestroyControls();
  // Forgets the controls and frees what they were drawn with.
  void Destroy();

  // A button of the page drawn like a button object gets its hot state too.
  void TrackButton(HWND control);
  // The font of a button object: its own, else the GUI font at normal weight.
  HFONT ButtonFont(const OBJECT_RECORD& record);
  // Text, font, tooltip and enabled state of a button from its record.
  void ApplyButton(HWND control, const OBJECT_RECORD& record);
  // Draws a button in the colours of record (the system's without one).
  void DrawButton(const DRAWITEMSTRUCT& item, const OBJECT_RECORD* record);
  // Draws an owner-drawn object control; false for a control of no kind
  // the objects draw.
  bool DrawItem(const DRAWITEMSTRUCT& item);
  // The colour of the letters of a text or link object; false when the
  // control has none of its own.
  bool TextColourOf(HWND control, COLORREF& colour) const;
  // Commands of the button and link objects and of the language box; false
  // when the command is none of theirs.
  bool OnCommand(WORD id, WORD code, HWND control);
  // Gives the focus to the object marked DEFAULT_BUTTON; false when none
  // can take it.
  bool FocusDefault() const;
  // Shows or hides every object of that section; false when there is none.
  bool Toggle(const std::string& section);

  const OBJECT_RECORD* RecordOf(HWND control, ObjectKind kind) const;
  bool IsPressed(HWND control) const;
  bool IsHovering(HWND control) const;

 private:
  HWND CreateObjectControl(const OBJECT_RECORD& record, ObjectKind kind, int id);
  HWND CreateLanguageBox(const OBJECT_RECORD& record);
  HWND CreateBitmapControl(const OBJECT_RECORD& record);
  HWND CreateTextViewer(const OBJECT_RECORD& record);
  HWND CreateAnimation(const OBJECT_RECORD& record);
  HWND CreateResultList(const OBJECT_RECORD& record);
  void FillResultList(HWND list);
  void DrawBitmap(const DRAWITEMSTRUCT& item);
  void DrawLinkBitmap(const DRAWITEMSTRUCT& item, const OBJECT_RECORD& record);
  void DrawStaticText(const DRAWITEMSTRUCT& item, const OBJECT_RECORD& record);
  static void DrawMaskedBitmap(HDC dc, const RECT& rect, HBITMAP bitmap, bool transparent, COLORREF colour);
  HFONT MakeFont(const LOGFONTA& description);
  void AddTooltip(HWND control, const std::string& text);
  bool IsUnsupported(const OBJECT_RECORD& record) const;

  const CInstallEnv& m_env;
  CPageHost& m_host;
  const CDlgInfo& m_info;
  PaintBehind m_paintBehind;
  HWND m_page = nullptr;
  HWND m_parent = nullptr;
  std::vector<HFONT> m_fonts;
  // Controls of button and link objects by control id, for their commands.
  std::vector<const OBJECT_RECORD*> m_commandControls;
  std::vector<std::unique_ptr<CHoverControl>> m_hover;  // links and buttons
  HWND m_tooltip = nullptr;
  std::vector<std::pair<HWND, HBITMAP>> m_bitmaps;  // bitmap objects and what they show
  struct LinkBitmaps {
    HWND control = nullptr;
    HBITMAP off = nullptr;
    HBITMAP on = nullptr;
    HBITMAP clicked = nullptr;
  };
  std::vector<LinkBitmaps> m_linkBitmaps;  // links that show bitmaps
  // Result lists fill themselves when the page is shown.
  std::vector<std::unique_ptr<CShownNotice>> m_resultLists;
  HWND m_languageBox = nullptr;
  std::vector<std::string> m_languageCodes;  // of the language box's entries
  std::unique_ptr<CDestinationBox> m_destinationBox;  // of a DEST_DIR. object
};
