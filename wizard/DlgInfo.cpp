/*
 * Reads a script dialog's settings from the configuration profile into CDlgInfo. SetConfig clears
 * the old records, reads BASE_ON from the dialog's own section, then fetches every other key
 * through Lookup or LookupNumber, which try the own section, the base section and, when allowed,
 * DLG_COMMON. Objects listed as OBJ_n are sorted by kind: shapes into one list, the destination
 * box as a bare section name, and the rest into per-kind record collections that Objects hands
 * out. ParseItemType turns an ITEM_TYPE string into flag bits.
 */
#include "wizard/DlgInfo.h"

#include "app/InstallEnv.h"
#include "profile/Mbcs.h"

namespace {

constexpr char kCommon[] = "DLG_COMMON";

bool Contains(const std::string& text, const char* keyword) { return text.find(keyword) != std::string::npos; }

}  // namespace

DWORD ParseItemType(const std::string& value) {
  std::string text = value;
  mbcs::MakeUpper(text);
  if (text.empty()) return 0;
  DWORD flags = 0;
  // Each group takes its first matching keyword, so longer names are tested before the names they
  // contain: "NOT_INST" before "INST", "UNCHK" before "CHK". Example: "all|chk|type_unin"
  // upper-cased gives 3 + 0x20 + 0x100 = 0x123.
  if (Contains(text, "NORMAL")) flags = 0;
  else if (Contains(text, "NOT_INST")) flags = 2;
  else if (Contains(text, "INST")) flags = 1;
  else if (Contains(text, "ALL")) flags = 3;
  if (Contains(text, "UNCHK")) flags += 0x10;
  else if (Contains(text, "CHK")) flags += 0x20;
  if (Contains(text, "TYPE_INST")) flags += 0;
  else if (Contains(text, "TYPE_UNIN")) flags += 0x100;
  else if (Contains(text, "TYPE_REIN")) flags += 0x200;
  return flags;
}

bool CDlgInfo::Lookup(const char* key, std::string& value, bool common) const {
  const CScriptProfile& config = m_env.ConfigProfile();
  if (config.GetString(m_section.c_str(), key, value)) return true;
  if (!m_base.empty() && config.GetString(m_base.c_str(), key, value)) return true;
  return common && config.GetString(kCommon, key, value);
}

bool CDlgInfo::LookupNumber(const char* key, DWORD* value, bool common) const {
  const CScriptProfile& config = m_env.ConfigProfile();
  if (config.GetNumber(m_section.c_str(), key, value)) return true;
  if (!m_base.empty() && config.GetNumber(m_base.c_str(), key, value)) return true;
  return common && config.GetNumber(kCommon, key, value);
}

bool CDlgInfo::SetConfig(HWND parent, const char* section, bool placement) {
  if (parent == nullptr) return false;
  m_parent = parent;
  if (section != nullptr && *section != '\0') m_section = section;
  m_placement = placement;
  Clear();

  const CScriptProfile& config = m_env.ConfigProfile();
  m_base.clear();
  // BASE_ON must be read before any other key, because Lookup and LookupNumber consult m_base.
  config.GetString(m_section.c_str(), "BASE_ON", m_base);
  if (m_base.size() > 16383) m_base.resize(16383);

  if (!Lookup("CAPTION", m_caption, true)) m_caption = m_env.ProgramName();
  if (!Lookup("BACK_BMP", m_backBitmap, true)) m_backBitmap.clear();
  DWORD stretch = 0;
  m_stretch = LookupNumber("STRETCH_BACK_BMP", &stretch, true) && stretch != 0;

  RECT rect;
  if (config.GetRect(m_section.c_str(), "DLG_RECT", &rect) ||
      (!m_base.empty() && config.GetRect(m_base.c_str(), "DLG_RECT", &rect))) {
    m_rect = rect;
    m_ownRect = true;
  } else if (config.GetRect(kCommon, "DLG_RECT", &rect)) {
    m_rect = rect;  // the common rectangle sizes the page, not the wizard
  }

  std::string position;
  m_positionType = POSITION_CENTRE;
  // An absent or unrecognised DLG_POS_TYPE leaves the dialog centred.
  if (Lookup("DLG_POS_TYPE", position, true)) {
    mbcs::MakeUpper(position);
    if (position == "FREE") m_positionType = POSITION_FREE;
    else if (position == "FULL_SCREEN") m_positionType = POSITION_FULL_SCREEN;
  }

  DWORD blocked = 0;
  // Unlike the keys around it, BLOCK_CANCEL is read from the own section only.
  m_cancelBlocked = config.GetNumber(m_section.c_str(), "BLOCK_CANCEL", &blocked) && blocked != 0;

  DWORD count = 0;
  // The object list comes from the own or base section, never DLG_COMMON, and at most 10000
  // entries are read. Each OBJ_n is looked up on its own, so the own section can replace single
  // entries of its base. Objects come after DLG_RECT because their records are loaded with
  // Width().
  if (LookupNumber("NUM_OF_OBJ", &count, false)) {
    for (DWORD i = 0; i < count && i < 10000; ++i) {
      const std::string key = "OBJ_" + std::to_string(i);
      std::string object;
      if (Lookup(key.c_str(), object, false) && !object.empty()) AddObject(object);
    }
  }
  return true;
}

void CDlgInfo::AddObject(const std::string& section) {
  const ObjectKind kind = ObjectKindOf(section.c_str());
  // Unknown kinds, and names with no section in the profile, are dropped silently.
  if (kind == OBJECT_NONE) return;
  if (!m_env.ConfigProfile().SectionExists(section.c_str())) return;
  if (IsShape(kind)) {
    SHAPE_RECORD shape;
    if (LoadShapeRecord(m_env, shape, section.c_str())) m_shapes.push_back(shape);
    return;
  }
  if (kind == OBJECT_DEST_DIR) {
    m_destinationBox = section;  // one per dialog: a later one replaces it
    return;
  }
  auto record = std::make_unique<OBJECT_RECORD>();
  if (LoadObjectRecord(m_env, *record, section.c_str(), Width())) m_objects[kind].push_back(std::move(record));
}

void CDlgInfo::Clear() {
  for (auto& collection : m_objects) collection.clear();
  m_shapes.clear();
  m_destinationBox.clear();
}

bool CDlgInfo::LoadCommand(const char* key, CommandText& command) const {
  std::string section;
  // A missing or empty key is not an error, and command keeps its previous contents.
  if (!Lookup(key, section, false) || section.empty()) return true;
  // Reset so that parameters the section lacks come out empty rather than left over from an
  // earlier command.
  command = CommandText();
  const CScriptProfile& config = m_env.ConfigProfile();
  if (!config.GetString(section.c_str(), "CMD_TYPE", command.type)) return false;
  for (int n = 1; n <= 3; ++n)
    config.GetString(section.c_str(), ("CMD_PARAM" + std::to_string(n)).c_str(), command.params[n - 1]);
  return true;
}

DWORD CDlgInfo::GetItemType() const {
  std::string text;
  if (!Lookup("ITEM_TYPE", text, false)) return 0;
  return ParseItemType(text);
}

const std::vector<std::unique_ptr<OBJECT_RECORD>>& CDlgInfo::Objects(ObjectKind kind) const {
  static const std::vector<std::unique_ptr<OBJECT_RECORD>> none;
  // Kinds outside the array get a shared empty vector instead of an out-of-range index.
  return kind >= OBJECT_LINK && kind <= OBJECT_RESULT_LIST ? m_objects[kind] : none;
}
