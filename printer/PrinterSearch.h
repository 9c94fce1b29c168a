// CPrinterSearch: the printer search shared by the pages that list found
// printers. With an animation window (the page's SEARCH_DLG section) the
// search runs on a worker thread while the window plays over the disabled
// page; the worker then posts WM_USER_SEARCH_END (wParam 1 when something
// was found) to the page. Without one the search runs at once under a wait
// cursor and the page is sent the same message.
//
// The worker touches only the network object (which outlives every page)
// and the page's window handle; the page still waits for it before it goes.
#pragma once

#include "printer/SearchAnimation.h"

#include <windows.h>

#include <memory>

class CNetworkSetup;
class CScriptDlg;

class CPrinterSearch {
 public:
  CPrinterSearch(const CInstallEnv& env, CPageHost& host, CNetworkSetup& network, DWORD stopLimit, DWORD stopStep);
  ~CPrinterSearch();
  CPrinterSearch(const CPrinterSearch&) = delete;
  CPrinterSearch& operator=(const CPrinterSearch&) = delete;

  // Searches for page; nothing while a search already runs.
  void Run(CScriptDlg& page);
  // The page's WM_USER_SEARCH_END: hide the window, enable the page and
  // let go of the worker that reported.
  void OnEnd(HWND page);
  // Waits for a running worker (in stop-step waits while messages flow, at
  // most stop-limit); false when it still runs at the limit.
  bool Stop();

  bool IsRunning() const { return m_thread != nullptr; }
  // The animation window once made, else null.
  CSearchAnimation* Animation() const { return m_animation.get(); }

 private:
  bool PrepareAnimation(CScriptDlg& page);

  const CInstallEnv& m_env;
  CPageHost& m_host;
  CNetworkSetup& m_network;
  DWORD m_stopLimit;
  DWORD m_stopStep;
  std::unique_ptr<CSearchAnimation> m_animation;
  bool m_animationTried = false;
  HANDLE m_thread = nullptr;
};
