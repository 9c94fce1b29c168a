// A printer driver of a test's own: Wine's PostScript driver file (copied by
// the test into a folder of its own) with a data file of the test's. The
// spooler copies both into its driver folder.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <string>

namespace testing_support {

// True when the driver was added; else false with the system's error.
inline bool AddTestPrinterDriver(const std::string& name, const std::string& driverPath, const std::string& dataFile,
                                 DWORD* error) {
  DRIVER_INFO_3A info = {};
  info.cVersion = 3;
  info.pName = const_cast<char*>(name.c_str());
  info.pDriverPath = const_cast<char*>(driverPath.c_str());
  info.pDataFile = const_cast<char*>(dataFile.c_str());
  info.pConfigFile = const_cast<char*>(driverPath.c_str());
  if (AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY))
    return true;
  *error = GetLastError();
  return false;
}

}  // namespace testing_support
