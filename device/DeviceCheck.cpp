#include "device/DeviceCheck.h"

#include "app/HelperLibraries.h"
#include "app/InstallEnv.h"
#include "profile/Mbcs.h"

#include <string>
#include <vector>

bool CDeviceCheck::Connected(bool parallelOnly) const {
  // The library writes the names one after another: room for all of them.
  std::vector<char> ports(kHelperPortBuffer + 1, '\0');
  DWORD count = 0;
  if (!m_helpers.GetDevicePort(m_env.Manufacturer().c_str(), m_env.Model().c_str(), m_env.VidPid().c_str(),
                               ports.data(), &count) ||
      count < 1)
    return false;
  if (!parallelOnly) return true;
  std::string first(ports.data());
  mbcs::MakeUpper(first);
  return first.find("LPT") != std::string::npos;
}
