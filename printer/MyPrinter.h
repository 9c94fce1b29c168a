// CMyPrinter: the table of printers that the chosen driver items create, and
// every change the program makes to local printers through the spooler:
// ports, names, shares, the default printer, printer and port lists, and the
// driver's INF placed where the system finds it.
//
// Spooler changes open the printer with data type "RAW" and full access,
// read its PRINTER_INFO_2, change it and write it back. A failure is logged
// with the printer name and the system's error text, leaves the printer as
// it was and gives false; empty names and ports are refused without asking
// the spooler. Nothing throws out of this class.
#pragma once

#include "install/PrinterTable.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class CInstallEnv;
class CHelperLibraries;
class CLog;
// The spooler's PRINTER_INFO_2A. Its header stays out of this one: its
// SetPort macro would rename CInstallEnv::SetPort for every includer.
struct _PRINTER_INFO_2A;

// One printer that a driver item creates.
struct PRINTER_RECORD {
  std::string installedName;  // the name the driver gives it; the one the spooler knows
  std::string printerName;    // the name it is to have
  std::string shareName;
  std::string infPath;
  std::string port;
  std::string signedOs;  // systems the driver is signed for; only logged
  bool makeDefault = false;
  bool share = false;
  bool installed = false;  // its driver item was installed in this run
  bool setPort = false;    // bind the printer to port
  int recordIndex = -1;    // position in the table; -1 when empty
  int itemIndex = -1;      // owning item; -1 when empty
};

class CMyPrinter : public CPrinterTable {
 public:
  static constexpr int kMaxRecords = 10;
  // Longest text a record or the table keeps (a field of MAX_PATH with its NUL).
  static constexpr size_t kMaxText = MAX_PATH - 1;
  // Size of the buffers that receive packed names (each NUL-terminated).
  static constexpr size_t kNamesSize = 16384;

  // An empty table; the system's default printer is noted when it is first filled.
  CMyPrinter(CInstallEnv& env, CHelperLibraries& helpers);
  CMyPrinter(const CMyPrinter&) = delete;
  CMyPrinter& operator=(const CMyPrinter&) = delete;

  // CPrinterTable
  bool IsDriverInstalled(const char* driverName) const override;
  void ClearRecords() override;
  bool AddRecord(const PRINTER_SOURCE& source) override;
  std::string PrinterNameOfItem(int itemIndex) const override;
  bool InstallParameterLine(int itemIndex, const char* languageAbbr, std::string& line) const override;
  bool UninstallParameterLine(int itemIndex, std::string& line) const override;
  bool MarkInstalled(const char* installedName) override;
  bool AnyInstalled() const override;
  std::vector<std::string> InstalledPrinterNames() const override;
  bool SetAllPorts(const char* port, bool setPort) override;
  void ApplyDefaultAndShares() override;
  void Diagnose() override;
  void ApplyPortsNamesAndDefault() override;

  // Spooler operations.
  bool MySetPrinterPort(const char* installedName, const char* port);
  // Equal names (without regard to case) are a success with nothing done.
  bool MySetPrinterName(const char* currentName, const char* newName);
  bool MySharePrinter(const char* installedName, const char* shareName);
  bool MySetDefaultPrinter(const char* name);
  // False when no default printer was found.
  bool MyGetDefaultPrinter(std::string& name);
  // The local printers' names packed into names (size characters): the
  // count, or -1 on an error or when the next name would reach the end.
  int MyGetPrinterInPC(char* names, size_t size = kNamesSize);
  // The printer names of the installed records, packed the same way.
  int MyGetInstalledPrinter(char* names, size_t size = kNamesSize);
  // The local ports whose name holds no "COM" (any case), packed the same
  // way. False when the spooler reports no size for the list.
  bool MyEnumPorts(char* ports, DWORD& count, size_t size = kNamesSize);
  // Whether another installed record or another local printer has the
  // candidate name (without regard to case); ownName itself never counts.
  bool MyIsPrinterNameUsed(const char* candidate, const char* ownName);
  // Places the driver's INF where the system finds it.
  bool MyCopyInfFile(const char* infPath, const char* signedOs);
  // Signed: the catalog file that the INF names lies beside it.
  bool MyIsInfSigned(const char* infPath);

  // The table.
  // A copy of record index; a cleared record and false outside 0..9.
  bool GetRecord(int index, PRINTER_RECORD& record) const;
  // Writes the record back at its own index; false when no record is there.
  bool PutRecord(const PRINTER_RECORD& record);
  int RecordCount() const { return m_count; }
  void ClearSetPortFlags();
  // The first record whose printer name is oldName (any case) gets newName.
  bool RenameInTable(const char* oldName, const char* newName);
  // The printer name of the first record to be made default; "" for none.
  std::string DefaultPrinterName() const;
  // The installed name of the first record to be made default, else the
  // printer name of the first record.
  std::string DefaultPageName() const;
  bool PortOfItem(int itemIndex, std::string& port) const;
  // The port last given to all records.
  const std::string& TablePort() const { return m_port; }
  // The system's default printer before the table was first filled.
  const std::string& SystemDefaultPrinter();

  // The name of the first printer whose attribute word is exactly the
  // default attribute; "" when none is.
  static std::string FindDefaultByAttributes(const _PRINTER_INFO_2A* printers, DWORD count);

 private:
  const PRINTER_RECORD* RecordOfItem(int itemIndex) const;
  // The last record with the default and installed flags; null for none.
  const PRINTER_RECORD* DefaultInstalledRecord() const;
  bool SetDefaultPrinterNt(const char* name);
  bool SetDefaultPrinter9x(const char* name);
  void NoteSystemDefault();

  CInstallEnv& m_env;
  CHelperLibraries& m_helpers;
  CLog& m_log;
  std::array<PRINTER_RECORD, kMaxRecords> m_records;
  int m_count = 0;
  std::string m_port;
  std::string m_systemDefault;
  bool m_systemDefaultNoted = false;
};
