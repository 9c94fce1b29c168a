// A remote-installation library for the tests: DoRemoteInstall writes down
// what it was handed (one line per computer, beside itself) and succeeds for
// every computer whose address does not start with "fail".
#include "helpers/HelperApi.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

extern "C" __declspec(dllexport) int WINAPI DoRemoteInstall(REMOTE_INSTALL_PARAM* param) {
  if (param == nullptr) return 0;
  char path[MAX_PATH] = {};
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&DoRemoteInstall), &self);
  GetModuleFileNameA(self, path, MAX_PATH);
  std::strcat(path, ".calls.txt");
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s|%s|%s|%s|%s|%s\n", param->remoteComputer, param->userName, param->password, param->domain,
                 param->registryFile, param->commandLine);
    std::fclose(file);
  }
  return std::strncmp(param->remoteComputer, "fail", 4) == 0 ? 0 : 1;
}
