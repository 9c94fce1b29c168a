// Printers of a test's own on a driver of its own (Wine's PostScript driver
// file with a data file of the test's), all deleted again with the driver
// when the owner goes.
#pragma once

#include "printer/PrinterHandle.h"
#include "support/TestPrinterDriver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace testing_support {

// Owns spooler printers and one driver made for a test. The process id goes into every printer
// name, the driver name and the data file name, so separate test processes do not clash. Make adds
// the driver once, on first use, then the printer; the destructor deletes the printers first and
// then the driver and its files.
class TestPrinters {
 public:
  TestPrinters() : m_unique(std::to_string(GetCurrentProcessId())) {}
  TestPrinters(const TestPrinters&) = delete;
  TestPrinters& operator=(const TestPrinters&) = delete;
  ~TestPrinters() {
    for (const std::string& name : m_printers) {
      char dataType[] = "RAW";
      // DeletePrinter needs full access to the printer, so each one is opened with
      // PRINTER_ALL_ACCESS; a printer that cannot be opened is skipped.
      PRINTER_DEFAULTSA defaults = {dataType, nullptr, PRINTER_ALL_ACCESS};
      HANDLE raw = nullptr;
      if (OpenPrinterA(const_cast<char*>(name.c_str()), &raw, &defaults)) {
        UniquePrinter printer(raw);
        DeletePrinter(printer.get());
      }
    }
    // If no driver was ever added, there is no driver or file left to remove.
    if (m_driver.empty()) return;
    // DPD_DELETE_UNUSED_FILES also removes the driver's files that no other driver uses.
    DeletePrinterDriverExA(nullptr, nullptr, const_cast<char*>(m_driver.c_str()), DPD_DELETE_UNUSED_FILES, 0);
    char folder[MAX_PATH] = {};
    DWORD size = 0;
    // If the driver folder cannot be found, the files are left in place.
    if (GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &size)) {
      // wineps.drv is removed only when it was absent before this object added its driver; the
      // .ppd name carries the process id, so it is always this object's own.
      if (m_driverFileWasCopied) DeleteFileA((std::string(folder) + "\\3\\wineps.drv").c_str());
      DeleteFileA((std::string(folder) + "\\3\\hvs" + m_unique + ".ppd").c_str());
    }
  }

  // With process id 1234, Name("Laser") gives "Halvorn Laser 1234".
  std::string Name(const char* what) const { return std::string("Halvorn ") + what + " " + m_unique; }

  // A printer named Name(what) on port; its name.
  std::string Make(const char* what, const char* port) {
    // If the driver cannot be added, no printer is made and only the name comes back; AddDriver
    // has already recorded the failure.
    const std::string name = Name(what);
    if (!AddDriver()) return name;
    DWORD error = 0;
    UniquePrinter printer(AddTestPrinter(name, port, m_driver, &error));
    EXPECT_TRUE(printer) << name << ": " << error;
    // The name is kept for deletion even when adding failed; the destructor then skips it because
    // it cannot be opened.
    m_printers.push_back(name);
    return name;
  }

  // All fields stay at their defaults, with exists false, when the printer cannot be opened or
  // read.
  struct State {
    bool exists = false;
    std::string port;
    std::string shareName;
    DWORD attributes = 0;
  };
  // The printer as the spooler reports it.
  static State Read(const std::string& name) {
    State state;
    HANDLE raw = nullptr;
    if (!OpenPrinterA(const_cast<char*>(name.c_str()), &raw, nullptr)) return state;
    UniquePrinter printer(raw);
    DWORD needed = 0;
    // The first call, with no buffer, only reports the size needed; the second call fills a buffer
    // of that size.
    GetPrinterA(printer.get(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed, 0);
    if (needed == 0 || !GetPrinterA(printer.get(), 2, buffer.data(), needed, &needed)) return state;
    // The strings in PRINTER_INFO_2 point into the buffer, so they are copied into the state
    // before the buffer goes.
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
    state.exists = true;
    state.port = info->pPortName != nullptr ? info->pPortName : "";
    state.shareName = info->pShareName != nullptr ? info->pShareName : "";
    state.attributes = info->Attributes;
    return state;
  }

 private:
  bool AddDriver() {
    // Once a driver has been added, later calls return at once.
    if (!m_driver.empty()) return true;
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    char folder[MAX_PATH] = {};
    DWORD size = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &size)) {
      ADD_FAILURE() << "no driver folder";
      return false;
    }
    // Worked out before the driver is added, so it records whether the spooler's folder already
    // held the file.
    m_driverFileWasCopied =
        GetFileAttributesA((std::string(folder) + "\\3\\wineps.drv").c_str()) == INVALID_FILE_ATTRIBUTES;
    const std::string driverPath = m_files.File("wineps.drv");
    if (!CopyFileA((std::string(system) + "\\spool\\drivers\\x64\\3\\wineps.drv").c_str(), driverPath.c_str(), FALSE)) {
      ADD_FAILURE() << "no driver file to copy";
      return false;
    }
    // The data file holds only a PPD header line and carries the process id in its name.
    const std::string dataFile = m_files.Write("hvs" + m_unique + ".ppd", "*PPD-Adobe: \"4.3\"\r\n");
    const std::string name = Name("Settings Driver");
    DWORD error = 0;
    if (!AddTestPrinterDriver(name, driverPath, dataFile, &error)) {
      ADD_FAILURE() << "driver not added: " << error;
      return false;
    }
    // Set only on success, so a failed attempt is tried again on the next Make.
    m_driver = name;
    return true;
  }

  std::string m_unique;
  std::string m_driver;
  bool m_driverFileWasCopied = false;
  TempDir m_files;
  std::vector<std::string> m_printers;
};

}  // namespace testing_support
