// CDeviceCheck: is this program's printer connected? The utility library
// knows: it lists the ports of the connected printers that match the
// product's manufacturer, model and USB identifiers.
#pragma once

class CInstallEnv;
class CHelperLibraries;

class CDeviceCheck {
 public:
  CDeviceCheck(const CInstallEnv& env, CHelperLibraries& helpers) : m_env(env), m_helpers(helpers) {}

  // True when at least one such printer is connected; with parallelOnly its
  // first port must also be a parallel port (its name contains "LPT").
  // Safe from any thread.
  bool Connected(bool parallelOnly) const;

 private:
  const CInstallEnv& m_env;
  CHelperLibraries& m_helpers;
};
