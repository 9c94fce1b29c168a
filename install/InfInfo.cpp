/*
 * Finds the Class an item's INF declares through SetupAPI and, when an installer type lists that
 * class, fills the item's install, uninstall and optional reinstall commands from that type.
 * MatchInstallerType drives the path: GetClass reads the class under CallGuarded so a fault is
 * logged and reported as false, ToInstallDirectory moves paths from the source directory to the
 * install directory, FillTemplate fills the parameter templates, and WithDriverArgument adds the
 * item's driver switch with RemoveSwitch and AppendArgument.
 */
#include "install/InfInfo.h"

#include "app/FaultGuard.h"
#include "app/InstallEnv.h"
#include "app/Log.h"
#include "profile/Mbcs.h"
#include "profile/TextUtil.h"
#include "profile/Win32Holders.h"

#include <windows.h>
#include <setupapi.h>

#include <string>

namespace {

// Both a null handle and INVALID_HANDLE_VALUE count as no INF; the latter is what SetupOpenInfFile
// returns on failure.
struct InfTraits {
  using Type = HINF;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Type h) { SetupCloseInfFile(h); }
};
using UniqueInf = UniqueResource<InfTraits>;

void ReplaceAll(std::string& text, const char* token, const std::string& value) {
  const std::string needle(token);
  size_t pos = 0;
  // Tokens match in any letter case; the search resumes after the inserted value, so a value that
  // holds the token is not replaced again.
  while ((pos = mbcs::FindNoCase(text, needle, pos)) != std::string::npos) {
    text.replace(pos, needle.size(), value);
    pos += value.size();
  }
}

}  // namespace

// Example: "/Q /I 3 /S" without "/I" keeps "/Q " and "/S" and gives "/Q /S"; only the first
// occurrence goes, and with no later slash everything from the switch to the end is dropped.
std::string RemoveSwitch(const std::string& text, const char* name) {
  const std::string needle(name);
  const size_t start = mbcs::FindNoCase(text, needle);
  if (start == std::string::npos) return text;
  const size_t end = text.find('/', start + needle.size());
  std::string rest = text.substr(0, start) + (end == std::string::npos ? std::string() : text.substr(end));
  TrimBlanks(rest);
  return rest;
}

std::string AppendArgument(const std::string& text, const std::string& argument) {
  std::string joined = text;
  TrimBlanks(joined);
  if (joined.empty()) return argument;
  if (argument.empty()) return joined;
  return joined + " " + argument;
}

bool CInfInfo::GetClass(const char* infPath, std::string& className) const {
  className.clear();
  if (infPath == nullptr || *infPath == '\0') return false;
  // The guarded call's own frame holds nothing with a destructor: a fault
  // jumps back over it.
  UniqueInf inf;
  char text[kClassSize] = {};
  DWORD openError = ERROR_SUCCESS;
  BOOL found = FALSE;
  auto read = [&] {
    UINT errorLine = 0;
    *inf.put() = SetupOpenInfFileA(infPath, nullptr, INF_STYLE_WIN4, &errorLine);
    if (!inf) {
      // Read right after the failed open, before the guard and the log can change the last error.
      openError = GetLastError();
      return;
    }
    INFCONTEXT context;
    // Both the Version/Class line and its text must be found; the line's text must fit in
    // kClassSize characters with its NUL, or the read fails.
    found = SetupFindFirstLineA(inf.get(), "Version", "Class", &context) &&
            SetupGetLineTextA(&context, nullptr, nullptr, nullptr, text, kClassSize, nullptr);
  };
  if (!CallGuarded(read)) {
    m_env.Log().Write("GPF in  CInfInfo::GetClass()");
    return false;
  }
  if (!inf) {
    m_env.Log().WriteError(openError, "SetupOpenInfFile(%s)", infPath);
    return false;
  }
  if (!found) return false;
  className = text;
  return true;
}

std::string CInfInfo::InfPath(const CItem& item) const { return m_env.ResolvePath(item.infFile.c_str(), false); }

std::string CInfInfo::ToInstallDirectory(const std::string& path) const {
  const std::string& source = m_env.SourceDirectory();
  // Example: with source C:\Setup, C:\Setup\drv\a.inf becomes the install directory plus
  // \drv\a.inf, while C:\SetupX\a.inf is left as it is by the check below.
  if (source.empty() || path.size() < source.size()) return path;
  if (!mbcs::EqualNoCase(path.substr(0, source.size()).c_str(), source.c_str())) return path;
  if (path.size() > source.size() && path[source.size()] != '\\') return path;  // a longer folder name
  return m_env.InstallDirectory() + path.substr(source.size());
}

std::string CInfInfo::FillTemplate(const std::string& text, const CItem& item) const {
  std::string filled = text;
  const std::string inf = InfPath(item);
  ReplaceAll(filled, "$SRC_INF$", inf);
  ReplaceAll(filled, "$DEST_INF$", item.destInf);
  ReplaceAll(filled, "$INF$", inf);
  // The placeholders are filled before the defined strings are expanded with the item's language,
  // so the inserted paths go through that expansion too.
  return m_env.ExpandDefinedStrings(filled, item.langId, item.langAbbr.c_str(), item.langDir.c_str());
}

std::string CInfInfo::WithDriverArgument(const std::string& parameter, const CItem& item) {
  if (item.driverName.empty()) return parameter;
  // An index wins over the driver name: index 2 turns "/S /I 0" into "/S /I 2"; otherwise the
  // name, stripped of blanks, tabs and quotes, is quoted after /O.
  if (item.index != -1) return AppendArgument(RemoveSwitch(parameter, "/I"), "/I " + std::to_string(item.index));
  std::string driver = item.driverName;
  TrimChars(driver, " \t\"");
  return AppendArgument(RemoveSwitch(parameter, "/O"), "/O \"" + driver + "\"");
}

bool CInfInfo::MatchInstallerType(const std::vector<INSTALLER_TYPE>& types, CItem& item, bool checkOnly) const {
  CLog& log = m_env.Log();
  if (item.infFile.empty()) {
    log.Write("Invalid Inf File Name [%s]", item.displayName.c_str());
    return false;
  }
  const std::string inf = InfPath(item);
  std::string className;
  if (!GetClass(inf.c_str(), className)) {
    log.Write("Get Class Name from %s Inf file fail [%s]", inf.c_str(), item.displayName.c_str());
    return false;
  }
  mbcs::MakeUpper(className);
  // The destination INF is stored before any type is matched, so it is set even in check-only mode
  // and when no type matches.
  item.destInf = ToInstallDirectory(inf);
  const INSTALLER_TYPE* match = nullptr;
  for (const INSTALLER_TYPE& type : types) {
    if (mbcs::EqualNoCase(type.className.c_str(), className.c_str())) {
      match = &type;
      break;
    }
  }
  if (match == nullptr) {
    log.Write("there is no matched inf installer section [%s]", inf.c_str());
    return false;
  }
  if (!checkOnly) {
    const std::string installer = ToInstallDirectory(match->installer);
    item.installCmd = installer;
    item.uninstallCmd = installer;
    item.installParam = WithDriverArgument(FillTemplate(match->installParam, item), item);
    item.uninstallParam = WithDriverArgument(FillTemplate(match->uninstallParam, item), item);
    // Without a reinstall template the item's reinstall command and parameter keep whatever they
    // held.
    if (!match->reinstallParam.empty()) {
      item.reinstallCmd = installer;
      item.reinstallParam = WithDriverArgument(FillTemplate(match->reinstallParam, item), item);
    }
  }
  item.installerType = true;
  return true;
}
