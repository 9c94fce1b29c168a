/*
 * Implements the connect page's waits around two CPageWorker threads. On show, unless the options
 * say USB only, a worker polls the parallel ports. A confirmed WM_DEVICECHANGE arrival starts a
 * second worker that waits for Plug and Play and stops the polling. Each worker reports by posting
 * WM_USER_LPT_FOUND or WM_USER_PNP_WAIT_END to the page window; the handlers forget the finished
 * worker, close an open warning and run the Next command. Shutdown runs once, from WM_DESTROY or
 * the destructor, and m_shutDown makes later posts and device changes do nothing.
 */
#include "device/DeviceConnectPage.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/WinApp.h"
#include "fileops/FileEngine.h"

#include <dbt.h>

#include <algorithm>

namespace {

// Brings the wizard that holds page to the front, from any thread.
void ForegroundWizard(HWND page) {
  // A page without a parent window is brought to the front itself.
  HWND wizard = GetParent(page);
  SetForegroundWindow(wizard != nullptr ? wizard : page);
}

}  // namespace

CDeviceConnectPage::CDeviceConnectPage(const CInstallEnv& env, CPageHost& host, HWND parent, const Services& services)
    : CScriptDlg(env, host, parent, kTemplate),
      m_timings(services.timings),
      m_waitNoPendingInstall(services.waitNoPendingInstall ? services.waitNoPendingInstall
                                                           : std::function<DWORD(DWORD)>(WaitNoPendingInstallEvents)),
      m_check(env, services.helpers),
      m_warning(env) {}

// Shutdown does its work once, so after WM_DESTROY this call does nothing more.
CDeviceConnectPage::~CDeviceConnectPage() { Shutdown(); }

void CDeviceConnectPage::Shutdown() {
  if (m_shutDown) return;
  // Set before the workers are stopped: CPageWorker::Stop dispatches messages while it waits, and
  // the handlers check this flag to ignore posts that arrive then.
  m_shutDown = true;
  m_env.Log().Write("OnDestory of CDeviceConnnectDlg");
  StopPolling();
  StopPnPWait();
  m_notification.Unregister();
}

bool CDeviceConnectPage::OnInitDialog() {
  const bool result = CScriptDlg::OnInitDialog();
  // Without notifications the page still polls and the user can still ask.
  if (!m_notification.Register(Handle())) m_env.Log().Write("RegisterDeviceNotification fail");
  return result;
}

void CDeviceConnectPage::InitFixedControls() {
  CScriptDlg::InitFixedControls();
  ConfigureFixedControl("FIXED_NEXT", GetDlgItem(Handle(), kNextButtonId), kFixedPlain);
}

void CDeviceConnectPage::OnShow(const std::string& parameter) {
  CScriptDlg::OnShow(parameter);
  // Clears the arrival mark left from an earlier showing of the page.
  m_deviceArrived = 0;
  // A polling worker still held from before is not started a second time.
  if (!m_env.Options().usbOnly && !m_polling.IsHeld()) StartPolling();
  if (IsWin9xFamily(m_env.Os())) {
    // Windows 9x rebuilds its driver index without them, and so finds the
    // INF files placed for the printer.
    for (const char* name : {"Drvidx.bin", "Drvdata.bin"}) {
      const std::string path = m_env.InfDirectory() + "\\" + name;
      // A missing file counts as done; a file that cannot go now is moved to the temporary folder
      // and removed at the next restart.
      DeleteFileNowOrAtRestart(path.c_str());
    }
  }
}

void CDeviceConnectPage::OnLeave() {
  StopPolling();
  StopPnPWait();
}

void CDeviceConnectPage::StartPolling() {
  CLog& log = m_env.Log();
  // The body takes copies of the check, window and interval and a reference to the log, since the
  // worker may outlive the page.
  const CDeviceCheck check = m_check;
  const HWND window = Handle();
  const DWORD interval = m_timings.pollInterval;
  const bool started = m_polling.Start([&log, check, window, interval](const CPageWorker::StopFlag& stop) {
    log.Write("Check Device Connection polling Thread started!!!");
    bool found = false;
    while (!stop) {
      if (check.Connected(true)) {
        log.Write("A printer was detected on LPT");
        found = true;
        break;
      }
      // In short naps, so that a stop does not wait out the interval.
      for (DWORD slept = 0; slept < interval && !stop; slept += 100) Sleep(std::min<DWORD>(100, interval - slept));
    }
    // A worker told to stop after its find posts nothing to the page.
    if (found && !stop) {
      ForegroundWizard(window);
      PostMessageA(window, WM_USER_LPT_FOUND, 0, 0);
    }
    log.Write("Check Device Connection polling Thread ended!!!");
  });
  if (!started) m_env.Log().Write("Creat thread error!!");
}

