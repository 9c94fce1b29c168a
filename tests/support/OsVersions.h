// The systems the program supports, as their version information reads,
// with the identity and the OS key the program must compute for each. Tests
// run the program as if on one of them through CInstallEnv::SetOsVersion.
#pragma once

#include "app/OsIdentity.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace testing_support {

struct OsCase {
  const char* name;
  OsVersion version;
  bool is64Bit;  // the process runs under 64-bit Windows (WOW64)
  int id;
  int family;
  const char* key;  // "0X%04X%02X%02X" of platform, major and minor version
};

constexpr DWORD kNt = VER_PLATFORM_WIN32_NT;
constexpr DWORD k9x = VER_PLATFORM_WIN32_WINDOWS;
constexpr BYTE kWorkstation = VER_NT_WORKSTATION;
constexpr BYTE kServer = VER_NT_SERVER;

// Windows 9x systems have no extended version information; NT 4 has it from
// its sixth service pack on.
inline const OsCase kOsCases[] = {
    {"Windows 95", {k9x, 4, 0, 0, false, ""}, false, 3, 10, "0X00010400"},
    {"Windows 95 OSR2", {k9x, 4, 0, 0, false, " B"}, false, 4, 10, "0X00010400"},
    {"Windows 98", {k9x, 4, 10, 0, false, ""}, false, 6, 10, "0X0001040A"},
    {"Windows 98 SE", {k9x, 4, 10, 0, false, " A "}, false, 7, 10, "0X0001040A"},
    {"Windows ME", {k9x, 4, 90, 0, false, " "}, false, 9, 10, "0X0001045A"},
    {"Windows NT 4", {kNt, 4, 0, kWorkstation, true, "Service Pack 6"}, false, 12, 15, "0X00020400"},
    {"Windows 2000", {kNt, 5, 0, kWorkstation, true, "Service Pack 4"}, false, 13, 17, "0X00020500"},
    {"Windows XP", {kNt, 5, 1, kWorkstation, true, "Service Pack 3"}, false, 14, 17, "0X00020501"},
    {"Windows XP x64", {kNt, 5, 2, kWorkstation, true, "Service Pack 2"}, true, 14, 17, "0X00020502"},
    {"Windows Server 2003", {kNt, 5, 2, kServer, true, "Service Pack 2"}, false, 16, 17, "0X00020502"},
    {"Windows Vista", {kNt, 6, 0, kWorkstation, true, "Service Pack 2"}, false, 18, 17, "0X00020600"},
    {"Windows Vista x64", {kNt, 6, 0, kWorkstation, true, "Service Pack 2"}, true, 18, 17, "0X00020600"},
    {"Windows 7", {kNt, 6, 1, kWorkstation, true, "Service Pack 1"}, false, 18, 17, "0X00020601"},
    {"Windows 7 x64", {kNt, 6, 1, kWorkstation, true, "Service Pack 1"}, true, 18, 17, "0X00020601"},
    {"Windows 8", {kNt, 6, 2, kWorkstation, true, ""}, false, 18, 17, "0X00020602"},
};

// The row of a system by its name; the test fails on an unknown name.
inline const OsCase& OsNamed(const std::string& name) {
  for (const OsCase& os : kOsCases) {
    if (name == os.name) return os;
  }
  ADD_FAILURE() << "no system named " << name;
  return kOsCases[0];
}

// For parameterised tests: the system's name in the test's name.
inline std::string OsTestName(const std::string& name) {
  std::string text;
  for (char c : name) text += (c == ' ' || c == '-') ? '_' : c;
  return text;
}

}  // namespace testing_support
