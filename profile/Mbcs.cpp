/*
 * Implements case-insensitive comparing, searching and hashing, plus size-limited copying, for
 * text in the ANSI code page, where a lead byte and the byte after it form one character. In
 * comparing and hashing, single bytes go through ToUpper and double-byte characters must match
 * byte for byte. As a result, HashNoCase gives equal hashes whenever CompareNoCase gives 0.
 * Cutting steps by whole characters, so a cut text never ends inside one.
 */
#include "profile/Mbcs.h"

#include <cstring>

namespace mbcs {

int CompareNoCase(const char* a, const char* b) {
  const auto* p = reinterpret_cast<const unsigned char*>(a);
  const auto* q = reinterpret_cast<const unsigned char*>(b);
  for (;;) {
    // A lead byte with a byte after it starts a double-byte character; a lead byte right before
    // the NUL is compared as a single byte.
    if (IsLeadByte(*p) && p[1] != 0) {
      // Double-byte characters have no case: both bytes must match.
      if (*p != *q) return *p < *q ? -1 : 1;
      if (p[1] != q[1]) return p[1] < q[1] ? -1 : 1;
      p += 2;
      q += 2;
      continue;
    }
    const unsigned char x = ToUpper(*p);
    const unsigned char y = ToUpper(*q);
    if (x != y) return x < y ? -1 : 1;
    // Equal and NUL means both texts ended together. For example, "abc" against "ABD" returns -1
    // at 'C' < 'D'.
    if (x == 0) return 0;
    ++p;
    ++q;
  }
}

size_t FindNoCase(const std::string& text, const std::string& needle, size_t from) {
  // An empty needle matches at from itself, provided from lies within the text.
  if (needle.empty()) return from <= text.size() ? from : std::string::npos;
  if (!HasLeadBytes()) {
    // Every byte a character: one table, and the first byte looked for alone.
    const unsigned char* upper = UpperTable();
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* n = reinterpret_cast<const unsigned char*>(needle.data());
    const unsigned char first = upper[n[0]];
    // How many bytes share each upper-case form; the code page is fixed.
    static const struct Forms {
      unsigned char count[256] = {};
      explicit Forms(const unsigned char* upper) {
        for (int c = 0; c < 256; ++c) ++count[upper[c]];
      }
    } forms(upper);
    if (needle.size() > text.size()) return std::string::npos;
    const size_t last = text.size() - needle.size();
    // A first byte that has no other case ('%' of a token) is found by memchr.
    const bool oneForm = forms.count[first] == 1;
    for (size_t pos = from; pos <= last; ++pos) {
      if (oneForm) {
        const void* found = std::memchr(t + pos, n[0], last - pos + 1);
        if (found == nullptr) return std::string::npos;
        pos = static_cast<size_t>(static_cast<const unsigned char*>(found) - t);
      } else if (upper[t[pos]] != first) {
        continue;
      }
      // The first byte already matched, so comparing starts at the second.
      size_t i = 1;
      while (i < needle.size() && upper[t[pos + i]] == upper[n[i]]) ++i;
      if (i == needle.size()) return pos;
    }
    return std::string::npos;
  }
  // With double-byte characters, positions step by Next, so a match never starts on a trail byte.
  for (size_t pos = from; pos + needle.size() <= text.size(); pos = Next(text.c_str(), pos)) {
    size_t i = 0;
    while (i < needle.size() &&
           ToUpper(static_cast<unsigned char>(text[pos + i])) ==
               ToUpper(static_cast<unsigned char>(needle[i])))
      ++i;
    if (i == needle.size()) return pos;
  }
  return std::string::npos;
}

size_t HashNoCase(const char* text) { return HashNoCase(text, std::strlen(text)); }

size_t HashNoCase(const char* text, size_t length) {
  // FNV-1a over the bytes CompareNoCase compares.
  size_t hash = static_cast<size_t>(1469598103934665603ULL);
  const size_t prime = static_cast<size_t>(1099511628211ULL);
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + length;
  while (p < end) {
    // A lead byte with a byte after it hashes both bytes unchanged. A final lone lead byte is
    // upper-cased like any single byte, as CompareNoCase treats it.
    if (IsLeadByte(*p) && p + 1 < end) {
      hash = (hash ^ p[0]) * prime;
      hash = (hash ^ p[1]) * prime;
      p += 2;
      continue;
    }
    hash = (hash ^ ToUpper(*p)) * prime;
    ++p;
  }
  return hash;
}

void MakeUpper(std::string& text) {
  for (size_t pos = 0; pos < text.size();) {
    const auto c = static_cast<unsigned char>(text[pos]);
    // Double-byte characters are skipped whole, so their trail bytes are never upper-cased.
    if (IsLeadByte(c) && pos + 1 < text.size()) {
      pos += 2;
    } else {
      text[pos] = static_cast<char>(ToUpper(c));
      ++pos;
    }
  }
}

size_t CutLength(const char* text, size_t length, size_t max) {
  if (length <= max) return length;
  size_t pos = 0;
  while (pos < max) {
    const size_t step = IsLeadByte(static_cast<unsigned char>(text[pos])) ? 2 : 1;
    // A double-byte character that would end past max is left out. With max 5 and characters of 1,
    // 1, 2 and 2 bytes, the loop stops at 4.
    if (pos + step > max) break;
    pos += step;
  }
  return pos;
}

void CopyCut(char* field, size_t fieldSize, const char* text, size_t length) {
  if (fieldSize == 0) return;
  const size_t n = CutLength(text, length, fieldSize - 1);
  // memmove allows field and text to overlap.
  std::memmove(field, text, n);
  field[n] = '\0';
}

}  // namespace mbcs