bool CDeviceConnectPage::StartPnPWait() {
  if (m_pnpWait.IsHeld()) return true;  // one wait covers every arrival
  CLog& log = m_env.Log();
  const HWND window = Handle();
  // Copied for the same reason as in StartPolling: the body must not read the page.
  const Timings timings = m_timings;
  const std::function<DWORD(DWORD)> wait = m_waitNoPendingInstall;
  log.Write("Create ProcessWaitPnPProc thread");
  const bool started = m_pnpWait.Start([&log, window, timings, wait](const CPageWorker::StopFlag& stop) {
    log.Write("Waiting PNP Process started !!");
    bool stopped = false;
    DWORD waited = 0;
    // Each call waits at most pnpWaitStep; any result but WAIT_TIMEOUT ends the loop. With the
    // defaults 1000 and 60000, the 60th timeout brings waited to 60000 and the worker posts
    // anyway.
    while (wait(timings.pnpWaitStep) == WAIT_TIMEOUT) {
      if (stop) {
        stopped = true;
        break;
      }
      waited += timings.pnpWaitStep;
      if (waited >= timings.pnpWaitLimit) {
        // Something keeps Plug and Play busy: the printer is there all the same.
        log.Write("Waiting time is over then MAX_WAIT_TIME !!");
        break;
      }
    }
    // It posts both when Plug and Play settled and when the limit ran out; only a stop keeps it
    // quiet.
    if (!stopped) {
      ForegroundWizard(window);
      PostMessageA(window, WM_USER_PNP_WAIT_END, 0, 0);
    }
    log.Write("Waiting PNP Process End !!");
  });
  if (!started) m_env.Log().Write("Creat thread error!!");
  // A false result leaves the polling running in OnDeviceChange.
  return started;
}

bool CDeviceConnectPage::StopPolling() {
  // Waits at most stopLimit in steps of stopStep while messages keep flowing; false leaves the
  // thread to end by itself.
  return m_polling.Stop(m_env.Log(), "Polling Thread", m_timings.stopLimit, m_timings.stopStep);
}

bool CDeviceConnectPage::StopPnPWait() {
  return m_pnpWait.Stop(m_env.Log(), "Pnp Wait Thread", m_timings.stopLimit, m_timings.stopStep);
}

void CDeviceConnectPage::EndWarning() {
  // 2 is an answer Next takes as no, so a Next loop waiting on this box goes on through
  // Finish(false).
  if (m_warningOpen && m_warning.Handle() != nullptr) m_warning.End(2);
}

void CDeviceConnectPage::OnDeviceChange(WPARAM event) {
  // Only while the page waits for the user: on show, not moving on.
  if (!IsArmed() || !IsWindowVisible(Handle()) || m_shutDown) return;
  m_env.Log().Write("OnDeviceChange");
  // Only arrivals count, and only when the printer is found on any port, not just a parallel one.
  if (event != DBT_DEVICEARRIVAL || !m_check.Connected(false)) return;
  // The user is no longer asked: the page goes on when Plug and Play is done.
  if (m_warningOpen && m_warning.Handle() != nullptr)
    SendMessageA(m_warning.Handle(), WM_USER_ENABLE_BUTTONS, 0, reinterpret_cast<LPARAM>(&m_deviceArrived));
  if (!StartPnPWait()) return;
  // Polling stops only once the wait has started.
  StopPolling();
}

void CDeviceConnectPage::OnPnPWaitEnd() {
  // The worker posted as its last step, so it is let go without waiting for it.
  m_pnpWait.Forget();
  EndWarning();
  EnableWindow(Handle(), TRUE);
  // Next disables the button while it runs; it is enabled again here.
  EnableWindow(GetDlgItem(Handle(), kNextButtonId), TRUE);
  // If the printer is gone again, the page stays and waits for the user.
  if (!m_check.Connected(false)) return;
  StopPolling();
  if (IsWindowVisible(Handle())) RunNextCommand(true);
}

void CDeviceConnectPage::OnParallelFound() {
  m_polling.Forget();
  StopPnPWait();
  EndWarning();
  RunNextCommand(true);
}

void CDeviceConnectPage::Next() {
  if (!IsWindowVisible(Handle())) return;
  CWaitCursor wait;
  // Disabled against a second click while the loop runs; Finish enables it again.
  EnableWindow(GetDlgItem(Handle(), kNextButtonId), FALSE);
  for (;;) {
    if (m_check.Connected(false)) {
      Finish(true);
      return;
    }
    // Cleared before each box, so a set value comes from an arrival during this box.
    m_deviceArrived = 0;
    std::string text;
    m_info.Lookup("CONNECT_WARNNING_MSG", text, false);
    // A box that cannot be set up counts as the answer no.
    int answer = 2;
    if (m_warning.Setup(text.c_str(), nullptr, MB_YESNO)) {
      m_warningOpen = true;
      answer = m_warning.Run(GetParent(Handle()));
      m_warningOpen = false;
    }
    if (answer != 1) {
      // Without the printer; a box ended by an arrival finds the command
      // already posted.
      Finish(false);
      return;
    }
    if (m_deviceArrived != 0) return;  // the arrival's wait moves the page on
  }
}

// whole is passed on to RunNextCommand; the no answer passes false.
void CDeviceConnectPage::Finish(bool whole) {
  StopPolling();
  StopPnPWait();
  m_notification.Unregister();
  EnableWindow(GetDlgItem(Handle(), kNextButtonId), TRUE);
  RunNextCommand(whole);
}

bool CDeviceConnectPage::OnCommand(WORD id, WORD code, HWND control) {
  if (id == kNextButtonId && code == BN_CLICKED) {
    Next();
    return true;
  }
  return CScriptDlg::OnCommand(id, code, control);
}

bool CDeviceConnectPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_DEVICECHANGE:
      OnDeviceChange(wParam);
      // TRUE grants any device request that asks for an answer.
      result = TRUE;
      return true;
    case WM_USER_PNP_WAIT_END:
      // A worker's post can arrive after Shutdown; it is then ignored.
      if (!m_shutDown) OnPnPWaitEnd();
      result = 0;
      return true;
    case WM_USER_LPT_FOUND:
      if (!m_shutDown) OnParallelFound();
      result = 0;
      return true;
    case WM_DESTROY:
      // Stops the workers while the window still exists, then lets the base class handle the
      // message.
      Shutdown();
      break;
    default:
      break;
  }
  return CScriptDlg::OnMessage(message, wParam, lParam, result);
}
