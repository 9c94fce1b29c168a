/*
 * System helpers for an installer: an administrator check, spooler lookups, removal of files
 * together with their emptied folders, drive classification, a wait for pending Plug and Play
 * installs, service control, and saving and restoring the Setup key's SourcePath. Handles, SIDs
 * and registry keys live in UniqueResource holders, so every early return closes them. Starting
 * and stopping a service share OpenService and WaitWhilePending. SetSetupSourcePath keeps the
 * earlier value under SourcePath_ORG; RestoreSetupSourcePath copies it back and deletes it, so a
 * restore is expected after each set.
 */
#include "app/SystemUtil.h"

#include "app/Log.h"
#include "app/OsIdentity.h"
#include "app/ProtectedFolders.h"
#include "app/SystemError.h"
#include "app/SystemLibrary.h"
#include "profile/Win32Holders.h"
#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <winspool.h>

#include <cstring>
#include <vector>

namespace {

// Null is the invalid value because OpenSCManagerA and OpenServiceA return null on failure.
struct ServiceHandleTraits {
  using Type = SC_HANDLE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Close(Type h) { CloseServiceHandle(h); }
};
using UniqueService = UniqueResource<ServiceHandleTraits>;

struct SidTraits {
  using Type = PSID;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Close(Type h) { FreeSid(h); }
};
using UniqueSid = UniqueResource<SidTraits>;

// "C:" or "C:\" or "\\server\share" and above: nothing to remove there.
bool IsRoot(const std::string& path) {
  if (path.size() <= 3 && path.size() >= 2 && path[1] == ':') return true;
  // For "\\server\share" the share's backslash is found and no later backslash exists, so it is a
  // root. "\\server\share\dir" has one more backslash and is not. "\\server" finds none and is
  // also a root.
  if (path.rfind("\\\\", 0) == 0) {
    const size_t share = path.find('\\', 2);
    return share == std::string::npos || path.find('\\', share + 1) == std::string::npos;
  }
  // Empty and "\" count as roots, so the removal loop stops if DirectoryOf runs out of path.
  return path.empty() || path == "\\";
}

// Spooler enumeration into a buffer that grows to the size asked for.
template <typename Enumerate>
bool EnumerateSpooler(Enumerate enumerate, std::vector<BYTE>& buffer, DWORD& count) {
  DWORD needed = 0;
  count = 0;
  // The first call passes no buffer only to learn the size, so its FALSE result is ignored.
  enumerate(nullptr, 0, &needed, &count);
  // A needed size of 0 means an empty list with count 0, whatever the first call returned.
  if (needed == 0) return true;  // nothing there
  buffer.assign(needed, 0);
  return enumerate(buffer.data(), needed, &needed, &count) != FALSE;
}

}  // namespace

// Builds a security descriptor whose DACL grants the Administrators group alone. AccessCheck then
// tests the thread's impersonation token against it, so the answer follows whether that group is
// enabled in the token. ImpersonateSelf gives the thread the impersonation token that AccessCheck
// requires.
bool IsAdministrator() {
  if (!ImpersonateSelf(SecurityImpersonation)) return false;
  HANDLE rawToken = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &rawToken)) {
    if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
      RevertToSelf();
      return false;
    }
  }
  UniqueHandle token(rawToken);

  bool granted = false;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  UniqueSid administrators;
  if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                               administrators.put())) {
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(administrators.get());
    // Rounded up to whole DWORDs to keep the ACL DWORD-aligned. With an 8-byte ACL, a 12-byte ACE
    // and a 16-byte Administrators SID, aclSize is 36, which is 9 DWORDs.
    std::vector<DWORD> aclMemory((aclSize + 3) / 4);
    auto* acl = reinterpret_cast<PACL>(aclMemory.data());
    SECURITY_DESCRIPTOR descriptor;
    // Private access bits; the mapping below turns generic read into kRead and generic all into
    // both bits.
    constexpr DWORD kRead = 1;
    constexpr DWORD kWrite = 2;
    if (InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        InitializeAcl(acl, aclSize, ACL_REVISION) &&
        AddAccessAllowedAce(acl, ACL_REVISION, kRead | kWrite, administrators.get()) &&
        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
        SetSecurityDescriptorOwner(&descriptor, administrators.get(), FALSE) &&
        SetSecurityDescriptorGroup(&descriptor, administrators.get(), FALSE)) {
      GENERIC_MAPPING mapping = {kRead, kWrite, 0, kRead | kWrite};
      PRIVILEGE_SET privileges;
      DWORD privilegesSize = sizeof privileges;
      DWORD grantedAccess = 0;
      BOOL status = FALSE;
      if (AccessCheck(&descriptor, token.get(), kRead, &mapping, &privileges, &privilegesSize, &grantedAccess,
                      &status))
        granted = status != FALSE;
    }
  }
  // Ends the ImpersonateSelf on every path after it succeeded. The token itself is closed by its
  // holder on return.
  RevertToSelf();
  return granted;
}

