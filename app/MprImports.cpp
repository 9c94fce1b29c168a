// The network connection functions, from the system directory's mpr.dll.
#include "app/SystemLibrary.h"

#include <winnetwk.h>

// Each function below names this library as Mpr, then gives its return type and name, its
// parameters with their types, and the same parameters again as bare names; the two lists have to
// match one for one and in the same order.
HALVORN_SYSTEM_LIBRARY(Mpr, "mpr.dll")

HALVORN_SYSTEM_FUNCTION(Mpr, DWORD, WNetAddConnection2A, 16,
                        (LPNETRESOURCEA lpNetResource, LPCSTR lpPassword, LPCSTR lpUserName, DWORD dwFlags),
                        (lpNetResource, lpPassword, lpUserName, dwFlags), error)
HALVORN_SYSTEM_FUNCTION(Mpr, DWORD, WNetAddConnection3A, 20,
                        (HWND hwndOwner, LPNETRESOURCEA lpNetResource, LPCSTR lpPassword, LPCSTR lpUserName,
                         DWORD dwFlags),
                        (hwndOwner, lpNetResource, lpPassword, lpUserName, dwFlags), error)
HALVORN_SYSTEM_FUNCTION(Mpr, DWORD, WNetCancelConnection2A, 12, (LPCSTR lpName, DWORD dwFlags, WINBOOL fForce),
                        (lpName, dwFlags, fForce), error)
