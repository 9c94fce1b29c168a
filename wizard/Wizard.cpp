/*
 * Owns the installer's top-level window and its script pages: it builds pages from configuration
 * sections, switches between them, and relays page commands to the runner. Pages named in a
 * DIALOGS section are queued once the first has been made. Page, PageCount and FindDialog drain
 * that queue in order, so indexes follow the section's key order. BringUp hides the current page
 * and shows another, resizing the window and adjusting the system menu. OnMessage turns the
 * private window messages into navigation, commands and activation.
 */
#include "wizard/Wizard.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/UserMessage.h"
#include "app/HelperLibraries.h"
#include "wizard/CopyPage.h"
#include "wizard/FinishPage.h"
#include "wizard/LicensePage.h"
#include "wizard/MessageBox.h"
#include "wizard/ProgressWindow.h"
#include "wizard/SectionMarkers.h"
#include "wizard/TestPrintPage.h"
#include "profile/Mbcs.h"
#include "profile/Registry.h"
#include "profile/TextUtil.h"

#include <cstring>

CWizard::CWizard(CInstallEnv& env, CHelperLibraries& externals) : m_env(env), m_externals(externals) {}

CWizard::~CWizard() {
  // The pages are released before the wizard's own window is destroyed.
  m_pages.clear();  // each page destroys its window
  Destroy();
}

int CWizard::PageTemplateFor(const char* section) { return PageTemplateOf(section); }

int CWizard::Create(const std::string& programName) {
  m_programName = programName;
  m_className = programName + " Installer Program";
  // Allows one instance per program name. A window of the same class that is already present is
  // sent WM_USER_ACTIVATE, which OnMessage answers by bringing that window to the front, and this
  // run stops with kAlreadyRunning.
  HWND running = FindWindowA(m_className.c_str(), nullptr);
  if (running != nullptr) {
    SendMessageA(running, WM_USER_ACTIVATE, 0, 0);
    return kAlreadyRunning;
  }
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128));
  if (icon == nullptr) icon = LoadIconA(nullptr, IDI_APPLICATION);
  const RECT rect = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 500, CW_USEDEFAULT + 400};
  if (!CWnd::Create(m_className.c_str(), programName.c_str(), WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                    WS_EX_APPWINDOW, rect, nullptr, reinterpret_cast<HBRUSH>(COLOR_MENU + 1), icon)) {
    m_env.Log().Write("Create window fail [%s] [%s]\n", m_className.c_str(), m_className.c_str());
    return kCreateFailed;
  }
  if (m_runner != nullptr) m_runner->ReadCancelType();
  return kCreated;
}

bool CWizard::SetStartSection(const char* section, HWND progress) {
  if (section == nullptr || *section == '\0') return false;
  m_startSection = section;
  const CScriptProfile& config = m_env.ConfigProfile();
  std::string startCommand;
  // START_CMD runs whenever a section is set, even when pages are not made ahead. False comes only
  // from a null or empty section.
  if (config.GetString(section, "START_CMD", startCommand)) RunCommand("CT_COMMAND", startCommand.c_str());
  // Without the precreateDlg option no pages are added here; FindDialog makes them when they are
  // first asked for.
  if (!m_env.Options().precreateDlg) return true;
  std::string dialogs;
  if (!config.GetString(section, "DIALOGS", dialogs)) {
    m_env.Log().Write("[%s] Get Dialogs fail !", section);
    return true;
  }
  AddDialogs(dialogs.c_str(), progress);
  return true;
}

bool CWizard::AddDialogs(const char* pageList, HWND progress) {
  if (pageList == nullptr || *pageList == '\0') {
    m_env.Log().Write("Set Start Section Name Fail");
    return false;
  }
  if (!m_env.ConfigProfile().SectionExists(pageList)) {
    m_env.Log().Write("Invalid Dialogs section!!! [%s]", pageList);
    return false;
  }
  m_pageList = pageList;
  std::vector<std::string> names;
  if (!m_env.ConfigProfile().GetAllKeys(pageList, names)) {
    m_env.Log().Write("[%s] Get Dialog Section fail!!", pageList);
    m_env.Log().Write("Add Dialogs Fail");
    return false;
  }
  // The progress window first gets 60 with the page count, then one step per name.
  if (progress != nullptr) SendMessageA(progress, WM_USER_PROGRESS, 60, static_cast<LPARAM>(names.size()));
  // Only the page shown first is made before the wizard appears; making all
  // of them took most of the start-up.
  for (const std::string& name : names) {
    if (name.empty()) break;
    // A page is made at once only while nothing has been made or queued. So if the first name
    // fails to make a page, the next name is tried; from the first success on, every name is
    // queued. An empty name ends the list.
    if (m_pages.empty() && m_queued.empty()) CreatePage(name.c_str());
    else m_queued.push_back(name);
    if (progress != nullptr) {
      SendMessageA(progress, WM_USER_PROGRESS, 0, 0);
      UpdateWindow(progress);
    }
  }
  return true;
}

