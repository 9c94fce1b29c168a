// The installation pages: they carry out the choice of the item-selection
// page on a worker thread, one item after the other through the installer
// library, show how it goes, run the finishing command (CT_INSTALL_UPDATE,
// or CT_DELETE_ALL after an uninstall) on a second worker and move on.
//
// CInstallResultPage ("INSTALL1."): a state line, a list of results and a
// progress bar that moves smoothly while items run.
// CInstallStatusPage ("INSTALL."): status lines placed by the configuration,
// each with an icon that turns while its item runs.
#pragma once

#include "install/InstallRun.h"
#include "install/ProgressSmoother.h"
#include "profile/Win32Holders.h"
#include "wizard/ResultList.h"
#include "wizard/ScriptDlg.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CItemList;
class CHelperLibraries;
class CPrinterTable;
class CCommandRunner;

class CInstallPage : public CScriptDlg {
 public:
  // Item status (WM_USER_ITEM_STATUS wParam).
  enum ItemStatus { kFailed = 0, kSucceeded = 1, kStarted = 2, kAllDone = 6 };

  struct Services {
    CItemList& items;
    CHelperLibraries& helpers;
    CPrinterTable& printers;
    CCommandRunner& runner;
    std::function<void()> startPnPWatch;  // with DEVICE_INSTALL, when a run starts
  };

  ~CInstallPage() override;

  void OnShow(const std::string& parameter) override;
  // True while a worker runs.
  bool IsRunning() const { return m_workers.load() > 0; }
  const CInstallRun& Run() const { return m_run; }

 protected:
  CInstallPage(CInstallEnv& env, CPageHost& host, HWND parent, int templateNumber, const Services& services,
               bool setPrinterArguments);

  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

  // The page's text of key (own, then base), with "%s" given name; the
  // fallback without one.
  std::string PageText(const char* key, const char* fallback, const std::string& name = std::string()) const;
  // What the page shows when the run starts, for an item, at the end.
  virtual void OnRunStarting(int steps) = 0;
  virtual void OnItemStarted(int index) = 0;
  virtual void OnItemResult(int index, bool succeeded) = 0;
  virtual void OnItemsDone() = 0;
  virtual void OnFinished() = 0;
  virtual void OnTimer(UINT_PTR id) = 0;

  // Starts the finishing worker; false when it cannot be created (the
  // page then finishes at once).
  bool StartFinishing();
  // Waits for the workers while the page's messages keep flowing; what
  // they report from then on is ignored. A page calls it before its own
  // members go.
  void WaitForWorkers();
  CItemList& Items() { return m_services.items; }
  CInstallRun m_run;

 private:
  static DWORD WINAPI RunMain(void* self);
  static DWORD WINAPI FinishMain(void* self);

  Services m_services;
  bool m_setPrinterArguments;
  std::atomic<int> m_workers{0};
  std::atomic<bool> m_closing{false};
  UniqueHandle m_runThread;
  UniqueHandle m_finishThread;
};

class CInstallResultPage : public CInstallPage {
 public:
  static constexpr int kTemplate = 146;
  static constexpr int kStateId = 1040;
  static constexpr int kResultListId = 1041;
  static constexpr int kProgressId = 1042;
  static constexpr UINT_PTR kProgressTimer = 102;
  static constexpr UINT_PTR kListTimer = 1584;

  CInstallResultPage(CInstallEnv& env, CPageHost& host, HWND parent, const Services& services)
      : CInstallPage(env, host, parent, kTemplate, services, true) {}
  ~CInstallResultPage() override { WaitForWorkers(); }

  void InitFixedControls() override;
  const CProgressSmoother& Smoother() const { return m_smoother; }
  const CResultList& Results() const { return m_results; }

 protected:
  bool OnInitDialog() override;
  void OnRunStarting(int steps) override;
  void OnItemStarted(int index) override;
  void OnItemResult(int index, bool succeeded) override;
  void OnItemsDone() override;
  void OnFinished() override;
  void OnTimer(UINT_PTR id) override;

 private:
  int Position() const;

  CResultList m_results;
  CProgressSmoother m_smoother;
};

class CInstallStatusPage : public CInstallPage {
 public:
  static constexpr int kTemplate = 136;
  static constexpr int kCancelId = 1039;
  static constexpr UINT_PTR kAnimationTimer = 102;
  // Icons of a status line: five frames while it runs, failed, done, waiting.
  static constexpr int kFirstFrameIcon = 6071;
  static constexpr int kFailedIcon = 6076;
  static constexpr int kDoneIcon = 6077;
  static constexpr int kWaitingIcon = 6078;

  CInstallStatusPage(CInstallEnv& env, CPageHost& host, HWND parent, const Services& services)
      : CInstallPage(env, host, parent, kTemplate, services, false) {}
  ~CInstallStatusPage() override;

  void InitFixedControls() override;
  int CurrentLine() const { return m_current; }
  // The text and icon resource a line shows now.
  std::string LineText(int line) const;
  int LineIcon(int line) const;
  int LineCount() const { return static_cast<int>(m_lines.size()); }

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  void OnRunStarting(int steps) override;
  void OnItemStarted(int index) override;
  void OnItemResult(int index, bool succeeded) override;
  void OnItemsDone() override;
  void OnFinished() override;
  void OnTimer(UINT_PTR id) override;

 private:
  struct Line {
    HWND text = nullptr;
    HWND icon = nullptr;
    int iconId = kWaitingIcon;
    bool done = false;
  };
  void MakeLines();
  void DestroyLines();
  void ShowIcon(Line& line, int iconId);

  std::vector<Line> m_lines;
  std::vector<int> m_lineItems;  // the item each line reports, in run order
  int m_current = -1;
  int m_frame = 0;
  COLORREF m_background = CLR_INVALID;
  HBRUSH m_backBrush = nullptr;
};
