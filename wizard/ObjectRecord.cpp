/*
 * Builds OBJECT_RECORD and SHAPE_RECORD values from sections of the configuration profile.
 * LoadObjectRecord walks a section's BASE_ON chain with LoadChain, base first, so each section's
 * own keys overwrite what its bases set. ApplyKey fills one field per recognised key by reading
 * the key's value again from the profile; unknown keys are ignored. LoadObjectRecord then checks
 * that a command which starts a file from the medium can resolve its first parameter.
 * LoadShapeRecord reads the fixed shape keys of one section with no inheritance.
 */
#include "wizard/ObjectRecord.h"

#include "app/InstallEnv.h"
#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

// A chain of bases longer than this is taken for a loop.
constexpr int kMaxBaseDepth = 32;

void ReadFont(const CScriptProfile& config, const std::string& section, LOGFONTA& font) {
  std::string face;
  // The face name is filled only when the key is present; otherwise the caller's face stays.
  if (config.GetString(section.c_str(), "LF_FACENAME", face))
    mbcs::CopyCut(font.lfFaceName, sizeof font.lfFaceName, face);
  DWORD number = 0;
  // Keys that are missing leave the earlier value, so a font from a base section can be changed
  // one key at a time.
  if (config.GetNumber(section.c_str(), "LF_HEIGHT", &number)) font.lfHeight = static_cast<LONG>(number);
  if (config.GetNumber(section.c_str(), "LF_WIDTH", &number)) font.lfWidth = static_cast<LONG>(number);
  // A flag (1) asks for bold; a larger number is the weight itself.
  if (config.GetNumber(section.c_str(), "LF_BOLD", &number))
    font.lfWeight = number == 0 ? FW_NORMAL : number == 1 ? FW_BOLD : static_cast<LONG>(number);
  if (config.GetNumber(section.c_str(), "LF_ITALIC", &number)) font.lfItalic = number != 0;
  if (config.GetNumber(section.c_str(), "LF_UNDERLINE", &number)) font.lfUnderline = number != 0;
  // The character set is always set here, overriding anything the LOGFONT held.
  font.lfCharSet = DEFAULT_CHARSET;
}

// Applies one key of an object section to the record.
void ApplyKey(const CInstallEnv& env, OBJECT_RECORD& r, const std::string& section, const std::string& key) {
  const CScriptProfile& config = env.ConfigProfile();
  const char* s = section.c_str();
  const char* k = key.c_str();
  // Every recognised key is tested in turn against k; the first match wins and the rest of the
  // chain is skipped.
  auto is = [&](const char* name) { return mbcs::EqualNoCase(k, name); };
  auto text = [&](std::string& field) { config.GetString(s, k, field); };
  auto flag = [&](bool& field) {
    DWORD value = 0;
    // A flag changes only when its number can be read; any non-zero value means true.
    if (config.GetNumber(s, k, &value)) field = value != 0;
  };
  auto colour = [&](COLORREF& field) {
    DWORD value = 0;
    if (!config.GetColour(s, k, &value)) return false;
    field = value;
    return true;
  };

  if (is("NAME")) text(r.text);
  else if (is("POSITION")) config.GetPoint(s, k, &r.position);
  else if (is("SIZE")) config.GetSize(s, k, &r.size);
  else if (is("CMD_TYPE")) text(r.command.type);
  else if (is("TOOLTIP")) text(r.tooltip);
  else if (is("SCRIPT")) text(r.description);
  else if (is("HI_COLOR")) r.coloursGiven |= colour(r.hoverColour);
  else if (is("COLOR")) r.coloursGiven |= colour(r.textColour);
  else if (is("DIS_COLOR")) r.coloursGiven |= colour(r.disabledColour);
  else if (is("TRANS_COLOR")) r.transparentGiven |= colour(r.transparentColour);
  else if (is("BACK_COLOR")) r.backColourGiven |= colour(r.backColour);
  else if (is("USE_BITMAP_ICON")) flag(r.useBitmaps);
  else if (is("ON_BITMAP")) text(r.onBitmap);
  else if (is("OFF_BITMAP")) text(r.offBitmap);
  else if (is("CLICKED_BITMAP")) text(r.clickedBitmap);
  else if (is("FONT")) {
    std::string fontSection;
    if (config.GetString(s, k, fontSection) && !fontSection.empty()) {
      ReadFont(config, fontSection, r.font);
      r.fontGiven = true;
    }
  } else if (is("ENABLE")) flag(r.enabled);
  else if (is("SHOW")) flag(r.shown);
  else if (is("UNSUPPORTED_OS")) text(r.unsupportedOs);
  else if (is("DATA_SECTION")) text(r.dataSection);
  else if (is("AVI_FILE")) text(r.aviFile);
  else if (is("DEFAULT_BUTTON")) flag(r.isDefault);
  else if (is("TEXT_FILE")) text(r.textFile);
  else if (is("TEXT_ALIGN_CENTER")) flag(r.centredText);
  else {
    // Each of CMD_PARAM1 to CMD_PARAM5 maps to params[0] to params[4]. Keys are applied in section
    // order, so when both CMD_PARAM2 and CMD_PARAM2.64 count, the one that comes later in the
    // section wins.
    for (int n = 1; n <= 5; ++n) {
      const std::string plain = "CMD_PARAM" + std::to_string(n);
      // The 64-bit forms count on 64-bit Windows only.
      if (is(plain.c_str()) || (env.Is64Bit() && is((plain + ".64").c_str()))) text(r.command.params[n - 1]);
    }
  }
}

