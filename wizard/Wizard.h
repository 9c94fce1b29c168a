// CWizard: the program's main window. It shows one page at a time, owns the
// pages in creation order and the command interpreter, and reacts to the
// program's messages: open a page, go back or forward, run a command,
// cancel, end a wait, start. Commands go to the interpreter that the
// application joins to it; without one they do nothing.
#pragma once

#include "app/Wnd.h"
#include "wizard/CommandHost.h"
#include "wizard/ScriptDlg.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class CInstallEnv;
class CHelperLibraries;

class CWizard : public CWnd, public CCommandHost, public CPageHost {
 public:
  // Results of Create.
  enum { kCreateFailed = 0, kAlreadyRunning = 1, kCreated = 2 };

  CWizard(CInstallEnv& env, CHelperLibraries& externals);
  ~CWizard() override;

  // The window of class "<program name> Installer Program", hidden; or the
  // running instance activated.
  int Create(const std::string& programName);
  // Stores the start section, runs its START_CMD and, with PRECREATE_DLG,
  // creates the pages of its DIALOGS list. False only for an empty name.
  bool SetStartSection(const char* section, HWND progress = nullptr);
  // Creates the first page of the list at once and queues the others, which
  // CreateQueuedPage makes while the program is idle. Anything that needs a
  // page further down the list, or the whole list, creates the queued pages
  // first, in list order: the list is the same as if all were made here.
  bool AddDialogs(const char* pageList, HWND progress = nullptr);
  // Creates the next queued page; false when none is left.
  bool CreateQueuedPage();
  // The page of a section: created when it is not there yet; -1 for none.
  int FindDialog(const char* section);
  // "SECTION" or "SECTION - parameter".
  void OpenDlg(const char* text);
  // Shows the page at index (-1: the current one) with a parameter.
  bool ShowDialog(int index, const std::string& parameter);
  // Makes the page at index the one on show, sized and captioned as
  // ShowDialog does, but without its OnShow: nothing the page does when it
  // is shown starts (a copy, an installation, a search). For pictures of
  // the pages.
  bool PresentPage(int index);
  bool RunCommand(const char* type, const char* p1 = nullptr, const char* p2 = nullptr, const char* p3 = nullptr,
                  const char* p4 = nullptr, const char* p5 = nullptr);
  void RefreshAllDialogs(HWND progress = nullptr);

  const std::string& ClassName() const { return m_className; }
  const std::string& StartSection() const { return m_startSection; }
  int PageCount();
  CScriptDlg* Page(int index);
  CScriptDlg* CurrentPage() { return Page(m_current); }
  int CurrentIndex() const { return m_current; }
  bool CancelBlocked() const { return m_cancelBlocked; }

  // The page class for a section name by its marker; 0 when it is no page.
  static int PageTemplateFor(const char* section);

  // CCommandHost
  HWND WizardWindow() const override { return Handle(); }
  HWND BackgroundWindow() const override { return m_background; }
  bool RunModalPage(const char* name) override;
  bool ToggleObjects(const char* names) override;
  void RefreshPages() override;
  int ShowMessage(const char* text, const char* caption, UINT style) override;  // and CPageHost's
  void Quit(int exitCode) override;
  // CPageHost
  void PostPageCommand(const CommandText& command) override;
  void SetDestination(const char* directory) override;
  HMODULE ResourceModule() const override;
  std::vector<std::string> CheckedItemNames() const override;
  bool RunPageCommand(const CommandText& command) override;
  void RunEndCommand() override;
  std::string TestPagePrinter() const override;

  void SetBackgroundWindow(HWND background) { m_background = background; }
  void SetCommandRunner(CCommandRunner* runner) { m_runner = runner; }
  void SetPageFactory(CPageFactory* factory) { m_factory = factory; }

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  int CreatePage(const char* section);
  // Everything of showing the page at index but its OnShow; the page, or
  // null when there is none.
  CScriptDlg* BringUp(int index);
  void CreateQueuedPages();
  // The page types the wizard has of its own: plain, license, finish, test print.
  std::unique_ptr<CScriptDlg> MakeOwnPage(int templateNumber);
  void Start(bool succeeded);
  void SizeFor(const CScriptDlg& page);

  CInstallEnv& m_env;
  CHelperLibraries& m_externals;
  CCommandRunner* m_runner = nullptr;
  CPageFactory* m_factory = nullptr;
  std::vector<std::unique_ptr<CScriptDlg>> m_pages;
  std::deque<std::string> m_queued;  // pages of the list still to create, in list order
  std::string m_programName;
  std::string m_className;
  std::string m_startSection;
  std::string m_pageList;
  int m_current = 0;
  bool m_firstShow = true;
  bool m_cancelBlocked = false;
  HWND m_background = nullptr;
};
