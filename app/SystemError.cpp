/*
 * Turns a system error code into its message text with FormatMessageA, which allocates the buffer;
 * UniqueLocalMem releases that buffer.
 */
#include "app/SystemError.h"

#include "profile/Win32Holders.h"

std::string GetSystemErrorText(DWORD code) {
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  char* text = nullptr;
  DWORD length = FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT),
                                reinterpret_cast<char*>(&text), 0, nullptr);
  if (length == 0) {
    // Some systems carry no table for that language id: take any.
    length = FormatMessageA(flags, nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  }
  // The holder takes the buffer before the checks, so the buffer is freed on every return.
  UniqueLocalMem owner(text);
  if (length == 0 || text == nullptr) return std::string();
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n')) message.pop_back();
  return message;
}