bool LoadChain(const CInstallEnv& env, OBJECT_RECORD& record, const std::string& section, std::set<std::string>& seen,
               int depth) {
  // A BASE_ON with an empty value never reaches this, but an empty name from any caller ends the
  // chain here.
  if (section.empty()) return false;
  std::string upper = section;
  mbcs::MakeUpper(upper);
  // Names are compared upper-cased, so "Btn" and "BTN" count as the same section. A repeat or a
  // chain deeper than 32 ends the walk here, and what was already loaded is kept.
  if (depth > kMaxBaseDepth || !seen.insert(upper).second) return false;  // a loop: stop here

  const CScriptProfile& config = env.ConfigProfile();
  std::string base;
  // The base's result is ignored: a missing or looping base does not stop this section's own keys.
  if (config.GetString(section.c_str(), "BASE_ON", base) && !base.empty()) LoadChain(env, record, base, seen, depth + 1);

  // Set after the base has loaded, so the record ends with the name of the section that was asked
  // for.
  record.section = section;
  std::vector<std::string> lines;
  // A section without lines fails the whole load, even when its base chain filled the record.
  if (!config.GetAllKeys(section.c_str(), lines) || lines.empty()) return false;
  for (const std::string& line : lines) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    // Only the key is taken from each line; ApplyKey reads the value itself by section and key.
    TrimChars(key, " \t\"");
    ApplyKey(env, record, section, key);
  }
  return true;
}

}  // namespace

bool LoadObjectRecord(const CInstallEnv& env, OBJECT_RECORD& record, const char* section, int /*dialogWidth*/) {
  if (section == nullptr || *section == '\0') return false;
  std::set<std::string> seen;
  if (!LoadChain(env, record, section, seen, 0)) return false;

  const CommandText& command = record.command;
  // A record without a command, or with an empty first parameter, is accepted as it is.
  if (command.type.empty() || command.params[0].empty()) return true;
  std::string type = command.type;
  mbcs::MakeUpper(type);
  // The type is upper-cased before StartsMediumFile decides whether the command opens a file from
  // the medium.
  if (!StartsMediumFile(type.c_str())) return true;
  // Defined strings in the first parameter are expanded before it is resolved; an empty result
  // fails the load.
  return !env.ResolvePath(env.ExpandDefinedStrings(command.params[0]).c_str(), true).empty();
}

bool LoadShapeRecord(const CInstallEnv& env, SHAPE_RECORD& shape, const char* section) {
  // The kind comes from the section name alone, so a section named as something other than a shape
  // is refused before any key is read.
  const ObjectKind kind = ObjectKindOf(section);
  if (!IsShape(kind)) return false;
  const CScriptProfile& config = env.ConfigProfile();
  shape.shape = ShapeNumber(kind);
  config.GetPoint(section, "POSITION", &shape.position);
  config.GetSize(section, "SIZE", &shape.size);
  DWORD number = 0;
  // Missing keys keep the SHAPE_RECORD defaults, such as line width 1.
  if (config.GetNumber(section, "LINE_WIDTH", &number)) shape.lineWidth = static_cast<int>(number);
  DWORD colour = 0;
  if (config.GetColour(section, "COLOR", &colour)) shape.colour = colour;
  if (config.GetColour(section, "START_COLOR", &colour)) shape.startColour = colour;
  if (config.GetColour(section, "END_COLOR", &colour)) shape.endColour = colour;
  // Only a group box with a NAME reads a label and its background colour.
  if (kind == OBJECT_GROUP_BOX && config.GetString(section, "NAME", shape.label)) {
    // A label over 259 bytes is shortened to the length CutLength gives for 259.
    if (shape.label.size() > 259) shape.label.resize(mbcs::CutLength(shape.label.c_str(), shape.label.size(), 259));
    shape.labelBackGiven = config.GetColour(section, "BACK_COLOR", &colour);
    if (shape.labelBackGiven) shape.labelBack = colour;
  }
  return true;
}
