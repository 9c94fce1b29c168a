// CPageWorker: one worker thread of a page with its own stop flag.
//
// The thread and the page share only the flag, and the flag lives as long
// as either of them: a worker that does not stop in time is left to end by
// itself, and may outlive the page that started it. Its body therefore
// captures nothing of the page but what outlives it (the window handle,
// the environment, the helper table).
#pragma once

#include "profile/Win32Holders.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

class CLog;

class CPageWorker {
 public:
  using StopFlag = std::atomic<bool>;
  using Body = std::function<void(const StopFlag& stop)>;

  CPageWorker() = default;
  CPageWorker(const CPageWorker&) = delete;
  CPageWorker& operator=(const CPageWorker&) = delete;

  // Starts a thread that runs body with a fresh, clear stop flag; false
  // (with the system's error code kept for GetLastError) when none could
  // be made. The caller makes sure no earlier thread is still held.
  bool Start(Body body);
  // True while a thread is held: started and neither stopped nor forgotten.
  bool IsHeld() const { return static_cast<bool>(m_thread); }
  // Lets go of the thread without stopping it (it reported that it ends).
  void Forget() { m_thread.reset(); }
  // Sets the stop flag and waits for the thread, limit milliseconds at most
  // in steps of step, while the calling thread's window messages keep
  // flowing. False when the thread still runs at the limit (it is then left
  // to end by itself); true when it ended or none was held. name goes into
  // the log lines.
  bool Stop(CLog& log, const char* name, DWORD limit, DWORD step);

 private:
  struct Launch {
    Body body;
    std::shared_ptr<StopFlag> stop;
  };
  static DWORD WINAPI ThreadMain(void* launch);

  std::shared_ptr<StopFlag> m_stop;
  UniqueHandle m_thread;
};
