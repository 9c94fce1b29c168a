// The program's small windowed-application layer.
//
// CWinApp runs start-up (InitInstance), the message loop with an idle hook,
// and exit (ExitInstance). The idle hook runs whenever the message queue has
// emptied, with a count that starts at 0 after each message; it returns
// whether it wants to be called again before the next message.
// CWaitCursor shows the wait cursor for as long as it lives.
//
// Windows and dialogs of the wizard build on this layer with a window
// procedure trampoline (CWnd) that later parts add.
#pragma once

#include <windows.h>

#include <string>

class CWinApp {
 public:
  CWinApp() = default;
  virtual ~CWinApp() = default;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Start-up, the loop while start-up said so, then exit; the exit code.
  int Run(HINSTANCE instance, const char* commandLine);

  HINSTANCE Instance() const { return m_instance; }
  const std::string& CommandLine() const { return m_commandLine; }
  HWND MainWindow() const { return m_mainWindow; }
  void SetMainWindow(HWND window) { m_mainWindow = window; }

 protected:
  // False ends the program without a message loop.
  virtual bool InitInstance() = 0;
  virtual bool OnIdle(long count);
  virtual int ExitInstance();
  // Dialog navigation for the main window; true when the message was used.
  virtual bool PreTranslateMessage(MSG& message);

  void SetExitCode(int code) { m_exitCode = code; }
  int ExitCode() const { return m_exitCode; }

 private:
  HINSTANCE m_instance = nullptr;
  std::string m_commandLine;
  HWND m_mainWindow = nullptr;
  int m_exitCode = 0;
};

class CWaitCursor {
 public:
  CWaitCursor() : m_previous(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
  ~CWaitCursor() { SetCursor(m_previous); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

// Dispatches waiting messages without blocking (for waits on the UI thread).
void PumpMessages();
// Waits at most milliseconds for one of the handles or for a message, then
// dispatches the messages there are: one step of a wait on the UI thread
// for workers that report to its windows.
void WaitStepWithMessages(const HANDLE* handles, DWORD count, DWORD milliseconds);
