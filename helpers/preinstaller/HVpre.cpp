// The pre-installer library of the family (HVpre.dll): prepares what the
// run needs before the wizard opens.
//
// Preinstall gets "/P <data file> /S <source> /D <destination> /R <history
// key> /L <language directory> /A <language abbreviation>" (values are not
// quoted and may hold blanks). It checks that the data file and the source
// directory are there and that the destination can be created and written,
// and records every directory it creates in the history key
// (HKEY_LOCAL_MACHINE). 0 when ready; otherwise the system error that
// stopped it (2 data file missing, 3 source missing, or the error of making
// or writing the destination).
#include "fileops/FileEngine.h"
#include "helpers/HelperApi.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// Splits at " /X " switches; a value runs up to the next switch.
std::map<char, std::string> ParseSwitches(const char* text) {
  std::map<char, std::string> values;
  std::string line = std::string(" ") + text;
  size_t pos = 0;
  char current = 0;
  size_t valueStart = 0;
  auto close = [&](size_t end) {
    if (current == 0) return;
    std::string value = line.substr(valueStart, end - valueStart);
    const size_t first = value.find_first_not_of(' ');
    const size_t last = value.find_last_not_of(' ');
    values[current] = first == std::string::npos ? "" : value.substr(first, last - first + 1);
  };
  while ((pos = line.find(" /", pos)) != std::string::npos) {
    const char letter = pos + 2 < line.size() ? line[pos + 2] : 0;
    const bool isSwitch = std::strchr("PSDRLA", letter) != nullptr && letter != 0 &&
                          (pos + 3 == line.size() || line[pos + 3] == ' ');
    if (isSwitch) {
      close(pos);
      current = letter;
      valueStart = pos + 3;
    }
    pos += 2;
  }
  close(line.size());
  return values;
}

}  // namespace

extern "C" __declspec(dllexport) int WINAPI Preinstall(const char* commandLine, HWND) {
  if (commandLine == nullptr) return ERROR_INVALID_PARAMETER;
  std::map<char, std::string> values = ParseSwitches(commandLine);
  const std::string& dataFile = values['P'];
  const std::string& source = values['S'];
  const std::string& destination = values['D'];
  const std::string& history = values['R'];

  if (dataFile.empty() || GetFileAttributesA(dataFile.c_str()) == INVALID_FILE_ATTRIBUTES)
    return ERROR_FILE_NOT_FOUND;
  const DWORD sourceAttributes = GetFileAttributesA(source.c_str());
  if (source.empty() || sourceAttributes == INVALID_FILE_ATTRIBUTES ||
      (sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return ERROR_PATH_NOT_FOUND;
  if (destination.empty()) return ERROR_INVALID_PARAMETER;
  if (!CreateDirectoryChain(destination.c_str(), history.empty() ? nullptr : history.c_str())) {
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : ERROR_PATH_NOT_FOUND;
  }
  // The destination must take files: try one.
  char probe[MAX_PATH] = {};
  if (GetTempFileNameA(destination.c_str(), "hvp", 0, probe) == 0) {
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : ERROR_ACCESS_DENIED;
  }
  DeleteFileA(probe);
  return 0;
}
