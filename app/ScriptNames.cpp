/*
 * Pure functions of their arguments with no state: one lists the section names a lookup tries, the
 * other maps a language id to two letters.
 */
#include "app/ScriptNames.h"

std::vector<std::string> SectionVariantCandidates(const std::string& name, const std::string& os,
                                                  const std::string& language, bool network, bool usbOnly) {
  std::vector<std::string> suffixes;
  // Each stem is tried with every suffix before the next stem: name SETUP, os NT, language EN and
  // network alone give SETUP.NT.EN.NETWORK, SETUP.NT.EN, SETUP.NT.NETWORK, SETUP.NT,
  // SETUP.EN.NETWORK, SETUP.EN, SETUP.NETWORK, SETUP.
  if (network && usbOnly) suffixes = {".NETWORK.USB", ".NETWORK", ".USB", ""};
  else if (network) suffixes = {".NETWORK", ""};
  else if (usbOnly) suffixes = {".USB", ""};
  else suffixes = {""};

  std::vector<std::string> stems;
  if (!os.empty() && !language.empty()) stems.push_back(name + "." + os + "." + language);
  if (!os.empty()) stems.push_back(name + "." + os);
  if (!language.empty()) stems.push_back(name + "." + language);
  stems.push_back(name);

  std::vector<std::string> candidates;
  for (const std::string& stem : stems) {
    for (const std::string& suffix : suffixes) candidates.push_back(stem + suffix);
  }
  return candidates;
}

const char* BuiltInAbbreviation(WORD id) {
  // The low ten bits choose the case, and the bits above only split cases 4 and 22: 0x0404 gives
  // CT, 0x0804 gives CP.
  const WORD sub = static_cast<WORD>(id >> 10);
  switch (id & 0x3FF) {
    case 1:
      return "AB";
    case 4:
      return sub == 1 ? "CT" : "CP";
    case 5:
      return "CZ";
    case 6:
      return "DN";
    case 7:
      return "GR";
    case 8:
      return "GK";
    case 10:
      return "SP";
    case 11:
      return "FI";
    case 12:
      return "FN";
    case 13:
      return "HB";
    case 14:
      return "HU";
    case 16:
      return "IT";
    case 17:
      return "JP";
    case 18:
      return "KR";
    case 19:
      return "DT";
    case 20:
      return "NR";
    case 21:
      return "PO";
    case 22:
      return sub == 1 ? "BP" : "PT";
    case 25:
      return "RU";
    case 29:
      return "SW";
    case 30:
      return "TI";
    case 31:
      return "TK";
    case 33:
      return "IN";
    default:
      return "EN";
  }
}
