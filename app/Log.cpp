/*
 * Keeps one log file per run, named after the running module and placed in the given directory or
 * the temp directory, with a boxed header followed by timestamped lines. The constructor claims a
 * name that does not exist yet. If no file can be created, m_file stays empty and every later
 * write is ignored. WriteLines formats a message under a critical section, shortens it to fit a
 * line, and adds a second line with the system text when an error code is given.
 */
#include "app/Log.h"

#include "app/SystemError.h"
#include "profile/Mbcs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// How many numbered names are tried before the run goes without a log.
constexpr int kMaxNumberedNames = 100000;

std::string TimeStamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[16];
  // Each field is taken modulo 100 so that it stays within two digits and fits the 16-byte buffer.
  std::snprintf(text, sizeof text, "%02u.%02u.%02u", now.wHour % 100u, now.wMinute % 100u, now.wSecond % 100u);
  return text;
}

std::string FileNameOf(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash != nullptr ? slash + 1 : path;
  const char* other = std::strrchr(name, '/');
  // Both separators are handled: the backslash is searched first, then a slash in what remains.
  return other != nullptr ? other + 1 : name;
}

}  // namespace

CLog::CLog(const char* programName, const char* directory) {
  InitializeCriticalSection(&m_lock);

  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string folder;
  if (directory != nullptr) {
    folder = directory;
  } else {
    char temp[MAX_PATH + 1] = {};
    // A result above MAX_PATH means the buffer is too small, so the run goes without a log; the
    // critical section is already initialised for the destructor.
    const DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length > MAX_PATH) return;
    folder = temp;
  }
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string base = folder + FileNameOf(module);

  std::string path = base + ".log";
  // The plain name is tried first, then numbered names from 0 ("setup.exe0.log"). CREATE_NEW
  // refuses existing files, so an earlier log is never overwritten.
  for (int n = 0; n <= kMaxNumberedNames; ++n) {
    m_file.reset(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (m_file) break;
    const DWORD error = GetLastError();
    // Any other error, such as a missing folder or denied access, stops the search at once.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return;  // no log for this run
    path = base + std::to_string(n) + ".log";
  }
  if (!m_file) return;
  m_path = path;
  WriteHeader(programName != nullptr ? programName : kDefaultProgramName);
}

CLog::~CLog() {
  m_file.reset();
  DeleteCriticalSection(&m_lock);
}

void CLog::WriteHeader(const char* programName) {
  const std::string slashes(60, '/');
  const std::string frame = "//" + std::string(56, ' ') + "//";
  char title[128];
  // The name is padded or cut to exactly 55 columns, so 3 + 55 + 2 gives 60, the width of the
  // slash rules.
  std::snprintf(title, sizeof title, "// %-55.55s//", programName);

  SYSTEMTIME today;
  GetLocalTime(&today);
  char date[96];
  std::snprintf(date, sizeof date, "Data : %s, %s %02u, %04u", kDays[today.wDayOfWeek % 7],
                kMonths[(today.wMonth + 11) % 12], today.wDay, today.wYear);

  WriteRaw(slashes + "\r\n" + frame + "\r\n" + title + "\r\n" + frame + "\r\n" + slashes + "\r\n\r\n" + date +
           "\r\n\r\n\r\n");
}

void CLog::WriteRaw(const std::string& text) {
  DWORD written = 0;
  WriteFile(m_file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void CLog::Write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLines(0, format, args);
  va_end(args);
}

// Lets callers forward their own va_list, which is consumed only once here.
void CLog::WriteV(const char* format, va_list args) { WriteLines(0, format, args); }

void CLog::WriteError(DWORD code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLines(code, format, args);
  va_end(args);
}

void CLog::WriteLines(DWORD code, const char* format, va_list args) {
  if (!m_file || format == nullptr) return;
  const DWORD self = GetCurrentThreadId();
  // Re-entry on the writing thread (a fault handler that logs) would
  // interleave with the line being written: drop it instead.
  if (m_writerThread == self) return;
  EnterCriticalSection(&m_lock);
  m_writerThread = self;

  const std::string stamp = "[" + TimeStamp() + "]  ";
  // The whole line, CR LF included, stays below kMaxLine characters.
  const size_t room = kMaxLine - 1 - stamp.size() - 2;
  char message[kMaxLine];
  const int formatted = std::vsnprintf(message, sizeof message, format, args);
  size_t length = formatted < 0 ? 0 : static_cast<size_t>(formatted);
  // vsnprintf returns the length the text would have, which can exceed the buffer; the length is
  // clamped to what was stored.
  if (length > sizeof message - 1) length = sizeof message - 1;
  // The message is cut further so that the stamp, the message and CR LF fit within room.
  length = mbcs::CutLength(message, length, room);

  std::string lines = stamp;
  lines.append(message, length);
  lines += "\r\n";
  // A non-zero code adds a second stamped line with the code and its system text, cut to the same
  // room.
  if (code != 0) {
    char error[kMaxLine];
    std::snprintf(error, sizeof error, "Error Code = %d :%s ", static_cast<int>(code), GetSystemErrorText(code).c_str());
    lines += "[" + TimeStamp() + "]  ";
    lines.append(error, mbcs::CutLength(error, std::strlen(error), room));
    lines += "\r\n";
  }
  WriteRaw(lines);

  // This is cleared before leaving the critical section, so later calls from this thread are
  // written again.
  m_writerThread = 0;
  LeaveCriticalSection(&m_lock);
}

// Goes to the debugger, not to the log file; text beyond 1023 bytes is truncated.
void DebugTrace(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  OutputDebugStringA(text);
}
