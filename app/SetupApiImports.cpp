// SetupAPI's INF, device and configuration-manager functions, from the
// system directory's setupapi.dll.
#include "app/SystemLibrary.h"

#include <setupapi.h>
#include <cfgmgr32.h>

// Supplies setupapi.dll's INF, device-information and configuration-manager functions through the
// table mechanism of SystemLibrary.h. The library is loaded from the system directory by the first
// call to any function listed here. Each wrapper looks up its own export once and keeps the
// address in a function-local static. When the export is missing, the wrapper sets the last error
// and returns the entry's last argument: FALSE, CR_FAILURE, INVALID_HANDLE_VALUE, -1, 0,
// WAIT_FAILED, or nothing for the VOID SetupCloseInfFile. Each byte count must be the total size
// of the parameters on 32-bit stdcall: SetupCopyOEMInfA takes eight 4-byte parameters, so 32.
HALVORN_SYSTEM_LIBRARY(SetupApi, "setupapi.dll")

HALVORN_SYSTEM_FUNCTION(SetupApi, CONFIGRET, CM_Locate_DevNodeA, 12,
                        (PDEVINST pdnDevInst, DEVINSTID_A pDeviceID, ULONG ulFlags), (pdnDevInst, pDeviceID, ulFlags),
                        CR_FAILURE)
HALVORN_SYSTEM_FUNCTION(SetupApi, CONFIGRET, CM_Reenumerate_DevNode, 8, (DEVINST dnDevInst, ULONG ulFlags),
                        (dnDevInst, ulFlags), CR_FAILURE)