bool CWizard::CreateQueuedPage() {
  if (m_queued.empty()) return false;
  const std::string name = m_queued.front();
  m_queued.pop_front();
  CreatePage(name.c_str());
  // Returns whether names remain, so CreateQueuedPages stops once the queue is empty. A name whose
  // page fails is dropped.
  return !m_queued.empty();
}

void CWizard::CreateQueuedPages() {
  while (CreateQueuedPage()) {
  }
}

// Returns the new page's index, which is always the last one, or -1 when the name maps to no
// template or the window fails. The page starts hidden and disabled until BringUp shows it.
int CWizard::CreatePage(const char* section) {
  const int templateNumber = PageTemplateFor(section);
  if (templateNumber == 0) {
    m_env.Log().Write("%s Section is invalid dialog section", section);
    return -1;
  }
  // The page types with behaviour of their own come from the factory; the
  // others build on the same base.
  std::unique_ptr<CScriptDlg> page;
  // When the factory returns no page for a template, MakeOwnPage builds it instead.
  if (m_factory != nullptr) page = m_factory->MakePage(templateNumber, *this, Handle());
  if (page == nullptr) page = MakeOwnPage(templateNumber);
  page->SetSection(section);
  if (!page->Create(Handle())) {
    m_env.Log().Write("Create Dialog Fail [%s]", section);
    return -1;
  }
  ShowWindow(page->Handle(), SW_HIDE);
  EnableWindow(page->Handle(), FALSE);
  m_pages.push_back(std::move(page));
  return static_cast<int>(m_pages.size()) - 1;
}

std::unique_ptr<CScriptDlg> CWizard::MakeOwnPage(int templateNumber) {
  switch (templateNumber) {
    case CScriptDlg::kPlainTemplate:
      return std::make_unique<CNormalPage>(m_env, *this, Handle());
    case CCopyPage::kTemplate:
      return std::make_unique<CCopyPage>(m_env, *this, Handle());
    case CLicensePage::kTemplate:
      return std::make_unique<CLicensePage>(m_env, *this, Handle());
    case CFinishPage::kTemplate:
      return std::make_unique<CFinishPage>(m_env, *this, Handle());
    case CTestPrintPage::kTemplate:
      return std::make_unique<CTestPrintPage>(m_env, *this, Handle(), m_externals);
    default:
      return std::make_unique<CScriptDlg>(m_env, *this, Handle(), templateNumber);
  }
}

int CWizard::FindDialog(const char* section) {
  // An empty name keeps the current index; a name not in the configuration gives -1 without making
  // anything.
  if (section == nullptr || *section == '\0') {
    m_env.Log().Write("Dialog section is empty!!!");
    return m_current;
  }
  if (!m_env.ConfigProfile().SectionExists(section)) return -1;
  CreateQueuedPages();  // a page made now goes behind the whole list
  for (size_t i = 0; i < m_pages.size(); ++i) {
    // Names compare without case; a section not yet made is built and appended.
    if (mbcs::EqualNoCase(m_pages[i]->SectionName().c_str(), section)) return static_cast<int>(i);
  }
  return CreatePage(section);
}

void CWizard::OpenDlg(const char* text) {
  std::string request = text != nullptr ? text : "";
  TrimBlanks(request);
  std::string section = request;
  std::string parameter;
  // Only the first dash splits the request: " SETUP - a-b" opens SETUP with the parameter "a-b".
  const size_t dash = request.find('-');
  if (dash != std::string::npos) {
    section = request.substr(0, dash);
    parameter = request.substr(dash + 1);
    TrimChars(section, " \t\"");
    TrimBlanks(parameter);
  }
  const int index = FindDialog(section.c_str());
  if (index != -1) ShowDialog(index, parameter);
}

int CWizard::PageCount() {
  CreateQueuedPages();
  return static_cast<int>(m_pages.size());
}

