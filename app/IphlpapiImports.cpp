// The IP helper's functions, from the system directory's iphlpapi.dll.
#include <winsock2.h>

#include "app/SystemLibrary.h"

#include <iphlpapi.h>

HALVORN_SYSTEM_LIBRARY(IpHelper, "iphlpapi.dll")

HALVORN_SYSTEM_FUNCTION(IpHelper, DWORD, GetIpAddrTable, 12,
                        (PMIB_IPADDRTABLE pIpAddrTable, PULONG pdwSize, WINBOOL bOrder),
                        (pIpAddrTable, pdwSize, bOrder), error)
