// Host build of the text core: a single-byte code page with ASCII case rules.
#include "profile/Mbcs.h"

namespace mbcs {

bool IsLeadByte(unsigned char) { return false; }
bool HasLeadBytes() { return false; }
unsigned char ToUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

const unsigned char* UpperTable() {
  static const struct Table {
    unsigned char upper[256];
    Table() {
      for (int c = 0; c < 256; ++c) upper[c] = ToUpper(static_cast<unsigned char>(c));
    }
  } table;
  return table.upper;
}

}  // namespace mbcs
