// Which section of the configuration the wizard starts with, for the setup
// mode the command line asked for.
//
// Modes: 1 install (INSTALL_START_INFO), 2 uninstall (UNINST_START_INFO),
// 3 reinstall (REINST_START_INFO), 4 REINST_START_INFO_LOCAL for an
// uninstall request off the medium, 5 REINST_START_INFO_CD on the medium
// (or REINST_START_INFO_LOCAL for a reinstall request), 6 delete everything
// (DELETEALL_START_INFO).
#pragma once

#include <string>

class CInstallEnv;

// Returns the final mode (0 when no start section exists) and fills
// section with the chosen section's name. previousInstallation: the item
// list found an earlier installation; fromMedium: the program runs from a
// CD-ROM drive. Writes Setup_Type to the Installing key and logs
// "Start Section is [%s]".
int ChooseStartSection(CInstallEnv& env, int mode, bool previousInstallation, bool fromMedium, std::string& section);

// The port name the P switch stands for: "IP_<address>" for an address
// (a value that starts with a digit), else the value itself.
std::string CommandLinePortName(const std::string& value);
