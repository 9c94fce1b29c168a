// Character tables of the system's ANSI code page, read once.
#include "profile/Mbcs.h"

#include <windows.h>

namespace mbcs {
namespace {

// Holds, for each of the 256 byte values of the ANSI code page, whether it is a lead byte and its
// upper-case form.
struct CodePageTables {
  bool lead[256];
  bool anyLead = false;
  unsigned char upper[256];

  CodePageTables() {
    for (int c = 0; c < 256; ++c) {
      lead[c] = IsDBCSLeadByte(static_cast<BYTE>(c)) != FALSE;
      anyLead = anyLead || lead[c];
      char one[2] = {static_cast<char>(c), 0};
      // Lead bytes keep their own value, since alone they are only half of a character; byte zero
      // is kept as it is.
      if (!lead[c] && c != 0) CharUpperBuffA(one, 1);
      upper[c] = static_cast<unsigned char>(one[0]);
    }
  }
};

const CodePageTables& Tables() {
  // Built on the first call from any of the four functions below, then reused.
  static const CodePageTables tables;
  return tables;
}

}  // namespace

bool IsLeadByte(unsigned char c) { return Tables().lead[c]; }
bool HasLeadBytes() { return Tables().anyLead; }
unsigned char ToUpper(unsigned char c) { return Tables().upper[c]; }
const unsigned char* UpperTable() { return Tables().upper; }

}  // namespace mbcs
