// Host build of the profile's text core, run under AddressSanitizer and
// UndefinedBehaviorSanitizer: awkward inputs must parse without a memory
// fault and give the documented results. Usage: profile_core_check DIR
#include "profile/Profile.h"
#include "profile/TextUtil.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Writes small INI files into the directory named first on the command line, loads each with a
// CProfile, and checks comments, long lines, string tokens, malformed bytes and number parsing.
// Check prints each failed condition and counts it in failures, which decides the exit code: 0
// when all pass, 1 otherwise, and 2 when no directory is given. Files named after the directory
// are only loaded and must report IsLoaded.
int failures = 0;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::printf("FAIL: %s\n", what);
    ++failures;
  }
}

// Makes the protected ConvertDefinedString callable and keeps CProfile's constructors.
class CoreProfile : public CProfile {
 public:
  using CProfile::ConvertDefinedString;
  using CProfile::CProfile;
};

std::string Write(const std::string& dir, const char* name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // profile opens it; binary mode keeps the bytes as given.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string Value(const CProfile& profile, const char* section, const char* key) {
  char buffer[4096];
  // Any failure gives <missing>, which no expected value equals, so a missing key cannot pass as
  // an empty one.
  return profile.GetString(section, key, buffer, sizeof buffer) == ERROR_SUCCESS ? buffer : "<missing>";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];

  CoreProfile comments(Write(dir, "comments.ini", "[S]\nk = a//b\nq = \"a//b\"\n/* x */b = 2\nu = 1 /* open").c_str());
  Check(comments.IsLoaded(), "comments loaded");
  Check(Value(comments, "S", "k") == "a", "line comment");
  Check(Value(comments, "S", "q") == "\"a//b\"", "quoted comment");
  Check(Value(comments, "S", "b") == "2", "block comment");
  Check(Value(comments, "S", "u") == "1", "unterminated comment");

  CoreProfile longLine(Write(dir, "long.ini", "[S]\na = 1\nb = " + std::string(5000, 'x') + "\nc = 3\n").c_str());
  Check(Value(longLine, "S", "a") == "1" && Value(longLine, "S", "c") == "3", "long line is cut, reading goes on");
  Check(longLine.Findings().size() == 1 && longLine.Findings()[0].line == 3, "long line is noted with its line");

  // %A% expands through %B% to xy, %C% has no definition and stays as written, and %S% refers to
  // itself.
  CoreProfile tokens(Write(dir, "tokens.ini", "[STRINGS]\n%A% = x%B%\n%B% = y\n%S% = %S%%S%\n[T]\nt = %A%-%C%\n").c_str());
  Check(Value(tokens, "T", "t") == "xy-%C%", "token chain");
  char text[64] = "%S%";
  // The self reference must end with an error and leave text terminated within its 64 bytes.
  Check(tokens.ConvertDefinedString(text, sizeof text, false) != ERROR_SUCCESS, "self reference stops");
  Check(std::strlen(text) < sizeof text, "self reference stays in its buffer");

  std::string junk = "[\n]\n=\n[]\n[[[]]]\n\"\n/\n*\n/*/\n*/\n%%%\n\\r\\n\n";
  // Every byte value except zero is appended; the profile only has to load the file and list its
  // sections without a fault.
  for (int c = 1; c < 256; ++c) junk += static_cast<char>(c);
  CoreProfile odd(Write(dir, "junk.ini", junk).c_str());
  Check(odd.IsLoaded(), "junk loaded");
  char names[256];
  odd.GetSectionName(names, sizeof names, false);

  // Nine hex digits overflow 32 bits and only the low eight remain, giving 0x23456789; 12abc stops
  // at the first non-digit, giving 12.
  Check(StringToDword("0X123456789") == 0x23456789u && StringToDword("12abc") == 12, "numbers");

  for (int i = 2; i < argc; ++i) {
    CoreProfile script(argv[i]);
    Check(script.IsLoaded(), argv[i]);
  }
  std::printf("%s\n", failures == 0 ? "profile core: all checks passed" : "profile core: checks failed");
  return failures == 0 ? 0 : 1;
}
