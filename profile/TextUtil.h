// Small text functions shared by the script readers and the utilities.
#pragma once

#include "profile/WinTypes.h"

#include <cstddef>
#include <string>

// Number of a script value. Decimal by default (leading blanks and a sign
// accepted, 0 when there is no number, "12abc" is 12). A text with "0x" in it
// is hexadecimal: every "0x" is removed and at most the last eight characters
// are read from the right, any character but a hex digit counting 0.
DWORD StringToDword(const char* text);

// The value of the last at most eight hex digits of text, read from the
// right; any character but a hex digit (either case) counts 0.
DWORD HexFromRight(const std::string& text);

// text with its first "%s" replaced by value. Texts of the scripts are
// filled this way, never through printf.
std::string ReplaceFirstPlaceholder(const std::string& text, const std::string& value);
// text with every "%s" replaced by value.
std::string ReplaceEveryPlaceholder(const std::string& text, const std::string& value);

// The n-th (from 0) token of text split at any of the delimiter characters;
// runs of delimiters count as one. False for empty inputs, negative n or too
// few tokens. The token is cut to size.
bool GetNthToken(const char* text, const char* delimiters, int n, char* token, DWORD size);

// True when some token of list, trimmed of blanks and tabs, equals item
// without regard to case.
bool TokenListContains(const char* list, const char* item, const char* delimiters);

// Appends "%02X" of each byte to text.
bool BytesToHex(const BYTE* bytes, DWORD count, std::string& text);

// Removes the given characters from both ends of text.
void TrimChars(std::string& text, const char* chars);
// Where TrimChars would cut text[0..length): *first is the first byte kept,
// the result the end of the kept bytes. Nothing is copied.
size_t TrimmedBounds(const char* text, size_t length, const char* chars, size_t* first);
inline void TrimBlanks(std::string& text) { TrimChars(text, " \t"); }

// The folder of a path (empty without a backslash) and its last part.
inline std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
inline std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
