// A printer table of the tests' own: it keeps the records the item list
// gives it and the printers marked installed, and knows the drivers a test
// says the system has. Nothing reaches the spooler.
#pragma once

#include "install/PrinterTable.h"

#include <set>
#include <string>
#include <vector>

namespace testing_support {

class FakePrinterTable : public CPrinterTable {
 public:
  std::set<std::string> drivers;        // installed on "the system"
  std::vector<PRINTER_SOURCE> records;  // as the item list gave them
  std::vector<std::string> marked;      // installed names marked installed, in order
  int clears = 0;

  bool IsDriverInstalled(const char* driverName) const override { return drivers.count(driverName) > 0; }
  void ClearRecords() override {
    records.clear();
    ++clears;
  }
  bool AddRecord(const PRINTER_SOURCE& source) override {
    records.push_back(source);
    return true;
  }
  std::string PrinterNameOfItem(int itemIndex) const override {
    const PRINTER_SOURCE* record = Find(itemIndex);
    return record != nullptr ? record->printerName : std::string();
  }
  bool InstallParameterLine(int itemIndex, const char* languageAbbr, std::string& line) const override {
    const PRINTER_SOURCE* record = Find(itemIndex);
    if (record == nullptr) return false;
    line = "\"" + record->infPath + "\" /L\"" + languageAbbr + "\"";
    return true;
  }
  bool UninstallParameterLine(int itemIndex, std::string& line) const override {
    const PRINTER_SOURCE* record = Find(itemIndex);
    if (record == nullptr) return false;
    line = "\"" + record->infPath + "\" /U";
    return true;
  }
  bool MarkInstalled(const char* installedName) override {
    marked.emplace_back(installedName);
    return true;
  }
  bool AnyInstalled() const override { return !marked.empty(); }
  std::vector<std::string> InstalledPrinterNames() const override { return marked; }
  bool SetAllPorts(const char*, bool) override { return true; }
  void ApplyDefaultAndShares() override {}
  void Diagnose() override {}
  void ApplyPortsNamesAndDefault() override {}

 private:
  const PRINTER_SOURCE* Find(int itemIndex) const {
    for (const PRINTER_SOURCE& record : records)
      if (record.itemIndex == itemIndex) return &record;
    return nullptr;
  }
};

}  // namespace testing_support
