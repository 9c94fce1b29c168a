// CDlgInfo: what a script-defined dialog reads from its section of the
// configuration: caption, background, rectangle, placement, cancel blocking
// and its objects (one collection per kind, shapes apart).
//
// Keys are looked up in the dialog's own section, then in its BASE_ON
// section (one level only), then, for the keys that allow it, in
// DLG_COMMON.
#pragma once

#include "wizard/ObjectRecord.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CInstallEnv;

// Position types of DLG_POS_TYPE.
enum DialogPosition { POSITION_CENTRE = 0, POSITION_FREE = 1, POSITION_FULL_SCREEN = 2 };

// Flags of ITEM_TYPE: selection (0 normal, 1 installed, 2 not installed,
// 3 all), check mark (0x10 unchecked, 0x20 checked), setup type (0x100
// uninstall, 0x200 reinstall).
DWORD ParseItemType(const std::string& text);

class CDlgInfo {
 public:
  explicit CDlgInfo(const CInstallEnv& env) : m_env(env) {}
  CDlgInfo(const CDlgInfo&) = delete;
  CDlgInfo& operator=(const CDlgInfo&) = delete;

  // Reads the section (a non-empty name replaces the stored one). False
  // without a parent window.
  bool SetConfig(HWND parent, const char* section, bool placement);
  // Frees every record.
  void Clear();

  // Own, then base (then DLG_COMMON with common).
  bool Lookup(const char* key, std::string& value, bool common) const;
  bool LookupNumber(const char* key, DWORD* value, bool common) const;
  // A command section named by key (own, then base): true and command
  // filled, or true and command untouched when the key is missing; false
  // when the section has no CMD_TYPE.
  bool LoadCommand(const char* key, CommandText& command) const;
  DWORD GetItemType() const;

  HWND Parent() const { return m_parent; }
  const std::string& Section() const { return m_section; }
  const std::string& BaseSection() const { return m_base; }
  const std::string& Caption() const { return m_caption; }
  const std::string& BackBitmap() const { return m_backBitmap; }
  bool Stretch() const { return m_stretch; }
  const RECT& Rect() const { return m_rect; }
  int Width() const { return m_rect.right - m_rect.left; }
  int PositionType() const { return m_positionType; }
  bool OwnRect() const { return m_ownRect; }
  // A dialog without a rectangle anywhere takes its background bitmap's
  // size; the rectangle is kept so that it sizes the wizard as any other.
  void SetRect(const RECT& rect) { m_rect = rect; }
  bool CancelBlocked() const { return m_cancelBlocked; }
  bool Placement() const { return m_placement; }

  // The records of one kind, in the order of the section.
  const std::vector<std::unique_ptr<OBJECT_RECORD>>& Objects(ObjectKind kind) const;
  const std::vector<SHAPE_RECORD>& Shapes() const { return m_shapes; }
  // The destination-directory box's section, empty when there is none.
  const std::string& DestinationBox() const { return m_destinationBox; }

 private:
  void AddObject(const std::string& section);

  const CInstallEnv& m_env;
  HWND m_parent = nullptr;
  std::string m_section;
  std::string m_caption;
  std::string m_backBitmap;
  bool m_stretch = false;
  std::string m_base;
  std::vector<SHAPE_RECORD> m_shapes;
  std::vector<std::unique_ptr<OBJECT_RECORD>> m_objects[OBJECT_RESULT_LIST + 1];
  std::string m_destinationBox;
  RECT m_rect = {0, 0, 0, 0};
  int m_positionType = POSITION_CENTRE;
  bool m_ownRect = false;
  bool m_cancelBlocked = false;
  bool m_placement = false;
};
