/*
 * Reads the minimum requirements from the string profile once, at construction, and checks them on
 * demand: free disk space, a list of unsupported systems, and a device port for USB. The keys are
 * read only when some primary section name contains SYSTEM_REQUIREMENT; otherwise every check
 * passes. Check runs the tests in order and stops at the first failure. ShowMessage reports that
 * failure with the configured text, or with its built-in default when the key is absent.
 */
#include "wizard/SystemRequirement.h"

#include "app/InstallEnv.h"
#include "app/UserMessage.h"
#include "app/HelperLibraries.h"
#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <cstring>

namespace {

constexpr char kSection[] = "SYSTEM_REQUIREMENT";

}  // namespace

CSystemRequirement::CSystemRequirement(const CInstallEnv& env, CHelperLibraries& externals)
    : m_env(env),
      m_externals(externals),
      m_notSupportedMessage("This Windows Version is not supported.\r\nThe Setup program will be terminated."),
      m_noFreeSpaceMessage(
          "The available Disk space is not enough. Please increase available disk space about \"%s\" and try "
          "again."),
      m_usbMessage(
          "USB Devic is not available. Please check the configuration of system and BIOS then USB device as "
          "available status and try again.") {
  const CScriptProfile& strings = env.StringProfile();
  std::string section;
  // The section counts as present when any primary section name, upper-cased, contains the marker
  // anywhere, not only when it equals it.
  for (const SECTION_LIST* s = strings.Profile().Primary().Head(); s != nullptr; s = s->next) {
    std::string name(s->name);
    mbcs::MakeUpper(name);
    if (name.find(kSection) != std::string::npos) {
      m_hasSection = true;
      break;
    }
  }
  if (!m_hasSection) return;
  DWORD number = 0;
  // FREE_SPACE stays 0 when absent, and a limit of 0 never fails CheckPath.
  if (strings.GetNumber(kSection, "FREE_SPACE", &number)) m_freeSpace = number;
  strings.GetString(kSection, "UNSUPPORTED_OS", m_unsupportedOs);
  std::string text;
  if (strings.GetString(kSection, "MSG_NOT_SUPPORTED_OS", text)) m_notSupportedMessage = text;
  if (strings.GetString(kSection, "MSG_NO_FREE_SPACE", text)) m_noFreeSpaceMessage = text;
  if (strings.GetString(kSection, "MSG_USB_NOT_AVAILABLE", text)) m_usbMessage = text;
}

bool CSystemRequirement::CheckPath(const char* path, bool showMessage) {
  // A free-space result of 0 passes, as does any value at or above the limit; for example, a limit
  // of 500 with 300 free fails.
  const DWORD free = m_externals.GetDiskFreeSpaceHV(path != nullptr ? path : "");
  if (free != 0 && free < m_freeSpace) {
    if (showMessage) ShowMessage(1);
    return false;
  }
  return true;
}

bool CSystemRequirement::Check(bool usbCheck) {
  if (!m_hasSection) return true;
  if (!CheckPath("", true)) return false;

  std::string list = m_unsupportedOs;
  mbcs::MakeUpper(list);
  TrimChars(list, " \"\t");
  if (!m_env.OsDefine().empty() && TokenListContains(list.c_str(), m_env.OsDefine().c_str(), " ,")) {
    ShowMessage(2);
    return false;
  }

  if (usbCheck) {
    // Only a -1 result from GetDevicePort fails; finding no port at all still passes.
    char ports[kHelperPortBuffer] = {};
    DWORD count = 0;
    if (m_externals.GetDevicePort(m_env.Manufacturer().c_str(), m_env.Model().c_str(), m_env.VidPid().c_str(),
                                  ports, &count) == -1) {
      ShowMessage(3);
      return false;
    }
  }
  return true;
}

void CSystemRequirement::ShowMessage(int which) const {
  std::string text;
  // The limit with "MB" appended replaces the first placeholder, so 500 shows as "500MB". A number
  // other than 1 to 3 shows nothing.
  if (which == 1) text = ReplaceFirstPlaceholder(m_noFreeSpaceMessage, std::to_string(m_freeSpace) + "MB");
  else if (which == 2) text = m_notSupportedMessage;
  else if (which == 3) text = m_usbMessage;
  else return;
  ShowUserMessage(nullptr, text.c_str(), m_env.ProgramName().c_str(), MB_OK);
}