HALVORN_SYSTEM_FUNCTION(SetupApi, VOID, SetupCloseInfFile, 4, (HINF InfHandle), (InfHandle), )
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupCopyOEMInfA, 32,
                        (PCSTR SourceInfFileName, PCSTR OEMSourceMediaLocation, DWORD OEMSourceMediaType,
                         DWORD CopyStyle, PSTR DestinationInfFileName, DWORD DestinationInfFileNameSize,
                         PDWORD RequiredSize, PSTR* DestinationInfFileNameComponent),
                        (SourceInfFileName, OEMSourceMediaLocation, OEMSourceMediaType, CopyStyle,
                         DestinationInfFileName, DestinationInfFileNameSize, RequiredSize,
                         DestinationInfFileNameComponent),
                        FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupDiDestroyDeviceInfoList, 4, (HDEVINFO DeviceInfoSet), (DeviceInfoSet),
                        FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupDiEnumDeviceInfo, 12,
                        (HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData),
                        (DeviceInfoSet, MemberIndex, DeviceInfoData), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupDiEnumDeviceInterfaces, 20,
                        (HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, CONST GUID* InterfaceClassGuid,
                         DWORD MemberIndex, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData),
                        (DeviceInfoSet, DeviceInfoData, InterfaceClassGuid, MemberIndex, DeviceInterfaceData), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, HDEVINFO, SetupDiGetClassDevsA, 16,
                        (CONST GUID * ClassGuid, PCSTR Enumerator, HWND hwndParent, DWORD Flags),
                        (ClassGuid, Enumerator, hwndParent, Flags), INVALID_HANDLE_VALUE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupDiGetDeviceInterfaceDetailA, 24,
                        (HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                         PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
                         DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize, PSP_DEVINFO_DATA DeviceInfoData),
                        (DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData, DeviceInterfaceDetailDataSize,
                         RequiredSize, DeviceInfoData),
                        FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupDiGetDeviceRegistryPropertyA, 28,
                        (HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                         PDWORD PropertyRegDataType, PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                         PDWORD RequiredSize),
                        (DeviceInfoSet, DeviceInfoData, Property, PropertyRegDataType, PropertyBuffer,
                         PropertyBufferSize, RequiredSize),
                        FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, HKEY, SetupDiOpenDeviceInterfaceRegKey, 16,
                        (HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData, DWORD Reserved,
                         REGSAM samDesired),
                        (DeviceInfoSet, DeviceInterfaceData, Reserved, samDesired),
                        static_cast<HKEY>(INVALID_HANDLE_VALUE))
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupDiRemoveDevice, 8,
                        (HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData), (DeviceInfoSet, DeviceInfoData),
                        FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupDiSetDeviceRegistryPropertyA, 20,
                        (HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                         CONST BYTE* PropertyBuffer, DWORD PropertyBufferSize),
                        (DeviceInfoSet, DeviceInfoData, Property, PropertyBuffer, PropertyBufferSize), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupFindFirstLineA, 16,
                        (HINF InfHandle, PCSTR Section, PCSTR Key, PINFCONTEXT Context),
                        (InfHandle, Section, Key, Context), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupFindNextLine, 8, (PINFCONTEXT ContextIn, PINFCONTEXT ContextOut),
                        (ContextIn, ContextOut), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupFindNextMatchLineA, 12,
                        (PINFCONTEXT ContextIn, PCSTR Key, PINFCONTEXT ContextOut), (ContextIn, Key, ContextOut), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, DWORD, SetupGetFieldCount, 4, (PINFCONTEXT Context), (Context), 0)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupGetInfFileListA, 20,
                        (PCSTR DirectoryPath, DWORD InfStyle, PSTR ReturnBuffer, DWORD ReturnBufferSize,
                         PDWORD RequiredSize),
                        (DirectoryPath, InfStyle, ReturnBuffer, ReturnBufferSize, RequiredSize), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupGetInfInformationA, 20,
                        (LPCVOID InfSpec, DWORD SearchControl, PSP_INF_INFORMATION ReturnBuffer, DWORD ReturnBufferSize,
                         PDWORD RequiredSize),
                        (InfSpec, SearchControl, ReturnBuffer, ReturnBufferSize, RequiredSize), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupGetLineByIndexA, 16,
                        (HINF InfHandle, PCSTR Section, DWORD Index, PINFCONTEXT Context),
                        (InfHandle, Section, Index, Context), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, LONG, SetupGetLineCountA, 8, (HINF InfHandle, PCSTR Section), (InfHandle, Section),
                        -1)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupGetLineTextA, 28,
                        (PINFCONTEXT Context, HINF InfHandle, PCSTR Section, PCSTR Key, PSTR ReturnBuffer,
                         DWORD ReturnBufferSize, PDWORD RequiredSize),
                        (Context, InfHandle, Section, Key, ReturnBuffer, ReturnBufferSize, RequiredSize), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupGetStringFieldA, 20,
                        (PINFCONTEXT Context, DWORD FieldIndex, PSTR ReturnBuffer, DWORD ReturnBufferSize,
                         PDWORD RequiredSize),
                        (Context, FieldIndex, ReturnBuffer, ReturnBufferSize, RequiredSize), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, HINF, SetupOpenInfFileA, 16,
                        (PCSTR FileName, PCSTR InfClass, DWORD InfStyle, PUINT ErrorLine),
                        (FileName, InfClass, InfStyle, ErrorLine), INVALID_HANDLE_VALUE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupQueryInfFileInformationA, 20,
                        (PSP_INF_INFORMATION InfInformation, UINT InfIndex, PSTR ReturnBuffer, DWORD ReturnBufferSize,
                         PDWORD RequiredSize),
                        (InfInformation, InfIndex, ReturnBuffer, ReturnBufferSize, RequiredSize), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupQueryInfVersionInformationA, 24,
                        (PSP_INF_INFORMATION InfInformation, UINT InfIndex, PCSTR Key, PSTR ReturnBuffer,
                         DWORD ReturnBufferSize, PDWORD RequiredSize),
                        (InfInformation, InfIndex, Key, ReturnBuffer, ReturnBufferSize, RequiredSize), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, BOOL, SetupUninstallOEMInfA, 12, (PCSTR InfFileName, DWORD Flags, PVOID Reserved),
                        (InfFileName, Flags, Reserved), FALSE)
HALVORN_SYSTEM_FUNCTION(SetupApi, DWORD, CMP_WaitNoPendingInstallEvents, 4, (DWORD dwTimeout), (dwTimeout), WAIT_FAILED)
