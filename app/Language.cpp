#include "app/Language.h"

#include "app/ScriptProfile.h"
#include "profile/TextUtil.h"

#include <cstdio>
#include <vector>

namespace {

std::string IdKey(WORD id) {
  char key[16];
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
    if (equals != std::string::npos) entry.erase(equals);
    TrimBlanks(entry);
    if (!entry.empty()) listed.push_back(static_cast<WORD>(StringToDword(entry.c_str())));
  }
  // An exact entry wins over one of the same primary language.
  for (WORD value : listed) {
    if (value == *id) return true;
  }
  for (WORD value : listed) {
    if (value == PrimaryLanguage(*id) || PrimaryLanguage(value) == PrimaryLanguage(*id)) {
      *id = value;
      return true;
    }
  }
  return false;
}

WORD MapCountryLanguage(const CScriptProfile& data, WORD id) {
  DWORD mapped = 0;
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
  return BuiltInAbbreviation(id);
}

const char* BuiltInAbbreviation(WORD id) {
  const WORD sub = static_cast<WORD>(id >> 10);
  switch (PrimaryLanguage(id)) {
    case 1: return "AB";
    case 4: return sub == 1 ? "CT" : "CP";
    case 5: return "CZ";
    case 6: return "DN";
    case 7: return "GR";
    case 8: return "GK";
    case 10: return "SP";
    case 11: return "FI";
    case 12: return "FN";
    case 13: return "HB";
    case 14: return "HU";
    case 16: return "IT";
    case 17: return "JP";
    case 18: return "KR";
    case 19: return "DT";
    case 20: return "NR";
    case 21: return "PO";
    case 22: return sub == 1 ? "BP" : "PT";
    case 25: return "RU";
    case 29: return "SW";
    case 30: return "TI";
    case 31: return "TK";
    case 33: return "IN";
    default: return "EN";
  }
}
