// HVDelAll.exe: the family's uninstaller. Started by the setup program from
// a copy in the temporary directory as
//     HVDelAll.exe /P"destination" /I0x<process id of the setup program>
// it waits for the setup program to end, deletes the destination with its
// contents (never a drive root or a folder of the system or its users), and
// has its own copy deleted at the next restart. What it does goes to its log
// in the temporary directory, beside the setup program's.
#include "app/Log.h"
#include "fileops/FileEngine.h"
#include "profile/TextUtil.h"

#include <windows.h>

#include <string>

namespace {

constexpr DWORD kWaitForSetup = 10 * 60 * 1000;  // the setup program ends within seconds

struct Arguments {
  std::string destination;
  DWORD process = 0;
};

// /P"path" (or /Ppath up to the next blank) and /I0x<hex>, in any order.
Arguments ReadArguments(const std::string& line) {
  Arguments arguments;
  for (size_t pos = 0; pos < line.size();) {
    if (line[pos] != '/' && line[pos] != '-') {
      ++pos;
      continue;
    }
    const char option = static_cast<char>(pos + 1 < line.size() ? line[pos + 1] & ~0x20 : 0);
    size_t start = pos + 2;
    size_t end;
    if (start < line.size() && line[start] == '"') {
      ++start;
      end = line.find('"', start);
    } else {
      end = line.find(' ', start);
    }
    if (end == std::string::npos) end = line.size();
    const std::string value = line.substr(start, end - start);
    if (option == 'P') arguments.destination = value;
    if (option == 'I') arguments.process = StringToDword(value.c_str());
    pos = end + 1;
  }
  return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  CLog log("Halvorn Uninstaller");
  const Arguments arguments = ReadArguments(commandLine != nullptr ? commandLine : "");
  log.Write("Uninstall : destination [%s], setup process 0x%lx", arguments.destination.c_str(),
            static_cast<unsigned long>(arguments.process));
  if (arguments.process != 0) {
    HANDLE setup = OpenProcess(SYNCHRONIZE, FALSE, arguments.process);
    if (setup != nullptr) {
      if (WaitForSingleObject(setup, kWaitForSetup) != WAIT_OBJECT_0) log.Write("The setup program did not end: going on");
      CloseHandle(setup);
    }
  }
  int result = 0;
  if (arguments.destination.empty()) {
    log.Write("No destination to delete");
    result = 1;
  } else if (DeleteDirectory(arguments.destination.c_str(), true, &log)) {
    log.Write("Deleted %s", arguments.destination.c_str());
  } else {
    const DWORD error = GetLastError();
    log.WriteError(error, "Delete %s fail", arguments.destination.c_str());
    result = 1;
  }
  // A running program cannot delete itself: its copy goes at the next restart.
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length > 0 && length < MAX_PATH && !MoveFileExA(self, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    log.WriteError(GetLastError(), "%s is left in place", self);
  return result;
}
