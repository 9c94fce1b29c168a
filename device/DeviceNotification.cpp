/*
 * Registers the page window for device-interface arrivals of the USB device class, and forwards
 * the wait for pending device installations. Both go through the shared table of functions looked
 * up at run time.
 */
#include "device/DeviceNotification.h"

#include "app/APIFunction.h"

#include <dbt.h>

namespace {

const CAPIFunction& Api() { return SharedApiFunctions(); }

// GUID_DEVINTERFACE_USB_DEVICE: every USB device, the printer among them.
constexpr GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

}  // namespace

bool CDeviceNotification::Register(HWND window) {
  // At most one registration is held: an earlier handle is dropped first.
  Unregister();
  DEV_BROADCAST_DEVICEINTERFACE_A filter = {};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = kUsbDeviceInterface;
  // With DEVICE_NOTIFY_WINDOW_HANDLE the events come to window as WM_DEVICECHANGE.
  m_handle = Api().RegisterDeviceNotificationA(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  return m_handle != nullptr;
}

void CDeviceNotification::Unregister() {
  if (m_handle == nullptr) return;
  Api().UnregisterDeviceNotification(m_handle);
  m_handle = nullptr;
}

DWORD WaitNoPendingInstallEvents(DWORD timeout) { return Api().CMP_WaitNoPendingInstallEvents(timeout); }
