// Languages of the data file: which the product supports, how a country's
// language maps onto one of them, and their abbreviations and directories.
#pragma once

#include "app/ScriptNames.h"

#include <windows.h>

#include <string>

class CScriptProfile;

constexpr WORD kEnglish = 9;

inline WORD PrimaryLanguage(WORD id) { return static_cast<WORD>(id & 0x3FF); }

// Whether PROGRAM_LANG_INFO lists the id, exactly or by its primary
// language; *id becomes the listed value.
bool IsLanguageSupported(const CScriptProfile& data, WORD* id);

// COUNTRY_LANG_CODE entry of the id (or its primary language), else the id.
WORD MapCountryLanguage(const CScriptProfile& data, WORD id);

// The language of a run for a wanted id: the mapped id when supported, else
// English; and the org id: the unmapped id when supported, else English.
void ResolveLanguage(const CScriptProfile& data, WORD wanted, WORD* language, WORD* org);

// Value of the id (or its primary language) in section LANGUAGE_ABBR or
// LANGUAGE_DIR, else the built-in abbreviation.
std::string LanguageAttribute(const CScriptProfile& data, const char* section, WORD id);
