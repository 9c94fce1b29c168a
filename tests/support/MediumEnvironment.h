// An installation environment started on a small medium of the test's own,
// with its log in the medium's logs folder and its registry keys under the
// test's own key.
#pragma once

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "fileops/FileEngine.h"
#include "profile/Registry.h"
#include "support/OsVersions.h"
#include "support/TestMedium.h"

#include <functional>
#include <memory>
#include <string>

namespace testing_support {

class MediumEnvironment {
 protected:
  MediumEnvironment() : key(HKEY_LOCAL_MACHINE), medium(key) {}

  // The environment on the medium as it stands now; loadLibraries runs where
  // the environment loads the helper libraries. False when it does not start.
  bool StartEnvironment(const std::function<void()>& loadLibraries = nullptr) {
    log = std::make_unique<CLog>(CLog::kDefaultProgramName, medium.Logs().c_str());
    env = std::make_unique<CInstallEnv>(*log, &CreateDirectoryChain);
    env->SetProgramFile(medium.File("setup.exe"));
    if (system != nullptr) env->SetOsVersion(system->version, system->is64Bit);
    return env->Initialize(loadLibraries);
  }
  // Environment and log gone, and the medium no longer the current directory.
  void StopEnvironment() {
    env.reset();
    log.reset();
    SetCurrentDirectoryA("C:\\");
  }
  std::string LogText() const { return ReadFileBytes(log->GetPath()); }
  // A string of the run's Installing key, "<none>" when it is not there.
  std::string Installing(const char* name) const {
    char text[CRegistry::kMaxString] = {};
    return CRegistry::GetValue(key.Path("Installing").c_str(), name, text, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS
               ? text
               : "<none>";
  }

  TestKey key;
  Medium medium;
  std::unique_ptr<CLog> log;
  std::unique_ptr<CInstallEnv> env;
  // The system the environment takes as its own; the running one when null.
  const OsCase* system = nullptr;
};

}  // namespace testing_support
