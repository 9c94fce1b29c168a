/*
 * Maps a check-state keyword to its CheckState by case-insensitive table lookup; null or unknown
 * text, DEVCHK included, gives CHECK_NO.
 */
#include "install/Item.h"

#include "profile/Mbcs.h"

#include <string>

int ParseCheckState(const char* text) {
  if (text == nullptr) return CHECK_NO;
  struct Keyword {
    const char* text;
    int state;
  };
  static const Keyword kKeywords[] = {
      {"NO", CHECK_NO}, {"ALL", CHECK_ALL}, {"CHK", CHECK_CHK}, {"UNCHK", CHECK_UNCHK}, {"GRAYCHK", CHECK_GRAYCHK},
  };
  for (const Keyword& keyword : kKeywords)
    if (mbcs::EqualNoCase(text, keyword.text)) return keyword.state;
  return CHECK_NO;
}
