// The operating system the program runs on, as the scripts see it.
#pragma once

#include <windows.h>

#include <string>

// (id, family) of the running system. Families: 2 Win32s, 10 Windows 9x,
// 15 Windows NT 3 and 4, 17 Windows 2000 and later.
struct OsIdentity {
  int id = 0;
  int family = 0;
};

// What the identity is computed from; filled from the system by ReadOsVersion.
struct OsVersion {
  DWORD platform = 0;  // VER_PLATFORM_*
  DWORD major = 0;
  DWORD minor = 0;
  BYTE productType = 0;  // VER_NT_*; 0 when the extended form was not available
  bool extended = false;
  char servicePack[128] = {};
};

bool ReadOsVersion(OsVersion& version);

// The identity table of the program: Windows 95 is 3 (4 with service text
// "B" or "C"), 98 is 6 (7 with "A"), ME 9, NT 3 11, NT 4 12, 2000 and NT
// above 6 13, XP 14, 5.2 16 (14 for a workstation under 64-bit Windows), 6.x 18.
OsIdentity ComputeOsIdentity(const OsVersion& version, bool is64BitWindows);

// False only when no version can be read.
bool GetOsIdentity(OsIdentity& identity);

// True when the process runs under 64-bit Windows (WOW64).
bool Is64BitWindows();

// A path of ours as 64-bit Windows sees it: upper-cased, with our
// \SYSTEM32\ (redirected for a 32-bit process) named \SYSWOW64\.
std::string ToWow64SystemView(const std::string& path);

// Windows 98 with the version number of Windows ME in the registry.
bool IsWindowsME();

inline bool IsWin9xFamily(const OsIdentity& identity) { return identity.family == 10; }
