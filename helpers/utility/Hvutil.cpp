// The utility library of the family (Hvutil.dll): connected printers and
// their ports, free disk space, and what the system lets a setup do about
// Plug and Play.
//
// Not done where the system offers nothing (the function says so by its
// "not done" result): StartPreventPnP and EndPreventPnP (no public way to
// hold Plug and Play back) return FALSE; MyGetDeviceIDFromPort (reading the
// IEEE 1284 identification needs the port driver's private requests)
// returns 0.
#include "helpers/HelperApi.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"

#include <setupapi.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const GUID kUsbPrintInterface = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
const GUID kUsbHostController = {0x3abf6f2d, 0x71c4, 0x462a, {0x8a, 0x92, 0x1e, 0x68, 0x61, 0xe6, 0xaf, 0x27}};
constexpr char kNewHardwareTitle[] = "Found New Hardware Wizard";

bool ContainsNoCase(const std::string& text, const char* part) {
  return part != nullptr && *part != '\0' && mbcs::FindNoCase(text, part) != std::string::npos;
}

// Appends a port to the caller's buffer if it fits and is not there yet.
void AddPort(char* ports, DWORD* count, size_t& used, const std::string& port) {
  for (const char* p = ports; p < ports + used && *p != '\0'; p += std::strlen(p) + 1) {
    if (mbcs::EqualNoCase(p, port.c_str())) return;
  }
  if (used + port.size() + 2 > kHelperPortBuffer) return;
  std::memcpy(ports + used, port.c_str(), port.size() + 1);
  used += port.size() + 1;
  ports[used] = '\0';
  ++*count;
}

bool AnyDevice(const GUID& interfaceClass) {
  HDEVINFO set = SetupDiGetClassDevsA(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return false;
  SP_DEVICE_INTERFACE_DATA data = {};
  data.cbSize = sizeof data;
  const bool any = SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, 0, &data) != FALSE;
  SetupDiDestroyDeviceInfoList(set);
  return any;
}

HWND NewHardwareDialog() { return FindWindowA("#32770", kNewHardwareTitle); }

}  // namespace

extern "C" {

// Ports of connected printers of the model: USB printer interfaces whose
// device path names the VID/PID, and local printers on USB ports whose
// driver names the model. TRUE with *portCount >= 1 when one was found;
// -1 when the computer has no usable USB at all; FALSE otherwise.
__declspec(dllexport) BOOL WINAPI GetDevicePort(const char* /*mfg*/, const char* mdl, const char* vidpid, char* ports,
                                                 DWORD* portCount) {
  if (ports == nullptr || portCount == nullptr) return FALSE;
  std::memset(ports, 0, kHelperPortBuffer);
  *portCount = 0;
  size_t used = 0;

  HDEVINFO set =
      SetupDiGetClassDevsA(&kUsbPrintInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set != INVALID_HANDLE_VALUE) {
    SP_DEVICE_INTERFACE_DATA data = {};
    data.cbSize = sizeof data;
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintInterface, i, &data); ++i) {
      DWORD size = 0;
      SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr);
      if (size == 0) continue;
      std::vector<BYTE> detailMemory(size + sizeof(DWORD));
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(detailMemory.data());
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
      if (!SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size, nullptr, nullptr)) continue;
      if (!ContainsNoCase(detail->DevicePath, vidpid)) continue;
      HKEY key = SetupDiOpenDeviceInterfaceRegKey(set, &data, 0, KEY_READ);
      if (key == INVALID_HANDLE_VALUE) continue;
      DWORD number = 0;
      DWORD numberSize = sizeof number;
      char base[64] = "USB";
      DWORD baseSize = sizeof base;
      const bool hasNumber =
          RegQueryValueExA(key, "Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &numberSize) ==
          ERROR_SUCCESS;
      RegQueryValueExA(key, "Base Name", nullptr, nullptr, reinterpret_cast<BYTE*>(base), &baseSize);
      RegCloseKey(key);
      if (!hasNumber) continue;
      char port[96];
      std::snprintf(port, sizeof port, "%s%03lu", base, static_cast<unsigned long>(number));
      AddPort(ports, portCount, used, port);
    }
    SetupDiDestroyDeviceInfoList(set);
  }

  DWORD needed = 0;
  DWORD returned = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
  if (needed > 0) {
    std::vector<BYTE> buffer(needed);
    if (EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned)) {
      const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
      for (DWORD i = 0; i < returned; ++i) {
        const std::string port = printers[i].pPortName != nullptr ? printers[i].pPortName : "";
        const std::string driver = printers[i].pDriverName != nullptr ? printers[i].pDriverName : "";
        if (port.size() >= 3 && mbcs::EqualNoCase(port.substr(0, 3).c_str(), "USB") && ContainsNoCase(driver, mdl))
          AddPort(ports, portCount, used, port);
      }
    }
  }
  if (*portCount > 0) return TRUE;
  return AnyDevice(kUsbHostController) ? FALSE : -1;
}

