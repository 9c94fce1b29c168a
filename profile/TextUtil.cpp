/*
 * Text helpers for script values, built on the mbcs functions. StringToDword reads a decimal
 * number clamped to 32 bits, or hands any text containing "0x" to HexFromRight. Tokenizing and
 * trimming step through double-byte characters, so a trail byte is never tested as a delimiter.
 * IsDelimiter decides set membership for all of them.
 */
#include "profile/TextUtil.h"

#include "profile/Mbcs.h"

#include <cstdint>
#include <cstring>

DWORD StringToDword(const char* text) {
  if (text == nullptr) return 0;
  std::string upper(text);
  mbcs::MakeUpper(upper);

  // Upper-casing first lets "0x" and "0X" both take the hex path, and hex digits reach
  // HexFromRight as A-F.
  if (upper.find("0X") == std::string::npos) {
    size_t pos = 0;
    while (pos < upper.size() && (upper[pos] == ' ' || upper[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < upper.size() && (upper[pos] == '+' || upper[pos] == '-')) negative = upper[pos++] == '-';
    // A number beyond the 32-bit range saturates, as the C library's atol does.
    constexpr long long kMax = 0x7FFFFFFFLL;
    constexpr long long kMin = -0x80000000LL;
    long long value = 0;
    for (; pos < upper.size() && upper[pos] >= '0' && upper[pos] <= '9'; ++pos) {
      value = value * 10 + (upper[pos] - '0');
      // Stopping just past kMax keeps long digit runs from overflowing while "-2147483648" still
      // comes out exact. For example, "99999999999" stops at 9999999999 and is cut to kMax below.
      if (value > kMax + 1) break;
    }
    if (negative) value = -value;
    if (value > kMax) value = kMax;
    if (value < kMin) value = kMin;
    // Going through int32_t turns a negative number into its two's-complement DWORD, so "-1" gives
    // 0xFFFFFFFF.
    return static_cast<DWORD>(static_cast<int32_t>(value));
  }

  std::string digits;
  digits.reserve(upper.size());
  // Each "0X" is dropped wherever it stands and every other character is kept. For example, "1
  // 0x2A" gives "1 2A", which HexFromRight reads as 0x102A because the blank counts 0.
  for (size_t pos = 0; pos < upper.size();) {
    if (upper.compare(pos, 2, "0X") == 0) {
      pos += 2;
    } else {
      digits += upper[pos++];
    }
  }
  return HexFromRight(digits);
}

DWORD HexFromRight(const std::string& text) {
  DWORD value = 0;
  int shift = 0;
  // Four bits per character from the last one back, and no more than eight characters, so
  // "123456789" gives 0x23456789.
  for (size_t i = text.size(); i > 0 && shift < 32; --i, shift += 4) {
    const char c = text[i - 1];
    DWORD nibble = 0;
    if (c >= '0' && c <= '9') nibble = static_cast<DWORD>(c - '0');
    else if (c >= 'A' && c <= 'F') nibble = static_cast<DWORD>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') nibble = static_cast<DWORD>(c - 'a' + 10);
    value |= nibble << shift;
  }
  return value;
}

std::string ReplaceFirstPlaceholder(const std::string& text, const std::string& value) {
  std::string result = text;
  const size_t found = result.find("%s");
  if (found != std::string::npos) result.replace(found, 2, value);
  return result;
}

std::string ReplaceEveryPlaceholder(const std::string& text, const std::string& value) {
  std::string result = text;
  // The search resumes after the inserted value, so a "%s" inside value is not replaced again. For
  // example, "%s-%s" with "x" gives "x-x".
  for (size_t at = result.find("%s"); at != std::string::npos; at = result.find("%s", at + value.size()))
    result.replace(at, 2, value);
  return result;
}

namespace {

// A NUL never counts as a delimiter.
bool IsDelimiter(const char* delimiters, char c) {
  // The sets are a few characters: a loop here is quicker than a call.
  if (c == '\0') return false;
  for (; *delimiters != '\0'; ++delimiters) {
    if (*delimiters == c) return true;
  }
  return false;
}

}  // namespace

bool GetNthToken(const char* text, const char* delimiters, int n, char* token, DWORD size) {
  if (text == nullptr || *text == '\0' || delimiters == nullptr || *delimiters == '\0' ||
      token == nullptr || size == 0 || n < 0)
    return false;
  int index = 0;
  size_t pos = 0;
  const size_t length = std::strlen(text);
  // Each pass skips a run of delimiters, then takes one token. With delimiters "," the text
  // ",a,,b" has "b" as token 1.
  while (pos < length) {
    while (pos < length && IsDelimiter(delimiters, text[pos])) ++pos;
    if (pos >= length) break;
    const size_t start = pos;
    // A trail byte of a double-byte character is never a delimiter.
    while (pos < length && !IsDelimiter(delimiters, text[pos])) pos = mbcs::Next(text, pos);
    if (index == n) {
      // The token's end is clamped to length in case the last character step went past it.
      mbcs::CopyCut(token, size, text + start, (pos > length ? length : pos) - start);
      return true;
    }
    ++index;
  }
  return false;
}

bool TokenListContains(const char* list, const char* item, const char* delimiters) {
  if (list == nullptr || item == nullptr || delimiters == nullptr) return false;
  const size_t length = std::strlen(list);
  size_t pos = 0;
  // Using <= means a trailing empty token is still compared, and each delimiter ends exactly one
  // token. So "a," checks "a" and then "", and an empty list checks one empty token.
  while (pos <= length) {
    size_t end = pos;
    while (end < length && !IsDelimiter(delimiters, list[end])) end = mbcs::Next(list, end);
    if (end > length) end = length;
    std::string token(list + pos, end - pos);
    TrimBlanks(token);
    if (mbcs::EqualNoCase(token.c_str(), item)) return true;
    pos = end + 1;
  }
  return false;
}

bool BytesToHex(const BYTE* bytes, DWORD count, std::string& text) {
  // Null bytes are accepted only with a zero count. Text is appended to, so {0x0A, 0xFF} adds
  // "0AFF".
  if (bytes == nullptr && count != 0) return false;
  static const char digits[] = "0123456789ABCDEF";
  for (DWORD i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
  }
  return true;
}

size_t TrimmedBounds(const char* text, size_t length, const char* chars, size_t* first) {
  size_t start = 0;
  while (start < length && IsDelimiter(chars, text[start])) ++start;
  *first = start;
  size_t end = length;
  // Without lead bytes each byte is a character, so the end can be found by walking back from
  // length.
  if (!mbcs::HasLeadBytes()) {
    while (end > start && IsDelimiter(chars, text[end - 1])) --end;
    return end;
  }
  // Walk forward so that a trail byte is never taken for a trimmed character.
  // A lead byte last in the range, or before a NUL, stands alone.
  end = start;
  for (size_t pos = start; pos < length;) {
    const bool pair =
        mbcs::IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < length && text[pos + 1] != '\0';
    const size_t next = pair ? pos + 2 : pos + 1;
    // end moves only past pairs and kept bytes, so "ab  " trimmed of " \t" gives first 0 and end
    // 2. An all-trimmed text leaves end equal to first.
    if (pair || !IsDelimiter(chars, text[pos])) end = next;
    pos = next;
  }
  return end;
}

void TrimChars(std::string& text, const char* chars) {
  size_t first = 0;
  const size_t end = TrimmedBounds(text.c_str(), text.size(), chars, &first);
  // The tail is erased first so that end still indexes the untouched text.
  text.erase(end);
  text.erase(0, first);
}