// With ofPrinter, installed printers are listed at level 2 and each printer's driver name is
// compared with name. Otherwise the installed drivers are listed at level 3 and their names are
// compared. The comparison ignores case.
bool IsPrinterDriverInstalled(const char* name, bool ofPrinter, CLog* log) {
  if (name == nullptr || *name == '\0') return false;
  std::vector<BYTE> buffer;
  DWORD count = 0;
  bool listed = false;
  try {
    if (ofPrinter) {
      listed = EnumerateSpooler(
          [](BYTE* data, DWORD size, DWORD* needed, DWORD* returned) {
            return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, data, size, needed, returned);
          },
          buffer, count);
    } else {
      listed = EnumerateSpooler(
          [](BYTE* data, DWORD size, DWORD* needed, DWORD* returned) {
            return EnumPrinterDriversA(nullptr, nullptr, 3, data, size, needed, returned);
          },
          buffer, count);
    }
  } catch (const std::bad_alloc&) {
    // Only buffer.assign can throw here, when the size asked for cannot be allocated.
    if (log != nullptr) log->Write("GlobalAlloc Error [Check Printer Installed]");
    return false;
  }
  if (!listed) return false;
  for (DWORD i = 0; i < count; ++i) {
    // The spooler writes the array of structures at the start of the buffer; the strings they
    // point to lie later in the same buffer.
    const char* driver = ofPrinter ? reinterpret_cast<PRINTER_INFO_2A*>(buffer.data())[i].pDriverName
                                   : reinterpret_cast<DRIVER_INFO_3A*>(buffer.data())[i].pName;
    if (driver != nullptr && mbcs::EqualNoCase(driver, name)) return true;
  }
  return false;
}

bool PortExists(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  std::vector<BYTE> buffer;
  DWORD count = 0;
  if (!EnumerateSpooler(
          [](BYTE* data, DWORD size, DWORD* needed, DWORD* returned) {
            return EnumPortsA(nullptr, 2, data, size, needed, returned);
          },
          buffer, count))
    return false;
  for (DWORD i = 0; i < count; ++i) {
    const char* port = reinterpret_cast<PORT_INFO_2A*>(buffer.data())[i].pPortName;
    if (port != nullptr && mbcs::EqualNoCase(port, name)) return true;
  }
  return false;
}

bool RemoveDirectoryChain(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  // Trailing backslashes are trimmed next, but a root keeps its own: "C:\A\B\\" becomes "C:\A\B",
  // while "C:\" stays.
  std::string current(path);
  while (current.size() > 1 && current.back() == '\\' && !IsRoot(current)) current.pop_back();
  // Empty folders go up to a non-empty one; a folder of the system or of
  // the user (an empty Documents, say) stays even when empty.
  while (!IsRoot(current) && ProtectedDirectoryReason(current.c_str()).empty() && RemoveDirectoryA(current.c_str()))
    current = DirectoryOf(current);
  // True for any non-empty path, however many folders were removed. The loop stops at the first
  // root, at a protected folder, or at a folder that cannot be removed.
  return true;
}

bool DeleteFileAndEmptyParents(const char* path, bool keepDirectories) {
  if (path == nullptr || *path == '\0') return false;
  // The parent cleanup below runs even when this delete failed; the result reports only the
  // delete.
  const bool deleted = DeleteFileA(path) != FALSE;
  if (!keepDirectories) {
    const std::string parent = DirectoryOf(path);
    if (!parent.empty()) RemoveDirectoryChain(parent.c_str());
  }
  return deleted;
}

