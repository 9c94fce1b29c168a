// Multibyte-aware text helpers of the system's ANSI code page.
//
// Names, keys and file names compare without regard to case, and a text cut
// to a fixed size never ends in the first half of a double-byte character.
#pragma once

#include <cstddef>
#include <string>

namespace mbcs {

// True when c starts a double-byte character in the ANSI code page.
bool IsLeadByte(unsigned char c);

// True when the ANSI code page has double-byte characters at all.
bool HasLeadBytes();

// Upper-case form of a single-byte character in the ANSI code page.
unsigned char ToUpper(unsigned char c);
// The same for all 256 bytes at once.
const unsigned char* UpperTable();

// Case-insensitive comparison; a double-byte character compares exactly.
int CompareNoCase(const char* a, const char* b);
inline bool EqualNoCase(const char* a, const char* b) { return CompareNoCase(a, b) == 0; }

// A hash of text that is equal for texts that compare equal without regard
// to case (a double-byte character counts as it is).
size_t HashNoCase(const char* text);
// The same of text[0..length), which need not end in NUL.
size_t HashNoCase(const char* text, size_t length);

// Case-insensitive search of needle in text; npos when absent.
size_t FindNoCase(const std::string& text, const std::string& needle, size_t from = 0);

// Upper-cases every single-byte character, leaving double-byte ones alone.
void MakeUpper(std::string& text);

// The longest prefix of text[0..length) that is at most max bytes and does
// not split a double-byte character.
size_t CutLength(const char* text, size_t length, size_t max);

// Copies text into a field of fieldSize bytes, cut to fit and NUL-terminated.
// Nothing is written when fieldSize is 0.
void CopyCut(char* field, size_t fieldSize, const char* text, size_t length);
inline void CopyCut(char* field, size_t fieldSize, const std::string& text) {
  CopyCut(field, fieldSize, text.data(), text.size());
}

// Position of the next character after the one at pos.
inline size_t Next(const char* text, size_t pos) {
  return (IsLeadByte(static_cast<unsigned char>(text[pos])) && text[pos + 1] != '\0') ? pos + 2 : pos + 1;
}

}  // namespace mbcs
