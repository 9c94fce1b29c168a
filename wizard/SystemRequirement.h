// CSystemRequirement: the minimum requirements of the product, from section
// SYSTEM_REQUIREMENT of the string file: free disk space, systems that are
// not supported, and a usable USB. Each failure shows its message.
#pragma once

#include <string>

class CInstallEnv;
class CHelperLibraries;

class CSystemRequirement {
 public:
  CSystemRequirement(const CInstallEnv& env, CHelperLibraries& externals);

  // All checks (the USB one with usbCheck); false after showing the message
  // of the first one that failed. Without the section everything passes.
  bool Check(bool usbCheck);
  // Free space of one path; the message only when showMessage.
  bool CheckPath(const char* path, bool showMessage);
  // 1 free space, 2 operating system, 3 USB.
  void ShowMessage(int which) const;

  bool HasSection() const { return m_hasSection; }
  unsigned FreeSpace() const { return m_freeSpace; }
  const std::string& UnsupportedOs() const { return m_unsupportedOs; }

 private:
  const CInstallEnv& m_env;
  CHelperLibraries& m_externals;
  bool m_hasSection = false;
  unsigned m_freeSpace = 0;
  std::string m_unsupportedOs;
  std::string m_notSupportedMessage;
  std::string m_noFreeSpaceMessage;
  std::string m_usbMessage;
};
