// CCopyPage ("COPYFILE."): copies the run's copy list (the Installing key's
// CopyFiles) on a worker thread while it shows the file being copied, the
// folder it goes to and a progress bar. Cancel asks to resume or exit; exit
// takes the copy back, last file first, and ends the program. A file that
// the copy replaced is kept aside until the run is kept, so that taking the
// copy back puts it in place again.
#pragma once

#include "profile/Win32Holders.h"
#include "wizard/ScriptDlg.h"

#include <atomic>
#include <string>
#include <vector>

class CCopyFile;

class CCopyPage : public CScriptDlg {
 public:
  static constexpr int kTemplate = 135;
  static constexpr int kProgressId = 1000;
  static constexpr int kFileNameId = 1026;
  static constexpr int kFileDescriptionId = 1027;
  static constexpr int kCancelId = 1028;
  // Cancel states: the worker pauses while the question is open.
  enum CancelState { kRunning = 0, kAsking = 1, kCancelled = 2 };

  CCopyPage(const CInstallEnv& env, CPageHost& host, HWND parent) : CScriptDlg(env, host, parent, kTemplate) {}
  ~CCopyPage() override;

  void InitFixedControls() override;
  void OnShow(const std::string& parameter) override;
  bool IsRunning() const { return m_running.load(); }
  int CancelStateNow() const { return m_cancelState.load(); }

 protected:
  bool OnCommand(WORD id, WORD code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  static DWORD WINAPI CopyMain(void* self);
  void RunCopy();
  // What copying one entry changed, so that an undo can take it back.
  struct Copied {
    bool copied = false;
    bool existed = false;                     // the target was there before
    std::string aside;                        // where the earlier target waits; empty when it could not be kept
    std::vector<std::string> createdFolders;  // deepest first
  };
  Copied CopyEntry(CCopyFile& list, size_t index);
  void Undo(CCopyFile& list, const std::vector<Copied>& done);
  void OnCancel();
  void OnProgress(WPARAM wParam, LPARAM lParam);
  void OnCopyFile(WPARAM wParam, const char* text);
  // Waits for the worker while the page's messages keep flowing.
  void WaitForWorker();

  std::atomic<int> m_cancelState{kRunning};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_closing{false};
  bool m_countingDown = false;
  int m_step = 0;
  bool m_doneHandled = false;
  UniqueHandle m_thread;
};
