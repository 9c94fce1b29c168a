// How the scripts name things, apart from any run: the variants of a section
// name and the built-in abbreviations of languages. Plain code, so that the
// medium checker builds it for the host as well.
#pragma once

#include "profile/WinTypes.h"

#include <string>
#include <vector>

// Candidates of the section-variant lookup, most specific first: name.O.L,
// name.O, name.L, name, each with .NETWORK.USB, .NETWORK, .USB before it as
// the options ask. Empty parts are left out.
std::vector<std::string> SectionVariantCandidates(const std::string& name, const std::string& os,
                                                  const std::string& language, bool network, bool usbOnly);

// The built-in abbreviation of a language id ("EN" for unknown ones).
const char* BuiltInAbbreviation(WORD id);