CScriptDlg* CWizard::Page(int index) {
  // Queued pages come after every page made so far.
  while (index >= static_cast<int>(m_pages.size()) && !m_queued.empty()) CreateQueuedPage();
  return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(index)].get()
                                                                 : nullptr;
}

void CWizard::SizeFor(const CScriptDlg& page) {
  const CDlgInfo& info = page.Info();
  RECT window;
  RECT client;
  GetWindowRect(Handle(), &window);
  GetClientRect(Handle(), &client);
  // The frame size is the window size minus the client size, so the page's rect becomes the client
  // area. For example, a 500 by 380 page with a 6 by 25 frame gives a 506 by 405 window.
  const int frameWidth = (window.right - window.left) - client.right;
  const int frameHeight = (window.bottom - window.top) - client.bottom;
  const RECT& rect = info.Rect();
  int width = rect.right - rect.left + frameWidth;
  int height = rect.bottom - rect.top + frameHeight;
  int left = window.left;
  int top = window.top;
  // Full screen covers the whole screen, every type other than free is centred, and free keeps the
  // current top-left corner.
  if (info.PositionType() == POSITION_FULL_SCREEN) {
    left = 0;
    top = 0;
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
  } else if (info.PositionType() != POSITION_FREE) {
    left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  }
  SetWindowPos(Handle(), HWND_TOP, left, top, width, height, SWP_SHOWWINDOW);
}

bool CWizard::ShowDialog(int index, const std::string& parameter) {
  // -1 means the current page. m_current changes only when the page could be shown, and OnShow
  // gets the parameter after BringUp.
  if (index == -1) index = m_current;
  CScriptDlg* page = BringUp(index);
  if (page == nullptr) return false;
  page->OnShow(parameter);
  m_current = index;
  return true;
}

bool CWizard::PresentPage(int index) {
  if (BringUp(index) == nullptr) return false;
  m_current = index;
  return true;
}

CScriptDlg* CWizard::BringUp(int index) {
  CScriptDlg* page = Page(index);
  if (page == nullptr) return nullptr;
  // The page on show first gets OnLeave, then is hidden and disabled. When the target is that same
  // page, it is simply shown again below.
  if (CScriptDlg* current = CurrentPage()) {
    current->OnLeave();
    ShowWindow(current->Handle(), SW_HIDE);
    EnableWindow(current->Handle(), FALSE);
  }
  // The window is sized on the very first show, and afterwards only for pages with a rect of their
  // own.
  if (page->Info().OwnRect() || m_firstShow) {
    m_firstShow = false;
    SizeFor(*page);
  }
  m_cancelBlocked = page->IsCancelBlocked();
  LONG_PTR style = GetWindowLongPtrA(Handle(), GWL_STYLE);
  // A page that blocks cancel loses the system menu and with it the close box; SWP_FRAMECHANGED
  // makes the new style take effect.
  style = m_cancelBlocked ? (style & ~static_cast<LONG_PTR>(WS_SYSMENU)) : (style | WS_SYSMENU);
  SetWindowLongPtrA(Handle(), GWL_STYLE, style);
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);

  page->OnBeforeShow();
  SetWindowPos(page->Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EnableWindow(page->Handle(), TRUE);
  ShowWindow(page->Handle(), SW_SHOW);
  EnableWindow(Handle(), TRUE);
  SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  SetWindowTextA(Handle(), page->Info().Caption().c_str());
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SetFocus(page->Handle());
  return page;
}

bool CWizard::RunCommand(const char* type, const char* p1, const char* p2, const char* p3, const char* p4,
                         const char* p5) {
  // Returns false when no runner is set, as well as when the runner refuses the command.
  return m_runner != nullptr && m_runner->SendCommand(type, p1, p2, p3, p4, p5);
}

