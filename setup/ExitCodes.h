// Exit codes of setup.exe. A silent run ends with the one that says what
// happened; the wizard ends with 0, or 1602 when the user cancelled.
#pragma once

constexpr int kExitSuccess = 0;
// Start-up refused the run: the scripts could not be read, another
// instance runs, no administrator rights, the system does not meet the
// minimum requirement, or the command line names no start section.
constexpr int kExitFailure = 1;
// The data file lists no item that can be installed on this system.
constexpr int kExitNoValidItem = 2;
// No item could be installed: what the run had done was taken back.
constexpr int kExitItemsFailed = 3;
// Some items failed; the others are installed.
constexpr int kExitSomeItemsFailed = 4;
// An item could not be uninstalled: the product stays installed.
constexpr int kExitUninstallFailed = 5;
// The files of the copy list could not be copied: the run was taken back.
constexpr int kExitCopyFailed = 6;
// The user cancelled the wizard (ERROR_INSTALL_USEREXIT).
constexpr int kExitCancelled = 1602;
