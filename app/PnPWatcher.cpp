/*
 * Runs a worker that calls the stored function, counts the call and waits up to a second on a
 * manual-reset wake event, looping while the run flag holds. Stop clears the flag and sets the
 * event so the wait ends at once; Join waits for the thread and drops its handle; the destructor
 * does both.
 */
#include "app/PnPWatcher.h"

CPnPWatcher::~CPnPWatcher() {
  Stop();
  Join();
}

bool CPnPWatcher::Start(std::function<void()> call, DWORD* error) {
  if (m_thread) {
    if (m_run.load()) return true;
    Join();  // a stopped thread that has not been waited for yet
  }
  m_call = std::move(call);
  if (!m_wake) m_wake.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // The event stays set after an earlier Stop; without this reset the new thread would not wait
  // between calls.
  ResetEvent(m_wake.get());
  m_run = true;
  DWORD id = 0;
  m_thread.reset(CreateThread(nullptr, 0, &CPnPWatcher::ThreadMain, this, 0, &id));
  if (!m_thread) {
    m_run = false;
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  return true;
}

void CPnPWatcher::Stop() {
  m_run = false;
  if (m_wake) SetEvent(m_wake.get());
}

void CPnPWatcher::Join() {
  if (!m_thread) return;
  WaitForSingleObject(m_thread.get(), INFINITE);
  m_thread.reset();
}

DWORD WINAPI CPnPWatcher::ThreadMain(void* self) {
  auto* watcher = static_cast<CPnPWatcher*>(self);
  while (watcher->m_run.load()) {
    watcher->m_call();
    ++watcher->m_calls;
    WaitForSingleObject(watcher->m_wake.get(), 1000);
  }
  return 0;
}
