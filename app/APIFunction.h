// CAPIFunction: system functions that older Windows versions lack, resolved
// at run time so that the program still loads there.
//
// Each entry has a wrapper with the system function's arguments. When the
// function could not be resolved the wrapper does not call anything and
// returns a default: -1 for SetupOpenInfFileA and
// CMP_WaitNoPendingInstallEvents, 0 (or nothing) for every other entry.
#pragma once

#include <windows.h>
#include <winnetwk.h>
#include <setupapi.h>

// One row per entry: library index, result type, name, parameters,
// arguments, default result.
#define HALVORN_API_FUNCTIONS(X)                                                                                \
  X(kMpr, DWORD, WNetAddConnection2A, (LPNETRESOURCEA r, LPCSTR p, LPCSTR u, DWORD f), (r, p, u, f), 0)        \
  X(kMsimg32, BOOL, GradientFill, (HDC dc, PTRIVERTEX v, ULONG nv, PVOID m, ULONG nm, ULONG mode),              \
    (dc, v, nv, m, nm, mode), FALSE)                                                                            \
  X(kKernel32, BOOL, GetDiskFreeSpaceExA,                                                                       \
    (LPCSTR d, PULARGE_INTEGER a, PULARGE_INTEGER t, PULARGE_INTEGER f), (d, a, t, f), FALSE)                   \
  X(kKernel32, BOOL, MoveFileExA, (LPCSTR from, LPCSTR to, DWORD f), (from, to, f), FALSE)                      \
  X(kUser32, HDEVNOTIFY, RegisterDeviceNotificationA, (HANDLE r, LPVOID f, DWORD fl), (r, f, fl), nullptr)      \
  X(kUser32, BOOL, UnregisterDeviceNotification, (HDEVNOTIFY h), (h), FALSE)                                    \
  X(kUser32, UINT, GetWindowModuleFileNameA, (HWND w, LPSTR n, UINT s), (w, n, s), 0)                           \
  X(kSetupApi, BOOL, SetupDiEnumDeviceInterfaces,                                                               \
    (HDEVINFO s, PSP_DEVINFO_DATA d, const GUID* g, DWORD i, PSP_DEVICE_INTERFACE_DATA o), (s, d, g, i, o),     \
    FALSE)                                                                                                      \
  X(kSetupApi, BOOL, SetupDiGetDeviceInterfaceDetailA,                                                          \
    (HDEVINFO s, PSP_DEVICE_INTERFACE_DATA i, PSP_DEVICE_INTERFACE_DETAIL_DATA_A d, DWORD n, PDWORD r,          \
     PSP_DEVINFO_DATA dd),                                                                                      \
    (s, i, d, n, r, dd), FALSE)                                                                                 \
  X(kSetupApi, HKEY, SetupDiOpenDeviceInterfaceRegKey,                                                          \
    (HDEVINFO s, PSP_DEVICE_INTERFACE_DATA i, DWORD r, REGSAM a), (s, i, r, a), nullptr)                        \
  X(kSetupApi, HDEVINFO, SetupDiGetClassDevsA, (const GUID* g, PCSTR e, HWND w, DWORD f), (g, e, w, f),        \
    nullptr)                                                                                                    \
  X(kSetupApi, BOOL, SetupDiDestroyDeviceInfoList, (HDEVINFO s), (s), FALSE)                                    \
  X(kSetupApi, BOOL, SetupDiEnumDeviceInfo, (HDEVINFO s, DWORD i, PSP_DEVINFO_DATA d), (s, i, d), FALSE)        \
  X(kSetupApi, BOOL, SetupDiGetDeviceRegistryPropertyA,                                                         \
    (HDEVINFO s, PSP_DEVINFO_DATA d, DWORD p, PDWORD t, PBYTE b, DWORD n, PDWORD r), (s, d, p, t, b, n, r),     \
    FALSE)                                                                                                      \
  X(kSetupApi, BOOL, SetupDiSetDeviceRegistryPropertyA,                                                         \
    (HDEVINFO s, PSP_DEVINFO_DATA d, DWORD p, const BYTE* b, DWORD n), (s, d, p, b, n), FALSE)                  \
  X(kSetupApi, BOOL, SetupDiRemoveDevice, (HDEVINFO s, PSP_DEVINFO_DATA d), (s, d), FALSE)                      \
  X(kSetupApi, HINF, SetupOpenInfFileA, (PCSTR n, PCSTR c, DWORD s, PUINT e), (n, c, s, e),                     \
    INVALID_HANDLE_VALUE)                                                                                       \
  X(kSetupApi, BOOL, SetupGetLineByIndexA, (HINF h, PCSTR s, DWORD i, PINFCONTEXT c), (h, s, i, c), FALSE)      \
  X(kSetupApi, BOOL, SetupGetStringFieldA, (PINFCONTEXT c, DWORD f, PSTR b, DWORD n, PDWORD r),                 \
    (c, f, b, n, r), FALSE)                                                                                     \
  X(kSetupApi, LONG, SetupGetLineCountA, (HINF h, PCSTR s), (h, s), 0)                                          \
  X(kSetupApi, BOOL, SetupGetInfFileListA, (PCSTR d, DWORD s, PSTR b, DWORD n, PDWORD r), (d, s, b, n, r),      \
    FALSE)                                                                                                      \
  X(kSetupApi, BOOL, SetupGetInfInformationA, (LPCVOID i, DWORD s, PSP_INF_INFORMATION b, DWORD n, PDWORD r),   \
    (i, s, b, n, r), FALSE)                                                                                     \
  X(kSetupApi, BOOL, SetupQueryInfFileInformationA, (PSP_INF_INFORMATION i, UINT x, PSTR b, DWORD n, PDWORD r), \
    (i, x, b, n, r), FALSE)                                                                                     \
  X(kSetupApi, BOOL, SetupQueryInfVersionInformationA,                                                          \
    (PSP_INF_INFORMATION i, UINT x, PCSTR k, PSTR b, DWORD n, PDWORD r), (i, x, k, b, n, r), FALSE)             \
  X(kSetupApi, BOOL, SetupGetLineTextA,                                                                         \
    (PINFCONTEXT c, HINF h, PCSTR s, PCSTR k, PSTR b, DWORD n, PDWORD r), (c, h, s, k, b, n, r), FALSE)         \
  X(kSetupApi, DWORD, CMP_WaitNoPendingInstallEvents, (DWORD t), (t), 0xFFFFFFFFu)                              \
  X(kNetapi32, DWORD, NetWkstaGetInfo, (LPWSTR s, DWORD l, LPBYTE* b), (s, l, b), 0)                            \
  X(kAdvapi32, BOOL, InitializeSecurityDescriptor, (PSECURITY_DESCRIPTOR d, DWORD r), (d, r), FALSE)            \
  X(kAdvapi32, BOOL, AllocateAndInitializeSid,                                                                  \
    (PSID_IDENTIFIER_AUTHORITY a, BYTE n, DWORD s0, DWORD s1, DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, \
     DWORD s7, PSID* sid),                                                                                      \
    (a, n, s0, s1, s2, s3, s4, s5, s6, s7, sid), FALSE)                                                         \
  X(kAdvapi32, BOOL, InitializeAcl, (PACL a, DWORD n, DWORD r), (a, n, r), FALSE)                               \
  X(kAdvapi32, BOOL, AddAccessAllowedObjectAce,                                                                 \
    (PACL a, DWORD r, DWORD f, DWORD m, GUID* o, GUID* i, PSID s), (a, r, f, m, o, i, s), FALSE)                \
  X(kAdvapi32, BOOL, SetSecurityDescriptorDacl, (PSECURITY_DESCRIPTOR d, BOOL p, PACL a, BOOL def),             \
    (d, p, a, def), FALSE)                                                                                      \
  X(kAdvapi32, BOOL, SetSecurityDescriptorControl,                                                              \
    (PSECURITY_DESCRIPTOR d, SECURITY_DESCRIPTOR_CONTROL m, SECURITY_DESCRIPTOR_CONTROL b), (d, m, b), FALSE)   \
  X(kAdvapi32, PVOID, FreeSid, (PSID s), (s), nullptr)

