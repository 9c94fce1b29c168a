#include "device/PageWorker.h"

#include "app/Log.h"
#include "app/WinApp.h"

bool CPageWorker::Start(Body body) {
  auto stop = std::make_shared<StopFlag>(false);
  auto* launch = new Launch{std::move(body), stop};
  HANDLE thread = CreateThread(nullptr, 0, &CPageWorker::ThreadMain, launch, 0, nullptr);
  if (thread == nullptr) {
    const DWORD error = GetLastError();
    delete launch;
    SetLastError(error);
    return false;
  }
  m_stop = std::move(stop);
  m_thread.reset(thread);
  return true;
}

DWORD WINAPI CPageWorker::ThreadMain(void* param) {
  std::unique_ptr<Launch> launch(static_cast<Launch*>(param));
  launch->body(*launch->stop);
  return 0;
}

bool CPageWorker::Stop(CLog& log, const char* name, DWORD limit, DWORD step) {
  if (!m_thread) return true;
  CWaitCursor wait;
  log.Write("Terminate Thread (%s)", name);
  if (m_stop) m_stop->store(true);
  // Forgotten first: what the messages dispatched below do to this page
  // must not find the thread still held.
  UniqueHandle thread(m_thread.release());
  const DWORD started = GetTickCount();
  bool ended = false;
  for (;;) {
    if (WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (GetTickCount() - started >= limit) {
      log.Write("Thread Waiting time is over than MAX Waiting Time");
      break;
    }
    // The worker may be posting to this thread, and the wizard must paint.
    HANDLE handle = thread.get();
    WaitStepWithMessages(&handle, 1, step);
  }
  log.Write("Terminate Thread (%s) End", name);
  return ended;
}