void CWizard::Start(bool succeeded) {
  // A failed start asks the runner to end the application instead of opening a page.
  if (!succeeded) {
    m_env.Log().Write("Initializing fail");
    RunCommand("CT_APP_TERMINATE");
    return;
  }
  if (m_env.Options().rightAlign)
    SetWindowLongPtrA(Handle(), GWL_EXSTYLE, GetWindowLongPtrA(Handle(), GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
  const CScriptProfile& config = m_env.ConfigProfile();
  std::string type;
  // CMD_TYPE, with up to three parameters from the start section, replaces the default CT_OPEN_DLG
  // command.
  if (config.GetString(m_startSection.c_str(), "CMD_TYPE", type)) {
    std::string p1;
    std::string p2;
    std::string p3;
    config.GetString(m_startSection.c_str(), "CMD_PARAM1", p1);
    config.GetString(m_startSection.c_str(), "CMD_PARAM2", p2);
    config.GetString(m_startSection.c_str(), "CMD_PARAM3", p3);
    RunCommand(type.c_str(), p1.c_str(), p2.c_str(), p3.c_str());
  } else {
    RunCommand("CT_OPEN_DLG");
  }
}

void CWizard::RunEndCommand() {
  std::string endCommand;
  // END_CMD in the start section wins. Otherwise the Setup_Type registry value picks the command,
  // and nothing runs when that value cannot be read.
  if (m_env.ConfigProfile().GetString(m_startSection.c_str(), "END_CMD", endCommand)) {
    RunCommand("CT_COMMAND", endCommand.c_str());
    return;
  }
  DWORD setupType = 0;
  if (CRegistry::GetValue(m_env.InstallingKey().c_str(), "Setup_Type", &setupType, HKEY_LOCAL_MACHINE) !=
      ERROR_SUCCESS)
    return;
  // 1 gives INST_END_CMD, 2 UNINST_END_CMD, 3 to 5 REINST_END_CMD, and any other value an empty
  // command.
  if (setupType == 1) RunCommand("CT_COMMAND", "INST_END_CMD");
  else if (setupType == 2) RunCommand("CT_COMMAND", "UNINST_END_CMD");  // the item list tells about items left
  else if (setupType >= 3 && setupType <= 5) RunCommand("CT_COMMAND", "REINST_END_CMD");
  else RunCommand("CT_COMMAND", "");
}

void CWizard::RefreshAllDialogs(HWND progress) {
  // Pages still queued are made later from the scripts as they are then:
  // made now, they would be made and rebuilt at once.
  if (progress != nullptr) SendMessageA(progress, WM_USER_PROGRESS, 90, static_cast<LPARAM>(m_pages.size()));
  for (auto& page : m_pages) {
    page->Refresh();
    if (progress != nullptr) SendMessageA(progress, WM_USER_PROGRESS, 0, 0);
  }
}

bool CWizard::RunModalPage(const char* name) {
  const int templateNumber = PageTemplateFor(name);
  // The modal page is made directly from the template, not through the factory, and the wizard and
  // backdrop stay disabled while it runs. The result is always true.
  if (templateNumber == 0) return true;  // no page type takes that name
  std::unique_ptr<CScriptDlg> page = MakeOwnPage(templateNumber);
  page->SetSection(name);
  EnableWindow(Handle(), FALSE);
  if (m_background != nullptr) EnableWindow(m_background, FALSE);
  page->RunModal(Handle());
  EnableWindow(Handle(), TRUE);
  if (m_background != nullptr) EnableWindow(m_background, TRUE);
  return true;
}

bool CWizard::ToggleObjects(const char* names) {
  CScriptDlg* page = CurrentPage();
  if (page == nullptr) return false;
  const std::string list = names != nullptr ? names : "";
  size_t pos = 0;
  // Splits on commas and trims blanks, tabs and quotes from each piece, so "A", B,,C toggles A, B
  // and C. Empty pieces are skipped, and pos reaching size+1 ends the loop after the last piece.
  while (pos <= list.size()) {
    size_t comma = list.find(',', pos);
    if (comma == std::string::npos) comma = list.size();
    std::string name = list.substr(pos, comma - pos);
    TrimChars(name, " \t\"");
    if (!name.empty()) page->ToggleObject(name);
    pos = comma + 1;
  }
  return true;
}

void CWizard::RefreshPages() {
  // The pages are remade behind a progress window when the configuration
  // has one (CHANGE_LANG_WIN).
  CProgressWindow progress(m_env, *this);
  if (progress.Create("CHANGE_LANG_WIN", Handle())) {
    ShowWindow(progress.Handle(), SW_SHOW);
    UpdateWindow(progress.Handle());
  }
  RefreshAllDialogs(progress.Handle());
  // The backdrop speaks the new language too; it stays where it was.
  if (auto* backdrop = dynamic_cast<CScriptDlg*>(CDialog::FromHandle(m_background))) {
    backdrop->Refresh();
    SetWindowPos(m_background, Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  // Posting WM_USER_OPEN_DLG with no arguments makes OnMessage show the current page again.
  PostMessageA(Handle(), WM_USER_OPEN_DLG, 0, 0);
}

int CWizard::ShowMessage(const char* text, const char* caption, UINT style) {
  CMessageBox box(m_env);
  // A box that cannot be set up answers 2, the Cancel value, so a caller waiting for 1 gives up.
  // An empty caption falls back to the program name.
  if (!box.Setup(text, caption != nullptr && *caption != '\0' ? caption : m_programName.c_str(), style)) return 2;
  EnableWindow(Handle(), FALSE);
  const int answer = box.Run(Handle());
  EnableWindow(Handle(), TRUE);
  return answer;
}

void CWizard::Quit(int exitCode) { PostQuitMessage(exitCode); }

std::vector<std::string> CWizard::CheckedItemNames() const {
  return m_factory != nullptr ? m_factory->CheckedItemNames() : std::vector<std::string>();
}

HMODULE CWizard::ResourceModule() const { return m_externals.Module(CHelperLibraries::kResource); }

void CWizard::SetDestination(const char* directory) { m_env.SetDestination(directory); }

bool CWizard::RunPageCommand(const CommandText& command) {
  return RunCommand(command.type.c_str(), command.params[0].c_str(), command.params[1].c_str(),
                    command.params[2].c_str(), command.params[3].c_str(), command.params[4].c_str());
}

std::string CWizard::TestPagePrinter() const {
  // The factory's installed printer comes first, then the Default_Printer registry value; the
  // result is empty when neither has one.
  std::string printer = m_factory != nullptr ? m_factory->InstalledPrinterName() : std::string();
  if (!printer.empty()) return printer;
  // What the printer steps recorded as the printer to make default.
  char stored[CRegistry::kMaxString] = {};
  if (CRegistry::GetValue(m_env.InstallingKey().c_str(), "Default_Printer", stored, HKEY_LOCAL_MACHINE) ==
      ERROR_SUCCESS)
    printer = stored;
  return printer;
}

void CWizard::PostPageCommand(const CommandText& command) {
  if (m_runner == nullptr) return;
  m_runner->PostCommand(command.type.c_str(), command.params[0].c_str(), command.params[1].c_str(),
                          command.params[2].c_str(), command.params[3].c_str(), command.params[4].c_str());
}

bool CWizard::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Returns true for messages handled here. False lets default handling run, as WM_ACTIVATE does
  // after arranging the windows.
  result = 0;
  switch (message) {
    case WM_USER_COMMAND:
      if (m_runner != nullptr) m_runner->RunPostedCommand(lParam);
      return true;
    case WM_USER_CANCEL:
      RunCommand("CT_DLG_CANCEL");
      return true;
    case WM_USER_END_WAIT:
      // Re-enables the wizard and the backdrop; a nonzero wParam also brings the wizard to the
      // foreground.
      EnableWindow(Handle(), TRUE);
      if (m_background != nullptr) EnableWindow(m_background, TRUE);
      if (wParam != 0) SetForegroundWindow(Handle());
      return true;
    case WM_USER_OPEN_DLG: {
      const int mode = static_cast<int>(wParam);
      // wParam -2 goes to the next page and -1 to the previous one. Otherwise lParam's text is
      // opened as "section - parameter", and with neither the current page is shown again.
      if (mode == -2) ShowDialog(m_current + 1, "");
      else if (mode == -1) ShowDialog(m_current - 1, "");
      else if (lParam != 0) OpenDlg(reinterpret_cast<const char*>(lParam));
      else ShowDialog(-1, "");
      return true;
    }
    case WM_USER_ACTIVATE:
      BringWindowToTop(Handle());
      SetForegroundWindow(Handle());
      return true;
    case WM_USER_START:
      Start(wParam != 0);
      return true;
    case WM_CLOSE:
      // The close box only posts a cancel, which then runs CT_DLG_CANCEL, and it does nothing
      // while the page blocks cancel.
      if (!m_cancelBlocked) PostMessageA(Handle(), WM_USER_CANCEL, 0, 0);
      return true;  // never closed directly
    case WM_ACTIVATE:
      // On activation with a backdrop, the wizard goes to the top and the backdrop directly under
      // it, so the two stay together.
      if (LOWORD(wParam) != WA_INACTIVE && IsWindowVisible(Handle()) && m_background != nullptr) {
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(m_background, Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      return false;
    default:
      return false;
  }
}
