// Hvopen.exe: the family's open helper. Started as
//     Hvopen.exe /T <manual> <argument>
// it opens the manual with the shell (the argument handed on) and ends with
// 0 when it could, else with the system's error code. The manual's path may
// hold blanks: the longest start of the text that names an existing file is
// the manual, the rest the argument. What it does goes to its log in the
// temporary directory.
#include "app/Log.h"
#include "app/SystemError.h"
#include "profile/TextUtil.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Manual and argument from the text after /T.
void Split(std::string text, std::string& manual, std::string& argument) {
  TrimBlanks(text);
  manual = text;
  argument.clear();
  if (!text.empty() && text[0] == '"') {
    const size_t close = text.find('"', 1);
    manual = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    argument = close == std::string::npos ? std::string() : text.substr(close + 1);
    TrimBlanks(argument);
    return;
  }
  for (size_t blank = text.size(); blank != std::string::npos && blank > 0; blank = text.rfind(' ', blank - 1)) {
    const std::string candidate = text.substr(0, blank);
    if (IsFile(candidate)) {
      manual = candidate;
      argument = blank < text.size() ? text.substr(blank + 1) : std::string();
      TrimBlanks(argument);
      return;
    }
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  CLog log("Halvorn Open Helper");
  std::string line = commandLine != nullptr ? commandLine : "";
  TrimBlanks(line);
  if (line.size() < 2 || (line[0] != '/' && line[0] != '-') || (line[1] & ~0x20) != 'T') {
    log.Write("Usage : Hvopen.exe /T <manual> <argument>");
    return ERROR_INVALID_PARAMETER;
  }
  std::string manual;
  std::string argument;
  Split(line.substr(2), manual, argument);
  SHELLEXECUTEINFOA execute = {};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_FLAG_DDEWAIT;
  execute.lpVerb = "open";
  execute.lpFile = manual.c_str();
  execute.lpParameters = argument.empty() ? nullptr : argument.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExA(&execute)) {
    log.Write("Open Manual : %s %s", manual.c_str(), argument.c_str());
    return 0;
  }
  DWORD error = GetLastError();
  if (error == ERROR_SUCCESS) error = ERROR_NO_ASSOCIATION;
  log.WriteError(error, "Open Manual %s", manual.c_str());
  return static_cast<int>(error);
}
