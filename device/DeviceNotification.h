// CDeviceNotification: the page window's registration for the arrival and
// removal of USB device interfaces (WM_DEVICECHANGE). The registration
// functions are looked up at run time: systems without them have no
// notifications, and the page polls and asks instead.
#pragma once

#include <windows.h>

class CDeviceNotification {
 public:
  CDeviceNotification() = default;
  ~CDeviceNotification() { Unregister(); }
  CDeviceNotification(const CDeviceNotification&) = delete;
  CDeviceNotification& operator=(const CDeviceNotification&) = delete;

  // Registers window for USB device interfaces; false when the system
  // refused (or has no such function). An earlier registration goes first.
  bool Register(HWND window);
  void Unregister();
  bool IsRegistered() const { return m_handle != nullptr; }

 private:
  HDEVNOTIFY m_handle = nullptr;
};

// CMP_WaitNoPendingInstallEvents of the system, or -1 where it is missing.
DWORD WaitNoPendingInstallEvents(DWORD timeout);
