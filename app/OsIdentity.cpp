/*
 * Reads the system's version and turns it into the (id, family) pair of the identity table.
 * ReadOsVersion fills an OsVersion, ComputeOsIdentity maps it to a pair without touching the
 * system, and GetOsIdentity chains the two with a fresh 64-bit check. IsWindowsME and
 * ToWow64SystemView stand apart: one reads the registry's version number, the other rewrites a
 * path.
 */
#include "app/OsIdentity.h"

#include "profile/Mbcs.h"
#include "profile/Registry.h"

#include <cstring>

bool ReadOsVersion(OsVersion& version) {
  OSVERSIONINFOEXA extended = {};
  extended.dwOSVersionInfoSize = sizeof extended;
  // When the extended size is refused, the plain structure is tried instead; only both failing
  // gives false.
  if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
    version.extended = true;
    version.productType = extended.wProductType;
  } else {
    OSVERSIONINFOA plain = {};
    plain.dwOSVersionInfoSize = sizeof plain;
    if (!GetVersionExA(&plain)) return false;
    // The plain structure is the leading part of the extended one, so the code below reads either
    // from one place; the extended fields stay zero.
    std::memcpy(&extended, &plain, sizeof plain);
    version.extended = false;
    version.productType = 0;
  }
  version.platform = extended.dwPlatformId;
  version.major = extended.dwMajorVersion;
  version.minor = extended.dwMinorVersion;
  mbcs::CopyCut(version.servicePack, sizeof version.servicePack, extended.szCSDVersion,
                std::strlen(extended.szCSDVersion));
  return true;
}

OsIdentity ComputeOsIdentity(const OsVersion& version, bool is64BitWindows) {
  // The service text of 9x systems is a letter, possibly with blanks around it.
  char letter = 0;
  // Only the first non-blank character counts: " b " gives 'B', and an empty text leaves 0.
  for (const char* c = version.servicePack; *c != '\0'; ++c) {
    if (*c != ' ') {
      letter = static_cast<char>(mbcs::ToUpper(static_cast<unsigned char>(*c)));
      break;
    }
  }
  switch (version.platform) {
    case VER_PLATFORM_WIN32s:
      return {2, 2};
    case VER_PLATFORM_WIN32_WINDOWS:
      // Example: 4.0 with service text "C" gives {4, 10}, with none {3, 10}.
      if (version.major == 4 && version.minor == 0) return {(letter == 'B' || letter == 'C') ? 4 : 3, 10};
      if (version.major == 4 && version.minor == 10) return {letter == 'A' ? 7 : 6, 10};
      if (version.major == 4 && version.minor == 90) return {9, 10};
      return {10, 10};
    case VER_PLATFORM_WIN32_NT:
      if (version.major == 3) return {11, 15};
      if (version.major == 4) return {12, 15};
      if (version.major == 5 && version.minor == 0) return {13, 17};
      if (version.major == 5 && version.minor == 1) return {14, 17};
      // Example: 5.2 under 64-bit Windows with the extended product type VER_NT_WORKSTATION gives
      // {14, 17}; without the extended form it gives {16, 17}.
      if (version.major == 5 && version.minor == 2) {
        const bool workstation = version.extended && version.productType == VER_NT_WORKSTATION;
        return {is64BitWindows && workstation ? 14 : 16, 17};
      }
      if (version.major == 6) return {18, 17};
      return {13, 17};  // NT versions above 6
    default:
      return {0, 0};
  }
}

bool GetOsIdentity(OsIdentity& identity) {
  OsVersion version;
  if (!ReadOsVersion(version)) return false;
  identity = ComputeOsIdentity(version, Is64BitWindows());
  return true;
}

bool Is64BitWindows() {
  using IsWow64Function = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleA("Kernel32.dll");
  if (kernel == nullptr) return false;
  // Looked up, not imported, so the program still loads where IsWow64Process is missing; then the
  // answer is false.
  auto isWow64 = reinterpret_cast<IsWow64Function>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  BOOL wow64 = FALSE;
  return isWow64 != nullptr && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

bool IsWindowsME() {
  char number[CRegistry::kMaxString] = {};
  if (CRegistry::GetValue("Software\\Microsoft\\Windows\\CurrentVersion", "VersionNumber", number,
                          HKEY_LOCAL_MACHINE) != ERROR_SUCCESS)
    return false;
  return std::strstr(number, "4.90.") != nullptr;
}

std::string ToWow64SystemView(const std::string& path) {
  std::string view = path;
  mbcs::MakeUpper(view);
  const size_t found = view.find("\\SYSTEM32\\");
  if (found != std::string::npos) view.replace(found, 10, "\\SYSWOW64\\");
  return view;
}
