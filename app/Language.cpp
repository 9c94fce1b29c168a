/*
 * Decides which language a run uses from data-file sections whose keys are language ids written as
 * "0X%04X". PROGRAM_LANG_INFO lists the supported ids, COUNTRY_LANG_CODE remaps a wanted id, and
 * LANGUAGE_ABBR or LANGUAGE_DIR give per-language values. Each lookup tries the exact id first and
 * then its primary language, the low ten bits. ResolveLanguage chains the remapping and the
 * support check.
 */
#include "app/Language.h"

#include "app/ScriptProfile.h"
#include "profile/TextUtil.h"

#include <cstdio>
#include <vector>

namespace {

std::string IdKey(WORD id) {
  char key[16];
  // For example, 0x0409 gives "0X0409", the form the data-file keys take.
  std::snprintf(key, sizeof key, "0X%04X", static_cast<unsigned>(id));
  return key;
}

}  // namespace

bool IsLanguageSupported(const CScriptProfile& data, WORD* id) {
  std::vector<std::string> entries;
  if (id == nullptr || !data.GetAllKeys("PROGRAM_LANG_INFO", entries)) return false;
  std::vector<WORD> listed;
  for (std::string entry : entries) {
    const size_t equals = entry.find('=');
    // Only the key part of an entry is a language id; anything from '=' on is dropped.
    if (equals != std::string::npos) entry.erase(equals);
    TrimBlanks(entry);
    if (!entry.empty()) listed.push_back(static_cast<WORD>(StringToDword(entry.c_str())));
  }
  // An exact entry wins over one of the same primary language.
  for (WORD value : listed) {
    if (value == *id) return true;
  }
  for (WORD value : listed) {
    // The fallback matches on primary language: wanted 0x0809 and listed 0x0409 both have primary
    // 0x09, so *id becomes 0x0409.
    if (value == PrimaryLanguage(*id) || PrimaryLanguage(value) == PrimaryLanguage(*id)) {
      *id = value;
      return true;
    }
  }
  return false;
}

WORD MapCountryLanguage(const CScriptProfile& data, WORD id) {
  DWORD mapped = 0;
  // The exact id is tried before its primary language, and the number found is cut to a WORD.
  if (data.GetNumber("COUNTRY_LANG_CODE", IdKey(id).c_str(), &mapped) ||
      data.GetNumber("COUNTRY_LANG_CODE", IdKey(PrimaryLanguage(id)).c_str(), &mapped))
    return static_cast<WORD>(mapped);
  return id;
}

void ResolveLanguage(const CScriptProfile& data, WORD wanted, WORD* language, WORD* org) {
  WORD mapped = MapCountryLanguage(data, wanted);
  *language = IsLanguageSupported(data, &mapped) ? mapped : kEnglish;
  WORD unmapped = wanted;
  *org = IsLanguageSupported(data, &unmapped) ? unmapped : kEnglish;
}

std::string LanguageAttribute(const CScriptProfile& data, const char* section, WORD id) {
  std::string value;
  if (data.GetString(section, IdKey(id).c_str(), value, false) && !value.empty()) return value;
  if (data.GetString(section, IdKey(PrimaryLanguage(id)).c_str(), value, false) && !value.empty()) return value;
  // Reached when both keys are missing or empty.
  return BuiltInAbbreviation(id);
}