// Each object owns its own module handles and one slot per table row plus SetupCloseInfFile. The
// table macro is expanded four times with different X macros: to declare wrappers and slots here,
// and to resolve, clear, test and define them in the .cpp. Adding a row therefore adds all six
// pieces with no other edit, as long as its library index is an enumerator of Library. Each row's
// parameter list must name its parameters, and its argument list must repeat those names in order,
// because the wrapper forwards them unchanged. Slots are null until Load and become null again
// after Unload.
class CAPIFunction {
 public:
  // kLibraryCount is not a library. It sizes m_libraries and the name table in the .cpp, so a new
  // library goes before it and needs a name at the same index there.
  enum Library { kMpr, kMsimg32, kKernel32, kUser32, kSetupApi, kNetapi32, kAdvapi32, kLibraryCount };

  // All slots cleared; nothing is loaded until Load.
  CAPIFunction();
  // Calls Unload, so every module this object loaded is freed when it goes out of scope.
  ~CAPIFunction();
  // Copying is deleted because two copies would each free the same modules in their destructors.
  CAPIFunction(const CAPIFunction&) = delete;
  CAPIFunction& operator=(const CAPIFunction&) = delete;

  // Loads every library from the system directory and resolves every entry
  // by name; a missing library or function leaves its slot null. True.
  bool Load();
  // Frees every loaded library and clears the slots.
  void Unload();

  // True when the entry was resolved.
  bool Has(const char* name) const;

// Each row becomes a const member with the system function's name and parameters. For example, the
// MoveFileExA row declares BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD f) const. Only the
// result, name and parameter columns are used here. Inside the class's own members, the
// unqualified name refers to the wrapper rather than the global function.
#define HALVORN_API_WRAPPER(lib, ret, name, params, args, fallback) ret name params const;
  // Every row is expanded here, so the members appear in the same order as the rows of the table.
  HALVORN_API_FUNCTIONS(HALVORN_API_WRAPPER)
#undef HALVORN_API_WRAPPER
  // Returns nothing, so it stands outside the table.
  void SetupCloseInfFile(HINF inf) const;

 private:
// Each slot is a WINAPI function pointer with the row's result and parameter types. It is named m_
// followed by the function name, so the macros in the .cpp reach it by token pasting. The null
// default means a wrapper called before Load returns its fallback.
#define HALVORN_API_SLOT(lib, ret, name, params, args, fallback) ret(WINAPI* m_##name) params = nullptr;
  HALVORN_API_FUNCTIONS(HALVORN_API_SLOT)
#undef HALVORN_API_SLOT
  void(WINAPI* m_SetupCloseInfFile)(HINF) = nullptr;

  // One handle per Library value. It is null when the library is not loaded or failed to load, and
  // only non-null handles are freed.
  HMODULE m_libraries[kLibraryCount] = {};
};

// One table for the parts of the program that need no table of their own,
// loaded the first time it is asked for (a static's start is thread-safe).
const CAPIFunction& SharedApiFunctions();

