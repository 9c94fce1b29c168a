// CLog: the run's log file, the program's only record of what happened.
//
// One file per run in the temporary directory, never overwriting an earlier
// run's log: "<program>.log", then "<program>0.log", "<program>1.log"...
// Every line is "[HH.MM.SS]  message", written whole and straight to disk.
// Any thread may write: writers take turns, and each line is written in one
// piece. Only a call that re-enters the log on the thread that is writing
// (a fault handler, say) is dropped.
#pragma once

#include "profile/Win32Holders.h"

#include <windows.h>

#include <atomic>
#include <string>

class CLog {
 public:
  static constexpr const char* kDefaultProgramName = "Halvorn Printer Installer Program";
  static constexpr size_t kMaxLine = 4096;  // a whole line stays below this

  // Creates the log file and writes the header. directory defaults to the
  // system's temporary directory; it must end with a backslash.
  explicit CLog(const char* programName = kDefaultProgramName, const char* directory = nullptr);
  ~CLog();
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  // printf-style message as one line.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // As Write; a non-zero code adds "Error Code = %d :<system text> ".
  void WriteError(DWORD code, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void WriteV(const char* format, va_list args);

  bool IsOpen() const { return static_cast<bool>(m_file); }
  // Full path of the log file; empty when it could not be created.
  const std::string& GetPath() const { return m_path; }

 private:
  void WriteHeader(const char* programName);
  void WriteLines(DWORD code, const char* format, va_list args);
  void WriteRaw(const std::string& text);

  UniqueHandle m_file;
  std::string m_path;
  CRITICAL_SECTION m_lock;
  std::atomic<DWORD> m_writerThread{0};  // the thread inside WriteLines, 0 for none
};

// A developer's trace: printf-style text to the debugger, never to the log.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
