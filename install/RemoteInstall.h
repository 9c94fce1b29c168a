// Installation on remote computers (CT_RUN_REMOTE_INSTALL): the settings
// under the Installing key's Remote_Info are saved to a file in the
// temporary directory, and a worker thread hands each computer to the
// remote-installation library, reporting to the wizard by WM_USER_ITEM_STATUS
// (2 started, 1 done, 0 failed, 6 all done). The settings file and the
// password in the registry are removed when the thread ends, on every path.
#pragma once

#include <windows.h>

class CHelperLibraries;
class CInstallEnv;

// Saves the settings and starts the thread: its handle, or null (the
// settings could not be saved, or no thread could be made).
HANDLE StartRemoteInstall(const CInstallEnv& env, CHelperLibraries& externals, HWND report);
