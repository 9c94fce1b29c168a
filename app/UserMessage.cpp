/*
 * Keeps the silent flag, the log and the right-to-left choice in file-level state set by the two
 * setters. ShowUserMessage reads them on every call, so each setter call applies to all later
 * messages.
 */
#include "app/UserMessage.h"

#include "app/Log.h"

namespace {

bool g_silent = false;
bool g_rightAlign = false;
CLog* g_log = nullptr;

}  // namespace

void SetSilentMessages(bool silent, CLog* log) {
  g_silent = silent;
  g_log = log;
}

void SetMessageRightAlign(bool rightAlign) { g_rightAlign = rightAlign; }

int ShowUserMessage(HWND owner, const char* text, const char* caption, UINT type, int silentAnswer) {
  if (g_silent) {
    if (g_log != nullptr) g_log->Write("Silent run, message not shown : %s", text != nullptr ? text : "");
    return silentAnswer;
  }
  if (g_rightAlign) type |= MB_RTLREADING | MB_RIGHT;
  return MessageBoxA(owner, text, caption, type);
}