// Not done: Windows offers no public way to hold Plug and Play back.
__declspec(dllexport) BOOL WINAPI StartPreventPnP(const char*) { return FALSE; }
__declspec(dllexport) BOOL WINAPI EndPreventPnP(const char*) { return FALSE; }

// Closes the system's new-hardware dialog; TRUE when there was one.
__declspec(dllexport) BOOL WINAPI RemoveHardwareWizardDialog() {
  HWND dialog = NewHardwareDialog();
  if (dialog == nullptr) return FALSE;
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  return TRUE;
}

// Brings the system's new-hardware dialog to the front; TRUE when there was one.
__declspec(dllexport) BOOL WINAPI MySetForegroundNHWdDialog() {
  HWND dialog = NewHardwareDialog();
  return dialog != nullptr && SetForegroundWindow(dialog);
}

// Asks Plug and Play to enumerate the devices again; TRUE when it did.
__declspec(dllexport) BOOL WINAPI SystemRefresh(const char*, const char*) {
  using Locate = DWORD(WINAPI*)(DWORD*, const char*, ULONG);
  using Reenumerate = DWORD(WINAPI*)(DWORD, ULONG);
  HMODULE setupapi = GetModuleHandleA("setupapi.dll");
  if (setupapi == nullptr) return FALSE;
  auto locate = reinterpret_cast<Locate>(reinterpret_cast<void*>(GetProcAddress(setupapi, "CM_Locate_DevNodeA")));
  auto reenumerate =
      reinterpret_cast<Reenumerate>(reinterpret_cast<void*>(GetProcAddress(setupapi, "CM_Reenumerate_DevNode")));
  DWORD root = 0;
  return locate != nullptr && reenumerate != nullptr && locate(&root, nullptr, 0) == 0 && reenumerate(root, 0) == 0;
}

__declspec(dllexport) BOOL WINAPI SystemRefreshOnly() { return SystemRefresh(nullptr, nullptr); }

// Removes devices of the product that Windows knows no class for (left over
// from an installation without a driver); TRUE when the devices could be read.
__declspec(dllexport) BOOL WINAPI RemoveUnknownDev(const char*, const char* vidpid) {
  if (vidpid == nullptr || *vidpid == '\0') return FALSE;
  HDEVINFO set = SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
  if (set == INVALID_HANDLE_VALUE) return FALSE;
  SP_DEVINFO_DATA device = {};
  device.cbSize = sizeof device;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
    char ids[2048] = {};
    if (!SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(ids),
                                           sizeof ids - 2, nullptr))
      continue;
    if (!ContainsNoCase(ids, vidpid)) continue;
    char classGuid[64] = {};
    if (SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_CLASSGUID, nullptr, reinterpret_cast<BYTE*>(classGuid),
                                          sizeof classGuid, nullptr) &&
        classGuid[0] != '\0')
      continue;
    SetupDiRemoveDevice(set, &device);
  }
  SetupDiDestroyDeviceInfoList(set);
  return TRUE;
}

// Saves a key of HKEY_LOCAL_MACHINE to a new file; nonzero when saved.
__declspec(dllexport) int WINAPI SaveFile(const char* targetFile, const char* keyPath, int) {
  return CRegistry::SaveToFile(keyPath, targetFile, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS ? 1 : 0;
}

// Free megabytes on the drive of path (of the current directory when
// empty); 0 when unknown.
__declspec(dllexport) DWORD WINAPI GetDiskFreeSpaceHV(const char* path) {
  char root[MAX_PATH] = {};
  if (path == nullptr || *path == '\0') GetCurrentDirectoryA(MAX_PATH, root);
  else lstrcpynA(root, path, MAX_PATH);
  if (root[0] != '\0' && root[1] == ':') {  // the drive's root
    root[2] = '\\';
    root[3] = '\0';
  }
  ULARGE_INTEGER available = {};
  if (!GetDiskFreeSpaceExA(root, &available, nullptr, nullptr)) return 0;
  const ULONGLONG megabytes = available.QuadPart / (1024 * 1024);
  return megabytes > 0xFFFFFFFEull ? 0xFFFFFFFEu : static_cast<DWORD>(megabytes);
}

// Not done: see the file's comment.
__declspec(dllexport) int WINAPI MyGetDeviceIDFromPort(const char*, char* deviceId) {
  if (deviceId != nullptr) deviceId[0] = '\0';
  return 0;
}

}  // extern "C"
