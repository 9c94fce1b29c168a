// CDeviceConnectPage: the page that asks the user to connect the printer
// ("DEVICE_CONNECT.") and waits for it.
//
// Three ways lead on: the system reports a USB device arrival and, once the
// device check finds the printer, a worker waits for Plug and Play to finish
// installing it; a second worker polls the parallel ports; or the user
// clicks Next, which goes on when the printer is there and otherwise warns
// (yes: check again, no: go on without it, to the Next command's second
// parameter when it has one). The workers report by posting to the page;
// the page stops them before it moves on.
#pragma once

#include "device/DeviceCheck.h"
#include "device/DeviceNotification.h"
#include "device/PageWorker.h"
#include "wizard/MessageBox.h"
#include "wizard/ScriptDlg.h"

#include <windows.h>

#include <functional>
#include <string>

class CHelperLibraries;

class CDeviceConnectPage : public CScriptDlg {
 public:
  static constexpr int kTemplate = 132;

  // How long the page waits, in milliseconds.
  struct Timings {
    DWORD pnpWaitLimit = 60000;  // Plug and Play still busy after this: go on anyway
    DWORD pnpWaitStep = 1000;    // each wait for Plug and Play to settle
    DWORD pollInterval = 2000;   // between two looks at the parallel ports
    DWORD stopLimit = 70000;     // a worker told to stop is abandoned after this
    DWORD stopStep = 100;
  };
  struct Services {
    CHelperLibraries& helpers;
    Timings timings = Timings();
    // The system's wait for pending device installations (the result of
    // CMP_WaitNoPendingInstallEvents); null for the system's own.
    std::function<DWORD(DWORD timeout)> waitNoPendingInstall = nullptr;
  };

  CDeviceConnectPage(const CInstallEnv& env, CPageHost& host, HWND parent, const Services& services);
  ~CDeviceConnectPage() override;

  void OnShow(const std::string& parameter) override;
  void OnLeave() override;
  void InitFixedControls() override;

  // The Next button.
  void Next();

  bool IsPolling() const { return m_polling.IsHeld(); }
  bool IsWaitingForPnP() const { return m_pnpWait.IsHeld(); }
  bool HasNotification() const { return m_notification.IsRegistered(); }
  // The warning box while it is open, else null.
  HWND WarningWindow() const { return m_warningOpen ? m_warning.Handle() : nullptr; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  void OnDeviceChange(WPARAM event);
  void OnPnPWaitEnd();
  void OnParallelFound();
  void StartPolling();
  bool StartPnPWait();
  bool StopPolling();
  bool StopPnPWait();
  void EndWarning();
  // Stops the workers, drops the notification and posts the Next command.
  void Finish(bool whole);
  // Once, on the window's destruction or the page's, whichever comes first.
  void Shutdown();

  Timings m_timings;
  std::function<DWORD(DWORD)> m_waitNoPendingInstall;
  CDeviceCheck m_check;
  CDeviceNotification m_notification;
  CPageWorker m_polling;
  CPageWorker m_pnpWait;
  CMessageBox m_warning;
  bool m_warningOpen = false;
  int m_deviceArrived = 0;  // set by the warning box when an arrival disables it
  bool m_shutDown = false;
};
