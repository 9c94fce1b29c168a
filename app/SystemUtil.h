// System services of the program: rights, printers and ports, files and
// directories, Plug and Play, services and the setup source path. Free
// functions without state; failures are returned, never raised.
#pragma once

#include "app/OsIdentity.h"

#include <windows.h>

#include <string>

class CLog;

// The process runs with the rights of the built-in Administrators group.
bool IsAdministrator();

// With ofPrinter: some local printer uses a driver of that name; otherwise a
// driver of that name is installed. Without case. An allocation failure is
// logged when a log is given.
bool IsPrinterDriverInstalled(const char* name, bool ofPrinter, CLog* log = nullptr);

// A port of that name exists ("lpt1:" matches "LPT1:"); false for "".
bool PortExists(const char* name);

// Removes the directory, then each parent while it can be removed (that is,
// while it is empty), never a drive root. False only for an empty path.
bool RemoveDirectoryChain(const char* path);

// Deletes the file; unless keepDirectories, then its directory and each
// parent while they are empty.
bool DeleteFileAndEmptyParents(const char* path, bool keepDirectories);

// Drive class of the path's drive (the program's own when null):
// 1 removable, 2 fixed, 3 CD-ROM, 4 RAM disk, 5 remote, 0 other.
int GetDriveClass(const char* path);

// The file can be opened for reading.
bool FileExists(const char* path);

// Waits for pending Plug and Play installations. With the dialog call the
// helper library keeps the new-hardware dialog in front while waiting;
// without, the wait ends after about a minute. False when nothing was pending
// or the system cannot tell.
using ForegroundDialogCall = bool (*)(void* context);
bool WaitForPnP(ForegroundDialogCall dialogCall = nullptr, void* context = nullptr);

// A warning message box with the system's text for code.
void ShowSystemError(DWORD code, const char* caption);

// Service control: 0 or a system error; the service's state in *state.
// Start and stop wait while the service is pending and report 1052 when it
// did not reach the state asked for.
DWORD StartServiceByName(const char* name, DWORD* state);
DWORD StopServiceByName(const char* name, DWORD* state);
DWORD QueryServiceByName(const char* name, DWORD* state);

// The system's setup source path (value SourcePath), the 64-bit view under
// 64-bit Windows. Set keeps the original in SourcePath_ORG; restore brings
// it back. is64Bit: the environment's 64-bit flag, the running system's by default.
DWORD SetSetupSourcePath(const char* path, bool is64Bit = Is64BitWindows());
DWORD RestoreSetupSourcePath(bool is64Bit = Is64BitWindows());
