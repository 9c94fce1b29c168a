// CPrinterTable: what the items, the interpreter and the installation pages
// ask of the table of printers that the chosen driver items create.
//
// The table and the spooler operations behind it (CMyPrinter) live with the
// printer subsystem, above this layer; the application object hands this
// interface down.
#pragma once

#include <string>
#include <vector>

// What the item list gives for one printer record.
struct PRINTER_SOURCE {
  int itemIndex = -1;
  std::string installedName;  // the name under which the item's driver creates the printer
  std::string printerName;    // the name the printer is to have
  std::string shareName;
  std::string infPath;
  std::string signedOs;
  bool makeDefault = false;
  bool share = false;
};

class CPrinterTable {
 public:
  virtual ~CPrinterTable() = default;

  // Whether a printer driver of this name is installed on the system.
  virtual bool IsDriverInstalled(const char* driverName) const = 0;

  // Empties the table of records.
  virtual void ClearRecords() = 0;
  // Appends a record with the installation port and the port-given flag of
  // the environment; refused (and logged) when the table is full.
  virtual bool AddRecord(const PRINTER_SOURCE& source) = 0;
  // The name chosen for the printer of an item; empty when no record
  // belongs to it.
  virtual std::string PrinterNameOfItem(int itemIndex) const = 0;
  // The driver installer's arguments for the record of an item; false when
  // no record belongs to it.
  virtual bool InstallParameterLine(int itemIndex, const char* languageAbbr, std::string& line) const = 0;
  virtual bool UninstallParameterLine(int itemIndex, std::string& line) const = 0;
  // The record whose installed name this is was installed in this run.
  virtual bool MarkInstalled(const char* installedName) = 0;
  // Whether some record was marked installed.
  virtual bool AnyInstalled() const = 0;
  // The names the installed records' printers are to have, in table order.
  virtual std::vector<std::string> InstalledPrinterNames() const = 0;
  // Gives every record this port; setPort: bind the printers to it.
  virtual bool SetAllPorts(const char* port, bool setPort) = 0;

  // The printer steps of a finished installation, in their order: the
  // default by installed name (with the INF placed) and the shares; the
  // diagnosis of each installed printer; the ports, the names and the
  // default by the new name.
  virtual void ApplyDefaultAndShares() = 0;
  virtual void Diagnose() = 0;
  virtual void ApplyPortsNamesAndDefault() = 0;
};
