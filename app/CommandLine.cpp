/*
 * Turns a command line into lettered switches, then reads the setup mode and the silent flag from
 * them. SplitCommandLine cuts at each '/' or '-', upper-cases the first letter of each token and
 * keeps only the letters A, D, L, P, R, S and U. The other two functions scan its result.
 */
#include "app/CommandLine.h"

#include "profile/TextUtil.h"

#include <cstring>

std::vector<CommandSwitch> SplitCommandLine(const char* text) {
  std::vector<CommandSwitch> switches;
  if (text == nullptr) return switches;
  const size_t length = std::strlen(text);
  size_t pos = 0;
  // The <= also reads the token after the last separator. For "/s /Dx", the tokens are ""
  // (skipped), "s" (switch S with an empty value) and "Dx" (switch D with the value "x").
  while (pos <= length) {
    size_t end = pos;
    while (end < length && text[end] != '/' && text[end] != '-') ++end;
    std::string token(text + pos, end - pos);
    TrimChars(token, " \t\"");
    if (!token.empty()) {
      char letter = token[0];
      if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
      std::string value = token.substr(1);
      TrimChars(value, " \t\"");
      if (std::strchr("ADLPRSU", letter) != nullptr) switches.push_back({letter, value});
    }
    pos = end + 1;
  }
  return switches;
}

int CommandLineMode(const std::vector<CommandSwitch>& switches) {
  int mode = 1;
  for (const CommandSwitch& s : switches) {
    // Each later D, R or U overrides an earlier one.
    if (s.letter == 'D') mode = 6;
    else if (s.letter == 'R') mode = 3;
    else if (s.letter == 'U') mode = 2;
  }
  return mode;
}

bool CommandLineSilent(const std::vector<CommandSwitch>& switches) {
  for (const CommandSwitch& s : switches) {
    if (s.letter == 'S') return true;
  }
  return false;
}
