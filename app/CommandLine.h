// The command line of setup.exe: switches after '/' or '-'.
//
// The text is split at every '/' and every '-' (there is no quoting: a '-'
// inside a value also ends it). The first character of a token selects the
// switch, without regard to case; the rest, trimmed of blanks, tabs and
// double quotes, is its value. Unknown letters are ignored.
//   A dir   destination directory        D  delete everything (mode 6)
//   L id    language (decimal or 0x hex)  P  port name or IP address
//   R       reinstall (mode 3)            S  silent run
//   U       uninstall (mode 2)
#pragma once

#include <string>
#include <vector>

struct CommandSwitch {
  char letter;  // upper case
  std::string value;
};

std::vector<CommandSwitch> SplitCommandLine(const char* text);

// Setup mode the switches ask for: 1 install unless D, R or U (the last wins).
int CommandLineMode(const std::vector<CommandSwitch>& switches);
bool CommandLineSilent(const std::vector<CommandSwitch>& switches);