// A null path means the program's own file. The root runs through the first backslash, so
// "D:\setup\x.exe" gives "D:\", and a CD-ROM drive there gives 3. A path with no backslash gives
// 0.
int GetDriveClass(const char* path) {
  char program[MAX_PATH] = {};
  if (path == nullptr) {
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    path = program;
  }
  const char* slash = std::strchr(path, '\\');
  if (slash == nullptr) return 0;
  const std::string root(path, static_cast<size_t>(slash - path) + 1);
  switch (GetDriveTypeA(root.c_str())) {
    case DRIVE_REMOVABLE: return 1;
    case DRIVE_FIXED: return 2;
    case DRIVE_CDROM: return 3;
    case DRIVE_RAMDISK: return 4;
    case DRIVE_REMOTE: return 5;
    default: return 0;
  }
}

// False as well when the file exists but cannot be opened for reading, for example when access is
// denied or sharing conflicts.
bool FileExists(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  UniqueHandle file(
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(file);
}

// False when the function cannot be found, or when nothing is pending at the first one-second
// wait. Otherwise true once the waiting ends. With dialogCall, it waits without limit and calls
// dialogCall between the one-second waits. Without dialogCall, it waits at most 60 more times,
// about a minute. A WAIT_FAILED result also ends the waiting and still returns true.
bool WaitForPnP(ForegroundDialogCall dialogCall, void* context) {
  using WaitFunction = DWORD(WINAPI*)(DWORD);
  UniqueLibrary library(LoadSystemLibrary("Setupapi.dll"));
  if (!library) return false;
  auto wait = reinterpret_cast<WaitFunction>(
      reinterpret_cast<void*>(GetProcAddress(library.get(), "CMP_WaitNoPendingInstallEvents")));
  if (wait == nullptr) return false;

  constexpr DWORD kStep = 1000;
  if (wait(kStep) == WAIT_OBJECT_0) return false;  // nothing pending
  DWORD result = wait(kStep);
  if (dialogCall != nullptr) {
    while (result == WAIT_TIMEOUT) {
      dialogCall(context);
      result = wait(kStep);
    }
  } else {
    for (int waited = 0; result == WAIT_TIMEOUT && waited < 60; ++waited) result = wait(kStep);
  }
  return true;
}

void ShowSystemError(DWORD code, const char* caption) {
  MessageBoxA(nullptr, GetSystemErrorText(code).c_str(), caption, MB_OK | MB_ICONWARNING);
}

namespace {

// Both handles land in the caller's holders, so they stay open for later calls and close together.
// All access is asked for.
DWORD OpenService(const char* name, UniqueService& manager, UniqueService& service) {
  if (name == nullptr || *name == '\0') return ERROR_INVALID_PARAMETER;
  manager.reset(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return GetLastError();
  service.reset(OpenServiceA(manager.get(), name, SERVICE_ALL_ACCESS));
  if (!service) return GetLastError();
  return ERROR_SUCCESS;
}

// Polls while the service is pending, giving up when its check point stops
// advancing within its wait hint.
DWORD WaitWhilePending(SC_HANDLE service, DWORD pending, DWORD wanted, DWORD* state) {
  SERVICE_STATUS status;
  if (!QueryServiceStatus(service, &status)) return GetLastError();
  DWORD start = GetTickCount();
  DWORD checkPoint = status.dwCheckPoint;
  while (status.dwCurrentState == pending) {
    // The pause is a tenth of the wait hint, kept between 100 and 1000 ms: a 3000 ms hint gives
    // 300, a 0 hint gives 100.
    DWORD pause = status.dwWaitHint / 10;
    if (pause < 100) pause = 100;
    if (pause > 1000) pause = 1000;
    Sleep(pause);
    if (!QueryServiceStatus(service, &status)) return GetLastError();
    // Each advance of the check point restarts the timer. The unsigned subtraction below still
    // holds when GetTickCount wraps.
    if (status.dwCheckPoint > checkPoint) {
      start = GetTickCount();
      checkPoint = status.dwCheckPoint;
    } else if (GetTickCount() - start > status.dwWaitHint) {
      break;
    }
  }
  if (state != nullptr) *state = status.dwCurrentState;
  // ERROR_SUCCESS only when the wanted state was reached; state still receives the last state
  // seen.
  return status.dwCurrentState == wanted ? ERROR_SUCCESS : ERROR_SERVICE_REQUEST_TIMEOUT;
}

// Brings a service to the wanted state (running or stopped) and waits
// while it is on its way there.
DWORD ChangeServiceState(const char* name, bool start, DWORD* state) {
  const DWORD wanted = start ? SERVICE_RUNNING : SERVICE_STOPPED;
  UniqueService manager;
  UniqueService service;
  DWORD result = OpenService(name, manager, service);
  if (result != ERROR_SUCCESS) return result;
  SERVICE_STATUS status;
  if (!QueryServiceStatus(service.get(), &status)) return GetLastError();
  // Already in the wanted state: nothing is sent and there is no wait.
  if (status.dwCurrentState == wanted) {
    if (state != nullptr) *state = wanted;
    return ERROR_SUCCESS;
  }
  const BOOL asked = start ? StartServiceA(service.get(), 0, nullptr)
                           : ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
  if (!asked) {
    result = GetLastError();
    // "Already running" for a start, or "not active" for a stop, is not an error; the wait below
    // settles the result.
    if (result != (start ? ERROR_SERVICE_ALREADY_RUNNING : ERROR_SERVICE_NOT_ACTIVE)) return result;
  }
  return WaitWhilePending(service.get(), start ? SERVICE_START_PENDING : SERVICE_STOP_PENDING, wanted, state);
}

}  // namespace

DWORD StartServiceByName(const char* name, DWORD* state) { return ChangeServiceState(name, true, state); }

DWORD StopServiceByName(const char* name, DWORD* state) { return ChangeServiceState(name, false, state); }

// Unlike start and stop, this function needs state and fails without it.
DWORD QueryServiceByName(const char* name, DWORD* state) {
  if (state == nullptr) return ERROR_INVALID_PARAMETER;
  UniqueService manager;
  UniqueService service;
  const DWORD result = OpenService(name, manager, service);
  if (result != ERROR_SUCCESS) return result;
  SERVICE_STATUS status;
  if (!QueryServiceStatus(service.get(), &status)) return GetLastError();
  *state = status.dwCurrentState;
  return ERROR_SUCCESS;
}

namespace {

constexpr char kSetupKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup";

DWORD OpenSetupKey(UniqueRegKey& key, bool is64Bit) {
  // KEY_WOW64_64KEY lets a 32-bit process reach the 64-bit view of the key.
  const REGSAM view = is64Bit ? KEY_WOW64_64KEY : 0;
  return static_cast<DWORD>(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSetupKey, 0, KEY_ALL_ACCESS | view, key.put()));
}

// Copies a value (same type) to another name of the same key.
DWORD CopyValueTo(HKEY key, const char* from, const char* to) {
  DWORD type = 0;
  DWORD size = 0;
  DWORD result = static_cast<DWORD>(RegQueryValueExA(key, from, nullptr, &type, nullptr, &size));
  if (result != ERROR_SUCCESS) return result;
  std::vector<BYTE> data(size + 2);
  result = static_cast<DWORD>(RegQueryValueExA(key, from, nullptr, &type, data.data(), &size));
  if (result != ERROR_SUCCESS) return result;
  // Writes the byte count returned by the second query, not the buffer's size.
  return static_cast<DWORD>(RegSetValueExA(key, to, 0, type, data.data(), size));
}

}  // namespace

// A second call before a restore copies the path set by the first call into SourcePath_ORG,
// overwriting the value saved before it. Any error from that copy is ignored.
DWORD SetSetupSourcePath(const char* path, bool is64Bit) {
  if (path == nullptr) return ERROR_INVALID_PARAMETER;
  // The 64-bit system reads the path in its own view.
  const std::string source = is64Bit ? ToWow64SystemView(path) : std::string(path);
  UniqueRegKey key;
  DWORD result = OpenSetupKey(key, is64Bit);
  if (result != ERROR_SUCCESS) return result;
  if (RegQueryValueExA(key.get(), "SourcePath", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
    CopyValueTo(key.get(), "SourcePath", "SourcePath_ORG");
  // The size includes the terminating zero.
  return static_cast<DWORD>(RegSetValueExA(key.get(), "SourcePath", 0, REG_SZ,
                                           reinterpret_cast<const BYTE*>(source.c_str()),
                                           static_cast<DWORD>(source.size() + 1)));
}

DWORD RestoreSetupSourcePath(bool is64Bit) {
  UniqueRegKey key;
  const DWORD result = OpenSetupKey(key, is64Bit);
  if (result != ERROR_SUCCESS) return result;
  if (RegQueryValueExA(key.get(), "SourcePath_ORG", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
    CopyValueTo(key.get(), "SourcePath_ORG", "SourcePath");
  // When nothing was saved, SourcePath is left unchanged and the result is the delete's error for
  // a missing value.
  return static_cast<DWORD>(RegDeleteValueA(key.get(), "SourcePath_ORG"));
}
