#include "printer/PrinterSearch.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "app/PrivateMessages.h"
#include "app/WinApp.h"
#include "printer/NetworkSetup.h"
#include "wizard/ScriptDlg.h"

namespace {

struct SearchJob {
  CNetworkSetup* network;
  HWND page;
};

DWORD WINAPI SearchThread(void* param) {
  std::unique_ptr<SearchJob> job(static_cast<SearchJob*>(param));
  const bool found = job->network->SearchPrinter();
  PostMessageA(job->page, WM_USER_SEARCH_END, found ? 1 : 0, 0);
  HWND wizard = GetParent(job->page);
  SetForegroundWindow(wizard != nullptr ? wizard : job->page);
  return 0;
}

}  // namespace

CPrinterSearch::CPrinterSearch(const CInstallEnv& env, CPageHost& host, CNetworkSetup& network, DWORD stopLimit,
                               DWORD stopStep)
    : m_env(env), m_host(host), m_network(network), m_stopLimit(stopLimit), m_stopStep(stopStep) {}

CPrinterSearch::~CPrinterSearch() { Stop(); }

bool CPrinterSearch::PrepareAnimation(CScriptDlg& page) {
  if (m_animation != nullptr) return true;
  if (m_animationTried) return false;
  m_animationTried = true;
  std::string section;
  if (!page.Info().Lookup("SEARCH_DLG", section, false) || section.empty()) return false;
  if (!m_env.ConfigProfile().SectionExists(section.c_str())) return false;
  HWND parent = GetParent(page.Handle());
  if (parent == nullptr) parent = page.Handle();
  auto animation = std::make_unique<CSearchAnimation>(m_env, m_host, parent);
  animation->SetSection(section.c_str());
  if (!animation->Create(parent)) return false;
  ShowWindow(animation->Handle(), SW_HIDE);
  m_animation = std::move(animation);
  return true;
}

void CPrinterSearch::Run(CScriptDlg& page) {
  if (m_thread != nullptr) return;
  HWND window = page.Handle();
  EnableWindow(GetDlgItem(window, CScriptDlg::kNextButtonId), FALSE);
  if (!PrepareAnimation(page)) {
    bool found = false;
    {
      CWaitCursor wait;
      found = m_network.SearchPrinter();
    }
    SendMessageA(window, WM_USER_SEARCH_END, found ? 1 : 0, 0);
    return;
  }
  m_animation->ShowOver(window);
  EnableWindow(window, FALSE);
  auto* job = new SearchJob{&m_network, window};
  m_thread = CreateThread(nullptr, 0, SearchThread, job, 0, nullptr);
  if (m_thread == nullptr) {
    delete job;
    m_env.Log().Write("Creat thread error!!");
    // The page must not stay locked behind a search that never runs.
    m_animation->Hide();
    EnableWindow(window, TRUE);
    return;
  }
  m_env.Log().Write("Creat thread OK");
}

void CPrinterSearch::OnEnd(HWND page) {
  // The worker posts as its last use of the page: it is ending, and this
  // waits for it so that none is left behind.
  Stop();
  if (m_animation != nullptr) m_animation->Hide();
  EnableWindow(page, TRUE);
}

bool CPrinterSearch::Stop() {
  if (m_thread == nullptr) return true;
  // Let go first: an end message dispatched below finds no worker to wait for.
  HANDLE thread = m_thread;
  m_thread = nullptr;
  const DWORD started = GetTickCount();
  bool ended = false;
  for (;;) {
    if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (GetTickCount() - started >= m_stopLimit) {
      m_env.Log().Write("Thread Waiting time is over than MAX Waiting Time");
      break;
    }
    // The worker posts to this thread, and the wizard must paint meanwhile.
    WaitStepWithMessages(&thread, 1, m_stopStep);
  }
  CloseHandle(thread);
  return ended;
}
