/*
 * Runs the application. Run stores the instance and command line, calls InitInstance, then feeds
 * idle time to OnIdle and each message through PreTranslateMessage to dispatch until WM_QUIT, and
 * ends with ExitInstance. PumpMessages and WaitStepWithMessages dispatch outside that loop and put
 * WM_QUIT back for it.
 */
#include "app/WinApp.h"

int CWinApp::Run(HINSTANCE instance, const char* commandLine) {
  m_instance = instance;
  m_commandLine = commandLine != nullptr ? commandLine : "";
  if (!InitInstance()) return ExitInstance();

  MSG message;
  for (;;) {
    // Idle: the queue has emptied.
    for (long count = 0; !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);) {
      if (!OnIdle(count++)) break;
    }
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    // With -1, GetMessageA failed, and the exit code stays as it was.
    if (got == 0 || got == -1) {
      if (got == 0) m_exitCode = static_cast<int>(message.wParam);
      break;
    }
    if (!PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return ExitInstance();
}

bool CWinApp::OnIdle(long) { return false; }

int CWinApp::ExitInstance() { return m_exitCode; }

bool CWinApp::PreTranslateMessage(MSG& message) {
  return m_mainWindow != nullptr && IsDialogMessageA(m_mainWindow, &message) != FALSE;
}

void WaitStepWithMessages(const HANDLE* handles, DWORD count, DWORD milliseconds) {
  MsgWaitForMultipleObjects(count, handles, FALSE, milliseconds, QS_ALLINPUT);
  PumpMessages();
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // leave it for the main loop
      break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
