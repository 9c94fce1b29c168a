/*
 * Picks the wizard's start section by trying section names in a fixed order for the mode and
 * taking the mode of the first one found, with INSTALL_START_INFO as the fallback. It then records
 * that mode as Setup_Type and may swap in a .ZAZE variant.
 */
#include "setup/StartSection.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"

namespace {

struct Candidate {
  const char* section;
  int mode;
};

}  // namespace

int ChooseStartSection(CInstallEnv& env, int mode, bool previousInstallation, bool fromMedium, std::string& section) {
  const CScriptProfile& config = env.ConfigProfile();
  int wanted = 1;
  // A LangCode value under the Installed key marks an earlier install. Example: mode 1 with a
  // previous installation and LangCode present becomes 3 unless the network option is set; a mode
  // 3 request without LangCode stays 3.
  if (mode == 3 || (mode == 1 && previousInstallation)) {
    DWORD langCode = 0;
    if (CRegistry::GetValue(env.InstalledKey().c_str(), "LangCode", &langCode, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS) {
      env.SetInstalledBefore(true);
      if (!env.Options().network) wanted = 3;
    }
  }
  if (mode == 1) mode = wanted;

  auto tryAll = [&](std::initializer_list<Candidate> candidates) {
    for (const Candidate& c : candidates) {
      if (config.FindVariant(c.section, section)) return c.mode;
    }
    return 0;
  };

  int result = 0;
  if (mode == 3) {
    result = fromMedium ? tryAll({{"REINST_START_INFO_CD", 5}, {"REINST_START_INFO", 3}, {"UNINST_START_INFO", 2}})
                        : tryAll({{"REINST_START_INFO_LOCAL", 5}, {"REINST_START_INFO", 3}, {"UNINST_START_INFO", 2}});
  } else if (mode == 2) {
    result = fromMedium ? tryAll({{"UNINST_START_INFO", 2}, {"REINST_START_INFO", 3}, {"REINST_START_INFO_CD", 5}})
                        : tryAll({{"UNINST_START_INFO", 2}, {"REINST_START_INFO", 3}, {"REINST_START_INFO_LOCAL", 4}});
  } else if (mode == 6) {
    result = tryAll({{"DELETEALL_START_INFO", 6}, {"REINST_START_INFO", 3}, {"UNINST_START_INFO", 2}});
  }
  // Modes 4 and 5, and any mode whose candidates all miss, try only the install section.
  if (result == 0) result = tryAll({{"INSTALL_START_INFO", 1}});
  // With no section found, nothing is written to the registry and the mode is 0.
  if (result == 0) {
    env.Log().Write("Start Section is [%s]", section.c_str());
    return 0;
  }

  CRegistry::SetValue(env.InstallingKey().c_str(), "Setup_Type", static_cast<DWORD>(result), HKEY_LOCAL_MACHINE);
  if (result == 1 && env.Options().zaze) {
    const std::string zaze = section + ".ZAZE";
    // The match ignores case, and the list's own spelling replaces the name; without a match the
    // plain section stays.
    for (const SECTION_LIST* s = config.Profile().Primary().Head(); s != nullptr; s = s->next) {
      if (mbcs::EqualNoCase(s->name.c_str(), zaze.c_str())) {
        section = s->name;
        break;
      }
    }
  }
  env.Log().Write("Start Section is [%s]", section.c_str());
  return result;
}

std::string CommandLinePortName(const std::string& value) {
  // An empty value is returned as it is.
  if (!value.empty() && value[0] >= '0' && value[0] <= '9') return "IP_" + value;
  return value;
}
