// A printer driver and printers of a test's own: the driver is Wine's
// PostScript driver file (copied by the test into a folder of its own) with
// a data file of the test's; the spooler copies both into its driver folder.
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

// Adds a printer of that name on port with driver, given its settings so
// that the spooler does not ask the driver for them. Its handle (the caller
// closes it), or null with the system's error.
inline HANDLE AddTestPrinter(const std::string& name, const std::string& port, const std::string& driver,
                             DWORD* error) {
  char processor[] = "WinPrint";
  char dataType[] = "RAW";
  PRINTER_INFO_2A info = {};
  info.pPrinterName = const_cast<char*>(name.c_str());
  info.pPortName = const_cast<char*>(port.c_str());
  info.pDriverName = const_cast<char*>(driver.c_str());
  info.pPrintProcessor = processor;
  info.pDatatype = dataType;
  DEVMODEA settings = {};
  lstrcpynA(reinterpret_cast<char*>(settings.dmDeviceName), name.c_str(), CCHDEVICENAME);
  settings.dmSize = sizeof settings;
  settings.dmSpecVersion = DM_SPECVERSION;
  info.pDevMode = &settings;
  HANDLE printer = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (printer == nullptr) *error = GetLastError();
  return printer;
}

}  // namespace testing_support
