// A Plug and Play watcher: a worker thread that calls a helper function once
// a second while its run flag is set. Stop clears the flag and wakes the
// thread; Join waits until it has made its last call, which must happen
// before the helper library is unloaded.
#pragma once

#include "profile/Win32Holders.h"

#include <windows.h>

#include <atomic>
#include <functional>

class CPnPWatcher {
 public:
  CPnPWatcher() = default;
  ~CPnPWatcher();
  CPnPWatcher(const CPnPWatcher&) = delete;
  CPnPWatcher& operator=(const CPnPWatcher&) = delete;

  // Starts the thread; false (with the system error in *error) when it could
  // not be created. A running watcher is left as it is.
  bool Start(std::function<void()> call, DWORD* error = nullptr);
  void Stop();
  void Join();
  bool IsRunning() const { return m_run.load(); }
  unsigned long Calls() const { return m_calls.load(); }

 private:
  static DWORD WINAPI ThreadMain(void* self);

  std::function<void()> m_call;
  std::atomic<bool> m_run{false};
  std::atomic<unsigned long> m_calls{0};
  UniqueHandle m_wake;
  UniqueHandle m_thread;
};
